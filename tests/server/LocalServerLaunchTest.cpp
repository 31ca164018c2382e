#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "battle/match/Match.h"
#include "battle/match/MatchUnitList.h"
#include "battle/objects/GameObject.h"
#include "battle/objects/PrototypeCatalogue.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "foundation/data/tables/LogicUnitData.h"
#include "server/PeerMatch.h"
#include "support/HeadlessDataFixture.h"
#include "support/StaticDataFixture.h"

namespace {

constexpr int32_t kOne = 1 << 16;

struct Flight {
    bool spawned = false;
    float lowest = 1e9f;
    float floor = 0.0f;
};

// One card slung by one side at a pull, followed until it dies, scores or
// 900 ticks pass.
Flight sling(int32_t unit, int32_t side, int32_t pullX, int32_t pullY)
{
    Flight flight;
    const int32_t deck[8] = {unit, unit, unit, unit, unit, unit, unit, unit};
    const std::vector<uint8_t> record =
        PeerMatch::setUpRecordWithDecks(5, PeerMatch::LOCAL_ACCOUNT, PeerMatch::OPPONENT_ACCOUNT, deck, deck);
    PeerMatch battle;
    if (battle.restore(record.data(), static_cast<int32_t>(record.size())) <= 0)
        return flight;
    kv::Match& match = *battle.getMatch();
    // A unit's centre a unit below the field's top is inside the ground.
    flight.floor = static_cast<float>(match.groundTop) / kOne - 1.0f;
    while (battle.getTick() < 300)
        battle.tick();
    const int32_t sign = side == 0 ? 1 : -1;
    const int32_t anchorX = sign * -18 * kOne;
    const int32_t anchorY = -4 * kOne;
    const std::vector<uint8_t> spell =
        PeerMatch::spellPayload(side == 0 ? PeerMatch::LOCAL_ACCOUNT : PeerMatch::OPPONENT_ACCOUNT, unit, anchorX,
                                anchorY, anchorX - sign * pullX, anchorY - pullY);
    if (battle.executeCommand(PeerMatch::SPELL_COMMAND_TYPE, spell.data(), static_cast<int32_t>(spell.size()), 2) != 0)
        return flight;
    int32_t id = -1;
    for (int32_t t = 0; t < 900 && !battle.isFinished(); ++t) {
        battle.tick();
        const kv::GameObject* unitObject = nullptr;
        for (const kv::GameObject* o : match.units->units()) {
            if (o->side == side && (id < 0 || o->id == id) && o->root == o) {
                unitObject = o;
                break;
            }
        }
        if (unitObject == nullptr) {
            if (id >= 0)
                break;
            continue;
        }
        id = unitObject->id;
        flight.spawned = true;
        flight.lowest = std::min(flight.lowest, unitObject->transform.position[1]);
    }
    return flight;
}

// Every card of the sample table, slung from both slings at the shortest,
// a middle and the longest pull, level and upward, in the local server's
// battle: no unit sinks below the ground (its units fell through it once,
// when the game built prototypes without their collision outlines).
TEST(LocalServerLaunch, EveryCardStaysOnTheFieldFromBothSlingsAtEveryPull)
{
    headlessdata::load();
    ASSERT_TRUE(statictest::loadSample());
    struct Pull {
        int32_t x, y;
    };
    const Pull pulls[] = {{kOne * 6 / 10, 0}, {3 * kOne, 0}, {6 * kOne, 0}, {kOne * 6 / 10, kOne * 6 / 10},
                          {2 * kOne, 2 * kOne}, {5 * kOne, 5 * kOne}};
    int32_t cards = 0;
    for (int32_t unit = 0; unit < kv::PrototypeCatalogue::UNIT_SLOTS; ++unit) {
        if (kv::prototypeCatalogue().unitPrototype(unit) == nullptr || LogicStaticTables::getUnit(unit) == nullptr || !LogicStaticTables::getUnit(unit)->isCard())
            continue;
        ++cards;
        for (int32_t side = 0; side < 2; ++side) {
            for (const Pull& pull : pulls) {
                const Flight flight = sling(unit, side, pull.x, pull.y);
                SCOPED_TRACE(testing::Message() << "unit " << unit << " side " << side << " pull " << pull.x << ","
                                                << pull.y);
                ASSERT_TRUE(flight.spawned);
                EXPECT_GT(flight.lowest, flight.floor);
            }
        }
    }
    EXPECT_GT(cards, 60);
}

// A battle on a level that cannot be played is refused when the server
// sets it up, with the level's file and the reason (no battle whose units
// fall for ever).
TEST(LocalServerLaunch, ABattleOnALevelWithoutItsFieldIsRefusedWithTheReason)
{
    headlessdata::load();
    ASSERT_TRUE(statictest::loadSample());
    const std::vector<uint8_t> record =
        PeerMatch::setUpRecordWithDecks(5, PeerMatch::LOCAL_ACCOUNT, PeerMatch::OPPONENT_ACCOUNT, nullptr, nullptr, 9);
    PeerMatch battle;
    EXPECT_EQ(battle.restore(record.data(), static_cast<int32_t>(record.size())), -1);
    EXPECT_FALSE(battle.hasBattle());
    EXPECT_NE(battle.lastError().find("/world/level/level9.bin: the level lacks GROUND"), std::string::npos)
        << battle.lastError();
}

} // namespace
