// The leaderboard (51): lists filled by the ranking callbacks, asked for once
// until the hub marks them stale, the spinner's timeout (a short list shows
// what arrived), the rows' looks, the friends' list, the top-ten feed of the
// social data and the profile sub-state.
#include "menus/MenuLogicFixture.h"

#include <memory>
#include <string>

#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "menus/hub/StateMain.h"
#include "menus/leaderboard/StateMenuLeaderboard.h"
#include "online/services/LeaderBoard.h"
#include "online/social/SocialData.h"
#include "protocol/wire/ranking/AllianceRankingEntry.h"
#include "protocol/wire/ranking/AvatarRankingEntry.h"
#include "screens/main/MainNodes.h"

namespace {

using kv::StateMenuLeaderboard;

// Plays the server's part for the leaderboard state: ranking callbacks fill its lists, and the
// tests read the result back from node visibility, the row template and the lists themselves.
// Lists are static and indexed by type: 0 global players, 1 local players, 2 friends, 3 global
// clans, 4 local clans. The tab and the scope together choose the type shown. List 2 is built from
// the social data, while the others wait for an announced count followed by one callback per
// entry. Lists, social data and season timer outlive the state object, so the fixture clears them
// around each test.
class Leaderboard : public menutest::MenuLogicTest<StateMenuLeaderboard> {
protected:
    // The base fixture is set up first here and torn down last below, so the clearing runs while
    // it is up on both sides.
    void SetUp() override
    {
        MenuLogicTest::SetUp();
        StateMenuLeaderboard::clearLists();
        kv::SocialData::clear();
        kv::LeaderBoardTimer::reset();
    }
    void TearDown() override
    {
        StateMenuLeaderboard::clearLists();
        kv::SocialData::clear();
        kv::LeaderBoardTimer::reset();
        MenuLogicTest::TearDown();
    }
    // Kinds 0, 1 (players) and 3, 4 (clans); ids 100 + rank.
    void deliver(int32_t kind, int32_t count, int32_t announced = -1, int32_t score = 3000, int32_t best = 0)
    {
        // The announcement has to come before the entries, since it sets the count the list waits
        // for. With announced left at -1 it equals count; deliver(0, 5, 200) announces 200 and
        // sends only five.
        kv::onLeaderBoardDirect(kind, announced < 0 ? count : announced, 0);
        for (int32_t rank = 1; rank <= count; ++rank) {
            // Kinds from 3 up carry clan entries, lower ones player entries. Kind 2 is not meant
            // to be passed, as the friends' list is filled from the social data.
            if (kind >= 3) {
                AllianceRankingEntry entry;
                entry.setEntryId(LogicLong(0, 100 + rank));
                entry.setName(std::make_unique<String>(("Clan " + std::to_string(rank)).c_str()));
                entry.setRank(rank);
                entry.setScore(score);
                entry.setBadge(rank);
                entry.setMemberCount(rank + 10);
                // The entry is a local that dies at the end of this pass, so the callback must
                // take what it keeps during the call.
                kv::onLeaderBoardData(kind, &entry, nullptr);
            } else {
                AvatarRankingEntry entry;
                entry.setEntryId(LogicLong(0, 100 + rank));
                entry.setName(std::make_unique<String>(("Player " + std::to_string(rank)).c_str()));
                entry.setRank(rank);
                // Every delivered player has climbed two places, whatever his rank.
                entry.setPreviousRank(rank + 2);
                entry.setScore(score);
                entry.setValueD(best);
                kv::onLeaderBoardData(kind, &entry, nullptr);
            }
        }
    }
    // All rows are drawn through one template, so these helpers see only the latest fillRow; check
    // a row before filling the next.
    f::UINode* row(const char* name) const { return state->rowTemplate()->findChild(name, true); }
    bool rowShown(const char* name) const { return kv::mainnodes::shown(row(name)); }
    int32_t rowFrame(const char* name) const
    {
        auto* sprite = dynamic_cast<f::UINodeItemSprite*>(row(name));
        // A missing node and a node that is no sprite both give -100, which matches none of the
        // frames expected here.
        return sprite != nullptr ? sprite->frame : -100;
    }
    std::string rowText(const char* name) const { return kv::mainnodes::textOf(row(name)); }
    int32_t listRows() const
    {
        auto* list = dynamic_cast<f::UINodeItemList*>(node("MEMBERLIST"));
        // -1 tells a missing list node from a list with no rows.
        return list != nullptr ? list->itemCount : -1;
    }
};

TEST_F(Leaderboard, OpensOnTheGlobalPlayersAndFillsOnceTheAnnouncedCountArrived)
{
    open();
    EXPECT_EQ(state->type(), StateMenuLeaderboard::PlayerGlobal);
    EXPECT_TRUE(shown("LOADING"));
    EXPECT_TRUE(shown("SEASONTIMER"));
    // Kind 6 carries the season's remaining seconds instead of a list: 3600 reads "1h" once a
    // frame has run.
    kv::onLeaderBoardDirect(6, 3600, 0);
    deliver(0, 3, 4);
    EXPECT_TRUE(shown("LOADING")) << "three of four entries";
    // All four are announced and sent again from rank 1. Four rows, not seven, show that the first
    // three are not kept beside them.
    deliver(0, 4);
    EXPECT_FALSE(shown("LOADING"));
    EXPECT_FALSE(shown("EMPTY_TITLE"));
    EXPECT_EQ(listRows(), 4);
    frames(1);
    EXPECT_EQ(kv::mainnodes::textOf(node("SEASONTIMER")), "1h");
}

// A list shorter than announced never completes: at the spinner's timeout
// what arrived is shown; with nothing at all the empty title.
TEST_F(Leaderboard, AtTheSpinnerTimeoutAShortListShowsWhatArrived)
{
    open();
    deliver(0, 5, 200);
    // 540 frames after the delivery the spinner still turns; 61 more make 601, just past the 600
    // frames of 10 * 60.
    frames(9 * 60);
    EXPECT_TRUE(shown("LOADING"));
    frames(61);
    EXPECT_FALSE(shown("LOADING"));
    EXPECT_FALSE(shown("EMPTY_TITLE"));
    EXPECT_EQ(listRows(), 5);

    // Changing to a list not yet asked for starts a new wait. Nothing is delivered for the clans,
    // so this one ends in the empty title.
    state->selectTab(2);
    EXPECT_TRUE(shown("LOADING"));
    frames(10 * 60 + 1);
    EXPECT_FALSE(shown("LOADING"));
    EXPECT_TRUE(shown("EMPTY_TITLE"));
}

TEST_F(Leaderboard, AnAnnouncedEmptyListShowsTheEmptyTitleAtOnce)
{
    open();
    // Zero announced is already complete, so no entry callback is needed to end the wait. The
    // list's reserved value still ends up as 1.
    kv::onLeaderBoardDirect(0, 0, 0);
    EXPECT_FALSE(shown("LOADING"));
    EXPECT_TRUE(shown("EMPTY_TITLE"));
    EXPECT_EQ(StateMenuLeaderboard::list(0)->reserved, 1);
}

// Local clans are asked for once; back and forth sends nothing more until an
// enter finds the stale bit (which it then clears).
TEST_F(Leaderboard, EachServerListIsAskedForOnceUntilTheHubMarksThemStale)
{
    open();
    deliver(0, 2);
    state->selectTab(2);
    state->toggleScope();
    EXPECT_EQ(state->type(), StateMenuLeaderboard::ClanLocal);
    EXPECT_TRUE(shown("LOADING"));
    deliver(4, 2);
    EXPECT_FALSE(shown("LOADING"));
    // The scope stays local across tabs, so tab 0 now means local players (list 1), which have not
    // been asked for.
    state->selectTab(0);
    EXPECT_TRUE(shown("LOADING")) << "local players";
    deliver(1, 2);
    state->selectTab(2);
    EXPECT_FALSE(shown("LOADING")) << "asked for already";

    state->closeBoard();
    // Gives the closing board time to leave the state stack before it is opened again.
    frames(30);
    open();
    EXPECT_FALSE(shown("LOADING")) << "not stale";
    // A fresh opening starts in the global scope again, so one toggle is needed to reach the local
    // lists.
    state->toggleScope();
    state->selectTab(2);
    EXPECT_EQ(state->type(), StateMenuLeaderboard::ClanLocal);
    EXPECT_FALSE(shown("LOADING")) << "not stale";

    state->closeBoard();
    frames(30);
    kv::hubflags::raise(StateMenuLeaderboard::StaleFlag);
    open();
    EXPECT_EQ(kv::hubflags::refresh() & StateMenuLeaderboard::StaleFlag, 0u);
    EXPECT_TRUE(shown("LOADING")) << "global players again";
    // The stale bit is already cleared at this point, yet the local clans load again: the enter
    // has to forget every list's request, not just that of the list it shows.
    state->selectTab(2);
    state->toggleScope();
    EXPECT_TRUE(shown("LOADING")) << "local clans again";
}

TEST_F(Leaderboard, TenGlobalOrLocalPlayersFeedTheTopTenTablesNineDoNot)
{
    open();
    // Nine entries complete the list but leave the global top-ten source (4) empty; the tenth
    // makes the difference.
    deliver(0, 9);
    EXPECT_TRUE(kv::SocialData::source(4).empty());
    deliver(0, 10);
    ASSERT_EQ(kv::SocialData::source(4).size(), 10u);
    EXPECT_EQ(kv::SocialData::source(4)[0].name, "Player 1");
    // Twelve local players are cut to ten in the local source (3).
    deliver(1, 12);
    EXPECT_EQ(kv::SocialData::source(3).size(), 10u);
    // The lookup takes a player id and gives a zero-based place: id 103 is rank 3, so 2, while 104
    // is rank 4 and gives -1.
    EXPECT_EQ(StateMenuLeaderboard::findInGlobalTop3(103), 2);
    EXPECT_EQ(StateMenuLeaderboard::findInGlobalTop3(104), -1);
    EXPECT_EQ(StateMenuLeaderboard::findInLocalTop3(101), 0);
}

TEST_F(Leaderboard, RowsShowTopFramesMovementLeagueAndBoost)
{
    open();
    deliver(0, 4, -1, 4000, 4200);
    // The local list holds id 101 alone, so player 103, used below, is in the global list only.
    deliver(1, 1);
    const auto& global = StateMenuLeaderboard::list(0)->entries;
    const struct {
        int32_t rank;
        int32_t type;
        int32_t frame;
    } tops[] = {{1, 0, 280}, {2, 0, 279}, {3, 3, 278}, {1, 1, 277}, {2, 2, 276}, {3, 4, 275}};
    for (const auto& c : tops) {
        // Works on a copy, so changing the rank leaves the stored list intact for the checks
        // further down.
        kv::SocialPlayerEntry entry = global[0];
        entry.rank = c.rank;
        state->fillRow(entry, c.type);
        EXPECT_TRUE(rowShown("TOP123"));
        EXPECT_EQ(rowFrame("TOP123"), c.frame) << c.rank << " " << c.type;
    }
    state->fillRow(global[3], 0);
    EXPECT_FALSE(rowShown("TOP123"));
    EXPECT_EQ(rowText("POSITION"), "4.");

    // Rank 3, previously 5: up by 2.
    state->fillRow(global[2], 0);
    EXPECT_EQ(rowText("POS_DIFF_UP"), "2");
    EXPECT_TRUE(rowShown("POS_DIFF_UP"));
    EXPECT_FALSE(rowShown("POS_DIFF_DOWN"));
    EXPECT_EQ(rowFrame("POS_PREV_ICON"), 416);
    EXPECT_FLOAT_EQ(row("POS_PREV_ICON")->y, 13.0f);
    // Above 3700 with a best score: the best score's league; rank 3's boost.
    EXPECT_TRUE(rowShown("SEASON_EGG_ICON"));
    EXPECT_EQ(rowFrame("SEASON_EGG_ICON"), kv::PlayerUI::leagueIconFrame(4200));
    EXPECT_TRUE(rowShown("SEASON_EGG_BOOS"));
    EXPECT_NE(rowText("SEASON_EGG_BOOS").find("1.25"), std::string::npos) << rowText("SEASON_EGG_BOOS");
    // The same player in the local list: no boost.
    state->fillRow(global[2], 1);
    EXPECT_FALSE(rowShown("SEASON_EGG_BOOS"));
    // The friends' list shows no movement.
    state->fillRow(global[2], 2);
    EXPECT_FALSE(rowShown("POS_DIFF_UP"));
    EXPECT_FALSE(rowShown("POS_PREV_ICON"));
}

TEST_F(Leaderboard, ClanRowsShowBadgeAndMembersAndBadgesOutsideTheSetShowNone)
{
    open();
    deliver(3, 2);
    // Entry 1 is rank 2, which deliver gave badge 2 and 2 + 10 = 12 members.
    kv::SocialPlayerEntry clan = StateMenuLeaderboard::list(3)->entries[1];
    state->fillRow(clan, 3);
    EXPECT_TRUE(rowShown("CLAN_ICON"));
    EXPECT_EQ(rowFrame("CLAN_ICON"), 2);
    EXPECT_EQ(rowText("MCOUNT"), "12 / 50");
    EXPECT_TRUE(rowShown("MCOUNT_ICON"));
    EXPECT_FALSE(rowShown("CLAN_NAME"));
    EXPECT_EQ(rowFrame("TROPHY_ICON"), 315);
    for (int32_t badge : {-1, 24, 49, 1 << 30}) {
        clan.clanBadge = badge;
        state->fillRow(clan, 3);
        EXPECT_FALSE(rowShown("CLAN_ICON")) << badge;
        // With a clan name the player row has a clan to show, so the missing icon is down to the
        // badge.
        clan.clanName = "Somewhere";
        state->fillRow(clan, 0);
        EXPECT_FALSE(rowShown("CLAN_ICON")) << badge;
    }
}

TEST_F(Leaderboard, TheFriendsTabRanksThePlayerAndHisFriendsByTrophies)
{
    kv::SocialData::beginSource(1, 3);
    for (int32_t i = 0; i < 3; ++i) {
        kv::SocialPlayer friendPlayer;
        friendPlayer.playerId = 500 + i;
        friendPlayer.name = "Friend " + std::to_string(i);
        // Scores rise in the order of adding, so the expected order is the reverse: Friend 2 with
        // 3000 first, Friend 0 with 1000 third.
        friendPlayer.score = 1000 * (i + 1);
        kv::SocialData::addPlayer(friendPlayer);
    }
    kv::SocialData::beginSource(4, 1);
    kv::SocialPlayer top;
    top.playerId = 900;
    // The highest score of all, but in source 4; it would head the list if the friends' tab took
    // in other sources.
    top.score = 9000;
    kv::SocialData::addPlayer(top);
    kv::SocialData::beginSource(-1, 0);
    kv::SocialData::refresh();
    open();
    state->selectTab(1);
    EXPECT_EQ(state->type(), StateMenuLeaderboard::PlayerSocial);
    EXPECT_FALSE(shown("LB_TYPE"));
    EXPECT_FALSE(shown("LOADING"));
    const auto& social = StateMenuLeaderboard::list(2)->entries;
    ASSERT_EQ(social.size(), 3u) << "the top-ten player is no friend";
    EXPECT_EQ(social[0].name, "Friend 2");
    EXPECT_EQ(social[2].rank, 3);
    // Previous rank equals rank, so a friend's entry carries no movement.
    EXPECT_EQ(social[2].previousRank, 3);
    EXPECT_EQ(listRows(), 3);
}

TEST_F(Leaderboard, BackWithTheProfileOpenReturnsToTheListAndASecondBackCloses)
{
    open();
    deliver(0, 3);
    // Rows count from zero, so this opens the second player. The profile is a sub-state: the
    // leaderboard stays the top state until the second back.
    state->onRow(nullptr, 1, nullptr);
    EXPECT_EQ(state->type(), StateMenuLeaderboard::Profile);
    EXPECT_FALSE(shown("BASE"));
    EXPECT_TRUE(shown("PLAYER_INFO"));
    state->selectTab(2);
    EXPECT_EQ(state->tab(), 0) << "tabs wait while the profile shows";
    state->onBack();
    EXPECT_EQ(state->type(), StateMenuLeaderboard::PlayerGlobal);
    EXPECT_TRUE(shown("BASE"));
    EXPECT_FALSE(shown("PLAYER_INFO"));
    EXPECT_EQ(f::StateMachine::topStateId(), StateMenuLeaderboard::Id);
    state->onBack();
    frames(30);
    EXPECT_NE(f::StateMachine::topStateId(), StateMenuLeaderboard::Id);
}

TEST_F(Leaderboard, AClanRowOpensTheClanInformation)
{
    open();
    deliver(3, 2);
    state->selectTab(2);
    // Drops the calls made while opening and changing tabs, so calls[0] is the one the row causes.
    // Row 1 is rank 2, hence clan id 102.
    services.calls.clear();
    state->onRow(nullptr, 1, nullptr);
    ASSERT_FALSE(services.calls.empty());
    EXPECT_NE(services.calls[0].find("clan info 102"), std::string::npos) << services.calls[0];
}

}  // namespace
