#include "app/battle/AppBattleWorld.h"

#include "app/visual/AppVisuals.h"
#include "battle/match/Match.h"
#include "battle/runner/BattleRunner.h"
#include "battle/units/UnitLayer.h"
#include "battle/world/CatalogueResources.h"
#include "logic/battle/KorvaneNativeLogic.h"
#include "logic/client/ClientLogic.h"

namespace kv {

// In this order: the match calls its unit layer and resources until it is gone.
struct AppBattleWorld::World {
    UnitLayer units;
    CatalogueResources resources;
    Match match;
};

AppBattleWorld::AppBattleWorld() = default;

AppBattleWorld::~AppBattleWorld() { releaseWorld(); }

Match* AppBattleWorld::match() const { return m_world != nullptr ? &m_world->match : nullptr; }

LogicGameBattle* AppBattleWorld::start(ClientLogic& logic, int32_t mode, int32_t seed)
{
    auto world = std::make_unique<World>();
    world->match.setUnitSystem(&world->units);
    world->match.setResources(&world->resources);
    // The world gathers what it draws only where the visual side is in place.
    world->match.start(false, !appVisualsInstalled());
    BattleRunner& runner = battleRunner();
    if (runner.isRunning()) {
        runner.stop();
    }
    runner.start(&world->match);
    ClientLogic::BattleSettings settings;
    settings.mode = mode;
    settings.seed = seed;
    settings.match = &world->match;
    // Replaces (and destroys) the battle of the previous match while that
    // match still exists.
    LogicGameBattle* battle = logic.createBattle(settings);
    m_world = std::move(world);
    return battle;
}

void AppBattleWorld::stop(ClientLogic& logic)
{
    if (m_world == nullptr) {
        return;
    }
    BattleRunner& runner = battleRunner();
    if (runner.currentMatch() == &m_world->match) {
        runner.stop();
    }
    logic.destroyBattle();
    releaseWorld();
}

void AppBattleWorld::releaseWorld()
{
    if (m_world == nullptr) {
        return;
    }
    BattleRunner& runner = battleRunner();
    if (runner.currentMatch() == &m_world->match) {
        runner.stop();
    }
    if (KorvaneNativeLogic::getCurrentMatch() == &m_world->match) {
        KorvaneNativeLogic::setCurrentMatch(nullptr);
    }
    m_world.reset();
}

}  // namespace kv
