// Friendly challenges between two players of the local server: a direct
// challenge reaches the other player at home as an avatar stream entry,
// the acceptance tells both and starts the battle between them (not the
// built-in AI), which wins or loses nothing; a challenge to a player who is
// not there fails as to a friend offline, and no one but the challenged
// player can take one.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/util/LogicLong.h"
#include "protocol/localserver/LocalServer.h"
#include "protocol/wire/avatarstream/AvatarStreamMessage.h"
#include "protocol/wire/avatarstream/FriendlyChallengeAvatarStreamEntry.h"
#include "protocol/wire/matchmaking/AcceptFriendlyChallengeMessage.h"
#include "protocol/wire/matchmaking/FriendlyChallengeAcceptedMessage.h"
#include "protocol/wire/matchmaking/FriendlyChallengeFailedMessage.h"
#include "protocol/wire/session/LoginOkMessage.h"
#include "protocol/wire/session/OwnHomeDataMessage.h"
#include "protocol/wire/session/SectorStateMessage.h"
#include "protocol/wire/session/StopHomeLogicMessage.h"
#include "support/DirectChallenge.h"
#include "support/HeadlessDataFixture.h"
#include "support/SoakDriver.h"
#include "support/StaticDataFixture.h"

namespace {

// Limit for each single wait, not for a whole test: logIn alone can use it twice.
constexpr std::chrono::seconds kFriendlyServerWait(120);

// Gives each test its own server on an empty temporary folder, with SoakClients as the players.
// The headless data is loaded once for the whole suite, while the sample data and the server are
// set up anew for each test.
class LocalServerFriendlyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { headlessdata::load(); }
    static void TearDownTestSuite() { headlessdata::release(); }
    void SetUp() override
    {
        ASSERT_TRUE(statictest::loadSample());
        // mkdtemp writes the final name over the X characters, so the pattern must be a writable
        // array and is copied to folder only afterwards.
        char pattern[] = "/tmp/kv_local_friendly_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        LocalServer::Options options;
        options.dataFolder = folder;
        options.accelerated = true;
        options.newPlayersPastTutorial = true;
        options.battleTicks = 60;
        options.log = [](const std::string&) {};
        server = std::make_unique<LocalServer>(options, settings);
        std::string error;
        ASSERT_TRUE(server->start(error)) << error;
    }
    void TearDown() override
    {
        // The server goes first, so it is no longer running on the folder when that is deleted.
        // GoogleTest calls TearDown even after a failed SetUp, when server may still be null;
        // reset allows that.
        server.reset();
        std::filesystem::remove_all(folder);
    }
    // A new account logged in, at home: its low id (0: refused).
    int32_t logIn(soak_test::SoakClient& client)
    {
        // Sent without an account id being set, which is how the server comes to create a new
        // account.
        LoginMessage login;
        std::vector<uint8_t> payload;
        // The steps run in this order and stop at the first failure, which gives 0.
        if (!client.connect(server->getPort()) || !client.send(login) ||
            !client.readFrameOfType(soak_test::kSoakLoginOk, &payload, kFriendlyServerWait))
            return 0;
        LoginOkMessage ok;
        // The id is copied out before destruct, and a payload that does not decode also counts as
        // refused.
        const int32_t id = soak_test::decodeSoakPayload(ok, payload) ? ok.getAccountId().lowerInt : 0;
        ok.destruct();
        // Waiting for the home data as well means that a non-zero id stands for a player already
        // at home, where a challenge can reach them.
        return client.readFrameOfType(OwnHomeDataMessage::MESSAGE_TYPE, &payload, kFriendlyServerWait) ? id : 0;
    }
    static bool challenge(soak_test::SoakClient& client, int32_t targetLow, const char* text)
    {
        return soak_test::sendDirectChallenge(client, targetLow, text);
    }
    // The result tells only that the message was sent, not that the server agreed: a bystander's
    // acceptance returns true here too. What the server decided shows in the frames that follow.
    static bool accept(soak_test::SoakClient& client, const LogicLong& challenger, const LogicLong& entry)
    {
        AcceptFriendlyChallengeMessage message;
        message.setChallengerId(challenger);
        message.setChallengeEntryId(entry);
        return client.send(message);
    }

    TransportSettings settings;
    std::string folder;
    std::unique_ptr<LocalServer> server;
};

// Follows one challenge from the stream entry at the challenged player to the report of the
// finished battle, with a third player trying to take it on the way.
TEST_F(LocalServerFriendlyTest, AnAcceptedChallengeBetweenTwoPlayersStartsTheirBattle)
{
    soak_test::SoakClient challenger(settings);
    soak_test::SoakClient challenged(settings);
    soak_test::SoakClient bystander(settings);
    const int32_t a = logIn(challenger);
    const int32_t b = logIn(challenged);
    const int32_t c = logIn(bystander);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    ASSERT_GT(c, 0);
    ASSERT_TRUE(challenge(challenger, b, "Best of one?"));

    std::vector<uint8_t> payload;
    ASSERT_TRUE(challenged.readFrameOfType(AvatarStreamMessage::MESSAGE_TYPE, &payload, kFriendlyServerWait));
    AvatarStreamMessage stream;
    ASSERT_TRUE(soak_test::decodeSoakPayload(stream, payload));
    ASSERT_EQ(stream.getEntries().size(), 1);
    // The stream holds entries of a common base type; a null here means that some other kind of
    // entry arrived.
    const auto* entry = dynamic_cast<const FriendlyChallengeAvatarStreamEntry*>(stream.getEntries().get(0));
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->getSenderAvatarId().has_value());
    // Both ids are copied because the stream is destructed before the acceptances that need them
    // are sent.
    const LogicLong from = *entry->getSenderAvatarId();
    const LogicLong entryId = entry->getEntryId();
    EXPECT_EQ(from.lowerInt, a);
    ASSERT_NE(entry->getMessage(), nullptr);
    EXPECT_STREQ(entry->getMessage()->c_str(), "Best of one?");
    stream.destruct();

    // Someone else's acceptance takes nothing; the challenged player's does.
    ASSERT_TRUE(accept(bystander, from, entryId));
    ASSERT_TRUE(accept(challenged, from, entryId));
    // Each side is told of the acceptance and then asked to stop its home logic, and has to answer
    // that it did.
    for (soak_test::SoakClient* side : {&challenger, &challenged}) {
        ASSERT_TRUE(
            side->readFrameOfType(FriendlyChallengeAcceptedMessage::MESSAGE_TYPE, &payload, kFriendlyServerWait));
        ASSERT_TRUE(side->readFrameOfType(StopHomeLogicMessage::MESSAGE_TYPE, &payload, kFriendlyServerWait));
        HomeLogicStoppedMessage stopped;
        ASSERT_TRUE(side->send(stopped));
    }
    // A loop of its own, so that both sides have answered before either waits for the battle.
    // Reading this frame in the loop above would make the challenger wait while the challenged
    // player had not yet replied.
    for (soak_test::SoakClient* side : {&challenger, &challenged})
        ASSERT_TRUE(side->readFrameOfType(SectorStateMessage::MESSAGE_TYPE, &payload, kFriendlyServerWait));
    ASSERT_TRUE(server->waitForBattleReports(1, kFriendlyServerWait));
    const LocalServer::BattleReport report = server->battleReports().at(0);
    // Shows that the two players were paired with each other and not with the built-in AI.
    EXPECT_FALSE(report.againstComputer);
    EXPECT_TRUE(report.friendly);
    // One report covers both sides, and the bystander's acceptance has not added a second battle.
    EXPECT_EQ(server->battleReports().size(), 1u);
}

TEST_F(LocalServerFriendlyTest, AChallengeToAPlayerNotHereFailsAsToAFriendOffline)
{
    soak_test::SoakClient challenger(settings);
    const int32_t a = logIn(challenger);
    ASSERT_GT(a, 0);
    // Only one client is logged in, so whatever id it got, the one 50 higher is not here: with a =
    // 1 the target would be 51.
    ASSERT_TRUE(challenge(challenger, a + 50, "Anyone?"));
    std::vector<uint8_t> payload;
    ASSERT_TRUE(
        challenger.readFrameOfType(FriendlyChallengeFailedMessage::MESSAGE_TYPE, &payload, kFriendlyServerWait));
    FriendlyChallengeFailedMessage failed;
    ASSERT_TRUE(soak_test::decodeSoakPayload(failed, payload));
    // 0 is the reason expected for a friend who is offline.
    EXPECT_EQ(failed.getReason(), 0);
    // The second id names the player who was challenged, not the challenger. It is optional, so
    // its presence is checked before it is read.
    ASSERT_TRUE(failed.getSecondId().has_value());
    EXPECT_EQ(failed.getSecondId()->lowerInt, a + 50);
    failed.destruct();
}

}  // namespace
