#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/services/AvatarListener.h"
#include "online/web/WebProfile.h"

namespace {

class RecordingAvatarEffects : public th::AvatarEffects {
public:
    void flyIn(int32_t kind, int32_t amount) override { note("fly " + std::to_string(kind), amount); }
    bool spawnResourceFlight(int32_t kind, int32_t amount, float) override
    {
        note("flight " + std::to_string(kind), amount);
        return flightsStart;
    }
    void holdPopupQueue(bool hold) override { journal.push_back(hold ? "hold" : "release"); }
    void enqueuePopup(int32_t kind, int32_t amount) override { note("popup " + std::to_string(kind), amount); }
    void refreshShop() override { journal.push_back("shop"); }
    void note(const std::string& what, int32_t amount) { journal.push_back(what + " " + std::to_string(amount)); }

    bool flightsStart = false;
    std::vector<std::string> journal;
};

class AvatarListenerTest : public testing::Test {
protected:
    void SetUp() override { kv::webProfile().flags = 0; }
    void TearDown() override { kv::webProfile().flags = 0; }

    RecordingAvatarEffects effects;
    th::AvatarListener listener{&effects};
};

TEST_F(AvatarListenerTest, DiamondsFromSourceOneOnlyChangeTheShownCount)
{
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
    effects.neededExperience = {20, 50, 100};
    effects.shownLevelIndex = 0;
    listener.expLevelsGained(-60, 1, 0); // -60 + 50 < 1: applied at once
    EXPECT_EQ(effects.shownExperience, -60);
    EXPECT_EQ(effects.shownLevelIndex, 1);
    EXPECT_EQ(kv::webProfile().flags & 0x18, 0x18);
    EXPECT_TRUE(effects.journal.empty());
    EXPECT_TRUE(effects.challengesTabDirty);

    listener.expLevelsGained(5, 7, 0); // index 8 clamps to the last row (100)
    EXPECT_EQ(effects.journal, (std::vector<std::string>{"fly 2 105"}));
    EXPECT_EQ(effects.pendingExperience, -100);
    EXPECT_EQ(effects.pendingLevels, 7);
}

TEST_F(AvatarListenerTest, TimerBaseIsAlwaysUnknown)
{
    EXPECT_EQ(listener.getCurrentTimestamp(), -1);
    th::AvatarListener withoutEffects(nullptr);
    withoutEffects.goldReceived(5, 0, 5, 0, 0, 0);
    EXPECT_EQ(withoutEffects.getCurrentTimestamp(), -1);
}

} // namespace
