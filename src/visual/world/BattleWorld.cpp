#include "visual/world/BattleWorld.h"

#include "battle/match/GameEvent.h"
#include "battle/match/Match.h"
#include "battle/match/MatchUnitList.h"
#include "battle/match/SlingLaunch.h"
#include "battle/objects/GameObject.h"
#include "battle/objects/PrototypeCatalogue.h"
#include "battle/units/UnitLayer.h"
#include "battle/world/BattleSounds.h"
#include "battle/world/CatalogueResources.h"
#include "battle/world/GameWorld.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/LineBatch.h"
#include "engine/particles/ParticleManager.h"
#include "foundation/system/AppError.h"
#include "foundation/system/Debugger.h"
#include "foundation/text/String.h"
#include "visual/render/BodyQueues.h"
#include "visual/render/WorldRender.h"
#include "visual/world/AimHooks.h"
#include "visual/world/Banner.h"
#include "visual/world/BattleViewState.h"
#include "visual/world/BattleWorldSinks.h"
#include "visual/world/CameraController.h"
#include "visual/world/Rewards.h"
#include "visual/world/TeamDressing.h"
#include "visual/world/BattleStarts.h"
#include "visual/resources/UnitResources.h"
#include "visual/resources/WorldMaterials.h"
#include "foundation/resources/Resources.h"
#include "visual/world/VisualListener.h"
#include "visual/world/VisualProxyTree.h"
#include "visual/world/EngineViewSeams.h"
#include "visual/world/EffectInstances.h"
#include "visual/world/VisualWorld.h"
#include "visual/world/WorldPasses.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace kv {

namespace {

// The battle's sounds, shakes, flashes and haptic taps, through the sinks.
class RunnerBattleSounds : public BattleSounds {
public:
    int32_t playSfx(int sound, float impact, float volume, float pitch) override
    {
        battleWorldSinks().sound(sound, impact, volume, pitch);
        return -1;
    }
    void playUnitSpawnSound(int unitType) override
    {
        battleWorldSinks().unitSound(BattleWorldSinks::UNIT_SPAWN, unitType, -1);
    }
    void playUnitAttachSound(int unitType) override
    {
        battleWorldSinks().unitSound(BattleWorldSinks::UNIT_ATTACH, unitType, -1);
    }
    void playUnitContactSound(int unitType) override
    {
        battleWorldSinks().unitSound(BattleWorldSinks::UNIT_CONTACT, unitType, -1);
    }
    void playUnitMotionSound(int unitType) override
    {
        battleWorldSinks().unitSound(BattleWorldSinks::UNIT_MOTION, unitType, -1);
    }
    void playUnitMotionSoundFull(int unitType) override
    {
        battleWorldSinks().unitSound(BattleWorldSinks::UNIT_MOTION_FULL, unitType, -1);
    }
    void updateLoopSound(GameObject* object, float intensity) override
    {
        if (object != nullptr) {
            battleWorldSinks().loopSound(reinterpret_cast<uintptr_t>(object), object->unitType, intensity);
        }
    }
    void shakeCamera(float strength) override { addCameraShake(strength); }
    void flashScreen(float strength) override { startScreenFlash(strength); }
    void hapticHeavy() override
    {
        if (battleHapticsEnabled()) {
            battleWorldSinks().haptic(4);
        }
    }
};

struct WorldRunnerScheduled {
    int32_t step;
    std::function<void()> fn;
};

struct WorldRunnerState {
    Match* match = nullptr;
    // The world our parts were last wired into: a borrowed match that
    // restarts (a battle state read from the server) makes a new one.
    GameWorld* wiredWorld = nullptr;
    bool ownsMatch = false;
    // Counts the matches attached, so a scene knows the world is still its own.
    uint32_t generation = 0;
    int32_t scene = -1;
    int32_t localScene = 0;
    int32_t nextMode = 0;
    int32_t localPlayerIndex = 0;
    float simTime = 0.0f;
    float realTime = 0.0f;
    int32_t steps = 0;
    float viewport[2] = {568.0f, 320.0f};
    float viewInsets[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // left, top, right, bottom, in pixels
    bool haptics = true;
    CameraController camera;
    std::unique_ptr<VisualProxyTree> tree;
    std::unique_ptr<ParticleManager> particles;
    std::unique_ptr<Banner> banners[2];
    std::vector<float> jointLines;  // pairs of points (x, y, z)
    BattleWorldSinks* sinks = nullptr;
    RunnerBattleSounds sounds;
    void (*stepHook)(int32_t, void*) = nullptr;
    void* stepHookContext = nullptr;
    std::function<void(int32_t)> seamHook;
    std::vector<WorldRunnerScheduled> scheduled;
    std::vector<uint8_t> pendingSnapshot;
    bool hasPendingSnapshot = false;
    int32_t lastTickDelta = 0;
    // The field's clip values the unit-list scissor reads: the level's own
    // until a snapshot restore sets its fixed ones. Kept here so the
    // match's settings (which snapshots carry) stay as the level gave them.
    float fieldClip[4] = {-16.0f, 256.0f, 16.0f, -256.0f};
    bool clipRestored = false;
    bool cameraRefused = false;
    // A full state the battle logic read into the running match (it makes
    // the match a new world): caught up at the next update, from the tick
    // the runner last saw.
    bool stateRead = false;
    int32_t lastTick = 0;
    int32_t tickBeforeRead = 0;
};

WorldRunnerState g_worldRunner;
BattleWorldSinks g_silentWorldSinks;
CatalogueResources g_runnerResources;
UnitLayer g_runnerUnits;
VisualBattleRunner g_visualRunner;

// How far from the middle the field must stay in view: both front towers
// with their health bars' room, or the slings when no tower stands.
float battleFieldHalfWidth()
{
    constexpr float kTowerRoom = 2.5f;
    constexpr float kNoTowers = 22.0f;
    const Match* m = g_worldRunner.match;
    if (m == nullptr || m->world == nullptr) {
        return kNoTowers + kTowerRoom;
    }
    float half = 0.0f;
    for (int side = 0; side < 2; ++side) {
        const Match::Position front = m->getFrontTowerPosition(side);
        // (0, -25) stands for no tower.
        if (front.x != 0) {
            half = std::max(half, std::fabs(static_cast<float>(front.x) / 65536.0f) + kTowerRoom);
        }
    }
    return half > 0.0f ? half : kNoTowers + kTowerRoom;
}

void publishViewState()
{
    BattleViewState& view = rawBattleViewState();
    view.world = g_worldRunner.match != nullptr ? g_worldRunner.match->world : nullptr;
    view.localPlayerIndex = g_worldRunner.localPlayerIndex;
    // The own units take colour row 0 whichever side they play on.
    UnitResources::setLocalPlayerIndex(g_worldRunner.localPlayerIndex);
}

void applyMirrorRule()
{
    setWorldMirror(g_worldRunner.localPlayerIndex);
    if (g_worldRunner.match != nullptr && g_worldRunner.match->world != nullptr) {
        g_worldRunner.match->world->setMirroredView(battleViewState().mirrored);
    }
    publishViewState();
}

void runnerBannerAnchor(const Match& match, int32_t team, float out[3])
{
    const GameObject* leader = match.teams[team].leaders.leader;
    if (leader == nullptr) {
        out[0] = out[1] = out[2] = 0.0f;
        return;
    }
    out[0] = leader->transform.position[0] + (team == 0 ? 5.7f : -5.7f);
    out[1] = leader->transform.position[1] + 2.1f;
    out[2] = leader->transform.position[2] - 2.0f;
}

void runScheduledBefore(int32_t step)
{
    for (size_t i = 0; i < g_worldRunner.scheduled.size();) {
        if (g_worldRunner.scheduled[i].step <= step) {
            std::function<void()> fn = std::move(g_worldRunner.scheduled[i].fn);
            g_worldRunner.scheduled.erase(g_worldRunner.scheduled.begin() + static_cast<std::ptrdiff_t>(i));
            fn();
            if (g_worldRunner.match == nullptr) {
                return;
            }
        } else {
            ++i;
        }
    }
}

// The level's camera of a fixed-camera level: its distance (settings word
// 27) and rotation quaternion (words 10 to 13). False when either is out of
// range (a distance outside the camera's depth, a rotation that is no turn).
bool levelCamera(const GameWorld& world, float rotation[4], float& distance)
{
    const LevelSettings& settings = world.settings();
    distance = settings.getFloat(27);
    float length = 0.0f;
    for (int i = 0; i < 4; ++i) {
        rotation[i] = settings.getFloat(10 + i);
        length += rotation[i] * rotation[i];
    }
    return std::isfinite(distance) && distance > 0.0f && distance < GameWorld::CAMERA_FAR_PLANE &&
           std::isfinite(length) && std::fabs(length - 1.0f) < 0.01f;
}

}  // namespace

// Points the match's world at the runner's parts. A world rebuilt by a
// snapshot read gets a fresh proxy tree filled from its objects.
void wireBattleWorld(Match* match, bool refillTree)
{
    WorldRunnerState& r = g_worldRunner;
    GameWorld* world = match->world;
    r.wiredWorld = world;
    match->setListener(&battleWorldListener());
    if (world == nullptr) {
        return;
    }
    world->setListener(&battleWorldListener());
    world->setCamera(&r.camera);
    world->setSounds(&r.sounds);
    world->setViewProjection(&battleViewProjection());
    if (refillTree) {
        r.tree = std::make_unique<VisualProxyTree>(VisualBoundsTree::INITIAL_NODES);
    }
    world->setVisualBoundsTree(r.tree.get());
    world->setMirroredView(battleViewState().mirrored);
    if (refillTree) {
        for (GameObject* object : world->objects()) {
            object->visualProxy = -1;
            battleWorldListener().onObjectAdded(world, object);
        }
    }
}

// Before anyone reads the view: a match that made a new world since we wired
// it gets our parts again, and the view never names a freed world.
void refreshBattleView()
{
    WorldRunnerState& r = g_worldRunner;
    if (r.match == nullptr) {
        return;
    }
    // A new world may be made at the freed one's address: it is told apart
    // by not holding our camera yet.
    GameWorld* world = r.match->world;
    const WorldCamera* ours = &r.camera;
    if (world == r.wiredWorld && (world == nullptr || &world->camera() == ours)) {
        return;
    }
    // Only a battle that was running is caught up: a match made again
    // before its first tick (the server's state that starts a battle) is
    // framed by its own world events.
    if (r.wiredWorld != nullptr && world != nullptr && r.lastTick > 0) {
        r.stateRead = true;
        r.tickBeforeRead = r.lastTick;
    }
    wireBattleWorld(r.match, true);
    publishViewState();
}

// After a full state replaced the match's battle: the restore hook, the
// tick delta, the snapped camera, and the battle screen told (its cards,
// its reveal, the full-sync report).
static void finishStateRestore(int32_t oldTick)
{
    WorldRunnerState& r = g_worldRunner;
    onBattleLevelLoaded();
    r.lastTickDelta = r.match->tick - oldTick;
    r.lastTick = r.match->tick;
    r.camera.snapToTargets();
    r.match->world->applyCameraView();
    battleWorldSinks().battleScreen(BattleWorldSinks::SCREEN_CAUGHT_UP, r.lastTickDelta, 1);
}

void attachBattleWorld(Match* match, int32_t localScene)
{
    WorldRunnerState& r = g_worldRunner;
    // A stop releases these: a borrowed match attached after one (the
    // application's next battle) draws with them too.
    WorldMaterials::create(0);
    loadGizmoResources();
    r.match = match;
    ++r.generation;
    r.localScene = localScene;
    r.camera = CameraController();
    r.cameraRefused = false;
    r.clipRestored = false;
    r.stateRead = false;
    r.lastTick = match->tick;
    // Visual world start: proxy tree of 256 nodes, plain view.
    r.tree = std::make_unique<VisualProxyTree>(VisualBoundsTree::INITIAL_NODES);
    setWorldMirror(0);
    wireBattleWorld(match, false);
    battleWorldListener().clearRepeatHits();
    aimHooks().start();
    aimHooks().resetLaunchPreviews();
    r.simTime = 0.0f;
    r.realTime = 0.0f;
    r.steps = 0;
    r.particles = std::make_unique<ParticleManager>();
    r.particles->setRewardSink(&rewardCounterSink());
    r.particles->init();
    worldEffectInstances().setManager(r.particles.get());
    // A menu's background scene leaves the reward flights to its menu.
    if (localScene == 0) {
        particleRewardFlight().setManager(r.particles.get());
    }
    ParticleEffects::install(&worldEffectInstances());
    battleVisualWorld().start();
    createSoftBodyMesh();
    installBattleRenderHooks();
    publishViewState();
}

void startBattleWorld(int32_t scene, int32_t localScene, const MatchSettings& settings)
{
    // Never two worlds: a running one stops first.
    if (g_worldRunner.match != nullptr) {
        stopBattle();
    }
    battleStartHooks().unloadHubBackground();
    auto* match = new Match();
    match->setResources(&g_runnerResources);
    match->setUnitSystem(&g_runnerUnits);
    match->setListener(&battleWorldListener());
    match->settings = settings;
    match->mode = g_worldRunner.nextMode;
    // The built-in opponent plays 1 - local: a local battle has two players.
    match->localPlayer = match->mode == 2 ? (g_worldRunner.localPlayerIndex & 1) : g_worldRunner.localPlayerIndex;
    g_worldRunner.scene = scene;
    // A scene is the built-in opponent's profile: a tutorial step picks its
    // scripted battle. Without one (-1) the match keeps its own.
    if (scene >= 0) {
        match->aiProfile = scene;
    }
    g_worldRunner.ownsMatch = true;
    // No extra ground body: the level brings its own, and an extra one would
    // make the simulation differ from every other runner of the same battle.
    match->start(false, false);
    attachBattleWorld(match, localScene);
}

void stopBattle()
{
    WorldRunnerState& r = g_worldRunner;
    if (r.match != nullptr) {
        Match* match = r.match;
        r.match = nullptr;
        if (r.ownsMatch) {
            match->stop();
            delete match;
        } else if (match->world != nullptr) {
            // A borrowed match keeps running elsewhere: it forgets our parts.
            match->world->setVisualBoundsTree(nullptr);
            match->world->setCamera(nullptr);
            match->world->setSounds(nullptr);
            match->world->setViewProjection(nullptr);
            match->setListener(nullptr);
        }
    }
    r.ownsMatch = false;
    r.wiredWorld = nullptr;
    ParticleEffects::install(nullptr);
    worldEffectInstances().setManager(nullptr);
    if (particleRewardFlight().manager() == r.particles.get()) {
        particleRewardFlight().setManager(nullptr);
    }
    if (r.particles != nullptr) {
        r.particles->shutdown();
        r.particles.reset();
    }
    aimHooks().resetLaunchPreviews();
    aimHooks().stop();
    battleVisualWorld().stop();
    removeBattleRenderHooks();
    releaseSoftBodyMesh();
    releaseBattleOverlayMeshes();
    r.tree.reset();
    r.banners[0].reset();
    r.banners[1].reset();
    releaseTeamDressing();
    r.jointLines.clear();
    r.scheduled.clear();
    r.pendingSnapshot.clear();
    r.hasPendingSnapshot = false;
    r.clipRestored = false;
    clearTravellingEffects();
    releaseRewardPoolTextures();
    // The next battle may be played from the other side or in another land.
    UnitResources::releaseAll();
    battleWorldListener().clearRepeatHits();
    WorldMaterials::destroy();
    clearGizmoResources();
    Resources::unloadOnDemand();
    publishViewState();
}

void updateBattle(float dt)
{
    WorldRunnerState& r = g_worldRunner;
    if (r.match == nullptr) {
        return;
    }
    refreshBattleView();
    if (r.stateRead && r.match->world != nullptr) {
        r.stateRead = false;
        finishStateRestore(r.tickBeforeRead);
    }
    r.realTime += dt;
    // Never clamped: a long frame runs every step its time asks for.
    while (r.simTime < r.realTime && r.match != nullptr) {
        r.simTime += 0.016666668f;
        processBattleTick(r.match->tick);
        if (r.match == nullptr) {
            return;
        }
        r.match->update(1.0f / 60.0f);
        r.lastTick = r.match->tick;
        ++r.steps;
        if (r.stepHook != nullptr) {
            r.stepHook(r.steps, r.stepHookContext);
        }
        if (r.seamHook) {
            r.seamHook(r.steps);
        }
    }
    updateBattleEffects(dt);
}

void processBattleTick(int32_t tick)
{
    WorldRunnerState& r = g_worldRunner;
    runScheduledBefore(r.steps);
    if (r.match == nullptr) {
        return;
    }
    r.match->events.deliver(*r.match, tick);
    if (r.match->state == Match::RUNNING || r.match->state == Match::SERVER_RESULT) {
        battleWorldSinks().battleScreen(BattleWorldSinks::SCREEN_TICK, 0, tick);
    }
}

void updateBattleEffects(float dt)
{
    WorldRunnerState& r = g_worldRunner;
    if (r.match == nullptr || r.match->world == nullptr) {
        return;
    }
    if (r.particles != nullptr) {
        r.particles->update(dt);
    }
    r.match->world->updateCamera(dt);
    if (r.match->units != nullptr) {
        const float* m = r.match->units->intensity;
        battleWorldSinks().music(std::min(m[0] * 0.1f, 1.0f), m[2], std::min(m[1] * 0.1f, 1.0f), m[3]);
    }
    // The cloth is only ever seen: a world without a render platform
    // (headless) leaves it hanging still, which saves a third of the
    // runner's cost there and changes nothing the match computes.
    const bool clothShown = f::g_gfxState != nullptr;
    for (int32_t team = 0; team < 2; ++team) {
        float anchor[3];
        runnerBannerAnchor(*r.match, team, anchor);
        if (anchor[0] == 0.0f) {
            r.banners[team].reset();
        }
        if (r.banners[team] != nullptr && clothShown) {
            r.banners[team]->step(anchor, dt);
        }
    }
}

void scheduleBattleEvent(GameEvent* event)
{
    if (g_worldRunner.match == nullptr) {
        delete event;
        return;
    }
    g_worldRunner.match->events.add(event);
}

GameWorld* getBattleWorld() { return g_worldRunner.match != nullptr ? g_worldRunner.match->world : nullptr; }
Match* getBattleMatch() { return g_worldRunner.match; }
uint32_t battleWorldGeneration() { return g_worldRunner.generation; }
bool isBattleWorldRunning() { return g_worldRunner.match != nullptr; }
int32_t getBattleScene() { return g_worldRunner.scene; }

int32_t setNextBattleMode(int32_t mode) { return g_worldRunner.nextMode = mode; }

int32_t setLocalPlayerIndex(int32_t index)
{
    g_worldRunner.localPlayerIndex = index & 3;
    publishViewState();
    return g_worldRunner.localPlayerIndex;
}

int32_t getLocalPlayerIndex() { return g_worldRunner.localPlayerIndex; }
int32_t getLocalSide() { return g_worldRunner.localPlayerIndex & 1; }
int32_t getTeammateIndex() { return (g_worldRunner.localPlayerIndex + 2) & 3; }

CameraController& battleCamera() { return g_worldRunner.camera; }

void setBattleViewport(float width, float height)
{
    if (width > 0.0f && height > 0.0f) {
        g_worldRunner.viewport[0] = width;
        g_worldRunner.viewport[1] = height;
    }
}

void setupBattleCamera(bool snap)
{
    CameraController& c = g_worldRunner.camera;
    const GameWorld* world = getBattleWorld();
    const bool fixedCamera = world != nullptr && (world->settings().words[LevelSettings::VIEW_FLAGS] & 0x1u) != 0;
    if (fixedCamera) {
        float rotation[4];
        float distance = 0.0f;
        if (levelCamera(*world, rotation, distance)) {
            std::copy(rotation, rotation + 4, c.rotation);
            c.distance = distance;
            c.targetEye[2] = distance;
            if (snap) {
                c.eye[2] = distance;
                c.progress = 2.0f;
            } else {
                c.progress = 0.0f;
                c.speed = 0.1f;
            }
            return;
        }
        // Refused once a battle; framed as any other level.
        if (!g_worldRunner.cameraRefused) {
            g_worldRunner.cameraRefused = true;
            const std::string detail = "distance " + std::to_string(distance) + " or rotation out of range";
            f::reportErrorDetail("Level camera refused:", detail.c_str());
        }
    }
    // The field is framed in what the HUD leaves free, unless that is too
    // little of the display to frame anything in.
    constexpr float kLeastFreeShare = 0.3f;
    const float width = g_worldRunner.viewport[0];
    const float height = g_worldRunner.viewport[1];
    const float* insets = g_worldRunner.viewInsets;
    float freeWidth = width - insets[0] - insets[2];
    float freeHeight = height - insets[1] - insets[3];
    if (freeWidth >= kLeastFreeShare * width && freeHeight >= kLeastFreeShare * height) {
        battleViewProjection().setFreeArea(insets[0], insets[1], freeWidth, freeHeight);
    } else {
        freeWidth = width;
        freeHeight = height;
        battleViewProjection().setFreeArea(0.0f, 0.0f, 0.0f, 0.0f);
    }
    const float groundY =
        g_worldRunner.match != nullptr ? static_cast<float>(g_worldRunner.match->groundTop) / 65536.0f : -8.0f;
    battleViewProjection().setFieldOfView(0.0f);
    const BattleFraming f = frameBattleField(freeWidth, freeHeight, battleViewProjection().display().fieldOfView,
                                             battleFieldHalfWidth(), groundY, getLocalSide());
    battleViewProjection().setFieldOfView(f.fieldOfView);
    c.targetLook[0] = f.x;
    c.targetLook[1] = f.y;
    c.targetLook[2] = 0.0f;
    c.targetEye[0] = f.x;
    c.targetEye[1] = f.y;
    c.targetEye[2] = f.distance;
    c.distance = f.distance;
    if (snap) {
        c.eye[0] = c.look[0] = f.x;
        c.eye[1] = c.look[1] = f.y;
        c.eye[2] = f.distance;
        c.progress = 2.0f;
    } else {
        c.progress = 0.0f;
        c.speed = 0.1f;
    }
}

void reframeBattleCamera()
{
    if (!isBattleWorldRunning()) {
        return;
    }
    // A camera at rest jumps to the new framing; one still flying in keeps
    // its flight and lands on the new framing.
    CameraController& camera = g_worldRunner.camera;
    if (camera.progress > 1.0f) {
        setupBattleCamera(true);
        return;
    }
    const float progress = camera.progress;
    const float speed = camera.speed;
    setupBattleCamera(false);
    camera.progress = progress;
    camera.speed = speed;
}

float smallestUnitOnScreen(int32_t* inView, int32_t* kinds)
{
    int32_t measured = 0;
    float smallest = 0.0f;
    std::vector<int32_t> types;
    const Match* match = g_worldRunner.match;
    const f::ScreenMetrics& m = f::g_screenMetrics;
    if (match != nullptr && match->units != nullptr) {
        const std::vector<GameObject*>& units = match->units->units();
        for (const DrawnBodyBox& box : drawnBodyBoxes()) {
            const auto unit = std::find(units.begin(), units.end(), box.object);
            if (unit == units.end() || ((*unit)->side != 0 && (*unit)->side != 1)) {
                continue;
            }
            // Only units the frame showed whole.
            if (box.left < 0.0f || box.top < 0.0f || box.right > m.pixelWidthF || box.bottom > m.pixelHeightF) {
                continue;
            }
            const float height = box.bottom - box.top;
            smallest = measured == 0 ? height : std::min(smallest, height);
            ++measured;
            if (std::find(types.begin(), types.end(), (*unit)->unitType) == types.end()) {
                types.push_back((*unit)->unitType);
            }
        }
    }
    if (inView != nullptr) {
        *inView = measured;
    }
    if (kinds != nullptr) {
        *kinds = static_cast<int32_t>(types.size());
    }
    return smallest;
}

void setBattleViewInsets(float left, float top, float right, float bottom)
{
    const float insets[4] = {std::max(left, 0.0f), std::max(top, 0.0f), std::max(right, 0.0f), std::max(bottom, 0.0f)};
    bool changed = false;
    for (int i = 0; i < 4; ++i) {
        changed = changed || std::fabs(insets[i] - g_worldRunner.viewInsets[i]) > 0.5f;
    }
    if (!changed) {
        return;
    }
    std::copy(insets, insets + 4, g_worldRunner.viewInsets);
    reframeBattleCamera();
}

bool projectWithBattleCamera(const float point[3], float& sx, float& sy)
{
    const CameraController& c = g_worldRunner.camera;
    const f::ScreenMetrics& m = f::g_screenMetrics;
    const GameWorld* world = getBattleWorld();
    // Without a battle the camera frames nothing.
    if (world == nullptr || m.pixelWidth <= 0 || m.pixelHeight <= 0) {
        return false;
    }
    const uint32_t viewFlags = world->settings().words[LevelSettings::VIEW_FLAGS];
    EngineViewProjection& view = battleViewProjection();
    ViewProjection::Perspective perspective = view.display();
    perspective.farPlane = GameWorld::CAMERA_FAR_PLANE;
    float eye[3];
    float target[3];
    GameWorld::cameraLookAt(viewFlags, c.targetEye, c.rotation, eye, target, perspective.nearPlane);
    f::Matrix4 look = f::lookAtMatrix({eye[0], eye[1], eye[2]}, {target[0], target[1], target[2]},
                                      {c.targetUp[0], c.targetUp[1], c.targetUp[2]});
    if (battleViewState().mirrored) {
        // As the drawn passes leave it: the view's x row negated.
        for (int column = 0; column < 4; ++column) {
            look.m[4 * column] = -look.m[4 * column];
        }
    }
    const f::Vector4 clip =
        f::transformPoint(view.projectionFor(perspective) * look, {point[0], point[1], point[2], 1.0f});
    if (!(clip.w > 0.0f)) {
        return false;
    }
    sx = (clip.x / clip.w * 0.5f + 0.5f) * m.pixelWidthF;
    sy = m.pixelHeightF - (clip.y / clip.w * 0.5f + 0.5f) * m.pixelHeightF;
    return true;
}

void initBattleCameraFromAspect()
{
    CameraController& c = g_worldRunner.camera;
    const float y = (g_worldRunner.viewport[1] / g_worldRunner.viewport[0]) * 1.42f;
    c.eye[0] = 0.0f;
    c.eye[1] = y;
    c.look[0] = 0.0f;
    c.look[1] = y;
    c.targetEye[0] = 0.0f;
    c.targetEye[1] = y;
    c.targetEye[2] = c.distance;
    c.targetLook[0] = 0.0f;
    c.targetLook[1] = y;
    c.targetLook[2] = 0.0f;
}

void onBattleLevelLoaded()
{
    setupBattleCamera(true);
    applyMirrorRule();
    // The field's clip values after a restore; the unit-list scissor reads them.
    const float clip[4] = {-16.0f, 256.0f, 16.0f, -256.0f};
    std::copy(clip, clip + 4, g_worldRunner.fieldClip);
    g_worldRunner.clipRestored = true;
    loadBattleDressing();
}

void loadBattleDressing()
{
    if (g_worldRunner.match == nullptr) {
        return;
    }
    loadTeamDressing(*g_worldRunner.match, getLocalSide());
    loadTeamBanners();
}

const float* battleFieldClip(const GameWorld* world)
{
    WorldRunnerState& r = g_worldRunner;
    if (!r.clipRestored && world != nullptr) {
        for (int i = 0; i < 4; ++i) {
            r.fieldClip[i] = world->settings().getFloat(3 + i);
        }
    }
    return r.fieldClip;
}

void onBattleReadyVisuals()
{
    // A state read during play makes the battle ready again: the camera is
    // already framed and snaps instead of flying in again.
    setupBattleCamera(g_worldRunner.match != nullptr && g_worldRunner.match->tick > 0);
    applyMirrorRule();
    if (g_worldRunner.match != nullptr) {
        aimHooks().onBattleReady(g_worldRunner.match->settings.playerCount, g_worldRunner.localPlayerIndex);
    }
}

void setBattleWorldSinks(BattleWorldSinks* sinks) { g_worldRunner.sinks = sinks; }
BattleWorldSinks& battleWorldSinks() { return g_worldRunner.sinks != nullptr ? *g_worldRunner.sinks : g_silentWorldSinks; }
void setBattleHapticsEnabled(bool enabled) { g_worldRunner.haptics = enabled; }
bool battleHapticsEnabled() { return g_worldRunner.haptics; }

void setBattleStepHook(void (*hook)(int32_t, void*), void* context)
{
    g_worldRunner.stepHook = hook;
    g_worldRunner.stepHookContext = context;
}

ParticleManager* battleParticles() { return g_worldRunner.particles.get(); }
VisualProxyTree* battleProxyTree() { return g_worldRunner.tree.get(); }

void setPendingBattleSnapshot(std::vector<uint8_t> bytes)
{
    g_worldRunner.pendingSnapshot = std::move(bytes);
    g_worldRunner.hasPendingSnapshot = true;
}

bool hasPendingBattleSnapshot() { return g_worldRunner.hasPendingSnapshot; }
int32_t lastCatchUpTickDelta() { return g_worldRunner.lastTickDelta; }

// A state the battle logic read into the match itself (the online
// battle's full state): the restore hook and its report, once; the
// session runs the ticks after it.
static CatchUpResult catchUpStateRead()
{
    WorldRunnerState& r = g_worldRunner;
    refreshBattleView();
    CatchUpResult result = CATCH_UP_NONE;
    if (r.match != nullptr && r.stateRead && r.match->world != nullptr) {
        r.stateRead = false;
        finishStateRestore(r.tickBeforeRead);
        result = CATCH_UP_APPLIED;
    }
    if (r.match != nullptr) {
        r.lastTick = r.match->tick;
    }
    return result;
}

CatchUpResult catchUpBattle(int32_t targetTick, bool (*runTick)(void*), void* context)
{
    WorldRunnerState& r = g_worldRunner;
    if (r.match == nullptr) {
        return CATCH_UP_NONE;
    }
    if (!r.hasPendingSnapshot) {
        return catchUpStateRead();
    }
    std::vector<uint8_t> bytes = std::move(r.pendingSnapshot);
    r.pendingSnapshot.clear();
    r.hasPendingSnapshot = false;
    if (r.match->state >= Match::FINISHED) {
        return CATCH_UP_DROPPED;
    }
    const int32_t oldTick = r.match->tick;
    const uint32_t oldChecksum = r.match->getChecksum();
    // A snapshot refused part way leaves the match stopped and empty: keep
    // the running state to put back, so the battle goes on as it was.
    std::vector<uint8_t> before;
    if (r.match->writeSnapshot(before) != 0) {
        return CATCH_UP_REFUSED;
    }
    if (r.match->readSnapshot(bytes.data(), bytes.size()) != 0) {
        if (r.match->world == nullptr || r.match->tick != oldTick || r.match->getChecksum() != oldChecksum) {
            r.match->readSnapshot(before.data(), before.size());
        }
        wireBattleWorld(r.match, true);
        publishViewState();
        return CATCH_UP_REFUSED;
    }
    wireBattleWorld(r.match, true);
    r.match->bindLevelObjects();
    r.stateRead = false;
    finishStateRestore(oldTick);
    if (runTick != nullptr) {
        while (r.match != nullptr && targetTick > r.match->tick && runTick(context)) {
        }
    }
    return CATCH_UP_APPLIED;
}

void renderBattleFrame()
{
    GameWorld* world = getBattleWorld();
    if (world == nullptr) {
        return;
    }
    world->applyCameraView();
    renderBattleWorld(world);
    clearJointLines();
}

void loadTeamBanners()
{
    Match* match = g_worldRunner.match;
    if (match == nullptr) {
        return;
    }
    for (int32_t team = 0; team < 2; ++team) {
        float anchor[3];
        runnerBannerAnchor(*match, team, anchor);
        if (anchor[0] == 0.0f) {
            continue;
        }
        std::unique_ptr<Banner>& banner = g_worldRunner.banners[team];
        if (banner != nullptr) {
            banner->moveTo(anchor);
        } else {
            banner = std::make_unique<Banner>();
            banner->build(4, 9, anchor, team == getLocalSide(), 2.0f, 4.0f, team == 0 ? 0.64f : -0.64f);
        }
    }
}

Banner* teamBanner(int32_t team) { return team == 0 || team == 1 ? g_worldRunner.banners[team].get() : nullptr; }

bool announceCardCommand(int32_t tick, int32_t commandType, int32_t player, int32_t unitType, int32_t cardSlot,
                         int32_t anchorX, int32_t anchorY, int32_t dragX, int32_t dragY)
{
    Match* match = g_worldRunner.match;
    if (commandType != 1 || match == nullptr || !battleWorldSinks().hasBattleLogic() || player < 0 ||
        player >= Match::MAX_PLAYERS) {
        return false;
    }
    // The aim window reads the unit's own limits: a unit the battle does not
    // know never gets that far.
    if (unitType < 0 || unitType >= PrototypeCatalogue::UNIT_SLOTS ||
        prototypeCatalogue().unitPrototype(unitType) == nullptr) {
        Debugger::warning(String::format("card command of player %d refused: no such unit (%d)", player, unitType));
        return false;
    }
    AimWindow window;
    window.anchorX = anchorX;
    window.anchorY = anchorY;
    window.dragX = dragX;
    window.dragY = dragY;
    match->updateAimWindow(player & 1, unitType, window, 0);
    aimHooks().updateLaunchPreview(player, unitType, cardSlot, tick, window);
    return true;
}

void addJointLine(const float from[3], const float to[3])
{
    g_worldRunner.jointLines.insert(g_worldRunner.jointLines.end(), from, from + 3);
    g_worldRunner.jointLines.insert(g_worldRunner.jointLines.end(), to, to + 3);
}

void drawJointLines()
{
    std::vector<float>& lines = g_worldRunner.jointLines;
    if (lines.empty()) {
        return;
    }
    f::LineBatch::begin(2.0f);
    const f::Color black{0.0f, 0.0f, 0.0f, 1.0f};
    for (size_t i = 0; i + 6 <= lines.size(); i += 6) {
        f::LineBatch::drawLine(f::Vector3{lines[i], lines[i + 1], lines[i + 2]},
                               f::Vector3{lines[i + 3], lines[i + 4], lines[i + 5]}, black, nullptr);
    }
    f::LineBatch::end();
    lines.clear();
}

void clearJointLines() { g_worldRunner.jointLines.clear(); }
size_t jointLineCount() { return g_worldRunner.jointLines.size() / 6; }

void VisualBattleRunner::start(Match* match)
{
    if (match == nullptr) {
        startBattleWorld(-1, 0, MatchSettings());
        return;
    }
    // A battle made elsewhere takes the world as any battle start does.
    battleStartHooks().unloadHubBackground();
    if (g_worldRunner.match != nullptr) {
        stopBattle();
    }
    g_worldRunner.ownsMatch = false;
    attachBattleWorld(match, 0);
}

void VisualBattleRunner::stop() { stopBattle(); }
void VisualBattleRunner::update(float dt) { updateBattle(dt); }
void VisualBattleRunner::setTickHook(std::function<void(int32_t)> hook) { g_worldRunner.seamHook = std::move(hook); }

void VisualBattleRunner::schedule(int32_t step, std::function<void()> fn)
{
    if (fn) {
        g_worldRunner.scheduled.push_back({step, std::move(fn)});
    }
}

Match* VisualBattleRunner::currentMatch() const { return g_worldRunner.match; }
bool VisualBattleRunner::isRunning() const { return g_worldRunner.match != nullptr; }
VisualBattleRunner& visualBattleRunner() { return g_visualRunner; }

void installVisualBattleRunner()
{
    setBattleViewRefresh(&refreshBattleView);
    static LiveBattleWorldSinks liveSinks;
    setBattleRunner(&g_visualRunner);
    if (g_worldRunner.sinks == nullptr) {
        g_worldRunner.sinks = &liveSinks;
    }
    setRewardFlightSink(&particleRewardFlight());
    setAimHooks(&slingAimHooks());
}

}  // namespace kv
