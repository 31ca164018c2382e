/*
 * Turns a finger drag into a launch and keeps the band poses the drawing reads. beginAim opens an
 * aim, drag refines it and endDrag settles it. In these three, float points become a 16.16 window
 * that the match may adjust, and drag and endDrag then let updateLaunch derive velocity and
 * stretch from it. release comes last, because it builds the launch preview from the start point
 * and stretch left by the earlier calls. Bands share one stored pose per player: setBandPose
 * writes it and animateBandToRest eases away from it. Aim previews wait in a single slot that
 * newer ones overwrite until sendPendingPreview sends it.
 */
#include "visual/aim/SlingController.h"

#include "audio/AudioEngine.h"
#include "battle/common/FixedConvert.h"
#include "battle/components/CompPhysical.h"
#include "battle/match/Match.h"
#include "battle/match/MatchPlayer.h"
#include "battle/objects/GameObject.h"
#include "battle/objects/PrototypeCatalogue.h"
#include "battle/world/GameWorld.h"
#include "battle/world/WorldMatch.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"
#include "foundation/util/Easing.h"
#include "logic/client/ClientLogic.h"
#include "physics/common/b2Fixed.h"
#include "visual/aim/LaunchPreviews.h"
#include "visual/world/BattleViewState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kv {

namespace {

constexpr float kSlingPi = 3.14159265f;

// 16.16 to float: 98304 gives 1.5.
float slingToFloat(int32_t raw) { return static_cast<float>(raw) * (1.0f / 65536.0f); }

// Multiplies two 16.16 values through the physics' own fixed type: 196608 (3.0) times 32768 (0.5)
// gives 98304 (1.5).
int32_t slingMul(int32_t a, int32_t b) { return b2Fixed::mul(b2Fixed::fromRaw(a), b2Fixed::fromRaw(b)).raw(); }

const float kBandColours[4][4] = {
    {1.0f, 0.2f, 0.2f, 1.0f}, {1.0f, 0.75f, 0.2f, 1.0f}, {0.2f, 1.0f, 0.2f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};
const float kBandScales[4] = {0.25f, 0.375f, 0.125f, 0.0f};

// The audio hook takes a plain function and a context pointer, so the controller that
// onBattleStart registered comes back here as the context.
void slingStretchShutdown(void* context)
{
    static_cast<SlingController*>(context)->stopStretchSound();
}

}  // namespace

float getBandModeScale(int32_t mode) { return mode >= 0 && mode < 4 ? kBandScales[mode] : 0.0f; }

void getBandModeColour(int32_t mode, float out[4])
{
    for (int i = 0; i < 4; ++i) {
        out[i] = mode >= 0 && mode < 4 ? kBandColours[mode][i] : 0.0f;
    }
}

// Without a client logic the preview is dropped. It is not retried, since sendPendingPreview
// empties its slot before calling the sink.
void ClientLogicAimSink::sendAim(const int32_t values[6])
{
    if (m_logic != nullptr) {
        m_logic->sendAimBattleEvent(values);
    }
}

SlingController::SlingController() = default;

SlingController::~SlingController() { stopStretchSound(); }

// Built on the first call and kept for the process; its destructor stops a stretch sound that is
// still playing.
SlingController& slingController()
{
    static SlingController controller;
    return controller;
}

// Null without a world, without the world's match object or without a match in it; callers test
// for that and fall back to defaults.
Match* SlingController::match() const
{
    GameWorld* world = battleViewState().world;
    return world != nullptr && world->match() != nullptr ? world->match()->getMatch() : nullptr;
}

// The mask keeps the index inside the four-entry player arrays; its lowest bit is the side.
int32_t SlingController::localPlayer() const { return battleViewState().localPlayerIndex & 3; }

int32_t SlingController::selectedUnitType() const { return m_unit != nullptr ? m_unit->unitType : -1; }

// The x scale of the prototype's initial transform stands for the whole size. A type out of range,
// such as the -1 of an empty selection, or one without a prototype gives 1.
float SlingController::unitSize(int32_t unitType) const
{
    const GameObject* prototype =
        unitType >= 0 && unitType < PrototypeCatalogue::UNIT_SLOTS ? prototypeCatalogue().unitPrototype(unitType)
                                                                   : nullptr;
    return prototype != nullptr ? prototype->initialTransform.scale[0] : 1.0f;
}

// A null match counts as not over, so drawAim carries on without one and has to test the pointer
// again.
bool aimBattleOver(const Match* match)
{
    return match != nullptr && (match->state == Match::ENDED_LOCALLY || match->state == Match::FINISHED ||
                                match->state == Match::SERVER_RESULT);
}

// World settings 16 and 17 hold the x of side 0 and side 1; only the lowest bit of the argument
// counts.
float SlingController::slingX(int32_t side) const
{
    const GameWorld* world = battleViewState().world;
    return world != nullptr ? world->settings().getFloat(16 + (side & 1)) : ((side & 1) == 0 ? -18.0f : 18.0f);
}

void SlingController::stopStretchSound()
{
    if (m_stretchSound.isPlaying()) {
        Audio::stopEvent(m_stretchSound);
    }
    // The handle is dropped even when the sound has already ended, so no later call works on the
    // old instance.
    m_stretchSound = SoundHandle();
}

void SlingController::onBattleStart()
{
    m_unit = nullptr;
    m_active = 0;
    m_previewTick = 0;
    m_previewUnitType = -1;
    m_lastPreviewTick = 0;
    // Paired with the release in onBattleStop; the trajectory simulation writes its points into
    // this storage.
    m_path.allocate();
    m_touchId = -1;
    for (int i = 0; i < 4; ++i) {
        m_bandDepth[i] = 0.0f;
        m_topLength[i] = 0.0f;
    }
    // The hook goes in once per start and stop pair; a second start without a stop resets the aim
    // but leaves the hook alone.
    if (!m_started) {
        Audio::setShutdownHook(&slingStretchShutdown, this);
    }
    m_started = true;
}

void SlingController::onBattleStop()
{
    // The selected unit is a prototype of the battle's data, which may be
    // released or reloaded before the next battle starts.
    m_unit = nullptr;
    m_active = 0;
    m_path.release();
    stopStretchSound();
    // Cleared only if a start had set it, so a stop without a start leaves the audio hook
    // untouched.
    if (m_started) {
        Audio::setShutdownHook(nullptr, nullptr);
    }
    m_started = false;
}

// Spreads the two bands of a side in depth when four play. For local player 1 the depths end as
// -0.75, 0.75, 0.75, -0.75 for players 0 to 3: the local band at 0.75, teammate 3 at -0.75, and
// the opposing pair split the same way. Other modes leave all four at zero.
void SlingController::setBandDepths(int32_t playerCountMode, int32_t local)
{
    for (float& d : m_bandDepth) {
        d = 0.0f;
    }
    if (playerCountMode != 4) {
        return;
    }
    m_bandDepth[0] = m_bandDepth[1] = -0.75f;
    m_bandDepth[2] = m_bandDepth[3] = 0.75f;
    m_bandDepth[local & 3] = 0.75f;
    // The teammate shares the side: the other index of the same parity.
    m_bandDepth[(local ^ 2) & 3] = -0.75f;
}

// Queues a rest preview for the new card; a null unit queues nothing and leaves a waiting preview
// as it is.
void SlingController::selectCard(GameObject* unit, int32_t active)
{
    m_unit = unit;
    m_active = active;
    setRestPreview();
}

// The posts hang on the side's target height, and the lower one reaches further down the more of
// the leader and two tower objects exist. With the target at y 4 and all three present, the top is
// 9.3 and the bottom -2.5; with one or none the bottom is 1.7. Without a match the target height
// is 0 and the drop 2.3.
void SlingController::getPostPositions(int32_t side, float top[3], float bottom[3]) const
{
    side &= 1;
    const Match* m = match();
    float targetY = 0.0f;
    float drop = 2.3f;
    if (m != nullptr) {
        targetY = slingToFloat(m->getTeamTargetPosition(side).y);
        const MatchTeam& team = m->teams[side];
        const int keys = (team.leaders.leader != nullptr ? 1 : 0) + (team.towerSlots[0].object != nullptr ? 1 : 0) +
                         (team.towerSlots[1].object != nullptr ? 1 : 0);
        drop = keys == 3 ? 6.5f : (keys == 2 ? 4.4f : 2.3f);
    }
    const float x = slingX(side);
    top[0] = x;
    top[1] = targetY + 5.3f;
    top[2] = 0.0f;
    bottom[0] = x;
    bottom[1] = targetY - drop;
    bottom[2] = 0.0f;
}

// Halfway between the posts, so it moves when a tower or leader object goes: 9.3 and -2.5 give y
// 3.4.
void SlingController::getLaunchPoint(int32_t side, float out[3]) const
{
    float top[3];
    float bottom[3];
    getPostPositions(side, top, bottom);
    for (int i = 0; i < 3; ++i) {
        out[i] = (top[i] + bottom[i]) * 0.5f;
    }
}

// Reads the fixed window rather than m_dragStart, so the drawing starts from the same anchor the
// launch was computed with.
void SlingController::getDragStart(float out[2]) const
{
    out[0] = slingToFloat(m_dragFixed.anchorX);
    out[1] = slingToFloat(m_dragFixed.anchorY);
}

// Fills x, y, angles and lengths but leaves depth to the caller. The pads lie one unit either side
// of the pouch along (cos, -sin), which is perpendicular to a stretch direction of (sin, cos). The
// sign swaps the pads for side 1, so its rest angle of minus a quarter turn gives the same pad
// offsets as side 0's plus a quarter turn.
void SlingController::poseFrom(int32_t player, const float pouch[2], float angle, SlingPose& pose) const
{
    const int32_t s = player & 1;
    const float c = std::cos(angle);
    const float n = -std::sin(angle);
    const float sign = s == 0 ? 1.0f : -1.0f;
    pose.pouch[0] = pouch[0];
    pose.pouch[1] = pouch[1];
    pose.padA[0] = pouch[0] + sign * c;
    pose.padA[1] = pouch[1] + sign * n;
    pose.padB[0] = pouch[0] - sign * c;
    pose.padB[1] = pouch[1] - sign * n;
    pose.bandAngle = angle;
    float top[3];
    float bottom[3];
    getPostPositions(s, top, bottom);
    pose.topAngle = std::atan2(top[1] - pose.padA[1], top[0] - pose.padA[0]);
    pose.bottomAngle = std::atan2(bottom[1] - pose.padB[1], bottom[0] - pose.padB[0]);
    pose.topLength = std::hypot(top[0] - pose.padA[0], top[1] - pose.padA[1]);
    pose.bottomLength = std::hypot(bottom[0] - pose.padB[0], bottom[1] - pose.padB[1]);
}

void SlingController::drawBandAndWheels(int32_t player, const SlingPose& pose, int32_t mode, float tint)
{
    const int32_t other = (player & 1) != side() ? 1 : 0;
    aimPainter().drawBand(player, pose, m_bandDepth[player & 3], mode, other, tint);
    const Match* m = match();
    if (m != nullptr) {
        const MatchTeam::LeaderBlock& leaders = m->teams[player & 1].leaders;
        // Both cogs must exist before either is turned. Entries 2 and 3 are the z and w of a
        // quaternion about z, hence the half angles; the second cog takes the negated length and
        // turns the opposite way. A length of pi is half a turn.
        if (leaders.cog0 != nullptr && leaders.cog1 != nullptr) {
            const float l = m_topLength[player & 1];
            leaders.cog0->transform.rotation[2] = std::sin(l * 0.5f);
            leaders.cog0->transform.rotation[3] = std::cos(l * 0.5f);
            leaders.cog1->transform.rotation[2] = std::sin(-l * 0.5f);
            leaders.cog1->transform.rotation[3] = std::cos(-l * 0.5f);
            aimPainter().turnWheels(player & 1, l);
        }
    }
}

// Draws one step of the band's return and hands back the pouch it drew. The stored pose is read
// but not changed, so each step eases from the same release pose and errors do not add up.
void SlingController::animateBandToRest(int32_t player, int32_t mode, float pouch[3])
{
    player &= 3;
    const int32_t s = player & 1;
    float mid[3];
    getLaunchPoint(s, mid);
    // The same offset that setRestPreview adds, so the resting pouch sits at the height the rest
    // preview reports.
    if (s == side() && m_unit != nullptr) {
        mid[1] += BattleConfig::getAimOffset(m_unit->unitType);
    }
    const float restAngle = s == 0 ? kSlingPi / 2 : -kSlingPi / 2;
    // Each call adds 0.02, so a return from 0 takes about 50 drawings and then holds at 1.
    m_returnT[player] = std::min(m_returnT[player] + 0.02f, 1.0f);
    const float t = m_returnT[player];
    const SlingPose& current = m_pose[player];
    const float p[2] = {easingFunctions[14](t, current.pouch[0], mid[0], 0.3f),
                        easingFunctions[15](t, current.pouch[1], mid[1], 0.3f)};
    SlingPose drawn;
    poseFrom(player, p, easingFunctions[14](t, current.bandAngle, restAngle, 0.3f), drawn);
    // Stored before the drawing, which reads the lengths to turn the cogs.
    m_topLength[player] = drawn.topLength;
    const float z = m_bandDepth[player];
    drawn.pouch[2] = drawn.padA[2] = drawn.padB[2] = z;
    drawBandAndWheels(player, drawn, mode, 1.0f);
    pouch[0] = drawn.pouch[0];
    pouch[1] = drawn.pouch[1];
    pouch[2] = z;
}

// Stores and draws a pulled band, and rewinds the return so a later animateBandToRest starts from
// this pose.
void SlingController::setBandPose(int32_t player, const float point[2], int32_t mode, float radius, float angle,
                                  float tint, float offset[3])
{
    player &= 3;
    // The radius argument is used as the full size of the unit. Size 1 shifts nothing; size 2
    // gives -0.5, which moves the pouch half a unit backwards, left for side 0 and right for side
    // 1, to stay behind the larger unit.
    const float shift = 0.5f - radius * 0.5f;
    const float pouch[2] = {(player & 1) == 0 ? point[0] + shift : point[0] - shift, point[1]};
    SlingPose& pose = m_pose[player];
    poseFrom(player, pouch, angle, pose);
    // Depth stays zero in the stored pose: drawBand receives the band depth as its own argument,
    // and the caller gets it through offset.
    pose.pouch[2] = pose.padA[2] = pose.padB[2] = 0.0f;
    m_topLength[player] = pose.topLength;
    m_returnT[player] = 0.0f;
    drawBandAndWheels(player, pose, mode, tint);
    offset[0] = 0.0f;
    offset[1] = 0.0f;
    offset[2] = m_bandDepth[player];
}

// The stretch is one unit along the side's direction plus three times the power along the launch
// direction, and the pouch lies at the start minus it. On side 0, full power along (0.8, 0.6)
// gives (3.4, 1.8).
void SlingController::updateLaunch(int32_t unitType, float velocity[2])
{
    const Match* m = match();
    m_launch = m != nullptr ? m->computeLaunch(side(), unitType, m_dragFixed) : SlingLaunch();
    const float power = slingToFloat(m_launch.power);
    const float sign = side() == 0 ? 1.0f : -1.0f;
    m_stretch[0] = sign + 3.0f * power * slingToFloat(m_launch.dirX);
    m_stretch[1] = 3.0f * power * slingToFloat(m_launch.dirY);
    const float length2 = m_stretch[0] * m_stretch[0] + m_stretch[1] * m_stretch[1];
    // On side 0 a power of one third along (-1, 0) cancels the stretch to nothing. The previous
    // direction is then kept, which avoids a division by zero.
    if (length2 >= 1e-6f) {
        const float length = std::sqrt(length2);
        m_stretchDir[0] = m_stretch[0] / length;
        m_stretchDir[1] = m_stretch[1] / length;
    }
    if (m_stretchSound.isPlaying()) {
        AudioEngine::setEventParameter(m_stretchSound.instance, "Stretch", power);
    }
    velocity[0] = slingToFloat(m_launch.velX);
    velocity[1] = slingToFloat(m_launch.velY);
}

// The fixed-point counterpart of updateLaunch's stretch, for any side and window. On side 0 with
// the anchor at x -18, full power along (1, 0) puts the pouch at -18 - (1 + 3) = -22. The
// subtractions are unsigned so that extreme coordinates wrap, where signed overflow would be
// undefined.
void SlingController::computeLaunchPouch(int32_t s, int32_t unitType, const AimWindow& drag, int32_t out[2]) const
{
    const Match* m = match();
    const SlingLaunch l = m != nullptr ? m->computeLaunch(s & 1, unitType, drag) : SlingLaunch();
    const int32_t pull = slingMul(3 * 65536, l.power);
    const int32_t sign = (s & 1) == 0 ? 65536 : -65536;
    out[0] = static_cast<int32_t>(static_cast<uint32_t>(drag.anchorX) -
                                  static_cast<uint32_t>(sign + slingMul(pull, l.dirX)));
    out[1] = static_cast<int32_t>(static_cast<uint32_t>(drag.anchorY) - static_cast<uint32_t>(slingMul(pull, l.dirY)));
}

bool SlingController::isShortPull() const
{
    // The pull is measured backwards from the anchor, so it is mirrored for side 1. Less than 0.5
    // (32768) is short, and so is any pull towards the opponent, which comes out negative.
    const int32_t d = side() == 0 ? m_dragFixed.anchorX - m_dragFixed.dragX : m_dragFixed.dragX - m_dragFixed.anchorX;
    return d < 32768 || (m_dragFixed.anchorX == m_dragFixed.dragX && m_dragFixed.anchorY == m_dragFixed.dragY);
}

// Opens an aim with an empty pull at the touched point. If there is no match or it refuses the
// window, the aim is left inactive and neither the waiting preview nor the sound changes.
bool SlingController::beginAim(float x, float y)
{
    m_yOffset = 0.0f;
    m_dragFixed.anchorX = m_dragFixed.dragX = fixed(x);
    m_dragFixed.anchorY = m_dragFixed.dragY = fixed(y);
    const Match* m = match();
    // The strict flag is passed only here; drag and endDrag pass 0 and carry on whatever the match
    // answers.
    if (m == nullptr || !m->updateAimWindow(side(), selectedUnitType(), m_dragFixed, strictAim ? 1 : 0)) {
        m_active = 0;
        return false;
    }
    m_active = 1;
    m_previewTick = m->tick;
    m_previewUnitType = selectedUnitType();
    m_previewPoints[0] = m_dragFixed.anchorX;
    m_previewPoints[1] = m_dragFixed.anchorY;
    m_previewPoints[2] = m_dragFixed.dragX;
    m_previewPoints[3] = m_dragFixed.dragY;
    m_launchVelocity[0] = m_launchVelocity[1] = 0.0f;
    m_dragStart[0] = m_dragEnd[0] = x;
    m_dragStart[1] = m_dragEnd[1] = y;
    // Stopped first, because overwriting the handle of a playing sound would leave nothing to stop
    // it with.
    stopStretchSound();
    m_stretchSound = Audio::playSfx(SOUND_STRETCH);
    return true;
}

// Moves an open aim to a new finger position and queues the resulting window as the next preview.
// A negative unit type means the card is gone, and the aim is cancelled.
void SlingController::drag(float x, float y, int32_t unitType)
{
    if (unitType < 0) {
        release(false, 0);
        return;
    }
    m_dragEnd[0] = x;
    m_dragEnd[1] = m_yOffset + y;
    // Judged on the window of the previous call, since the new points are converted only below.
    if (isShortPull()) {
        // A short pull drags the pouch reference up and down with the finger.
        m_dragStart[1] = y;
        m_dragEnd[0] = x;
        m_dragEnd[1] = y;
        m_yOffset = 0.0f;
    }
    m_dragFixed.anchorX = fixed(m_dragStart[0]);
    m_dragFixed.anchorY = fixed(m_dragStart[1]);
    m_dragFixed.dragX = fixed(m_dragEnd[0]);
    m_dragFixed.dragY = fixed(m_dragEnd[1]);
    int32_t correction = 0;
    const Match* m = match();
    if (m != nullptr) {
        m->updateAimWindow(side(), unitType, m_dragFixed, 0, &correction);
        m_previewTick = m->tick;
    }
    m_previewUnitType = unitType;
    m_previewPoints[0] = m_dragFixed.anchorX;
    m_previewPoints[1] = m_dragFixed.anchorY;
    m_previewPoints[2] = m_dragFixed.dragX;
    m_previewPoints[3] = m_dragFixed.dragY;
    // Carries the match's vertical correction into the float points, or the next move would
    // rebuild the window from the old heights. The offset keeps the finger in step: after a
    // correction of 0.5, a finger at y 3 pulls to 3.5.
    if (correction != 0) {
        const float dy = slingToFloat(correction);
        m_dragStart[1] += dy;
        m_dragEnd[1] += dy;
        m_yOffset += dy;
    }
    updateLaunch(unitType, m_launchVelocity);
}

// Takes no correction value; the adjusted window is converted back to floats instead, so that
// release builds its preview from the settled points.
void SlingController::endDrag(float x, float y, int32_t unitType)
{
    m_dragEnd[0] = x;
    m_dragEnd[1] = m_yOffset + y;
    m_dragFixed.anchorX = fixed(m_dragStart[0]);
    m_dragFixed.anchorY = fixed(m_dragStart[1]);
    m_dragFixed.dragX = fixed(m_dragEnd[0]);
    m_dragFixed.dragY = fixed(m_dragEnd[1]);
    const Match* m = match();
    if (m != nullptr) {
        m->updateAimWindow(side(), unitType, m_dragFixed, 0);
    }
    m_dragStart[0] = slingToFloat(m_dragFixed.anchorX);
    m_dragStart[1] = slingToFloat(m_dragFixed.anchorY);
    m_dragEnd[0] = slingToFloat(m_dragFixed.dragX);
    m_dragEnd[1] = slingToFloat(m_dragFixed.dragY);
    updateLaunch(unitType, m_launchVelocity);
}

// Ends the aim either way. A launch hands value on as the preview's tick and empties the
// selection; a cancel keeps the card selected.
void SlingController::release(bool launched, int32_t value)
{
    Match* m = match();
    if (launched && m_unit != nullptr) {
        const int32_t unitType = m_unit->unitType;
        const int32_t player = localPlayer();
        const int32_t level = m != nullptr ? m->players[player].getCardLevel(unitType) : 0;
        addLocalLaunchPreview(player, value, unitType, level, fixed(m_dragStart[0] - m_stretch[0]),
                              fixed(m_dragStart[1] - m_stretch[1]), fixed(m_dragStart[0]), fixed(m_dragStart[1]));
        // Sixteen bytes hold the minus sign, the longest 32-bit number with its own sign, and the
        // terminator.
        char text[16];
        std::snprintf(text, sizeof(text), "-%d", static_cast<int>(BattleConfig::getUnit(unitType).m_manaCostSlots));
        aimToasts().showAtPoint(m_dragStart[0], m_dragStart[1] + 2.0f, text, 4, SOUND_CANCEL);
        Audio::playSfx(SOUND_LAUNCH, AudioPosition(), nullptr, 1.0f, 1.0f, 1.5f);
        m_unit = nullptr;
    } else {
        // The last drag preview is replaced by a resting one, so the cancelled pull is not what
        // gets sent.
        if (!launched && m_unit != nullptr) {
            setRestPreview();
        }
        Audio::playSfx(SOUND_CANCEL);
        // Mode 0, the card cannot be paid: the match says short of mana.
        if (m_unit != nullptr && m != nullptr && m->checkCardPlay(localPlayer(), m_unit->unitType) == 2) {
            const float orange[4] = {1.0f, 0.49f, 0.0f, 1.0f};
            // A text table too short for the index gives an empty message instead of a read past
            // its end.
            const char* text = TEXT_CANNOT_PAY < Localization::getTextCount()
                                   ? Localization::getTextByIndex(TEXT_CANNOT_PAY).c_str()
                                   : "";
            aimToasts().showTimed(text, 6, orange, 1.5f, 0.1f);
        }
    }
    stopStretchSound();
    m_active = 0;
    m_touchId = -1;
}

void SlingController::setRestPreview()
{
    if (m_unit == nullptr) {
        return;
    }
    float mid[3];
    getLaunchPoint(side(), mid);
    mid[1] += BattleConfig::getAimOffset(m_unit->unitType);
    const Match* m = match();
    m_previewTick = m != nullptr ? m->tick : 0;
    m_previewUnitType = m_unit->unitType;
    // Both ends of the window are the same point, which describes a card held without any pull.
    m_previewPoints[0] = m_previewPoints[2] = fixed(mid[0]);
    m_previewPoints[1] = m_previewPoints[3] = fixed(mid[1]);
}

// Sends at most one preview per interval: after a send at tick 100, tick 114 waits and 115 sends.
// A preview that comes too early stays in the slot, where a newer one may replace it.
void SlingController::sendPendingPreview(int32_t tick)
{
    if (tick - m_lastPreviewTick < PREVIEW_INTERVAL || m_previewUnitType < 0) {
        return;
    }
    m_lastPreviewTick = tick;
    const int32_t values[6] = {m_previewTick,      m_previewUnitType,  m_previewPoints[0],
                               m_previewPoints[1], m_previewPoints[2], m_previewPoints[3]};
    m_previewUnitType = -1;
    aimPreviewSink().sendAim(values);
}

}  // namespace kv
