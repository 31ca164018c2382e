/*
 * Draws the sling scene from the state the drag code leaves behind. drawAim first lets the other
 * players' bands come to rest, then handles an idle sling, a touch without a card, or an aimed
 * card. For an aimed card it simulates the flight into m_path, and drawMarkers and drawDeflection
 * read the landing point, velocity, normal and hit flags from the first row of that path. The
 * simulation therefore has to precede the markers. The pulled band and its unit are drawn last,
 * from the same stretch that set the path's start.
 */
#include "battle/common/BattleStats.h"
#include "battle/common/FixedConvert.h"
#include "battle/components/CompPhysical.h"
#include "battle/components/types/CompExplosive.h"
#include "battle/components/types/CompMagnet.h"
#include "battle/match/Challenge.h"
#include "battle/match/Match.h"
#include "battle/objects/GameObject.h"
#include "battle/objects/PrototypeCatalogue.h"
#include "battle/world/GameWorld.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/battleconfig/UnitLevelStats.h"
#include "visual/aim/LaunchPreviews.h"
#include "visual/aim/SlingController.h"
#include "visual/world/BattleViewState.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

constexpr float kDrawPi = 3.14159265f;
// The unit type drawn with several thin ribbons, whose extra flights come from the match's split
// launches.
constexpr int32_t kSplitType = 56;

// Sprite frames of the battle screen's sheet.
constexpr int32_t FRAME_BLAST = 22;
constexpr int32_t FRAME_BLAST_IMPACT = 219;
constexpr int32_t FRAME_ZONE_DAMAGE = 126;
constexpr int32_t FRAME_SPLAT = 84;
constexpr int32_t FRAME_GROUND_RING = 215;
constexpr int32_t FRAME_AREA_RING = 59;
constexpr int32_t FRAME_IMPACT = 185;
constexpr int32_t FRAME_STICK = 344;
constexpr int32_t FRAME_TILT = 163;
constexpr int32_t FRAME_HIT = 260;
constexpr int32_t FRAME_DEFLECT = 348;
constexpr int32_t FRAME_FORWARD = 244;
constexpr int32_t FRAME_LINE = 404;

const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// Null without a unit or without a physical component; drawAim then assumes no damping and a
// gravity scale of 1.
const CompPhysicalData* drawPhysicsOf(const GameObject* unit)
{
    const Component* c = unit != nullptr ? unit->getComponent(CompPhysical::TYPE) : nullptr;
    return c != nullptr ? static_cast<const CompPhysicalData*>(c->getSavedData()) : nullptr;
}

// A saved word of a component's block: the raw bits, or read as a float.
uint32_t drawSavedWord(const Component* c, int word)
{
    return static_cast<const uint32_t*>(c->getSavedData())[word];
}

float drawSavedFloat(const Component* c, int word) { return bitsFloat(drawSavedWord(c, word)); }

// The fixed arctangent gives radians in 16.16, scaled here to float. The quarter turn lays a
// marker's height, not its width, along the flight.
float drawVelocityAngle(const int32_t v[2])
{
    return static_cast<float>(fixedAtan2Approx(v[0], v[1])) * (1.0f / 65536.0f) + kDrawPi / 2;
}

// A frame's size times (kx, ky): the sheet decides how large a marker is.
void drawFrameSize(int32_t frame, float kx, float ky, float size[2])
{
    aimPainter().frameSize(frame, size);
    size[0] *= kx;
    size[1] *= ky;
}

// A frame centred at (x, y), sized k times the frame.
void drawFrameAt(int32_t frame, float x, float y, float kx, float ky, float angle, const float colour[4])
{
    float size[2];
    drawFrameSize(frame, kx, ky, size);
    const float at[3] = {x, y, 0.0f};
    aimPainter().drawMarker(frame, at, size, angle, colour);
}

}  // namespace

// Two copies of one frame, half a unit above and below the point, the lower turned by half a turn
// so the pair is symmetrical.
void SlingController::drawLineMarker(float x, float y)
{
    drawFrameAt(FRAME_LINE, x, y + 0.5f, 0.0125f, 0.0125f, 0.0f, kWhite);
    drawFrameAt(FRAME_LINE, x, y - 0.5f, 0.0125f, 0.0125f, kDrawPi, kWhite);
}

// Shows how the flight glances off what it hit, turned to the surface normal at the landing point.
// A path without a valid landing index draws nothing.
void SlingController::drawDeflection(const float colourA[4])
{
    const TrajectoryRow& row = m_path.rows[0];
    if (row.landingIndex < 0 || row.landingIndex >= row.pointCount()) {
        return;
    }
    const float turn =
        static_cast<float>(fixedAtan2Approx(row.landingNormal[0], row.landingNormal[1])) * (1.0f / 65536.0f) -
        kDrawPi / 2;
    const float f = side() == 0 ? 1.0f : -1.0f;
    const float k = unitSize(selectedUnitType()) * 0.02f;
    // The width carries the side's sign, so half of it moves the centre the right way for both
    // sides: a width of 2 shifts the centre by +1 for side 0 and by -1 for side 1.
    float size[2];
    drawFrameSize(FRAME_DEFLECT, k * f, k, size);
    // The arrow's corner at the landing point.
    const float at[3] = {row.point(row.landingIndex)[0] + size[0] * 0.5f, row.point(row.landingIndex)[1] + size[1] * 0.5f,
                         0.0f};
    aimPainter().drawMarker(FRAME_DEFLECT, at, size, turn, colourA);
}

// Chooses the landing marker by a chain of cases in which the first match ends the search, so
// their order matters: a crossing comes before any kind of hit, and special units come before the
// general unit kinds. Only the magnet's reach is drawn without ending the chain.
void SlingController::drawMarkers(int32_t /*mode*/, const float colourC[4], const float colourA[4], float /*radius*/)
{
    const TrajectoryRow& row = m_path.rows[0];
    const uint32_t flags = m_path.flags;
    const bool hit = (flags & TrajectoryPath::HIT) != 0 && row.landingIndex >= 0;
    const int32_t unitType = selectedUnitType();
    const float size = unitSize(unitType);
    const float f = side() == 0 ? 1.0f : -1.0f;
    float land[3] = {0.0f, 0.0f, 0.0f};
    // With no valid landing index the point stays at the origin.
    if (row.landingIndex >= 0 && row.landingIndex < row.pointCount()) {
        land[0] = row.point(row.landingIndex)[0];
        land[1] = row.point(row.landingIndex)[1];
    }
    const float along = drawVelocityAngle(row.landingVelocity);
    AimPainter& painter = aimPainter();
    auto deflection = [&]() { drawDeflection(colourA); };
    auto decal = [&](int32_t frame, float scale) {
        const float at[3] = {land[0], land[1] + 0.1f, 0.0f};
        float extent[2];
        drawFrameSize(frame, size * scale, size * scale, extent);
        painter.drawDecal(frame, at, extent, colourA);
    };
    // For a crossing, the number shown is the tower damage at the card's level times the units
    // spawned: 150 with three units reads 450. Types 20 and 35 and zero damage show nothing, yet
    // the chain still ends here.
    if ((flags & TrajectoryPath::CROSSED) != 0) {
        const Match* m = match();
        const int32_t level = m != nullptr ? m->players[localPlayer()].getCardLevel(unitType) : 0;
        const int32_t value = toDisplayValue(BattleConfig::getUnitLevelStats(unitType, level).m_damageTower) *
                              BattleConfig::getUnit(unitType).m_spawnCount;
        if (value > 0 && unitType != 20 && unitType != 35) {
            drawFrameAt(FRAME_ZONE_DAMAGE, land[0], land[1], 0.02f, 0.02f, along, colourC);
            painter.drawValue(value, land);
        }
        return;
    }
    const GameObject* unit = m_unit;
    // A contact blast: its reach (the radius), then the impact.
    const Component* explosive = unit != nullptr ? unit->getComponent(9) : nullptr;
    // Counts as a contact blast only if the explosive is armed, has no arming delay and has a
    // positive force; otherwise the later cases decide.
    if (explosive != nullptr && hit && drawSavedFloat(explosive, CompExplosive::ARM_DELAY) == 0.0f &&
        (drawSavedWord(explosive, CompExplosive::FLAGS) & CompExplosive::FLAG_ARMED) != 0 && unitType != 7 &&
        drawSavedFloat(explosive, CompExplosive::FORCE) > 0.0f) {
        // A factor on the frame's size, not a world length: a radius of 5 draws the frame at 0.015
        // times its size.
        const float reach = 0.003f * drawSavedFloat(explosive, CompExplosive::RADIUS);
        drawFrameAt(FRAME_BLAST, land[0], land[1], reach, reach, 0.0f, colourC);
        drawFrameAt(unitType == 1 ? FRAME_BLAST_IMPACT : FRAME_IMPACT, land[0], land[1], 0.02f, 0.02f, along, kWhite);
        return;
    }
    // These types leave a splat on any hit, with a ring beneath it when the surface is neutral or
    // bare. The splat's corner, not its centre, lies on the landing point.
    if (hit && (unitType == 23 || unitType == 9)) {
        if ((flags & (TrajectoryPath::HIT_NEUTRAL | TrajectoryPath::HIT_BARE)) != 0) {
            decal(FRAME_GROUND_RING, 0.01f);
        }
        float extent[2];
        drawFrameSize(FRAME_SPLAT, size * 0.01f * f, size * 0.01f, extent);
        const float at[3] = {land[0] + extent[0] * 0.5f, land[1] + extent[1] * 0.5f, 0.0f};
        painter.drawMarker(FRAME_SPLAT, at, extent, 0.0f, colourC);
        return;
    }
    // Units with this component are shown lodged along their flight, except on a neutral surface,
    // where they glance off.
    if (unit != nullptr && unit->getComponent(15) != nullptr && unitType != 0 && unitType != kSplitType && hit) {
        if ((flags & TrajectoryPath::HIT_NEUTRAL) == 0) {
            drawFrameAt(FRAME_STICK, land[0], land[1], 0.01f * size, 0.01f * size, along, colourC);
        } else {
            deflection();
        }
        return;
    }
    // The magnet's reach, drawn and then the other rows still looked at.
    const Component* magnet = unit != nullptr ? unit->getComponent(24) : nullptr;
    if (unitType == 29 && magnet != nullptr && row.pointCount() >= 2) {
        // Without a landing the reach is centred on the last point but one, index 38 of 40, which
        // is why at least two points are required.
        const float* at = row.landingIndex >= 0 ? row.point(row.landingIndex) : row.point(row.pointCount() - 2);
        const float reach = 0.003f * drawSavedFloat(magnet, CompMagnet::MAGNET_RADIUS);
        drawFrameAt(FRAME_BLAST, at[0], at[1], reach, reach, 0.0f, colourC);
    }
    // From here on only neutral or bare surfaces get a marker; other hits are left to drawAim.
    if ((flags & (TrajectoryPath::HIT_NEUTRAL | TrajectoryPath::HIT_BARE)) == 0) {
        return;
    }
    if (unitType == 21) {
        if ((flags & TrajectoryPath::HIT_NEUTRAL) != 0) {
            deflection();
        } else {
            // Leaning over the landing point: its foot there, turned an eighth of a half turn.
            const float turn = f * (-kDrawPi / 8);
            // The frame turns about its centre, so the centre is moved half the height along the
            // turned upright axis to keep the foot on the landing point. For side 0 and a height
            // of 2 that is about 0.38 across and 0.92 up.
            float extent[2];
            drawFrameSize(FRAME_TILT, 0.02f * f, 0.02f, extent);
            const float at[3] = {land[0] - std::sin(turn) * extent[1] * 0.5f, land[1] + std::cos(turn) * extent[1] * 0.5f,
                                 0.0f};
            painter.drawMarker(FRAME_TILT, at, extent, turn, colourC);
        }
        return;
    }
    const int32_t kind = BattleConfig::getUnit(unitType).m_type;
    if (kind == 0 || kind == 3) {
        decal(FRAME_GROUND_RING, 0.01f);
        return;
    }
    // Units with this component show their area and the impact on a bare surface, but glance off a
    // neutral one.
    if (unit != nullptr && unit->getComponent(22) != nullptr) {
        if ((flags & TrajectoryPath::HIT_NEUTRAL) == 0) {
            decal(FRAME_AREA_RING, 0.015f);
            drawFrameAt(FRAME_IMPACT, land[0], land[1], 0.02f, 0.02f, along, kWhite);
        } else {
            deflection();
        }
        return;
    }
    if (unitType == kSplitType) {
        return;
    }
    // What is left is a plain unit on a neutral or bare surface, shown glancing off.
    deflection();
}

// Called once per drawing. It also advances the return of each resting band, so calling it twice
// in a frame would make the bands spring back twice as fast.
void SlingController::drawAim(int32_t mode)
{
    Match* m = match();
    if (aimBattleOver(m)) {
        return;
    }
    GameWorld* world = battleViewState().world;
    const int32_t local = localPlayer();
    const int32_t s = local & 1;
    const float f = s == 0 ? 1.0f : -1.0f;
    const int32_t unitType = selectedUnitType();
    AimPainter& painter = aimPainter();

    float colourC[4];
    getBandModeColour(mode, colourC);
    float colourA[4] = {colourC[0], colourC[1], colourC[2], 0.5f};
    // At full power (1.0 in 16.16) the path pulses. The step of a tenth of pi per tick makes a
    // cycle of 20 ticks, with opacity running from 0.5 to 0.75, or to 0.65 for the split type.
    if (m_launch.power >= 65536) {
        const float k = unitType == kSplitType ? 0.075f : 0.125f;
        const int32_t tick = m != nullptr ? m->tick : 0;
        colourA[3] = 0.5f + k * (1.0f + std::sin(static_cast<float>(tick) * 0.31415927f));
    }
    const bool shortPull = isShortPull();
    float start[2];
    getDragStart(start);
    const float size = m_unit != nullptr ? unitSize(unitType) : 0.0f;
    float anchor[2] = {start[0] - m_stretch[0], start[1] - m_stretch[1]};
    // On a short pull the unit's x comes from the post and its size instead of from the stretch,
    // so only the height follows the finger.
    if (shortPull) {
        anchor[0] = slingX(s) - 0.5f + size * 0.5f;
        anchor[1] = start[1];
    }

    // The other bands rest unless a launch preview drives them.
    const int32_t opponent = s ^ 1;
    float rest[3];
    if (!launchPreviewDrivesBand(opponent)) {
        animateBandToRest(opponent, 3, rest);
    }
    // The opponent's teammate and the local player's own: for local player 1 the opponent is 0,
    // and the bands added here are 2 and 3.
    if (m != nullptr && m->settings.playerCount == 4) {
        for (const int32_t p : {opponent | 2, (local ^ 2) & 3}) {
            if (!launchPreviewDrivesBand(p)) {
                animateBandToRest(p, 3, rest);
            }
        }
    }

    // No aim is open. A launch preview that drives the local band takes the place of both the
    // resting band and the unit.
    if (m_active == 0) {
        if (launchPreviewDrivesBand(local)) {
            return;
        }
        if (m_unit == nullptr) {
            animateBandToRest(local, 3, m_pouch);
            return;
        }
        animateBandToRest(local, mode, m_pouch);
        // The reverse of the shift in setBandPose: a unit of size 2 sits half a unit ahead of the
        // pouch, so its back stays where that of a size 1 unit would be.
        const float at[3] = {m_pouch[0] + f * (size * 0.5f - 0.5f), m_pouch[1], m_pouch[2]};
        const float facing[2] = {f, 0.0f};
        painter.drawUnit(s, unitType, at, facing, kDrawPi / 2);
        drawLineMarker(slingX(s) - 1.5f, m_pouch[1]);
        return;
    }

    if (m_unit == nullptr) {
        // The mode's intro decides whether the pick-a-card hint shows.
        if (m != nullptr && m->challenge != nullptr && m->challenge->isIntroDone(*m)) {
            painter.drawHint(TEXT_PICK_A_CARD);
        }
        if (m_returnT[s] >= 1.0f) {
            // The band springs back from the finger.
            poseFrom(s, start, kDrawPi / 2, m_pose[s]);
            for (float* point : {m_pose[s].padA, m_pose[s].padB}) {
                point[0] = start[0];
                point[1] = start[1];
            }
            m_returnT[s] = 0.0f;
        }
        animateBandToRest(local, 3, m_pouch);
        return;
    }

    const UnitConfig& config = BattleConfig::getUnit(unitType);
    const CompPhysicalData* physics = drawPhysicsOf(m_unit);
    const float damping = physics != nullptr ? physics->linearDamping : 0.0f;
    const float gravityScale = physics != nullptr ? physics->gravityScale : 1.0f;
    // Ribbon width follows the unit's size, except for the split type, whose several ribbons are
    // kept thin.
    const float radius = unitType == kSplitType ? 0.15f : size;
    // Without a world the scene keeps its default world and limits.
    TrajectoryScene scene;
    if (world != nullptr) {
        scene.world = world->physics().world();
        scene.leftLimit = static_cast<int32_t>(world->settings().words[14]);
        scene.rightLimit = static_cast<int32_t>(world->settings().words[15]);
    }
    scene.localPlayer = local;
    // Fills the first row and the flags that the markers and hit tests below read. The velocity is
    // the one left by the last drag or endDrag.
    simulateTrajectory(m_path, scene, anchor, start, m_launchVelocity, unitType == kSplitType, 0, damping,
                       gravityScale, config.m_slingTrajectorySecs);
    // A reference, not a copy, and the split flights below are simulated into the same path.
    const TrajectoryRow& row0 = m_path.rows[0];
    m_pathEnd[0] = row0.pointCount() > 0 ? row0.point(row0.pointCount() - 1)[0] : 0.0f;
    m_pathEnd[1] = row0.pointCount() > 0 ? row0.point(row0.pointCount() - 1)[1] : 0.0f;

    // An invalid launch shows neither path nor markers, while the band and the unit still follow
    // the finger.
    if (m_launch.valid != 0) {
        drawMarkers(mode, colourC, colourA, radius);
        if (unitType == kSplitType && m != nullptr) {
            // Taken before the split flights are simulated, so it is the peak of the main flight;
            // a flight wholly below -10 reports -10.
            float top = -10.0f;
            for (int32_t i = 0; i < row0.pointCount(); ++i) {
                top = std::max(top, row0.point(i)[1]);
            }
            m_pathTop = top;
            // Two flights of the split are shown, the first variant and the last but one: a split
            // count of 5 gives 0 and 3.
            for (const int variant : {0, Match::getSplitCount() - 2}) {
                const sling::SplitLaunch split = m->computeSplitLaunch(variant, fixed(start[0]), fixed(start[1]),
                                                                       fixed(m_launchVelocity[0]),
                                                                       fixed(m_launchVelocity[1]));
                const float from[2] = {static_cast<float>(split.x) / 65536.0f, static_cast<float>(split.y) / 65536.0f};
                const float velocity[2] = {static_cast<float>(split.vx) / 65536.0f,
                                           static_cast<float>(split.vy) / 65536.0f};
                simulateTrajectory(m_path, scene, anchor, from, velocity, true, variant == 0 ? 0 : 1, damping,
                                   gravityScale, config.m_slingTrajectorySecs);
            }
            for (const TrajectoryRow& row : m_path.rows) {
                // The ribbon stops at the landing point and includes it: landing at index 12 draws
                // 13 points.
                const int32_t count = row.landingIndex >= 0 ? row.landingIndex + 1 : row.pointCount();
                painter.drawRibbon(row.points.data(), count, radius, false, colourA);
            }
        } else {
            painter.drawRibbon(row0.points.data(), row0.pointCount(), radius, row0.landingIndex < 0, colourA);
        }
        const uint32_t flags = m_path.flags;
        const GameObject* target = row0.hitObject;
        const int32_t ownerType = target != nullptr && target->root != nullptr ? target->root->unitType : -1;
        // A target with no root object counts as plain, and the test for a negative type comes
        // first so that no unit is looked up with -1.
        const bool ownerPlain = ownerType != 6 && (ownerType < 0 || BattleConfig::getUnit(ownerType).m_type != 3);
        if ((flags & TrajectoryPath::HIT_ENEMY) != 0) {
            const int32_t level = m != nullptr ? m->players[local].getCardLevel(unitType) : 0;
            // Two ways to earn the hit marker: types 0, 3 and 7 against a plain target, or a stomp
            // that does at least 1 damage at the card's level to a target whose 0x40 state bit is
            // clear.
            bool marked = ((unitType == 0 || unitType == 3 || unitType == 7) && target != nullptr && ownerPlain) ||
                          ((flags & TrajectoryPath::HIT_STOMP) != 0 &&
                           BattleConfig::getUnitLevelStats(unitType, level).m_damageStomp >= 1 && target != nullptr &&
                           (target->stateHalf & 0x40) == 0);
            if (unitType == kSplitType) {
                marked = marked && row0.landingIndex >= 0 && target != nullptr;
            }
            if (marked && row0.landingIndex >= 0) {
                const float* l = row0.point(row0.landingIndex);
                const float along = drawVelocityAngle(row0.landingVelocity);
                // Units smaller than 2 use the factor for 2, so the marker never shrinks below
                // 0.016 times the frame.
                const float k = 0.008f * std::max(size, 2.0f);
                float extent[2];
                drawFrameSize(FRAME_HIT, k, k, extent);
                // Its far end touches the landing point: the centre half its height back along the flight.
                const float v[2] = {static_cast<float>(row0.landingVelocity[0]),
                                    static_cast<float>(row0.landingVelocity[1])};
                const float speed = std::hypot(v[0], v[1]);
                // Dividing by the speed turns the velocity into a direction. With velocity (3, 4)
                // and height 2 the factor is 0.2 and the centre moves back by (0.6, 0.8), one
                // unit. A zero speed leaves the marker on the landing point.
                const float back = speed > 0.0f ? extent[1] * 0.5f / speed : 0.0f;
                const float at[3] = {l[0] - v[0] * back, l[1] - v[1] * back, 0.0f};
                painter.drawMarker(FRAME_HIT, at, extent, along, kWhite);
            } else if (unitType == 7) {
                drawDeflection(colourA);
            }
        } else if ((flags & TrajectoryPath::HIT_OWN) != 0 && unitType == 7) {
            drawDeflection(colourA);
        }
    }

    // The arguments are swapped on purpose: a direction of (1, 0) gives a quarter turn and (-1, 0)
    // minus a quarter turn, the rest angles of the two sides.
    const float angle = std::atan2(m_stretchDir[0], m_stretchDir[1]);
    float offset[3];
    const float pouch[2] = {start[0] - m_stretch[0], start[1] - m_stretch[1]};
    // A short pull passes size 1, which makes the pouch shift zero. The call also fills the depth
    // used to place the unit.
    setBandPose(local, pouch, mode, shortPull ? 1.0f : size, angle, 0.0f, offset);
    const float at[3] = {anchor[0], anchor[1], offset[2]};
    // Half a turn is added for side 1, so a straight pull gives both sides the quarter turn that
    // the resting unit is drawn with.
    painter.drawUnit(s, unitType, at, m_stretchDir, s == 1 ? angle + kDrawPi : angle);

    const int32_t forward = s == 0 ? m_dragFixed.anchorX - m_dragFixed.dragX : m_dragFixed.dragX - m_dragFixed.anchorX;
    // The finger is more than half a unit on the wrong side of the anchor: for side 0, an anchor
    // at -18 and a finger at -17.4 give -0.6 and show the red marker.
    if (forward < -32768) {
        const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
        drawFrameAt(FRAME_FORWARD, slingX(s) - 3.0f, anchor[1], 0.0125f, 0.0125f, 0.0f, red);
    }
    // The same marker a resting unit gets, since a short pull leaves the unit at the post.
    if (shortPull) {
        drawLineMarker(slingX(s) - 1.5f, anchor[1]);
    }
}

}  // namespace kv
