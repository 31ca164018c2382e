// The chest area as a player meets it: slot states with their timers,
// costs and hints, the arrival of a new chest, the taps and what they send,
// and homes whose chest data is damaged.
#include "screens/main/MainScreenFixture.h"

#include "foundation/data/tables/LogicStaticData.h"
#include "logic/chests/LogicChest.h"

namespace {

using kv::ChestManager;
using maintest::MainScreenTest;
using maintest::slotChest;

// Runs without the screen fixture, so it loads the sample tables itself. The cost text needs them;
// the duration text and the curve work on plain numbers and are checked after the unload.
TEST(ChestTexts, CostsAndDurationsAsTheSlotShowsThem)
{
    // An assert, not an expectation: the chests built below must not run without their tables.
    ASSERT_TRUE(statictest::loadSample());
    // Costs round up and never fall below one gem here: 3600 s costs 5, one second more costs 6,
    // and both 5 s and 1 s cost 1.
    const struct {
        int32_t remaining;
        const char* cost;
    } costs[] = {{5, "1"}, {3600, "5"}, {3601, "6"}, {1, "1"}};
    for (const auto& c : costs) {
        LogicChest chest(1, 4, 2);
        // The timer is started in seconds: 3600 gives the same 5 gems as a saved timer of 3600 *
        // 20 ticks does in the slot test below.
        chest.startTimer(c.remaining, -1);
        EXPECT_EQ(ChestManager::gemCostText(chest), c.cost) << c.remaining;
    }
    LogicChest free(1, 0, 2);
    free.startTimer(3600, -1);
    EXPECT_EQ(ChestManager::gemCostText(free), kv::Localization::getTextByIndex(1120).c_str())
        << "a type 0 chest opens for nothing";
    LogicStaticData::unload();

    // The rows sit on both sides of each change of unit: 3600 is "1h", while 3599 is "59min" with
    // its 59 odd seconds dropped. Zero and negative times both read "0s".
    const struct {
        int32_t seconds;
        const char* shown;
    } spans[] = {{10800, "3h"}, {3600, "1h"}, {3599, "59min"}, {1800, "30min"}, {60, "1min"},
                 {59, "59s"},   {0, "0s"},   {-40, "0s"}};
    for (const auto& s : spans) {
        EXPECT_EQ(ChestManager::unlockDurationText(s.seconds), s.shown) << s.seconds;
    }
    EXPECT_FLOAT_EQ(ChestManager::elastic(0.0f), 0.0f);
    // The curve ends at 0.5, not 1, because 0.5 is the progress of a locked chest at rest; the
    // upper half of the range belongs to the unlocking.
    EXPECT_FLOAT_EQ(ChestManager::elastic(1.0f), 0.5f);
}

// Unlocked, unlocking (3600 s of 10800), locked and empty, as the fixture
// home the game runs with has them.
TEST_F(MainScreenTest, EachSlotShowsItsStateAndOnlyAnIdleHomeOffersTheUnlockHint)
{
    // Slot 3 is left out of the saved form, which makes it the empty one.
    setChests(slotChest(0, 4, true) + ", " + slotChest(1, 4, false, 10800, 3600) + ", " + slotChest(2, 4));
    enter(false);
    frames(7);
    EXPECT_TRUE(shown(node("INFO_OPEN0", "CHEST0_NODE")));
    EXPECT_FALSE(shown(node("INFO_LEVEL", "CHEST0_NODE")));
    EXPECT_EQ(slotWidget(0)->progress(), 1.0f);
    EXPECT_FALSE(slotWidget(0)->active());

    EXPECT_TRUE(shown(node("TIMENODE", "CHEST1_NODE")));
    EXPECT_TRUE(shown(node("GEM_HATCH1", "CHEST1_NODE")));
    EXPECT_EQ(text(node("GEM_VALUE", "CHEST1_NODE")), "5");
    // This also shows that the timer has not lost a second during the frames: 3599 s would already
    // read "59min".
    EXPECT_EQ(text(node("TIME", "CHEST1_NODE")), "1h");
    EXPECT_TRUE(slotWidget(1)->active());
    // Unlocking fills the range from 0.5 to 1 by the share of time gone: (10800 - 3600) / 10800 =
    // 2/3, so 0.5 + 0.333 = 0.833.
    EXPECT_NEAR(slotWidget(1)->progress(), 0.5f + 0.5f * (2.0f / 3.0f), 1e-4f);
    EXPECT_TRUE(kv::chestManager().shine(3).visible);

    const LogicChest* locked = clientHome()->getClientHome()->getChestSlot(2);
    EXPECT_TRUE(shown(node("INFO_LEVEL", "CHEST2_NODE")));
    EXPECT_EQ(text(node("INFO_LEVEL", "CHEST2_NODE")), "Arena 3") << "the level word plus one";
    // The expected time is taken from the chest itself, so a change of the sample table's unlock
    // time does not break the check.
    EXPECT_EQ(text(node("INFO_TIME", "CHEST2_NODE")), ChestManager::unlockDurationText(locked->getUnlockSeconds()));
    EXPECT_FALSE(shown(node("INFO_HATCH2", "CHEST2_NODE"))) << "another chest unlocks";
    EXPECT_EQ(slotWidget(2)->progress(), 0.5f) << "seen at the first entry: at rest";

    EXPECT_TRUE(shown(node("EMPTYEGG", "CHEST3")));
    // Negative progress marks a slot without a chest.
    EXPECT_LT(slotWidget(3)->progress(), 0.0f);

    // Nothing unlocks any more: the locked chest offers its hint.
    setChests(slotChest(0, 4, true) + ", " + slotChest(2, 4));
    // The home's chests were replaced under a running screen. Setting the bit makes the next frame
    // refresh the panels, so it has to follow setChests.
    kv::webProfile().flags |= ChestManager::ChestPanelsFlag;
    frames(1);
    EXPECT_TRUE(shown(node("INFO_HATCH2", "CHEST2_NODE")));
    EXPECT_EQ(kv::webProfile().flags & ChestManager::ChestPanelsFlag, 0) << "the refresh took its bit";
}

TEST_F(MainScreenTest, ATypeZeroChestShowsLevelOneAndAFreeSpeedUp)
{
    // Slot 1 holds level 7, which would read "Arena 8" by the usual plus one; type 0 overrides it.
    setChests(slotChest(0, 0, false, 10800, 900) + ", " + slotChest(1, 0, false, 0, 0, 0, 7));
    enter(false);
    frames(7);
    EXPECT_EQ(text(node("GEM_VALUE", "CHEST0_NODE")), kv::Localization::getTextByIndex(1120).c_str());
    EXPECT_EQ(text(node("INFO_LEVEL", "CHEST1_NODE")), "Arena 1");
}

TEST_F(MainScreenTest, ANewChestOfAResumedHubArrivesThenRestsAtHalf)
{
    // The hub has to be seen with empty slots first, so that the chest in slot 1 is new to the
    // manager on the resumed entry.
    setChests("");
    enter(false);
    frames(7);
    setChests(slotChest(1, 4));
    screen->exit(false);
    enter(true);
    EXPECT_EQ(kv::chestManager().arrivalSlot(), 1);
    float highest = 0.0f;
    // Twenty steps of six frames cover 2 s. The peak is sampled every 0.1 s, since the progress
    // swings and its last value alone would not show the overshoot.
    for (int i = 0; i < 20; ++i) {
        frames(6);  // 0.1 s
        highest = std::max(highest, slotWidget(1)->progress());
        if (i == 0) {
            EXPECT_LT(slotWidget(1)->progress(), 0.5f) << "still arriving";
        }
    }
    EXPECT_GT(highest, 0.5f) << "the elastic overshoots";
    frames(12);
    EXPECT_EQ(kv::chestManager().arrivalSlot(), -1);
    EXPECT_TRUE(kv::chestManager().seen(1));
    frames(60);
    // An exact comparison: once the arrival is over, the progress must be the rest value itself
    // and no longer a point on the curve.
    EXPECT_EQ(slotWidget(1)->progress(), 0.5f);

    // A first entry shows a chest at rest at once.
    setChests(slotChest(1, 4) + ", " + slotChest(2, 4));
    // Slot 2 is as new here as slot 1 was above; only the entry's resumed argument differs, and it
    // decides against an arrival.
    enter(false);
    EXPECT_EQ(kv::chestManager().arrivalSlot(), -1);
    frames(1);
    EXPECT_EQ(slotWidget(2)->progress(), 0.5f);
}

TEST_F(MainScreenTest, SlotTapsSendTheCommandOrAskTheConfirmationInTheirMode)
{
    // Type 0 chests have no next tier; type 4 ones below 1500 have.
    ASSERT_FALSE(LogicChest(1, 0, 2).hasNextTier());
    ASSERT_TRUE(LogicChest(1, 4, 2).hasNextTier());
    // One slot for each case: unlocked, unlocking, locked with a next tier, and locked without
    // one.
    setChests(slotChest(0, 0, true) + ", " + slotChest(1, 4, false, 10800, 3600) + ", " + slotChest(2, 4) + ", " +
              slotChest(3, 0));
    enter(false);
    frames(7);
    tap("CHEST0");
    EXPECT_EQ(sentTypes(), (std::vector<int32_t>{503}));
    EXPECT_TRUE(services.called("sound 15"));
    EXPECT_FALSE(kv::chestManager().seen(0)) << "the next chest there arrives";
    tap("CHEST1");
    tap("CHEST2");
    tap("CHEST3");
    // Three confirmations for four taps: the unlocked chest sent its command without asking.
    ASSERT_EQ(services.confirms.size(), 3u);
    EXPECT_EQ(services.confirms[0].mode, 100) << "unlocking: speed up";
    EXPECT_EQ(services.confirms[1].mode, 101) << "locked with a next tier while another unlocks";
    EXPECT_EQ(services.confirms[2].mode, 100) << "locked without a next tier while another unlocks";
    EXPECT_EQ(services.confirms[2].slot, 3);
    // The confirmation gets the saved level 2 as it is, not raised by one as on the slot's label.
    EXPECT_EQ(services.confirms[1].level, 2);
    EXPECT_EQ(services.confirms[1].kind, 1);

    // Nothing unlocks: a locked chest that may start asks for the unlock.
    setChests(slotChest(2, 4));
    services.confirms.clear();
    // No frame has run since the chests changed, so the tap must judge by the home's present state
    // and not by what the panels last showed. The slot comes from the last digit of the node's
    // name.
    tap("INFO_HATCH2");
    ASSERT_EQ(services.confirms.size(), 1u);
    EXPECT_EQ(services.confirms[0].mode, 101);
    // The empty slot's tooltip.
    services.calls.clear();
    // Slot 0 is empty now, because setChests replaces the whole set of slots.
    tap("CHEST0");
    EXPECT_TRUE(services.called("tooltip CHEST0"));
    EXPECT_TRUE(services.called("sound 73"));
    EXPECT_EQ(services.tooltips.back().text, kv::Localization::getTextByIndex(577).c_str());
    EXPECT_EQ(services.tooltips.back().side, 2);
}

TEST_F(MainScreenTest, TheFreeAndCrownChestsAreCollectedWhenThere)
{
    // The timer is in ticks, 20 to the second: 100000 ticks leave 5000 s. The free chest belongs
    // to no slot, hence the -1.
    const std::string free = "\"free_chest\": " + slotChest(-1, 1) +
                             ", \"free_chest_t\": {\"ticks\": 288000, \"remaining\": 100000, \"timestamp\": -1}";
    setChests("", free + ", \"star_chest_cnt\": 7, \"star_cool\": false");
    enter(false);
    frames(7);
    EXPECT_EQ(kv::chestManager().freeChestState(), 1);
    EXPECT_TRUE(shown(node("INFO_OPEN_FREE")));
    EXPECT_EQ(text(node("COUNT", "CHESTCROWNNODE")), "7/10");
    EXPECT_TRUE(shown(node("COUNTNODE")));
    tap("CHESTFREE");
    EXPECT_EQ(sentTypes(), (std::vector<int32_t>{509}));
    EXPECT_TRUE(services.called("sound 138"));
    // No crown chest: the crown panel asks the confirmation's crown mode.
    tap("CHESTCROWN");
    ASSERT_EQ(services.confirms.size(), 1u);
    EXPECT_EQ(services.confirms[0].mode, 102);
    EXPECT_EQ(services.confirms[0].values[0], 3);
    EXPECT_EQ(services.confirms[0].values[1], 2);

    // The free chest states: none (timer towards the first), one, two.
    const struct {
        // Owns its text, since rows are joined from temporaries that end with the initialiser.
        std::string rest;
        // The state counts the waiting free chests: a chest with time left on the timer is one, a
        // chest with the timer run out is two.
        int32_t state;
        bool timeShown;
    } states[] = {{"\"free_chest_t\": {\"ticks\": 288000, \"remaining\": 72000, \"timestamp\": -1}", 0, true},
                  {free, 1, false},
                  {"\"free_chest\": " + slotChest(-1, 1) +
                       ", \"free_chest_t\": {\"ticks\": 288000, \"remaining\": 0, \"timestamp\": -1}",
                   2, false}};
    for (const auto& s : states) {
        setChests("", s.rest);
        // Set again for each row, because the refresh clears the bit.
        kv::webProfile().flags |= ChestManager::ChestPanelsFlag;
        frames(1);
        EXPECT_EQ(kv::chestManager().freeChestState(), s.state);
        EXPECT_EQ(shown(node("TIMENODE", "CHESTFREENODE")), s.timeShown) << s.state;
        if (s.timeShown) {
            // 72000 ticks / 20 = 3600 s.
            EXPECT_EQ(text(node("TIME", "CHESTFREENODE")), "1h");
        }
    }
}

TEST_F(MainScreenTest, ANodeNotEndingInASlotDigitTapsNothing)
{
    // Slot 0 is unlocked and the others are empty, so a name wrongly taken for a slot would show
    // up as a sent command or a tooltip.
    setChests(slotChest(0, 0, true));
    enter(false);
    frames(7);
    // The names cover a last character that is no digit, a digit that is not last, a digit past
    // slot 3, and no character at all.
    for (const char* name : {"CHESTS", "CHEST0_NODE", "SLOTBG", "CHEST9", ""}) {
        f::UINode probe;
        probe.setName(name);
        kv::chestManager().onTap(&probe, f::UIFunctorBase::Up, nullptr);
    }
    EXPECT_TRUE(sentTypes().empty());
    EXPECT_TRUE(services.confirms.empty());
    EXPECT_TRUE(services.tooltips.empty());
}

// Unknown chest types, negative and huge timers, crowns past the chest's
// count: the hub still shows, nothing negative, nothing read outside.
TEST_F(MainScreenTest, DamagedChestDataStillShowsTheHub)
{
    // The remaining 2000000000 s become 40000000000 ticks in the saved form, more than 32 bits
    // hold.
    setChests(slotChest(0, 99, false, 10800, -500) + ", " + slotChest(1, -3, false, -10, 2000000000) + ", " +
                  slotChest(2, 77, true) + ", " + slotChest(3, 4, false, 0, 0, 0, 2147483647),
              "\"star_chest_cnt\": 15, \"star_cool\": true, \"star_chest_t\": {\"ticks\": -5, \"remaining\": "
              "-100, \"timestamp\": -1}, \"free_chest_t\": {\"ticks\": -20, \"remaining\": 2147483647, "
              "\"timestamp\": -1}");
    enter(false);
    frames(30);
    for (int32_t i = 0; i < 4; ++i) {
        const std::string panel = "CHEST" + std::to_string(i) + "_NODE";
        for (const char* name : {"TIME", "GEM_VALUE", "INFO_TIME"}) {
            const std::string shownText = text(node(name, panel.c_str()));
            EXPECT_EQ(shownText.find('-'), std::string::npos) << panel << " " << name << ": " << shownText;
        }
        const float progress = slotWidget(i)->progress();
        // Written as two comparisons that must both hold, so a NaN from a damaged total fails as
        // well.
        EXPECT_TRUE(progress >= -1.0f && progress <= 1.0f) << i;
    }
    EXPECT_EQ(text(node("COUNT", "CHESTCROWNNODE")), "10/10") << "the counter saturates";
    // The largest 32-bit level plus one must not wrap to a negative number.
    EXPECT_EQ(text(node("INFO_LEVEL", "CHEST3_NODE")), "Arena 2147483648");
    for (int32_t i = 0; i < ChestManager::WidgetCount; ++i) {
        if (kv::UINodeItemChest* w = kv::chestManager().widget(i)) {
            // Slot 1's saved type is -3; it must not reach a widget as a negative type.
            EXPECT_GE(w->chestType(), 0);
        }
    }
    // These taps have no expectation after them: the point is that handling damaged chests returns
    // at all.
    tap("CHEST0");
    tap("CHEST1");
    tap("CHEST2");
}

TEST_F(MainScreenTest, WithoutAHomeNothingIsReadAndTapsDoNothing)
{
    // Taken away before the entry, so the panels are set up without a home too. The taps still
    // require listeners on the nodes.
    services.logic = nullptr;
    enter(false);
    frames(10);
    tap("CHEST0");
    tap("CHESTFREE");
    tap("CHESTCROWN");
    EXPECT_TRUE(services.confirms.empty());
    EXPECT_TRUE(services.tooltips.empty());
    EXPECT_TRUE(sentTypes().empty());
}

}  // namespace
