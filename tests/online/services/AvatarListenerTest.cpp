/*
 * Reports avatar changes to th::AvatarListener and checks what it passes on. Its output goes four
 * ways: calls on the effects object, which end up in a journal; plain fields of that object, such
 * as shownGold or hubFlags; the flag word of the global web profile; and analytics events. Most
 * tests set up the effects, make one call and then compare these outputs exactly. Flag words and
 * journal build up over calls, so the table-driven tests reset them before each row.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "logic/chests/LogicChest.h"
#include "logic/commands/server/LogicAddBattleRewardsCommand.h"
#include "online/services/AvatarListener.h"
#include "online/web/WebProfile.h"
#include "support/RecordingAnalyticsSink.h"

namespace {

// Writes every effect call as one journal line, which lets a test check both the calls and their
// order. The shown counts, pending values and hub flags are inherited fields that the listener
// sets directly; they leave no line here and are checked on their own.
class RecordingAvatarEffects : public th::AvatarEffects {
public:
    void flyIn(int32_t kind, int32_t amount) override { note("fly " + std::to_string(kind), amount); }
    // The return value matters: it tells the listener whether a flight will bring the amount. On
    // false the listener has to show the new count itself. The request is noted in either case.
    bool spawnResourceFlight(int32_t kind, int32_t amount, float) override
    {
        note("flight " + std::to_string(kind), amount);
        return flightsStart;
    }
    void holdPopupQueue(bool hold) override { journal.push_back(hold ? "hold" : "release"); }
    void enqueuePopup(int32_t kind, int32_t amount) override { note("popup " + std::to_string(kind), amount); }
    void refreshShop() override { journal.push_back("shop"); }
    void centreFlyInOrigin() override { journal.push_back("centre"); }
    // The longest possible line, with two negative ten-digit numbers and eight hex digits, takes
    // 38 characters, so 64 bytes are enough.
    void showToast(int32_t style, int32_t text, uint32_t colour) override
    {
        char line[64];
        std::snprintf(line, sizeof line, "toast %d %d %08x", style, text, colour);
        journal.push_back(line);
    }
    void playSound(int32_t sound) override { note("sound", sound); }
    void refreshClanChest() override { journal.push_back("clan chest"); }
    // Notes just whether each pointer was given, as the contents don't matter to these tests.
    void battleRewardsAdded(const LogicCommand* rewards, const LogicChest* chest) override
    {
        journal.push_back(std::string("rewards") + (rewards != nullptr ? " record" : "") + (chest != nullptr ? " chest" : ""));
    }
    void cardRequestsChanged(int32_t card) override { note("requests", card); }
    void arenaRaised(int32_t oldArena, int32_t newArena) override
    {
        journal.push_back("arena " + std::to_string(oldArena) + " " + std::to_string(newArena));
    }
    void resetSocialMaximum() override { journal.push_back("social maximum"); }
    void note(const std::string& what, int32_t amount) { journal.push_back(what + " " + std::to_string(amount)); }

    bool flightsStart = false;
    std::vector<std::string> journal;
};

class AvatarListenerTest : public kvtest::AnalyticsRecordingTest {
protected:
    // The profile flags are global and outlive a test, so they are zeroed before and after; a
    // leftover bit would break the exact comparisons.
    void SetUp() override
    {
        kvtest::AnalyticsRecordingTest::SetUp();
        kv::webProfile().flags = 0;
    }
    void TearDown() override
    {
        kv::webProfile().flags = 0;
        kvtest::AnalyticsRecordingTest::TearDown();
    }

    // Must stay above the listener, which gets its address: members are built in this order and
    // destroyed in reverse.
    RecordingAvatarEffects effects;
    th::AvatarListener listener{&effects};
};

TEST_F(AvatarListenerTest, DiamondsFromSourceOneOnlyChangeTheShownCount)
{
    // Source 1 sets the shown count and raises 0x8 with no animation. Source 36 below asks for a
    // fly-in instead and marks the hub flags with 0x10.
    listener.diamondsAdded(25, 1);
    EXPECT_FLOAT_EQ(effects.shownDiamonds, 25.0f);
    EXPECT_TRUE(effects.journal.empty());
    EXPECT_EQ(kv::webProfile().flags, 0x8);

    listener.diamondsAdded(10, 36);
    EXPECT_EQ(effects.journal, (std::vector<std::string>{"fly 0 10"}));
    EXPECT_EQ(effects.hubFlags, 0x10);
}

TEST_F(AvatarListenerTest, GoldReceivedBySource)
{
    struct GoldCase {
        int32_t source;
        bool flightsStart;
        std::vector<std::string> journal;
        float shownGold;
        int32_t flags;
    };
    // The same 40 gold is routed by its source. Where neither a flight nor a popup takes it
    // (source 2, or source 5 with the flight refused), the shown count rises at once and 0x8 is
    // raised; otherwise the count stays at 0 for now. Source 40 also raises 0x400.
    const GoldCase cases[] = {
        {5, false, {"flight 1 40"}, 40.0f, 0x8},        // no flight: shown at once
        {5, true, {"flight 1 40"}, 0.0f, 0},            // the flight brings it
        {14, true, {"popup 1 40"}, 0.0f, 0},
        {29, true, {"hold", "popup 1 40", "shop"}, 0.0f, 0},
        {40, true, {"flight 1 40"}, 0.0f, 0x400},
        {2, true, {}, 40.0f, 0x8},
    };
    for (const GoldCase& c : cases) {
        SCOPED_TRACE(c.source);
        effects.journal.clear();
        effects.shownGold = 0.0f;
        effects.flightsStart = c.flightsStart;
        kv::webProfile().flags = 0;
        listener.goldReceived(40, 0, c.source, 0, 0, 0);
        EXPECT_EQ(effects.journal, c.journal);
        EXPECT_FLOAT_EQ(effects.shownGold, c.shownGold);
        EXPECT_EQ(kv::webProfile().flags, c.flags);
    }
}

TEST_F(AvatarListenerTest, LevelUpsApplyAtOnceOrFlyAndNeverReadPastTheTable)
{
    // Experience needed per level, looked up by level index. Gaining one level from index 0 reads
    // row 1, so the sum is -60 + 50 = -10, which is below 1 and leaves nothing to fly in.
    effects.neededExperience = {20, 50, 100};
    effects.shownLevelIndex = 0;
    listener.expLevelsGained(-60, 1, 0); // -60 + 50 < 1: applied at once
    EXPECT_EQ(effects.shownExperience, -60);
    EXPECT_EQ(effects.shownLevelIndex, 1);
    // Masked because just these two bits, 0x8 and 0x10, are of interest here.
    EXPECT_EQ(kv::webProfile().flags & 0x18, 0x18);
    EXPECT_TRUE(effects.journal.empty());
    EXPECT_TRUE(effects.challengesTabDirty);

    // The shown index is now 1, and 7 more levels would give 8, past the three rows. With the last
    // row the sum is 5 + 100 = 105, which flies in, and the level change waits in the pending
    // fields.
    listener.expLevelsGained(5, 7, 0); // index 8 clamps to the last row (100)
    EXPECT_EQ(effects.journal, (std::vector<std::string>{"fly 2 105"}));
    EXPECT_EQ(effects.pendingExperience, -100);
    EXPECT_EQ(effects.pendingLevels, 7);
}

TEST_F(AvatarListenerTest, TimerBaseIsAlwaysUnknown)
{
    EXPECT_EQ(listener.getCurrentTimestamp(), -1);
    // A listener without effects is allowed: the gold report must return without touching the null
    // pointer.
    th::AvatarListener withoutEffects(nullptr);
    withoutEffects.goldReceived(5, 0, 5, 0, 0, 0);
    EXPECT_EQ(withoutEffects.getCurrentTimestamp(), -1);
}

// Each change as the rules report it: what it asks of the screens, and the
// bits of both hub words it raises.
TEST_F(AvatarListenerTest, EveryChangeReachesItsEffectAndItsBits)
{
    // Declared outside the table because the battle rewards row captures them by reference and
    // passes their addresses when the loop runs it.
    LogicAddBattleRewardsCommand rewards;
    LogicChest chest;
    struct ChangeCase {
        const char* name;
        std::function<void(th::AvatarListener&)> report;
        std::vector<std::string> journal;
        int32_t first;
        int32_t second;
    };
    // Each row holds a report, the journal it must produce and the exact values of the profile
    // flags and the hub flags. The three chest rows share their first four arguments, so the last
    // three decide between a shop refresh, the 0x400 bit and no reaction. The two season rows
    // differ in the fifth argument alone: true adds 0x5 to the profile's 0x200000 and sets 0x4 in
    // the hub flags.
    const ChangeCase cases[] = {
        {"gems bought in the shop", [](auto& l) { l.diamondsPurchased(35, 14, 500, 1, 3); },
         {"hold", "popup 0 500", "shop"}, 0, 0},
        {"gems bought elsewhere", [](auto& l) { l.diamondsPurchased(0, 3, 80, 0, -1); }, {"popup 0 80"}, 0, 0},
        {"chest bought in the shop", [](auto& l) { l.chestPurchased(4, 2, 0, 0, 11, 13, 14); }, {"shop"}, 0, 0},
        {"chest of the day's shop", [](auto& l) { l.chestPurchased(4, 2, 0, 0, 4, 17, 19); }, {}, 0x400, 0},
        {"chest bought from the slots", [](auto& l) { l.chestPurchased(4, 2, 0, 0, 4, 3, 12); }, {}, 0, 0},
        {"collection", [](auto& l) { l.allSpellsUnlocked(); }, {}, 0x4, 0},
        {"crowns", [](auto& l) { l.crownsAdded(2); }, {"centre", "fly 4 2"}, 0, 0},
        {"boost", [](auto& l) { l.freeChestBoosted(600); }, {"toast 3 1747 ffcc00ff", "sound 106"}, 0, 0},
        {"clan chest added", [](auto& l) { l.clanChestAdded(0); }, {"clan chest"}, 0, 0},
        {"clan chest collected", [](auto& l) { l.clanCrownChestRemoved(); }, {"clan chest"}, 0, 0},
        {"clan chest seen", [](auto& l) { l.clanCrownChestSeen(0); }, {"clan chest"}, 0, 0},
        {"battle rewards", [&](auto& l) { l.battleRewardsAdded(&rewards, &chest); }, {"rewards record chest"}, 0, 0},
        {"card donated", [](auto& l) { l.spellDonated(26000003, 0, nullptr); }, {"requests 26000003"}, 0, 0},
        {"arena rose", [](auto& l) { l.arenaChanged(2, 3); }, {"arena 2 3"}, 0x420, 0},
        {"arena kept", [](auto& l) { l.arenaChanged(3, 3); }, {}, 0x400, 0},
        {"shop day", [](auto& l) { l.shopRefreshed(nullptr, -1, nullptr, true, 7, 0, 0); }, {}, 0x200, 0x1},
        {"season, best", [](auto& l) { l.seasonResultApplied(4, 4000, 12, 30, true, 2); }, {"social maximum"},
         0x200005, 0x4},
        {"season", [](auto& l) { l.seasonResultApplied(4, 4000, 12, 30, false, 2); }, {"social maximum"}, 0x200000,
         0},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        effects.journal.clear();
        effects.hubFlags = 0;
        kv::webProfile().flags = 0;
        c.report(listener);
        EXPECT_EQ(effects.journal, c.journal);
        // Compared whole, not masked, so an extra bit fails the row as surely as a missing one. An
        // arena rise gives 0x420, which is the 0x400 of an unchanged arena plus 0x20.
        EXPECT_EQ(kv::webProfile().flags, c.first);
        EXPECT_EQ(effects.hubFlags, c.second);
    }
    // Still 0 after all the rows, so none of them moves this counter; the crown chest report then
    // sets it to 7.
    EXPECT_EQ(effects.shownHomeCounter, 0);
    listener.crownChestCollected(7);
    EXPECT_EQ(effects.shownHomeCounter, 7);
    EXPECT_FALSE(effects.challengesTabDirty);
    listener.survivalProgressChanged(3, 2);
    EXPECT_TRUE(effects.challengesTabDirty);
}

// Bought gems close the store's purchase: its success report goes out (and
// empties the purchase record), once per purchase.
TEST_F(AvatarListenerTest, BoughtGemsReportThePurchaseSucceeded)
{
    // Starts a purchase record in EUR, which the first gem report uses up. The second report finds
    // it empty and still sends an event, with an empty currency. The sink keeps both, so the
    // second comparison lists "EUR" first.
    kv::Analytics::logStartCheckout("4.99", "EUR");
    listener.diamondsPurchased(35, 14, 500, 1, 3);
    EXPECT_EQ(sink.texts(kv::AnalyticsService::FirstClient, "purchase", "currency"), std::vector<std::string>{"EUR"});
    listener.diamondsPurchased(0, 3, 80, 0, -1);
    EXPECT_EQ(sink.texts(kv::AnalyticsService::FirstClient, "purchase", "currency"),
              (std::vector<std::string>{"EUR", ""}));
}

TEST_F(AvatarListenerTest, ChallengeStatesAreTrialEventsWithTheShownDifficulty)
{
    // First argument 3 reports a completed trial and 0 a started one; the events come out in call
    // order. The second argument, 12, shows up as the ID in the data text.
    listener.challengeProgressed(3, 12, 1);
    listener.challengeProgressed(0, 12, 0);
    const std::vector<kvtest::SentAnalyticsEvent> events = sink.customEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "Trial Completed");
    EXPECT_EQ(events[1].name, "Trial Started");
    EXPECT_EQ(events[0].attributes, (kv::AnalyticsDictionary{{"Data", "ID: 12 Difficulty: 3"}}));
}

} // namespace
