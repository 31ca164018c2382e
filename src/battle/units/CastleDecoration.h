#pragma once

#include <cstdint>

namespace kv {

class Match;
class MatchTeam;

// The drawn part of a team's castle: the gate swinging open after the
// intro, the face turning in and then watching what the castle's gun aims
// at, and the eyes. It writes only drawn transforms and the eye value;
// nothing of it feeds back into the simulation.
class CastleDecoration {
public:
    static constexpr int32_t INTRO_TICK = 255;  // side s starts at INTRO_TICK + 5 s
    static constexpr float RISE_PER_SINK = 6553.0f / 65536.0f;

    // The gate's bounce-out ease, 0 at 0 and 1 from 1.
    static float bounce(float u);
    // The gate's angle t ticks into the match: g until the side's start,
    // then g - g bounce(k / 60), 0 from k = 60.
    static float gateAngle(int32_t t, int side, bool mirroredView);
    // The face's angle while it turns in (ticks up to start + 85); false
    // afterwards, when it follows the gun's target instead.
    static bool introFaceAngle(int32_t t, int side, float& angle);
    // The eye value (0 shut, 1 open): shut before start + 90, then open
    // with a short blink every few seconds.
    static float eyeValue(int32_t t, int side);

    // One tick of the side's gate, face and eyes.
    static void tick(Match& match, MatchTeam& team, int side);
    // The goal sank: the gate rises by as much.
    static void raiseGate(MatchTeam& team);
};

} // namespace kv
