#pragma once

#include "battle/poses/UnitPose.h"

// The body drawing reads the unit's pose by number (0-47); the pose
// routines keep named values. This is the one place that ties the two:
// a number no routine writes reads its rest value, and the numbers only the
// drawing writes live in the pose's drawn-only record.
namespace kv::pose {

// Rotations A-D (numbers 0-3, 4-7, 8-11, 12-15).
inline const float* rotation(const UnitPose& p, int which) {
    switch (which) {
        case 0: return p.limbTurnA;
        case 1: return p.limbTurnB;
        case 2: return p.tiltDown;
        default: return p.tiltUp;
    }
}

inline float value(const UnitPose& p, int index) {
    if (index >= 0 && index < 16) return rotation(p, index / 4)[index % 4];
    switch (index) {
        case 16: return p.poseAngles[1];  // bone angle source: the charge angle
        case 17: return p.phaseA;         // wobble phase
        case 18: return p.sway;
        case 19: return p.phaseB;  // swing phase
        case 20: return p.displayAngle;  // heading target
        case 21: return p.yaw;
        case 22: return p.drawn.heading;
        case 23: case 24: case 25: case 26: case 27: case 28: return p.limbValues[index - 23];
        case 29: case 30: case 31: case 32: case 33: case 34: return p.limbAnchors[index - 29];
        case 35: case 36: case 37: return p.poseTriple[index - 35];
        case 43: return p.poseSpin;  // rotor angle
        case 44: return p.poseSquash;  // height scale
        case 45: return p.drawn.flicker;
        case 47: return p.drawn.boneAngle;
        default: return 0.0f;  // limb shape switches and the unused numbers rest at 0
    }
}

// Three consecutive numbers.
inline void vector(const UnitPose& p, int first, float out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = value(p, first + i);
}

}  // namespace kv::pose
