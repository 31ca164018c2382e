// The local server's clans: a search keeps to its options (members, least
// score, region, open clans only), the joinable list holds only open clans
// with room, a clan's data carry its members' roles, trophies and ranks and
// a running or completed chest, and a closed clan takes a join request.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "logic/alliance/AllianceMemberEntry.h"
#include "logic/chests/LogicClanChest.h"
#include "server/LocalServer.h"
#include "server/PeerServices.h"
#include "protocol/wire/clan/AllianceDataMessage.h"
#include "protocol/wire/clan/AllianceFullEntryUpdateMessage.h"
#include "protocol/wire/clan/AllianceJoinOkMessage.h"
#include "protocol/wire/clan/AllianceJoinRequestOkMessage.h"
#include "protocol/wire/clan/AllianceListMessage.h"
#include "protocol/wire/clan/AskForAllianceDataMessage.h"
#include "protocol/wire/clan/AskForJoinableAlliancesListMessage.h"
#include "protocol/wire/clan/ChangeAllianceSettingsMessage.h"
#include "protocol/wire/clan/JoinAllianceMessage.h"
#include "protocol/wire/clan/JoinableAllianceListMessage.h"
#include "protocol/wire/clan/RequestJoinAllianceMessage.h"
#include "protocol/wire/clan/SearchAlliancesMessage.h"
#include "protocol/wire/session/LoginMessage.h"
#include "protocol/wire/session/OwnHomeDataMessage.h"
#include "support/HeadlessDataFixture.h"
#include "support/SoakDriver.h"
#include "support/StaticDataFixture.h"

namespace {

// Runs a local server on a temporary folder and talks to it as one logged-in client, checking the
// clan messages that come back. The fixture logs in before each test; its helpers send a request,
// wait for the matching frame and copy the entries into plain structs the tests can compare. A
// second fixture builds on the first to change clan settings and read them back. Requests in a
// test share one connection, so an answer has to be read before a step that depends on it.
constexpr std::chrono::seconds kClansListWait(30);

class LocalServerClansTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { headlessdata::load(); }
    static void TearDownTestSuite() { headlessdata::release(); }
    void SetUp() override
    {
        ASSERT_TRUE(statictest::loadSample());
        char pattern[] = "/tmp/kv_local_clans_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        options.dataFolder = folder;
        options.log = [](const std::string&) {};
        // The server is built here rather than as a plain member because the options are only
        // complete once the folder exists.
        server = std::make_unique<LocalServer>(options, settings);
        ASSERT_TRUE(server->start(error)) << error;
        ASSERT_TRUE(client.connect(server->getPort()));
        LoginMessage login;
        std::vector<uint8_t> payload;
        ASSERT_TRUE(client.send(login));
        // Waiting for the home data means the login is finished before a test sends its first clan
        // request.
        ASSERT_TRUE(client.readFrameOfType(OwnHomeDataMessage::MESSAGE_TYPE, &payload, kClansListWait));
    }
    void TearDown() override
    {
        // A failed assertion in SetUp returns early, yet TearDown still runs, so the server may
        // not exist. It is stopped before its data folder is removed.
        if (server)
            server->stop();
        std::filesystem::remove_all(folder);
    }
    // Plain copies of the header fields, which stay valid after the decoded message is destructed.
    struct Listed {
        int32_t idLow, members, score, type, location;
    };
    // Works for both list messages because each offers getEntries with the same header entries. A
    // payload that cannot be decoded gives an empty list.
    template <class List>
    std::vector<Listed> readList(const std::vector<uint8_t>& payload)
    {
        List list;
        std::vector<Listed> out;
        if (!soak_test::decodeSoakPayload(list, payload))
            return out;
        for (int32_t i = 0; i < list.getEntries().size(); ++i) {
            const AllianceHeaderEntry* header = list.getEntries().get(i);
            out.push_back({header->getAllianceId().lowerInt, header->getMemberCount(), header->getScore(),
                           header->getAllianceType(), header->getLocation()});
        }
        // The entries belong to the list, so it is destructed only after the loop has copied what
        // is needed.
        list.destruct();
        return out;
    }
    // An empty result means either no match or no answer, so callers that expect clans check for a
    // non-empty list first. Without a name the filter is the single letter "s", which is broad
    // enough for the option tests.
    std::vector<Listed> search(int32_t fewest, int32_t most, int32_t leastScore, int32_t region, bool openOnly,
                               const char* name = "s")
    {
        SearchAlliancesMessage search;
        search.setNameFilter(std::make_unique<String>(name));
        search.setMinimumMembers(fewest);
        search.setMaximumMembers(most);
        // This field carries the least score: the option test expects no clan below the number
        // passed here.
        search.setSearchValueB(leastScore);
        search.setLocation(region);
        search.setJoinableOnly(openOnly);
        std::vector<uint8_t> payload;
        if (!client.send(search) ||
            !client.readFrameOfType(AllianceListMessage::MESSAGE_TYPE, &payload, kClansListWait))
            return {};
        return readList<AllianceListMessage>(payload);
    }

    // The clans a player may join at once (empty when none came).
    std::vector<Listed> joinableClans()
    {
        AskForJoinableAlliancesListMessage ask;
        std::vector<uint8_t> payload;
        if (!client.send(ask) ||
            !client.readFrameOfType(JoinableAllianceListMessage::MESSAGE_TYPE, &payload, kClansListWait))
            return {};
        return readList<JoinableAllianceListMessage>(payload);
    }

    LocalServer::Options options;
    TransportSettings settings;
    std::string folder;
    std::string error;
    std::unique_ptr<LocalServer> server;
    // Declared after settings, since members are initialised in declaration order and the client
    // is built from them.
    soak_test::SoakClient client{settings};
};

// The sample clan is found by its name like any other.
TEST_F(LocalServerClansTest, ASearchFindsTheSampleClanByName)
{
    const std::vector<Listed> found = search(0, 50, 0, 0, false, "Keepers");
    // Stops the test unless there is exactly one hit, so reading found[0] is valid.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].idLow, PeerServices::SAMPLE_CLAN_ID);
    EXPECT_TRUE(search(0, 50, 0, 0, false, "No such clan").empty());
}

TEST_F(LocalServerClansTest, ASearchKeepsToItsOptions)
{
    // Region 0 stands for no region filter, so the code has to be non-zero for the region case to
    // test anything.
    const int32_t region = PeerServices::regionCode(3);
    ASSERT_NE(region, 0);
    // The first row is the widest search and each later row tightens one option. With {10, 20, 0,
    // 0, false}, for example, a clan of 9 or 21 members fails the case.
    const struct {
        int32_t fewest, most, leastScore, region;
        bool openOnly;
    } cases[] = {{0, 50, 0, 0, false}, {10, 20, 0, 0, false}, {0, 50, 40000, 0, false}, {0, 50, 0, region, false},
                 {0, 50, 0, 0, true}};
    for (const auto& c : cases) {
        const std::vector<Listed> found = search(c.fewest, c.most, c.leastScore, c.region, c.openOnly);
        // An empty answer would let the loop below pass without checking a single clan.
        ASSERT_FALSE(found.empty()) << c.fewest << " " << c.most << " " << c.leastScore << " " << c.region;
        for (const Listed& clan : found) {
            EXPECT_GE(clan.members, c.fewest);
            EXPECT_LE(clan.members, c.most);
            EXPECT_GE(clan.score, c.leastScore);
            if (c.region != 0) {
                EXPECT_EQ(clan.location, c.region);
            }
            if (c.openOnly) {
                EXPECT_EQ(clan.type, 1);
            }
        }
    }
    // Type 2 is a closed clan. Finding one in the unrestricted search shows that the open-only
    // case had something to leave out.
    bool closedSeen = false;
    for (const Listed& clan : search(0, 50, 0, 0, false))
        closedSeen = closedSeen || clan.type == 2;
    EXPECT_TRUE(closedSeen) << "the world has closed clans too";
}

TEST_F(LocalServerClansTest, JoinableClansAreOpenAndAClosedOneTakesARequest)
{
    std::vector<uint8_t> payload;
    const std::vector<Listed> joinable = joinableClans();
    ASSERT_FALSE(joinable.empty());
    for (const Listed& clan : joinable) {
        EXPECT_EQ(clan.type, 1);
        // A clan is full at 50 members, so one with room has 49 at most.
        EXPECT_LT(clan.members, 50);
    }
    int32_t closed = -1;
    // Keeps the first closed clan found: once closed is no longer negative, later matches leave it
    // alone. If none is found it stays -1 and the assertion below stops the test.
    for (const Listed& clan : search(0, 50, 0, 0, false))
        closed = clan.type == 2 && closed < 0 ? clan.idLow : closed;
    ASSERT_GT(closed, 0);
    RequestJoinAllianceMessage request;
    request.setAllianceId(LogicLong(0, closed));
    ASSERT_TRUE(client.send(request));
    EXPECT_TRUE(client.readFrameOfType(AllianceJoinRequestOkMessage::MESSAGE_TYPE, &payload, kClansListWait));
}

TEST_F(LocalServerClansTest, AClansDataCarryRolesTrophiesRanksAndItsChest)
{
    // Two clans of the server's world and the player's own, so the checks do not rest on the
    // sample clan alone.
    for (const int32_t clanLow : {1000, 1001, PeerServices::SAMPLE_CLAN_ID}) {
        AskForAllianceDataMessage ask;
        ask.setAllianceId(LogicLong(0, clanLow));
        std::vector<uint8_t> payload;
        ASSERT_TRUE(client.send(ask));
        ASSERT_TRUE(client.readFrameOfType(AllianceDataMessage::MESSAGE_TYPE, &payload, kClansListWait));
        AllianceDataMessage data;
        ASSERT_TRUE(soak_test::decodeSoakPayload(data, payload));
        const auto& members = data.getEntry().getMembers();
        ASSERT_GT(members.size(), 0);
        // The header's count and the member list travel separately in the message and have to
        // agree.
        EXPECT_EQ(data.getEntry().getHeader().getMemberCount(), members.size());
        bool leader = false;
        for (int32_t i = 0; i < members.size(); ++i) {
            const AllianceMemberEntry* member = members.get(i);
            // Members are read by value index: 1 is the role, 3 the trophies and 4 the rank. Roles
            // run from 1 to 4, and 2 is the leader.
            EXPECT_GE(member->getValue(1), 1) << "a role";
            EXPECT_LE(member->getValue(1), 4);
            leader = leader || member->getValue(1) == 2;
            // Ranks start at 1 while the list starts at 0, so the member at index 0 must have rank
            // 1.
            EXPECT_EQ(member->getValue(4), i + 1) << "ranked in order";
            if (i > 0) {
                // Equal trophies are allowed between neighbours; only a rise further down the list
                // is an error.
                EXPECT_LE(member->getValue(3), members.get(i - 1)->getValue(3)) << "trophies fall with the rank";
            }
        }
        EXPECT_TRUE(leader) << clanLow;
        if (clanLow == PeerServices::SAMPLE_CLAN_ID) {
            // The player's clan is full and has every role.
            EXPECT_EQ(members.size(), PeerServices::SAMPLE_CLAN_MEMBERS);
            // A set drops repeated roles, so the comparison asks only that each of the four occurs
            // at least once.
            std::set<int32_t> roles;
            for (int32_t i = 0; i < members.size(); ++i)
                roles.insert(members.get(i)->getValue(1));
            EXPECT_EQ(roles, (std::set<int32_t>{1, 2, 3, 4}));
        }
        // Stops the test before the chest pointer is used below.
        ASSERT_NE(data.getEntry().getClanChest(), nullptr);
        const int32_t state = data.getEntry().getClanChest()->getState();
        EXPECT_TRUE(state == 1 || state == 2) << state;
        // The member and chest pointers point into this message, so it is destructed after their
        // last use.
        data.destruct();
    }
}

}  // namespace

namespace {

// The fields the clan form can change, used both for what is sent and for what the server reports
// afterwards.
struct SavedSettings {
    std::string description;
    int32_t badge, type, requiredScore, location;
};

class LocalServerClanSettingsTest : public LocalServerClansTest {
protected:
    // Sends a settings change, then asks for the sample clan: whether the
    // change came back to the player before the clan's data, and the data.
    bool change(const SavedSettings& wanted, bool& echoed, SavedSettings& kept)
    {
        ChangeAllianceSettingsMessage change;
        change.setDescription(std::make_unique<String>(wanted.description.c_str()));
        change.setBadge(wanted.badge);
        change.setAllianceType(wanted.type);
        change.setRequiredScore(wanted.requiredScore);
        change.setLocation(wanted.location);
        AskForAllianceDataMessage ask;
        // Always asks for the sample clan, even when the player has moved to another, so the
        // caller sees whether a change leaked into it.
        ask.setAllianceId(LogicLong(0, PeerServices::SAMPLE_CLAN_ID));
        // Both messages go out before anything is read. The data answer then marks the end of the
        // wait, so a dropped change is noticed without sitting out the full timeout.
        if (!client.send(change) || !client.send(ask))
            return false;
        // Callers reuse the same variable, so an echo from an earlier call must not count for this
        // one.
        echoed = false;
        int32_t type = 0;
        std::vector<uint8_t> payload;
        // Takes frames of any type, because the update may or may not come before the data. The
        // loop ends without a result once no frame arrives within the wait.
        while (client.readAnyFrame(&type, &payload, kClansListWait)) {
            if (type == AllianceFullEntryUpdateMessage::MESSAGE_TYPE) {
                AllianceFullEntryUpdateMessage update;
                // An echo with another description or badge is a failure of the whole call, not
                // merely a missing echo.
                if (!soak_test::decodeSoakPayload(update, payload) ||
                    update.getDescription().c_str() != wanted.description || update.getBadge() != wanted.badge)
                    return false;
                echoed = true;
                continue;
            }
            if (type != AllianceDataMessage::MESSAGE_TYPE)
                continue;
            AllianceDataMessage data;
            if (!soak_test::decodeSoakPayload(data, payload))
                return false;
            const AllianceHeaderEntry& header = data.getEntry().getHeader();
            const String* description = data.getEntry().getDescription();
            // Copied into std::string and integers before the message is destructed; a missing
            // description is kept as an empty one.
            kept = {description != nullptr ? description->c_str() : "", header.getBadge(), header.getAllianceType(),
                    header.getRequiredScore(), header.getLocation()};
            data.destruct();
            return true;
        }
        return false;
    }
};

// The player stands in the sample clan as its co-leader: what the clan form
// saves is kept and told back (the form and the clan screens take it from
// there). A player who joined another clan is a plain member there: the
// change is dropped and the sample clan keeps its settings.
TEST_F(LocalServerClanSettingsTest, ACoLeadersSettingsAreKeptAndToldBackAPlainMembersAreNot)
{
    // Type 2 closes the clan. These values are also the yardstick for the second half of the test,
    // where they must still stand.
    const SavedSettings first{"War every weekend", 12, 2, 1200, PeerServices::regionCode(2)};
    bool echoed = false;
    SavedSettings kept;
    ASSERT_TRUE(change(first, echoed, kept));
    EXPECT_TRUE(echoed);
    EXPECT_EQ(kept.description, first.description);
    EXPECT_EQ(kept.badge, first.badge);
    EXPECT_EQ(kept.type, first.type);
    EXPECT_EQ(kept.requiredScore, first.requiredScore);
    EXPECT_EQ(kept.location, first.location);

    std::vector<uint8_t> payload;
    const std::vector<Listed> joinable = joinableClans();
    ASSERT_FALSE(joinable.empty());
    JoinAllianceMessage join;
    join.setAllianceId(LogicLong(0, joinable.front().idLow));
    ASSERT_TRUE(client.send(join));
    // The join has to be confirmed before the next change is sent, otherwise the server could
    // still treat the player as the sample clan's co-leader.
    ASSERT_TRUE(client.readFrameOfType(AllianceJoinOkMessage::MESSAGE_TYPE, &payload, kClansListWait));
    // The description, badge and score differ from the first set, so a change wrongly applied to
    // the sample clan shows in the checks below: the badge, for instance, would read 3 instead of
    // 12. The call itself still succeeds, because the clan's data arrive even when the change is
    // dropped.
    ASSERT_TRUE(change({"Taken over", 3, 1, 0, PeerServices::regionCode(1)}, echoed, kept));
    EXPECT_FALSE(echoed);
    EXPECT_EQ(kept.description, first.description);
    EXPECT_EQ(kept.badge, first.badge);
    EXPECT_EQ(kept.requiredScore, first.requiredScore);
}

}  // namespace
