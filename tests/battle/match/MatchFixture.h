/*
 * Supplies the fixture and the recording listener for tests that play a whole match. SetUp() opens
 * the built data and loads the resources, but the match is left alone until a test calls
 * prepare(), which starts it, gives it options, levels and decks and prepares its level. From
 * there run() moves it on update by update, while the listener writes down its reports in the
 * order they come. Tests read those records and the match's own fields.
 */
#pragma once

// A match over the sample level and towers, with the built-in battle rules
// (120 s, 6 s countdown, sudden death 60 s, Total 6000 in 10 slots).

#include "battle/match/Match.h"
#include "battle/match/MatchUnitList.h"
#include "battle/world/CatalogueResources.h"
#include "battle/world/GameWorld.h"
#include "battle/world/GameWorldListener.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/resources/Resources.h"
#include "foundation/system/File.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace matchtest {

// Writes down the match's reports that the tests look at.
class RecordingMatchListener : public kv::GameWorldListener {
public:
    void showMessage(int kind, const char*, int) override { messages.push_back(kind); }
    void onOvertime() override { ++overtimes; }
    void onBattleEnded(kv::Match*) override { ++ended; }
    void onUnitLaunched(int tick, int player, int unit) override { launched.push_back({tick, player, unit}); }
    void onRewardCollected(kv::Match*, kv::GameObject*, int charged, float) override { rewards.push_back(charged); }
    void onLeaderHit(int tick, int side) override { leaderHits.push_back({tick, side}); }
    void onTowerDestroyed(int tick, kv::GameWorld*, int, int slot, int side) override
    {
        towersDestroyed.push_back({tick, slot, side});
    }
    void onBattleEvent(int tick, int32_t kind, int32_t, int32_t) override { battleEvents.push_back({tick, kind}); }
    void onImpact(int tick, int effectKind, kv::GameWorld*, const float point[3], kv::GameObject*) override
    {
        // The x coordinate is stored in thousandths and cut to a whole number, so 2.5 becomes 2500
        // and fits beside the other integers.
        impacts.push_back({tick, effectKind, static_cast<int>(point[0] * 1000.0f)});
    }
    void onUnitDestroyed(kv::Match*, kv::GameObject*) override { ++unitsDestroyed; }
    void onCollisionSound(kv::GameObject*, kv::GameObject*, int32_t damage, int) override
    {
        hitSounds.push_back(damage);
    }

    void onEffectAtObject(int effect, kv::GameObject* object) override { effects.push_back({effect, object}); }
    void onUnitSound(int side, int unitType, int ownerUnitType) override
    {
        unitSounds.push_back({side, unitType, ownerUnitType});
    }

    std::vector<int> messages;
    // The objects are kept as bare pointers, fit for comparing but not for reading once an object
    // has been destroyed.
    std::vector<std::pair<int, kv::GameObject*>> effects;
    std::vector<std::vector<int>> unitSounds;
    int overtimes = 0;
    int ended = 0;
    // The nested vectors hold their values in the order of the push_back above; here each entry is
    // tick, player, unit.
    std::vector<std::vector<int>> launched;
    std::vector<int> rewards;
    std::vector<std::vector<int>> leaderHits;
    std::vector<std::vector<int>> towersDestroyed;
    std::vector<std::vector<int>> battleEvents;
    std::vector<std::vector<int>> impacts;
    int unitsDestroyed = 0;
    std::vector<int32_t> hitSounds;
};

// Masking the unit keeps a negative one out of the level's bits; packCard(5, 1) is 0x00010005.
inline int32_t packCard(int32_t unit, int32_t level)
{
    return static_cast<int32_t>((static_cast<uint32_t>(level) << 16) | (static_cast<uint32_t>(unit) & 0xFFFFu));
}

class MatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kv::BattleConfig::resetDefaults();
        // The directory comes first because the pack is opened by its bare name, and the resources
        // are loaded once the pack is open.
        f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
        ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
        ASSERT_TRUE(kv::Resources::init(kv::Resources::DEFAULT_FILE));
    }
    void TearDown() override
    {
        // The match stops while the resources are still loaded; the member itself is destroyed
        // only after this function.
        match.stop();
        kv::Resources::shutdown();
        f::File::setBundleDirectory(nullptr);
    }

    // Started, set up and prepared; false when preparing failed.
    int prepare(int mode = 0, uint32_t seed = 7, int battleLevel = 0)
    {
        match.setResources(&resources);
        match.setListener(&listener);
        match.mode = mode;
        match.start(false, true);
        match.setOptions(2, seed, mode, -1, battleLevel, -1);
        const kv::Match::PlayerLevelRecord levels[2] = {{3, nullptr}, {3, nullptr}};
        match.setPlayerLevels(levels, 2);
        // Two decks of eight with units 0 to 15 once each at level 1, so no unit is in both decks.
        int32_t decks[16];
        for (int i = 0; i < 16; ++i) {
            decks[i] = packCard(i, 1);
        }
        match.setDecks(decks, 2);
        // Seconds become ticks at 60 each, 360 for the built-in 6. The result is a prepare code,
        // to be compared with PREPARE_OK.
        return match.prepareLevel(kv::BattleConfig::getCountDownSeconds() * 60);
    }

    // A frame time of 0 still moves a prepared match on by one tick per update, so run(30) stands
    // for 30 ticks.
    void run(int updates)
    {
        for (int i = 0; i < updates; ++i) {
            match.update(0.0f);
        }
    }

    // Declared before match, which is given the addresses of both: destruction runs backwards, so
    // the match goes first.
    kv::CatalogueResources resources;
    RecordingMatchListener listener;
    kv::Match match;
};

} // namespace matchtest
