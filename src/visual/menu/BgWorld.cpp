#include "visual/menu/BgWorld.h"

#include <algorithm>
#include <string>

#include "audio/AudioMusic.h"
#include "battle/files/LevelReader.h"
#include "battle/match/Match.h"
#include "battle/world/GameWorld.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxState.h"
#include "engine/particles/ParticleManager.h"
#include "foundation/system/AppError.h"
#include "visual/menu/ChestModels.h"
#include "visual/render/PostEffectTarget.h"
#include "visual/render/RenderHooks.h"
#include "visual/render/WorldRender.h"
#include "visual/world/BattleStarts.h"
#include "visual/world/BattleWorld.h"
#include "visual/world/CameraController.h"
#include "visual/world/TeamDressing.h"

namespace kv {

namespace {

// Scene bits of the world's flag word: a preset scene, no aim drawing.
constexpr uint32_t kScenePreset = 0x01;
constexpr uint32_t kSceneNoAim = 0x10;
constexpr float kScrollScale = 0.003f;
constexpr float kEyeDistance = 26.38f;

void selectLook(PostEffectTarget& target, int32_t look)
{
    struct Look {
        int32_t effect;
        float colour[4];
        float params[4];
    };
    static const Look kLooks[] = {{3, {1.0f, 1.0f, 1.0f, 0.0f}, {-0.1f, 0.0f, -0.1f, 0.6f}},
                                  {2, {0.5f, 0.5f, 0.5f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.1f}},
                                  {0, {0.5f, 0.5f, 0.5f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.1f}}};
    if (look < 0 || look > 2) {
        return;
    }
    const Look& chosen = kLooks[look];
    target.setEffect(chosen.effect);
    target.setColour(chosen.colour);
    target.setEffectParams(chosen.params);
}

}  // namespace

// The runner's world outlives no scene that started it.
BgWorld::~BgWorld() { stop(); }

void BgWorld::start(int32_t look, int32_t worldIndex, const char* prefix)
{
    if (m_started && ownsWorld()) {
        return;
    }
    // A battle took the world without stopping the scene: it starts anew.
    stop();
    setNextBattleMode(2);
    setLocalPlayerIndex(0);
    startBattleWorld(-1, 1, defaultBattleSettings());
    m_generation = battleWorldGeneration();
    loadLevel(worldIndex > 10 ? LastWorld : worldIndex, prefix);
    createWorldPostTarget();
    selectLook(*worldPostTarget(), look);
    // The hub's chest widgets draw from the table while the hub runs.
    ChestModels::build();
    m_started = true;
    AudioMusic::setWorld(m_worldIndex);
}

bool BgWorld::ownsWorld() const
{
    return m_started && getBattleMatch() != nullptr && battleWorldGeneration() == m_generation &&
           getBattleWorld() != nullptr;
}

void BgWorld::loadLevel(int32_t worldIndex, const char* prefix)
{
    // A negative index has no level: the first arena's stands in.
    m_worldIndex = std::clamp(worldIndex, 0, LastWorld);
    GameWorld* world = getBattleWorld();
    if (world == nullptr) {
        return;
    }
    world->setFlags(world->flags() | kScenePreset | kSceneNoAim);
    if (!world->objects().empty()) {
        world->clearObjects();
    }
    const std::string name = std::string(prefix != nullptr ? prefix : "") + std::to_string(m_worldIndex) + ".bin";
    const int32_t result = loadLevelFile(*world, name.c_str());
    if (result != LEVEL_OK && result != m_loadResult) {
        // Said once per kind of failure: the hub reloads the level on every arena change.
        f::reportErrorDetail("Background level not loaded:", ("/level/" + name).c_str());
    }
    m_loadResult = result;
    // No HUD beside a menu scene: the whole view frames it, whatever
    // insets the last battle screen left.
    setBattleViewInsets(0.0f, 0.0f, 0.0f, 0.0f);
    setupBattleCamera(true);
    loadWorldGraphics(m_worldIndex % 4, 0);
}

void BgWorld::stop()
{
    if (!m_started) {
        return;
    }
    destroyWorldPostTarget();
    if (getBattleMatch() != nullptr && battleWorldGeneration() == m_generation) {
        stopBattle();
    }
    ChestModels::release(false);
    m_started = false;
}

void BgWorld::update(float dt, float scrollX, float scrollZ)
{
    if (!ownsWorld()) {
        return;
    }
    GameWorld* world = getBattleWorld();
    world->step();
    world->updateCamera(dt);
    const float s = scrollX * kScrollScale;
    const float z = scrollZ + kEyeDistance;
    CameraController& camera = battleCamera();
    camera.eye[0] = camera.targetEye[0] = s;
    camera.eye[1] = camera.targetEye[1] = 0.0f;
    camera.eye[2] = camera.targetEye[2] = z;
    camera.look[0] = s;
    camera.look[1] = 0.0f;
    camera.targetLook[0] = s;
    camera.targetLook[1] = 0.0f;
    camera.targetLook[2] = 0.0f;
    camera.distance = z;
    // No scripted move runs: the next update only eases.
    camera.progress = 2.0f;
    if (ParticleManager* particles = battleParticles()) {
        particles->update(dt);
    }
}

void BgWorld::render()
{
    if (!ownsWorld()) {
        return;
    }
    GameWorld* world = getBattleWorld();
    renderBattleWorld(world);
    // The looks copy the scene with their colour's alpha (0) and the scene's
    // own (0 where nothing was drawn): the frame would be see-through where
    // no page covers it (a composited window, a screenshot). Drawn over
    // opaque black without touching the alpha, it stays opaque.
    presentWorldPostTargetOpaque();
    // The pages over the arena draw flat, and the 3-D widgets among them
    // (chests) test only against each other: the world's depth goes.
    renderState().setDepthTest(0, false);
    renderState().clearDepth();
    renderState().setBlendMode(0);
}

}  // namespace kv
