// Achievements: the row of a definition at each claim step (target,
// claimable, crowns, progress text, completed), the crown sets of odd tier
// counts, hidden definitions left out, and a claim that reaches the command
// queue with the success haptic only for a claimable row.
#include "menus/MenuLogicFixture.h"
#include "menus/progress/StateMenuAchievements.h"

#include <algorithm>

#include "foundation/data/tables/LogicAchievementData.h"
#include "foundation/data/tables/LogicAchievementGroup.h"
#include "foundation/data/tables/LogicAchievementTable.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "logic/commands/home/LogicClaimAchievementRewardCommand.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/records/LogicAchievementProgress.h"
#include "engine/ui/UILayoutLoader.h"
#include "screens/main/MainNodes.h"

namespace {

using kv::AchievementEntry;
using kv::StateMenuAchievements;
namespace ach = kv::achievements;

// Builds a definition with one tier per value, so a test states only its targets. Gems count up
// from 1 and experience is ten times the value: {10, 50, 100} gives gems 1, 2, 3 and experience
// 100, 500, 1000. The id is fixed at 100, so this definition stands apart from the sample table
// and is meant for makeEntry directly, not for the main list.
LogicAchievementData definition(std::initializer_list<int32_t> values)
{
    LogicAchievementData d;
    d.m_id = 100;
    d.m_name = "TID_ACH_THREE_CROWNS";
    d.m_description = "TID_ACH_THREE_CROWNS_DESC";
    int32_t gems = 1;
    for (int32_t v : values) {
        LogicAchievementTierData tier;
        tier.m_value = v;
        tier.m_rewardGems = gems++;
        tier.m_rewardExp = 10 * v;
        d.m_tiers.push_back(tier);
    }
    return d;
}

class Achievements : public menutest::MenuLogicTest<StateMenuAchievements> {
protected:
    f::UINode* row() { return state->root(); }
    LogicAchievementProgress* record() { return clientHome()->getAchievementProgress(); }
    // Writes one record word: progress in the low 24 bits, claimed tiers in the top 8. Progress 12
    // with 3 claimed becomes 0x0300000C. The halves are joined with OR, so progress must stay
    // between 0 and 0xFFFFFF or it would change the claimed count. The index is an entry's
    // achievementId, not its position in the list.
    void setWord(int32_t index, int32_t progress, int32_t claimed)
    {
        record()->setWord(index, static_cast<uint32_t>(progress) | (static_cast<uint32_t>(claimed) << 24));
    }
};

TEST_F(Achievements, EachClaimStepShowsItsTargetCrownsAndProgress)
{
    const LogicAchievementData d = definition({10, 50, 100});
    // The current tier is the first unclaimed one, whatever the progress. Crowns count the claimed
    // tiers plus one if the current tier is claimable: progress 60 with nothing claimed fills 1,
    // although it has reached two tiers (10 and 50). The text caps progress at the target, hence
    // "10 / 10" for 60. Seven claims on three tiers read the same as three: completed, still with
    // the last target of 100.
    const struct {
        int32_t progress;
        int32_t claimed;
        bool current;
        bool claimable;
        int32_t target;
        int32_t crowns;
        const char* text;
    } steps[] = {{60, 0, true, true, 10, 1, "10 / 10"},
                 {60, 1, true, true, 50, 2, "50 / 50"},
                 {60, 2, true, false, 100, 2, "60 / 100"},
                 {100, 3, false, false, 100, 3, ""},
                 {100, 7, false, false, 100, 3, ""},
                 {0, 0, true, false, 10, 0, "0 / 10"}};
    for (const auto& s : steps) {
        SCOPED_TRACE(std::to_string(s.progress) + " claimed " + std::to_string(s.claimed));
        const AchievementEntry e = ach::makeEntry(d, 1, -1, s.progress, s.claimed);
        EXPECT_EQ(e.hasCurrentTier, s.current);
        EXPECT_EQ(e.claimable, s.claimable);
        EXPECT_EQ(ach::targetOf(e), s.target);
        EXPECT_EQ(ach::filledCrowns(e), s.crowns);
        // A new tree is loaded for each step, so nothing an earlier fillRow showed or hid can
        // carry over into this check.
        f::UINode item;
        std::string error;
        f::UILayoutLoader::loadFile("/ui/menu/achievement/achievement_itemmember.txt", &item, true, &error);
        ach::RendererAchievementProgress bar;
        ach::fillRow(&item, e, bar);
        // Looks inside this loose row; it hides the fixture's own helper of the same name, since
        // no popup is opened in this test.
        const auto shown = [&](const char* name) { return kv::mainnodes::shown(item.findChild(name, true)); };
        EXPECT_EQ(shown("BUT_CLAIM"), s.claimable);
        EXPECT_EQ(shown("COMPLETED"), !s.current);
        // The crown set depends on the number of tiers, not on the claims, so three tiers keep
        // CROWNS3 at every step, completed ones included.
        EXPECT_EQ(shown("CROWNS3"), true);
        EXPECT_FALSE(shown("CROWNS1"));
        // A completed row has no current tier, so its progress text and bar are not compared; the
        // table leaves the text empty there.
        if (s.current) {
            EXPECT_EQ(kv::mainnodes::textOf(item.findChild("PROGRESS_TXT", true)), s.text);
            // The bar runs to the current tier's target, not to the last tier: 50 in the second
            // step, not 100.
            EXPECT_EQ(bar.m_maximum, s.target);
        }
        const std::string name = kv::mainnodes::textOf(item.findChild("DESCRIPTION", true));
        // The target has to be written into the description in place of its {0} marker, also on a
        // completed row, which names the last tier's 100.
        EXPECT_NE(name.find(std::to_string(s.target)), std::string::npos) << name;
        EXPECT_EQ(name.find("{0}"), std::string::npos) << name;
        // Empties the tree while bar still exists. Since bar is declared after item, it is
        // destroyed first at the end of each pass, and fillRow was given both.
        item.removeAllChildren(true, true);
    }
}

TEST_F(Achievements, OddTierCountsTakeTheNextLargerCrownSet)
{
    const struct {
        int32_t tiers;
        int32_t set;
    } table[] = {{1, 1}, {2, 3}, {3, 3}, {4, 5}, {5, 5}, {7, 5}, {0, 1}};
    // Only sets of 1, 3 and 5 crowns come back: 2 goes up to 3, 4 goes up to 5, more than five
    // tiers stay at 5, and no tiers at all still give 1.
    for (const auto& t : table) EXPECT_EQ(ach::crownSet(t.tiers), t.set) << t.tiers;
}

// The sample's challenges achievement has five tiers (1, 5, 10, 25, 50): its
// row takes the five-crown set; at a progress of 12 each claim moves the
// target and crowns fill up to the three tiers reached; at 50 all five fill.
TEST_F(Achievements, TheSampleFiveTierAchievementFillsTheFiveCrownSet)
{
    record()->reset();
    StateMenuAchievements::rebuildMainList();
    // Returns a copy of the entry, so it outlives the next rebuild of the list. It dereferences
    // the result without checking for the end, which is why the assertion below that exactly one
    // such entry exists must come before the first call.
    const auto find = [] {
        const kv::AchievementList& list = StateMenuAchievements::mainList();
        return *std::find_if(list.begin(), list.end(),
                             [](const AchievementEntry& e) { return e.nameId == "TID_ACH_CHALLENGES"; });
    };
    ASSERT_EQ(std::count_if(StateMenuAchievements::mainList().begin(), StateMenuAchievements::mainList().end(),
                            [](const AchievementEntry& e) { return e.nameId == "TID_ACH_CHALLENGES"; }),
              1);
    const int32_t index = find().achievementId;
    EXPECT_EQ(find().tierCount, 5);
    const struct {
        int32_t progress;
        int32_t claimed;
        int32_t target;
        int32_t crowns;
        bool claimable;
    } steps[] = {{12, 0, 1, 1, true},   {12, 1, 5, 2, true},   {12, 2, 10, 3, true},
                 {12, 3, 25, 3, false}, {50, 4, 50, 5, true}, {50, 5, 50, 5, false}};
    for (const auto& s : steps) {
        SCOPED_TRACE(std::to_string(s.progress) + " claimed " + std::to_string(s.claimed));
        setWord(index, s.progress, s.claimed);
        // The entries are a snapshot of the record, so the new word has to be in place before the
        // list is rebuilt and read.
        StateMenuAchievements::rebuildMainList();
        const AchievementEntry e = find();
        EXPECT_EQ(e.hasCurrentTier, s.claimed < 5);
        // Once all five tiers are claimed the target stays at the last one, 50, instead of running
        // past the end.
        EXPECT_EQ(ach::targetOf(e), s.target);
        EXPECT_EQ(ach::filledCrowns(e), s.crowns);
        EXPECT_EQ(e.claimable, s.claimable);
        f::UINode item;
        std::string error;
        f::UILayoutLoader::loadFile("/ui/menu/achievement/achievement_itemmember.txt", &item, true, &error);
        ach::RendererAchievementProgress bar;
        ach::fillRow(&item, e, bar);
        EXPECT_TRUE(kv::mainnodes::shown(item.findChild("CROWNS5", true)));
        EXPECT_FALSE(kv::mainnodes::shown(item.findChild("CROWNS3", true)));
        item.removeAllChildren(true, true);
    }
}

TEST_F(Achievements, TheListHoldsTheVisibleGlobalOnesAndClaimsReachTheQueue)
{
    const LogicAchievementTable* table = LogicStaticTables::getAchievementTable();
    ASSERT_NE(table, nullptr);
    record()->reset();
    StateMenuAchievements::rebuildMainList();
    const kv::AchievementList& list = StateMenuAchievements::mainList();
    const LogicAchievementGroup* global = table->getGroup(ach::CategoryGlobal);
    ASSERT_NE(global, nullptr);
    // The expected size is counted from the table itself, so the check holds however many
    // definitions the sample hides.
    int32_t visible = 0;
    for (int32_t i = 0; i < global->getDefinitionCount(); ++i) visible += global->getDefinition(i)->m_hidden ? 0 : 1;
    EXPECT_EQ(static_cast<int32_t>(list.size()), visible);
    for (const AchievementEntry& e : list) EXPECT_NE(e.nameId, "TID_ACH_SOCIAL_SHARE") << "hidden";
    EXPECT_EQ(StateMenuAchievements::countClaimable(), 0);
    // A row that is not claimable is refused with false, even though position 0 is a valid row.
    EXPECT_FALSE(StateMenuAchievements::claim(0)) << "nothing reached";

    // The chests achievement reaches its first tier.
    const auto chests = std::find_if(list.begin(), list.end(),
                                     [](const AchievementEntry& e) { return e.nameId == "TID_ACH_CHESTS"; });
    ASSERT_NE(chests, list.end());
    // Progress exactly equal to the target already counts as reached. The next check expects the
    // count to follow without an explicit rebuild here.
    setWord(chests->achievementId, chests->target, 0);
    EXPECT_EQ(StateMenuAchievements::countClaimable(), 1);
    open();
    frames(10);
    // claim takes a position in the list, so the claimable row is looked up again in the list as
    // it stands after the popup has opened.
    const auto at = std::find_if(StateMenuAchievements::mainList().begin(), StateMenuAchievements::mainList().end(),
                                 [](const AchievementEntry& e) { return e.claimable; });
    ASSERT_NE(at, StateMenuAchievements::mainList().end());
    // Cleared here so that the haptic counted below can only come from the claim, not from opening
    // the popup.
    services.calls.clear();
    EXPECT_TRUE(StateMenuAchievements::claim(static_cast<int32_t>(at - StateMenuAchievements::mainList().begin())));
    // Compares the whole list of sent commands, so a second command or one of another type fails
    // too.
    EXPECT_EQ(sentTypes(), std::vector<int32_t>{LogicClaimAchievementRewardCommand::TYPE});
    EXPECT_EQ(std::count(services.calls.begin(), services.calls.end(), "haptic 1"), 1)
        << ::testing::PrintToString(services.calls);
}

}  // namespace

namespace {

// A claim that lands while the popup is open moves its row on at once: the
// next tier's target, no claim button; the popup need not be reopened.
TEST_F(Achievements, ALandedClaimMovesItsRowToTheNextTier)
{
    record()->reset();
    StateMenuAchievements::rebuildMainList();
    const kv::AchievementList& list = StateMenuAchievements::mainList();
    const auto chests = std::find_if(list.begin(), list.end(),
                                     [](const AchievementEntry& e) { return e.nameId == "TID_ACH_CHESTS"; });
    ASSERT_NE(chests, list.end());
    // A position is kept rather than the iterator, because the list may be rebuilt while the popup
    // runs; the list reference itself goes on showing the current entries.
    const auto index = static_cast<size_t>(chests - list.begin());
    // Copied before the claim, because the entry's own target is expected to move on.
    const int32_t firstTarget = chests->target;
    setWord(chests->achievementId, firstTarget, 0);
    open();
    frames(10);
    ASSERT_TRUE(list[index].claimable);
    ASSERT_TRUE(StateMenuAchievements::claim(static_cast<int32_t>(index)));
    // The claim lands: the home takes it and its listener raises the claimed
    // bit, as the game's hub screen does.
    setWord(list[index].achievementId, firstTarget, 1);
    // This flag tells the open popup that a claim has landed. The word is written first, so the
    // frame that follows finds the new claimed count.
    kv::webProfile().flags |= StateMenuAchievements::AchievementsClaimed;
    frames(1);
    EXPECT_EQ(list[index].claimedTiers, 1);
    EXPECT_FALSE(list[index].claimable);
    // Accepts either outcome, a larger next target or no tier left, so the test does not depend on
    // how many tiers the sample gives this achievement.
    EXPECT_TRUE(!list[index].hasCurrentTier || list[index].target > firstTarget) << list[index].target;
}

}  // namespace
