// The local server's profiles and clan roles: a visit answers for the
// player, each sample clan member with its role, the stranger with an empty
// deck and the league players; unknown ids get nothing. Role changes are
// checked by the server: only those the player's role allows are answered
// and then show in the next visit.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/cards/LogicSpellDeck.h"
#include "server/LocalServer.h"
#include "server/PeerProfiles.h"
#include "server/PeerServices.h"
#include "protocol/wire/clan/ChangeAllianceMemberRoleMessage.h"
#include "protocol/wire/clan/ChangeAllianceMemberRoleOkMessage.h"
#include "protocol/wire/home/VisitHomeMessage.h"
#include "protocol/wire/home/VisitedHomeDataMessage.h"
#include "protocol/wire/home/VisitedHomeDeck.h"
#include "protocol/wire/session/LoginMessage.h"
#include "protocol/wire/session/LoginOkMessage.h"
#include "protocol/wire/session/OwnHomeDataMessage.h"
#include "support/HeadlessDataFixture.h"
#include "support/SoakDriver.h"
#include "support/StaticDataFixture.h"

namespace {

constexpr std::chrono::seconds kProfilesServerWait(30);
// Limit for requests that should get nothing. Silence can only be observed by letting a wait run
// out, so this is a trade-off: each refused request costs about this long, but a shorter limit
// could take a slow answer for a refusal.
constexpr std::chrono::milliseconds kNoAnswerWait(600);

class LocalServerProfilesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { headlessdata::load(); }
    static void TearDownTestSuite() { headlessdata::release(); }
    void SetUp() override
    {
        ASSERT_TRUE(statictest::loadSample());
        // mkdtemp replaces the X's in place, so this has to be a writable array, and the path is
        // copied into the folder only after the call.
        char pattern[] = "/tmp/kv_local_profiles_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        options.dataFolder = folder;
        options.log = [](const std::string&) {};
    }
    // The server is a local of the test body, so it is gone before its data folder is deleted.
    void TearDown() override { std::filesystem::remove_all(folder); }

    // A new account logged in; its low id.
    int32_t logIn(soak_test::SoakClient& client)
    {
        LoginMessage login;
        std::vector<uint8_t> payload;
        if (!client.send(login) || !client.readFrameOfType(soak_test::kSoakLoginOk, &payload, kProfilesServerWait))
            return -1;
        LoginOkMessage ok;
        // Stays -1 when the answer cannot be decoded, so a caller checking for an id above 0
        // catches that as well as a missing frame.
        int32_t low = -1;
        if (soak_test::decodeSoakPayload(ok, payload))
            low = ok.getAccountId().lowerInt;
        ok.destruct();
        // The login counts as done only when the home data has come too, so an accepted login
        // without a home also gives -1.
        if (!client.readFrameOfType(OwnHomeDataMessage::MESSAGE_TYPE, &payload, kProfilesServerWait))
            return -1;
        return low;
    }
    // The visit's answer: its avatar's id, name, clan role and deck size;
    // false when nothing came.
    struct Visited {
        // The -1 defaults match no expected id or role, so a field left unfilled shows up as a
        // mismatch.
        int32_t idLow = -1;
        std::string name;
        int32_t role = -1;
        int32_t cards = 0;
        int32_t seasonBest = 0;
    };
    // Fills out only when an answer arrives and decodes with an avatar; otherwise out keeps its
    // defaults. Pass a fresh Visited each time, because the cards are added to the count already
    // there: an eight-card deck read twice into one would give 16.
    bool visit(soak_test::SoakClient& client, int32_t low, Visited& out, std::chrono::milliseconds wait)
    {
        VisitHomeMessage ask;
        ask.setAvatarId(LogicLong(0, low));
        std::vector<uint8_t> payload;
        if (!client.send(ask) || !client.readFrameOfType(VisitedHomeDataMessage::MESSAGE_TYPE, &payload, wait))
            return false;
        VisitedHomeDataMessage answer;
        const bool read = soak_test::decodeSoakPayload(answer, payload) && answer.getAvatar() != nullptr;
        if (read) {
            // The avatar belongs to the answer, so everything needed is copied out before
            // destruct.
            const LogicClientAvatar* avatar = answer.getAvatar();
            out.idLow = avatar->getAccountId()->lowerInt;
            out.name = avatar->getName().c_str();
            // The role is read only for an avatar in a clan; without one it is reported as 0.
            out.role = avatar->getAllianceId() != nullptr ? avatar->getAllianceRole() : 0;
            out.seasonBest = avatar->getSeasonBestScore();
            const LogicSpellDeck* deck = answer.getHomeDeck() != nullptr ? answer.getHomeDeck()->getDeck() : nullptr;
            // A missing home deck or spell deck ends the loop at once and counts as 0 cards, the
            // same as a deck of empty slots.
            for (int32_t slot = 0; deck != nullptr && slot < LogicSpellDeck::SIZE; ++slot)
                out.cards += deck->getSpell(slot) != nullptr ? 1 : 0;
        }
        answer.destruct();
        return read;
    }
    // True means only that an OK message came within the wait. Its content is not decoded, so the
    // new role itself has to be checked with a visit. A failed send also gives false.
    bool changeRole(soak_test::SoakClient& client, int32_t low, int32_t role, std::chrono::milliseconds wait)
    {
        ChangeAllianceMemberRoleMessage change;
        change.setMemberId(LogicLong(0, low));
        change.setRole(role);
        std::vector<uint8_t> payload;
        return client.send(change) &&
               client.readFrameOfType(ChangeAllianceMemberRoleOkMessage::MESSAGE_TYPE, &payload, wait);
    }

    LocalServer::Options options;
    TransportSettings settings;
    std::string folder;
};

TEST_F(LocalServerProfilesTest, VisitsAnswerForKnownPlayersOnly)
{
    LocalServer server(options, settings);
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    soak_test::SoakClient client(settings);
    ASSERT_TRUE(client.connect(server.getPort()));
    const int32_t own = logIn(client);
    ASSERT_GT(own, 0);
    // Role numbers do not follow rank: 2 is the leader, 4 a co-leader, 3 an elder and 1 a plain
    // member.
    const struct {
        int32_t low;
        const char* name;  // null: the player's own
        int32_t role;
        int32_t cards;
    } cases[] = {{99901, "Ada Leader", 2, 8},      {99902, "Bo Member", 1, 8},     {99903, "Cy Elder", 3, 8},
                 {99904, "Di Coleader", 4, 8},     {PeerProfiles::STRANGER_ID, "Stranger Dee", 0, 0},
                 {PeerProfiles::LEAGUE_TOP_ID, "Top Notch", 0, 8}, {own, nullptr, 0, 8}};
    for (const auto& c : cases) {
        Visited visited;
        ASSERT_TRUE(visit(client, c.low, visited, kProfilesServerWait)) << c.low;
        EXPECT_EQ(visited.idLow, c.low);
        if (c.name != nullptr) {
            EXPECT_EQ(visited.name, c.name);
        }
        EXPECT_EQ(visited.role, c.role) << c.low;
        EXPECT_EQ(visited.cards, c.cards) << c.low;
    }
    Visited nobody;
    // This id is in none of the cases above, so the visit must run into the short wait.
    EXPECT_FALSE(visit(client, 12345, nobody, kNoAnswerWait));
    server.stop();
}

TEST_F(LocalServerProfilesTest, TheServerChecksRoleChangesWhateverTheClientShowed)
{
    LocalServer server(options, settings);
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    soak_test::SoakClient client(settings);
    ASSERT_TRUE(client.connect(server.getPort()));
    ASSERT_GT(logIn(client), 0);
    // The player is a co-leader of the sample clan: not over the leader or
    // the other co-leader, and never to co-leader.
    EXPECT_FALSE(changeRole(client, 99901, 1, kNoAnswerWait));
    EXPECT_FALSE(changeRole(client, 99904, 1, kNoAnswerWait));
    // The target is a plain member whom the player may promote, as the later change to 3 shows, so
    // the asked role 4 is the only ground for refusal.
    EXPECT_FALSE(changeRole(client, 99902, 4, kNoAnswerWait));
    // Role 3 is one the player may give, which leaves the unknown id as the reason.
    EXPECT_FALSE(changeRole(client, 12345, 3, kNoAnswerWait));
    EXPECT_TRUE(changeRole(client, 99902, 3, kProfilesServerWait));
    Visited promoted;
    // Any OK frame would satisfy changeRole, so the visit confirms that this member really went
    // from 1 to 3.
    ASSERT_TRUE(visit(client, 99902, promoted, kProfilesServerWait));
    EXPECT_EQ(promoted.role, 3);
    // The opposite direction: an elder, 3, is lowered to member, 1.
    EXPECT_TRUE(changeRole(client, 99903, 1, kProfilesServerWait));
    server.stop();
}

}  // namespace
