#pragma once

#include "audio/Audio.h"
#include "battle/match/SlingLaunch.h"
#include "visual/aim/AimHooks.h"
#include "visual/aim/Trajectory.h"

#include <cstdint>

namespace kv {

class ClientLogic;
class GameObject;
class Match;

// One sling band: pouch, the two pads at the ends of a bar of length 2
// through the pouch, and the angles and lengths to the two posts.
struct SlingPose {
    float pouch[3] = {0.0f, 0.0f, 0.0f};
    float padA[3] = {0.0f, 0.0f, 0.0f};
    float padB[3] = {0.0f, 0.0f, 0.0f};
    float bandAngle = 0.0f;
    float topAngle = 0.0f;
    float bottomAngle = 0.0f;
    float topLength = 0.0f;
    float bottomLength = 0.0f;
};

// Colours and band scales by the battle screen's affordability answer:
// 0 cannot pay, 1 almost, 2 can pay, 3 no card; others transparent, 0.
float getBandModeScale(int32_t mode);
void getBandModeColour(int32_t mode, float out[4]);

// Sends the aim previews through the client logic's battle events.
class ClientLogicAimSink : public AimPreviewSink {
public:
    explicit ClientLogicAimSink(ClientLogic* logic) : m_logic(logic) {}
    void sendAim(const int32_t values[6]) override;

private:
    ClientLogic* m_logic;
};

// True once the battle is over (ended here, finished, or closed by the
// server's result): the results cover it, so no sling band, unit in the
// pouch, flight path or launch ghost is drawn any more.
bool aimBattleOver(const Match* match);

// The local player's sling: poses of every player's band, the drag turned
// into a launch exactly as the simulation computes it, the throttled aim
// previews, and the per-frame drawing of the bands, the unit in the pouch,
// the flight path and its markers. Never changes the battle: every call
// into the match and the physics is a query. The match and the local
// player come from the battle view state; main thread only.
class SlingController {
public:
    static constexpr int32_t PREVIEW_INTERVAL = 15;  // ticks between aim previews
    static constexpr int32_t SOUND_CANCEL = 183;
    static constexpr int32_t SOUND_LAUNCH = 184;
    static constexpr int32_t SOUND_STRETCH = 185;
    static constexpr int32_t TEXT_CANNOT_PAY = 557;
    static constexpr int32_t TEXT_PICK_A_CARD = 883;

    SlingController();
    ~SlingController();
    SlingController(const SlingController&) = delete;
    SlingController& operator=(const SlingController&) = delete;

    void onBattleStart();
    void onBattleStop();
    void setBandDepths(int32_t playerCountMode, int32_t localPlayer);
    void selectCard(GameObject* unit, int32_t active);
    bool beginAim(float x, float y);
    void drag(float x, float y, int32_t unitType);
    void endDrag(float x, float y, int32_t unitType);
    void release(bool launched, int32_t value);
    void updateLaunch(int32_t unitType, float velocity[2]);
    bool isShortPull() const;
    void setRestPreview();
    void sendPendingPreview(int32_t tick);
    void getDragStart(float out[2]) const;
    void getLaunchPoint(int32_t side, float out[3]) const;
    void getPostPositions(int32_t side, float top[3], float bottom[3]) const;
    // The pouch of a launch (16.16), for the previews of other players.
    void computeLaunchPouch(int32_t side, int32_t unitType, const AimWindow& drag, int32_t out[2]) const;
    void animateBandToRest(int32_t player, int32_t mode, float pouch[3]);
    void setBandPose(int32_t player, const float point[2], int32_t mode, float radius, float angle, float tint,
                     float offset[3]);
    void drawAim(int32_t mode);

    // Read and written by the battle screen.
    int32_t m_touchId = -1;
    // The battle's strict aim: an anchor above the aiming top refuses the aim.
    bool strictAim = false;

    // State the screens, the previews and the tests read.
    bool isActive() const { return m_active != 0; }
    const AimWindow& fixedDrag() const { return m_dragFixed; }
    const SlingLaunch& launch() const { return m_launch; }
    const float* launchVelocity() const { return m_launchVelocity; }
    const float* stretch() const { return m_stretch; }
    const TrajectoryPath& path() const { return m_path; }
    const SlingPose& pose(int32_t player) const { return m_pose[player & 3]; }
    float bandDepth(int32_t player) const { return m_bandDepth[player & 3]; }
    float returnT(int32_t player) const { return m_returnT[player & 3]; }
    int32_t pendingPreviewUnit() const { return m_previewUnitType; }
    const int32_t* pendingPreviewPoints() const { return m_previewPoints; }
    const SoundHandle& stretchSound() const { return m_stretchSound; }
    GameObject* selectedUnit() const { return m_unit; }
    // The world's sling x of a side (-18 / 18 without a world).
    float slingX(int32_t side) const;
    // Stops the stretch sound (release, battle stop, audio shutdown).
    void stopStretchSound();

private:
    Match* match() const;
    int32_t localPlayer() const;
    int32_t side() const { return localPlayer() & 1; }
    int32_t selectedUnitType() const;
    float unitSize(int32_t unitType) const;
    void poseFrom(int32_t player, const float pouch[2], float angle, SlingPose& pose) const;
    void drawBandAndWheels(int32_t player, const SlingPose& pose, int32_t mode, float tint);
    void drawMarkers(int32_t mode, const float colourC[4], const float colourA[4], float radius);
    void drawLineMarker(float x, float y);
    void drawDeflection(const float colourA[4]);

    float m_dragStart[2] = {0.0f, 0.0f};
    float m_dragEnd[2] = {0.0f, 0.0f};
    float m_yOffset = 0.0f;
    float m_launchVelocity[2] = {0.0f, 0.0f};
    float m_stretch[2] = {0.0f, 0.0f};
    float m_stretchDir[2] = {0.0f, 0.0f};
    float m_pathEnd[2] = {0.0f, 0.0f};
    float m_pathTop = 0.0f;
    TrajectoryPath m_path;
    GameObject* m_unit = nullptr;
    int32_t m_active = 0;
    float m_pouch[3] = {0.0f, 0.0f, 0.0f};
    SlingPose m_pose[4];
    float m_returnT[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_topLength[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_bandDepth[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    AimWindow m_dragFixed;
    SlingLaunch m_launch;
    int32_t m_previewTick = 0;
    int32_t m_previewUnitType = -1;
    int32_t m_previewPoints[4] = {0, 0, 0, 0};
    int32_t m_lastPreviewTick = 0;
    SoundHandle m_stretchSound;
    bool m_started = false;
};

// The process's one sling (created empty at start-up).
SlingController& slingController();

}  // namespace kv
