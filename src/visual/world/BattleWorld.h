#pragma once

#include "battle/match/MatchSettings.h"
#include "battle/runner/BattleRunner.h"

#include <cstdint>
#include <vector>

namespace kv {

class Banner;
class BattleWorldSinks;
class CameraController;
class GameEvent;
class GameWorld;
class Match;
class ParticleManager;
class VisualProxyTree;

// The running 3D world of the client: one match stepped at fixed 1/60 s
// from the frame time, its events turned into effects and sounds through
// the sinks, its camera framed and mirrored for the local player. One per
// process; battles, the chest scene and the menu background world all run
// on it.

// Starts the world (a running one is stopped first): a new match of the
// next mode with the settings, the visual listener, proxy tree, particles.
// scene -1 for matchmade battles; localScene 1 for the background world.
void startBattleWorld(int32_t scene, int32_t localScene, const MatchSettings& settings);
// Harmless when nothing runs.
void stopBattle();
// realTime += dt, then as many fixed steps as the time asks, then effects.
void updateBattle(float dt);
void updateBattleEffects(float dt);
// Before each step: the tick's queued events, then the battle screen's hook.
void processBattleTick(int32_t tick);
// Owned by the match's tick event queue from now on.
void scheduleBattleEvent(GameEvent* event);
// Null while no world runs.
GameWorld* getBattleWorld();
Match* getBattleMatch();
bool isBattleWorldRunning();
// Grows with every match attached: a scene keeps the value of its own.
uint32_t battleWorldGeneration();
int32_t getBattleScene();

int32_t setNextBattleMode(int32_t mode);
int32_t setLocalPlayerIndex(int32_t index);
int32_t getLocalPlayerIndex();
int32_t getLocalSide();
int32_t getTeammateIndex();

// Frames the camera for the viewport's aspect (snap: no transition).
void setupBattleCamera(bool snap);
// The first placement when the world reports it was created.
void initBattleCameraFromAspect();
// After a snapshot was read: snapped camera, mirror rule, clip values, dressing.
void onBattleLevelLoaded();
// The battle-ready hook: camera transition, mirror rule, aim state.
void onBattleReadyVisuals();
CameraController& battleCamera();
// The viewport the camera frames (568 x 320 until the app hands over its
// drawable's size).
void setBattleViewport(float width, float height);
// Pixels of the viewport the screen's HUD covers (left, top, right, bottom):
// the field is framed in the rest. A change reframes a running battle.
void setBattleViewInsets(float left, float top, float right, float bottom);
// Frames a running battle again for the current viewport and insets (a
// camera at rest jumps, one flying in lands on the new framing).
void reframeBattleCamera();
// Where a world point shows in the viewport (pixels, y down) once the
// camera has reached its framing: the same whether frames are drawn or not.
bool projectWithBattleCamera(const float point[3], float& sx, float& sy);
// The height in viewport pixels of the shortest unit the last frame drew
// wholly in view (the screen box of its body's drawn parts); 0 with none.
// inView and kinds, when given, get how many units were measured and of how
// many unit types.
float smallestUnitOnScreen(int32_t* inView = nullptr, int32_t* kinds = nullptr);

// The screens' sinks (null: the silent base). Not owned.
void setBattleWorldSinks(BattleWorldSinks* sinks);
BattleWorldSinks& battleWorldSinks();
// The persisted haptics option: off, no event vibrates.
void setBattleHapticsEnabled(bool enabled);
bool battleHapticsEnabled();
// Hook after every step (the runner seam's tick hook) with the steps run.
void setBattleStepHook(void (*hook)(int32_t steps, void* context), void* context);

// The runner's particles (null while stopped) and proxy tree.
ParticleManager* battleParticles();
VisualProxyTree* battleProxyTree();

// Reconnect catch-up: a full state received after a gap. The runner reads it
// into the match when the match is not over; a refused state leaves the
// match as it was. Results below.
enum CatchUpResult { CATCH_UP_NONE = 0, CATCH_UP_APPLIED = 1, CATCH_UP_DROPPED = 2, CATCH_UP_REFUSED = 3 };
void setPendingBattleSnapshot(std::vector<uint8_t> bytes);
bool hasPendingBattleSnapshot();
// Ticks the last applied snapshot moved the match (new - old).
int32_t lastCatchUpTickDelta();
// Applies a pending snapshot; then, while the target tick is ahead and the
// connection runs, runTick steps the logic (the server layer's turn).
// Without one, a state the logic read into the match since the last call
// (an online battle's full state) is caught up instead. Online battles,
// which the session steps, call it every frame.
CatchUpResult catchUpBattle(int32_t targetTick = -1, bool (*runTick)(void* context) = nullptr,
                            void* context = nullptr);

// One frame's drawing: the camera view, then the world render passes;
// joint lines the passes did not draw are dropped.
void renderBattleFrame();
// Banners of both teams at their leaders (created, or moved to the anchor).
void loadTeamBanners();
// Team dressing (textures, bows, tongues) and banners for the local side.
void loadBattleDressing();
// The field's four clip values (min x, -, max x, -) the unit-list scissor
// reads: the world's own, or the fixed ones once a snapshot was restored
// into the running battle (the match's settings stay as the level gave them).
const float* battleFieldClip(const GameWorld* world);
Banner* teamBanner(int32_t team);

// A card play that arrived before its execution tick (command type 1 only;
// the player already mapped from the executor, negative: nothing): its
// aim window is computed and the launch preview shows until it executes.
// True when a preview was announced.
bool announceCardCommand(int32_t tick, int32_t commandType, int32_t player, int32_t unitType, int32_t cardSlot,
                         int32_t anchorX, int32_t anchorY, int32_t dragX, int32_t dragY);

// Joint debug lines queued by the listener for the next world render.
void addJointLine(const float from[3], const float to[3]);
void drawJointLines();
void clearJointLines();
size_t jointLineCount();

// The runner seam over the visual world.
class VisualBattleRunner : public BattleRunner {
public:
    // A given match is run but not owned; null starts a world of its own
    // with the default settings.
    void start(Match* match) override;
    void stop() override;
    void update(float dt) override;
    void setTickHook(std::function<void(int32_t step)> hook) override;
    void schedule(int32_t step, std::function<void()> fn) override;
    Match* currentMatch() const override;
    bool isRunning() const override;
};
VisualBattleRunner& visualBattleRunner();
// Makes the visual world the application's runner, with the sinks that
// reach the audio engine and the particles (screens may replace them).
void installVisualBattleRunner();

// Attaches the world to a match created elsewhere (not owned): the same as
// a start after the match is made.
void attachBattleWorld(Match* match, int32_t localScene);

}  // namespace kv
