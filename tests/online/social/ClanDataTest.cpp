/*
 * Checks how clan records from the service turn into two global records, the clan being shown and
 * the player's own. Tests pass records to kv::onAllianceData, which needs a home from the host,
 * and then compare the stored data, the avatar and the listener's call log. A header whose id
 * equals the avatar's clan id counts as own; other headers change the shown record alone. Members
 * are added after a header, which also sets the count that completes the list.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/home/LogicGameHome.h"
#include "online/services/Alliance.h"
#include "online/services/ClientServices.h"
#include "online/social/ClanData.h"
#include "online/social/ClanStream.h"
#include "online/social/SocialReceivers.h"
#include "online/web/WebProfile.h"

namespace {

using th::Alliance::ClanHeaderRecord;
using th::Alliance::DescriptionRecord;
using th::Alliance::MemberRecord;

// Stands in for the game: a test can take the home away by setting it to null, and joins and
// leaves are logged in order as true and false.
class HomeHost : public kv::SocialGameHost {
public:
    LogicHome* currentHome() override { return home; }
    void clanMembershipChanged(bool joined) override { membership.push_back(joined); }
    LogicHome* home = nullptr;
    std::vector<bool> membership;
};

// Turns each callback into a short string, so one vector comparison checks the calls, their
// arguments and their order together.
class RecordingClanDataListener : public kv::ClanDataListener {
public:
    void onClanDataReceived(bool own) override { calls.push_back(own ? "header own" : "header"); }
    void onClanMemberReceived(bool complete) override { calls.push_back(complete ? "member complete" : "member"); }
    void onMemberRoleChanged(int64_t id, int32_t role) override
    {
        calls.push_back("role " + std::to_string(id) + " " + std::to_string(role));
    }
    void onClanChestReceived(const th::Alliance::ChestRecord& chest) override
    {
        calls.push_back("chest " + std::to_string(chest.points));
    }
    std::vector<std::string> calls;
};

class ClanDataTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Clan data is global, so what an earlier test left has to go before the new host and
        // listener are attached.
        kv::clearClanData();
        avatar.reset(LogicClientAvatar::createNewAvatar());
        home = std::make_unique<LogicGameHome>();
        // The home is given a plain pointer to the avatar, which the fixture goes on owning;
        // TearDown therefore releases the home first.
        home->setAvatar(avatar.get());
        host.home = home.get();
        kv::setSocialGameHost(&host);
        kv::setClanDataListener(&listener);
    }
    void TearDown() override
    {
        // The listener and host are members of the fixture, so the global pointers to them are
        // cleared before they are destroyed.
        kv::setClanDataListener(nullptr);
        kv::setSocialGameHost(nullptr);
        kv::clearClanData();
        kv::webProfile().flags = 0;
        home.reset();
        avatar.reset();
    }
    // The numbers differ from one another so that a swapped field shows up in the checks. Clan
    // type 1 is read back as an open clan, while the settings test sends 2 and expects a closed
    // one.
    static ClanHeaderRecord header(int32_t high, int32_t low, const char* name, int32_t members)
    {
        ClanHeaderRecord record;
        record.idHigh = high;
        record.idLow = low;
        record.name = name;
        record.badge = 5;
        record.clanType = 1;
        record.memberCount = members;
        record.score = 4321;
        record.requiredScore = 800;
        record.donations = 77;
        record.location = 57000012;
        return record;
    }
    // The slots of values are positional. As the checks on Ann show, 0 to 6 are role, donations,
    // trophies, rank, previous rank, gears and gears timer; changing the order here breaks those
    // checks.
    static MemberRecord member(int32_t low, const char* name, int32_t role, int32_t trophies)
    {
        MemberRecord record;
        record.idHigh = 0;
        record.idLow = low;
        record.name = name;
        record.flag1 = 1;
        record.flag2 = 1;
        record.values[0] = role;
        record.values[1] = 12;
        record.values[2] = trophies;
        record.values[3] = 3;
        record.values[4] = 5;
        record.values[5] = 40;
        record.values[6] = 90;
        return record;
    }
    // Sets only the avatar's clan id, which decides whether a later header is treated as own. It
    // has to run before sendHeader.
    void joinClan(int32_t high, int32_t low) { avatar->setAllianceId(new LogicLong(high, low)); }
    // The member count travels in both records, so it is copied from the header to keep them
    // equal. Both records live just for the call, and the handler must copy what it keeps.
    void sendHeader(const ClanHeaderRecord& record, const char* description = "About us")
    {
        DescriptionRecord details{description, record.memberCount};
        kv::onAllianceData(th::Alliance::DATA_CLAN, &record, &details);
    }

    std::unique_ptr<LogicClientAvatar> avatar;
    std::unique_ptr<LogicGameHome> home;
    HomeHost host;
    RecordingClanDataListener listener;
};

// The own header goes first so that the own record holds something the foreign one could wrongly
// overwrite. Afterwards shown is 20 while own and the avatar still say "Mine".
TEST_F(ClanDataTest, ForeignClanOverwritesOnlyTheShownRecord)
{
    joinClan(0, 10);
    avatar->setAllianceName(String("Mine"));
    avatar->setAllianceBadge(3);
    sendHeader(header(0, 10, "Mine", 2));
    sendHeader(header(0, 20, "Theirs", 1), "Foreign");

    const kv::ClanData& shown = kv::shownClanData();
    EXPECT_EQ(shown.id, 20);
    EXPECT_EQ(shown.name, "Theirs");
    EXPECT_EQ(shown.description, "Foreign");
    EXPECT_TRUE(shown.open);
    EXPECT_EQ(shown.trophies, 4321);
    EXPECT_EQ(shown.requiredTrophies, 800);
    EXPECT_EQ(shown.donations, 77);
    EXPECT_EQ(shown.region, 57000012);
    EXPECT_EQ(kv::ownClanData().id, 10);
    EXPECT_EQ(kv::ownClanData().name, "Mine");
    EXPECT_STREQ(avatar->getAllianceName().c_str(), "Mine");
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"header own", "header"}));
}

TEST_F(ClanDataTest, OwnClanFillsBothRecordsAndTheAvatarEvenWithTheLowWordsTopBitSet)
{
    // The low word's top bit set: still the same id.
    joinClan(1, -5);
    ClanHeaderRecord record = header(1, -5, "Renamed", 0);
    record.badge = 11;
    sendHeader(record);
    EXPECT_EQ(kv::shownClanData().id, kv::ownClanData().id);
    // The low word -5 is 0xfffffffb and must be widened without its sign, giving 4294967296 +
    // 4294967291 = 8589934587. With sign extension the upper bits would all be set, the high word
    // 1 would be lost and the id would be -5.
    EXPECT_EQ(kv::ownClanData().id, (int64_t{1} << 32) | 0xfffffffbu);
    EXPECT_EQ(kv::ownClanData().name, "Renamed");
    EXPECT_EQ(kv::ownClanData().badge, 11);
    EXPECT_STREQ(avatar->getAllianceName().c_str(), "Renamed");
    EXPECT_EQ(avatar->getAllianceBadge(), 11);
}

// Completion is a test for equality, not for "at least". With 2 announced, the second member
// completes the list and a third entry is reported as a plain member again, even though it repeats
// Ann.
TEST_F(ClanDataTest, MembersCompleteExactlyAtTheAnnouncedCountAndAHeaderStartsOver)
{
    sendHeader(header(0, 20, "Theirs", 2));
    const MemberRecord first = member(1, "Ann", 2, 100);
    const MemberRecord second = member(2, "Bo", 1, 300);
    kv::onAllianceData(th::Alliance::DATA_MEMBER, &first, nullptr);
    kv::onAllianceData(th::Alliance::DATA_MEMBER, &second, nullptr);
    kv::onAllianceData(th::Alliance::DATA_MEMBER, &first, nullptr);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"header", "member", "member complete", "member"}));

    sendHeader(header(0, 20, "Theirs", 2));
    // A second header for the same clan must also empty the list, otherwise the members sent again
    // would pile up on the three already there.
    EXPECT_TRUE(kv::shownClanData().members.empty());
    kv::onAllianceData(th::Alliance::DATA_MEMBER, &first, nullptr);
    kv::onAllianceData(th::Alliance::DATA_MEMBER, &second, nullptr);
    // Ann arrives first with 100 trophies and Bo second with 300, so finding Bo at index 0 proves
    // that the sort moved him.
    kv::sortClanMembers();
    const auto& members = kv::shownClanData().members;
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0]->name, "Bo");
    const kv::ClanMemberData& ann = *members[1];
    EXPECT_EQ(ann.id, 1);
    EXPECT_EQ(ann.profileId, 1) << "no optional id: the avatar id";
    EXPECT_EQ(ann.role, 2);
    EXPECT_EQ(ann.donations, 12);
    EXPECT_EQ(ann.trophies, 100);
    EXPECT_EQ(ann.rank, 3);
    EXPECT_EQ(ann.previousRank, 5);
    EXPECT_EQ(ann.gears, 40);
    EXPECT_EQ(ann.gearsTimer, 90);
    EXPECT_TRUE(ann.online());
    EXPECT_TRUE(ann.isNew());
}

TEST_F(ClanDataTest, RolesUpdatesAndRemovalsReachTheShownMembers)
{
    sendHeader(header(0, 20, "Theirs", 3));
    // Id 1 appears twice on purpose: entries are not merged by id, and a role change has to reach
    // both of them.
    const MemberRecord members[] = {member(1, "Ann", 1, 10), member(2, "Bo", 1, 20), member(1, "Ann again", 1, 30)};
    for (const MemberRecord& record : members)
        kv::onAllianceData(th::Alliance::DATA_MEMBER, &record, nullptr);
    // Forgets the calls made while filling the list, so that the final comparison covers the role,
    // update and removal records alone.
    listener.calls.clear();

    th::Alliance::RoleRecord role{0, 1, 3};
    kv::onAllianceData(th::Alliance::DATA_ROLE, &role, nullptr);
    // A reference to the live list, so the later checks see each change without fetching it again.
    // Removing Bo moves the second Ann from index 2 to 1.
    const auto& list = kv::shownClanData().members;
    EXPECT_EQ(list[0]->role, 3);
    EXPECT_EQ(list[1]->role, 1);
    EXPECT_EQ(list[2]->role, 3) << "every entry with the id";

    MemberRecord update = member(2, "Bo", 4, 999);
    kv::onAllianceData(th::Alliance::DATA_MEMBER_UPDATE, &update, nullptr);
    EXPECT_EQ(list[1]->trophies, 999);
    MemberRecord stranger = member(9, "Cy", 1, 5);
    kv::onAllianceData(th::Alliance::DATA_MEMBER_UPDATE, &stranger, nullptr);
    EXPECT_EQ(list.size(), 3u) << "an update of no member adds none";

    th::Alliance::RemovedMemberRecord removed{0, 2};
    kv::onAllianceData(th::Alliance::DATA_MEMBER_REMOVED, &removed, nullptr);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(kv::shownClanData().memberCount, 2);
    // The role change is reported once although two entries changed. The two updates and the
    // removal give two member calls between them, and the count dropping from 3 to 2 along with
    // the list keeps it complete.
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"role 1 3", "member complete", "member complete"}));
}

TEST_F(ClanDataTest, WithoutAHomeHeaderAndChestAreDropped)
{
    host.home = nullptr;
    sendHeader(header(0, 20, "Theirs", 0));
    th::Alliance::ChestRecord chest;
    chest.points = 12;
    kv::onAllianceData(th::Alliance::DATA_CHEST, &chest, nullptr);
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_EQ(kv::shownClanData().id, 0);
    // The same chest record is sent again with a home present, which shows that the missing home
    // was the reason for the drop. The header from before is not made up for: the log holds the
    // chest alone.
    host.home = home.get();
    kv::onAllianceData(th::Alliance::DATA_CHEST, &chest, nullptr);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"chest 12"}));
}

// The settings record names no clan. It is applied after an own header, and the test reads the own
// record to see that the change got there too.
TEST_F(ClanDataTest, SettingsFollowIntoTheOwnRecordAndLeavingResetsBoth)
{
    joinClan(0, 10);
    sendHeader(header(0, 10, "Mine", 0));
    th::Alliance::SettingsChangeRecord settings;
    settings.description = "New rules";
    settings.badge = 9;
    settings.clanType = 2;
    settings.requiredScore = 1500;
    settings.location = 57000003;
    kv::onAllianceData(th::Alliance::DATA_SETTINGS, &settings, nullptr);
    const kv::ClanData& own = kv::ownClanData();
    EXPECT_EQ(own.description, "New rules");
    EXPECT_EQ(own.badge, 9);
    EXPECT_FALSE(own.open);
    EXPECT_EQ(own.requiredTrophies, 1500);
    EXPECT_EQ(own.region, 57000003);

    // Joining clears the shown record but leaves the own one at 10; leaving then resets that as
    // well. The order matters, since leaving first would hide the difference.
    kv::onClanJoined();
    EXPECT_EQ(kv::shownClanData().id, 0);
    EXPECT_EQ(kv::ownClanData().id, 10);
    kv::onClanLeft();
    EXPECT_EQ(kv::ownClanData().id, 0);
    EXPECT_EQ(host.membership, (std::vector<bool>{true, false}));
    EXPECT_NE(kv::webProfile().flags & kv::WebProfile::FlagClanChanged, 0);
}

} // namespace
