#pragma once

// What a battle world drawn on the headless GL context needs, brought up as
// the game brings it up and taken down in reverse (the GL context itself is
// the GfxTest fixture's).

#include "battle/match/Match.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/resources/ResourcePack.h"
#include "support/HeadlessDataFixture.h"
#include "visual/draw/MeshDrawing.h"
#include "visual/render/BodyQueues.h"
#include "visual/render/WorldRender.h"
#include "visual/resources/ModelGraphics.h"
#include "visual/resources/UnitResources.h"
#include "visual/shaders/GameShaders.h"

#include <gtest/gtest.h>

namespace worldtest {

// The game's shaders, the model graphics and the battle's sample data.
inline void startWorldGraphics()
{
    ASSERT_EQ(kv::createGameShaders(), 0);
    kv::initModelGraphics();
    headlessdata::load();
}

inline void stopWorldGraphics()
{
    headlessdata::release();
    kv::shutdownModelGraphics();
}

// The texture packs, the units' resources and the shared meshes the world
// passes draw with.
inline void startWorldTextures()
{
    ASSERT_EQ(f::ResourcePack::open("tex_SD/RAW.bin", 1), 0);
    ASSERT_EQ(f::ResourcePack::open("tex_SD/PVRTC.bin", 2), 0);
    kv::UnitResources::init();
    kv::createSharedVisualMeshes();
    kv::loadWhiteTexture();
}

inline void stopWorldTextures()
{
    kv::UnitBodyQueues::clear();
    kv::releaseWhiteTexture();
    kv::destroySharedVisualMeshes();
    kv::UnitResources::shutdown();
    f::ResourcePack::close(1);
    f::ResourcePack::close(2);
}

// The runner's match set up as the sample battle (two level-1 players,
// decks 0-15, seed 5) and its level prepared; the prepare result.
inline int32_t prepareSampleBattle(kv::Match& match)
{
    match.setOptions(2, 5, 2, -1, 0, -1);
    const kv::Match::PlayerLevelRecord records[2] = {{1, nullptr}, {1, nullptr}};
    match.setPlayerLevels(records, 2);
    const int32_t decks[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    match.setDecks(decks, 2);
    return match.prepareLevel(kv::BattleConfig::getCountDownSeconds() * 60);
}

}  // namespace worldtest
