/*
 * Works out the drawn pose of a castle's gate, face and eyes from the match tick. The angle and
 * eye functions are pure, and tick applies their results to one side's objects by overwriting the
 * rotation. The face angle is the exception: it is kept in the team, and after the intro a tick
 * moves it on from its last value. raiseGate changes only the gate's height, so it and the turning
 * don't disturb each other.
 */
#include "battle/units/CastleDecoration.h"

#include "battle/components/types/CompUnitEmitter.h"
#include "battle/match/Match.h"
#include "battle/match/MatchTeam.h"
#include "battle/objects/GameObject.h"
#include "battle/world/GameWorld.h"

#include <cmath>

namespace kv {

namespace {

constexpr float kDecorationHalfPi = 1.57079632679f;
constexpr float kDecorationPi = 3.14159265359f;
constexpr int32_t kBlinkPeriod = 200;
constexpr int32_t kBlinkTicks = 6;

// The object drawn turned by angle about z. The pieces stand unrotated in
// the level; the turn replaces the drawn rotation rather than compose with
// one that drawing may have copied back.
void decorationTurn(GameObject* object, float angle)
{
    if (object == nullptr) {
        return;
    }
    // A quaternion in x, y, z, w order holds half the angle: a quarter turn gives z and w of about
    // 0.707.
    float* q = object->transform.rotation;
    q[0] = 0.0f;
    q[1] = 0.0f;
    q[2] = std::sin(angle * 0.5f);
    q[3] = std::cos(angle * 0.5f);
    object->flags |= GameObject::FLAG_MATRIX_DIRTY;
}

int32_t decorationStart(int side)
{
    return CastleDecoration::INTRO_TICK + 5 * side;
}

} // namespace

float CastleDecoration::bounce(float u)
{
    // The first arc reaches 1 at u = 0.4; the second dips to 0.75 at u = 0.6.
    if (u < 0.4f) {
        return 6.25f * u * u;
    }
    if (u < 0.8f) {
        return 6.25f * (u - 0.6f) * (u - 0.6f) + 0.75f;
    }
    if (u < 0.9f) {
        return 6.25f * (u - 0.8f) * (u - 0.8f) + 0.9375f;
    }
    if (u < 1.0f) {
        return 6.25f * (u - 0.95f) * (u - 0.95f) + 0.984375f;
    }
    return 1.0f;
}

float CastleDecoration::gateAngle(int32_t t, int side, bool mirroredView)
{
    const float g = mirroredView ? -kDecorationHalfPi : kDecorationHalfPi;
    const int32_t k = t - decorationStart(side);
    if (k <= 0) {
        return g;
    }
    if (k >= 60) {
        return 0.0f;
    }
    // Side 0 at tick 285 has k = 30, so bounce(0.5) = 0.8125 and 0.1875 g is left, about 17
    // degrees.
    return g - g * bounce(static_cast<float>(k) / 60.0f);
}

bool CastleDecoration::introFaceAngle(int32_t t, int side, float& angle)
{
    const int32_t k = t - decorationStart(side) - 70;
    // On false the angle is left untouched, and tick relies on that to keep the team's last face
    // angle.
    if (k > 15) {
        return false;
    }
    const float from = side == 0 ? kDecorationHalfPi : -kDecorationHalfPi;
    if (k <= 0) {
        angle = from;
        return true;
    }
    const float u = static_cast<float>(k) / 15.0f;
    // Quick at first, then slowing: at k = 5 five ninths of the turn are done and 40 degrees
    // remain.
    angle = from - from * (2.0f - u) * u;
    return true;
}

float CastleDecoration::eyeValue(int32_t t, int side)
{
    const int32_t k = t - decorationStart(side) - 90;
    if (k < 0) {
        return 0.0f;
    }
    // Side 0 first blinks at ticks 539 to 544.
    return k % kBlinkPeriod >= kBlinkPeriod - kBlinkTicks ? 0.0f : 1.0f;
}

void CastleDecoration::tick(Match& match, MatchTeam& team, int side)
{
    const int32_t t = match.tick;
    const bool mirroredView = match.world != nullptr && match.world->mirroredView();
    const float gate = gateAngle(t, side, mirroredView);
    decorationTurn(team.gate, side == 0 ? -gate : gate);

    float face = team.faceAngle;
    if (!introFaceAngle(t, side, face) && team.face != nullptr) {
        // Watch the gun's target, a quarter of the way each tick.
        const GameObject* gun = team.towerSlots[2].object;
        const auto* emitter =
            gun != nullptr ? static_cast<const CompUnitEmitter*>(gun->getComponent(CompUnitEmitter::TYPE)) : nullptr;
        const GameObject* target = emitter != nullptr ? emitter->target() : nullptr;
        if (target != nullptr) {
            // A target straight ahead at the face's own height gives -15 degrees for side 0 and
            // +15 for side 1.
            const float sign = side == 0 ? 1.0f : -1.0f;
            const float dx = target->transform.position[0] - team.face->transform.position[0];
            const float dy = target->transform.position[1] - team.face->transform.position[1];
            // Side 1's face looks left: its angle is measured from -x.
            const float look = sign * std::atan2(dy, sign * dx) - sign * kDecorationPi / 12.0f;
            face = 0.25f * look + 0.75f * face;
        }
    }
    team.faceAngle = face;
    decorationTurn(team.face, face);
    team.eyeValue = eyeValue(t, side);
}

void CastleDecoration::raiseGate(MatchTeam& team)
{
    if (team.gate != nullptr) {
        // Adds to the current height, so repeated calls pile up.
        team.gate->transform.position[1] += RISE_PER_SINK;
        team.gate->flags |= GameObject::FLAG_MATRIX_DIRTY;
    }
}

} // namespace kv
