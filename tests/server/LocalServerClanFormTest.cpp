// The local server's clan creation: a taken name is refused with status 1,
// a name under 3 bytes or gold short of the cost with status 2, and nothing
// is founded then. (A creation that succeeds is played through the game.)
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/text/String.h"
#include "server/LocalServer.h"
#include "server/PeerServices.h"
#include "protocol/wire/clan/AllianceCreateFailedMessage.h"
#include "protocol/wire/clan/CreateAllianceMessage.h"
#include "protocol/wire/session/LoginMessage.h"
#include "protocol/wire/session/OwnHomeDataMessage.h"
#include "support/HeadlessDataFixture.h"
#include "support/SoakDriver.h"
#include "support/StaticDataFixture.h"

namespace {

// Starts a local server on an empty temporary folder, logs one client in over a real connection
// and sends it clan creations that must be refused. The fixture prepares the static data and the
// server options, logIn brings the session to the point where clan messages can be sent, and
// create turns each answer into a status number. The wait below applies to each awaited frame, not
// to the whole test.
constexpr std::chrono::seconds kClanServerWait(30);

class LocalServerClanForm : public ::testing::Test {
protected:
    static void SetUpTestSuite() { headlessdata::load(); }
    static void TearDownTestSuite() { headlessdata::release(); }
    void SetUp() override
    {
        ASSERT_TRUE(statictest::loadSample());
        // A local array, because mkdtemp writes the final name into it.
        char pattern[] = "/tmp/kv_local_clanform_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        options.dataFolder = folder;
        options.log = [](const std::string&) {};
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    // True only when the login answer and then the home data have both arrived. The chain stops at
    // the first failure, so a refused login does not go on to wait for home data.
    bool logIn(soak_test::SoakClient& client)
    {
        LoginMessage login;
        std::vector<uint8_t> payload;
        return client.send(login) && client.readFrameOfType(soak_test::kSoakLoginOk, &payload, kClanServerWait) &&
               client.readFrameOfType(OwnHomeDataMessage::MESSAGE_TYPE, &payload, kClanServerWait);
    }
    // The refusal's status, or -1 when none came.
    int32_t create(soak_test::SoakClient& client, const char* name)
    {
        // An undecodable answer also gives -1. That differs from the statuses expected by the
        // table, so silence or a broken payload fails the case instead of passing as a refusal.
        CreateAllianceMessage create;
        create.setName(std::make_unique<String>(name));
        create.setDescription(std::make_unique<String>("A clan"));
        create.setAllianceType(1);
        std::vector<uint8_t> payload;
        if (!client.send(create) ||
            !client.readFrameOfType(AllianceCreateFailedMessage::MESSAGE_TYPE, &payload, kClanServerWait))
            return -1;
        AllianceCreateFailedMessage failed;
        const int32_t reason = soak_test::decodeSoakPayload(failed, payload) ? failed.getReason() : -1;
        failed.destruct();
        return reason;
    }

    LocalServer::Options options;
    TransportSettings settings;
    std::string folder;
};

TEST_F(LocalServerClanForm, ACreationIsRefusedForATakenNameAShortNameOrTooLittleGold)
{
    LocalServer server(options, settings);
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    soak_test::SoakClient client(settings);
    ASSERT_TRUE(client.connect(server.getPort()));
    ASSERT_TRUE(logIn(client));
    // All three cases share one session, so each refusal must also leave the connection usable for
    // the next. "ab" is one byte short of the least length, while "Fine Name" is long enough and
    // not the sample clan's, which leaves the gold as the reason.
    const struct {
        const char* name;
        int32_t status;
    } cases[] = {{PeerServices::SAMPLE_CLAN_NAME, PeerServices::CLAN_NAME_TAKEN},
                 {"ab", PeerServices::CLAN_NOT_CREATED},
                 // A new player's gold does not pay for a clan.
                 {"Fine Name", PeerServices::CLAN_NOT_CREATED}};
    for (const auto& c : cases)
        EXPECT_EQ(create(client, c.name), c.status) << c.name;
    server.stop();
}

}  // namespace
