#pragma once

#include "physics/common/b2Math.h"

#include <cstdint>

// Step timings in milliseconds; diagnostic only, never read by the solver.
struct b2Profile
{
    float step = 0.0f;
    float collide = 0.0f;
    float solve = 0.0f;
    float solveInit = 0.0f;
    float solveVelocity = 0.0f;
    float solvePosition = 0.0f;
    float broadphase = 0.0f;
    float solveTOI = 0.0f;
};

// The time step of one solve (a whole step or a time-of-impact sub-step).
struct b2TimeStep
{
    b2Fixed dt;       // seconds
    b2Fixed inv_dt;   // 1 / dt, 0 when dt is 0
    b2Fixed dtRatio;  // dt × inv_dt of the previous step, scales warm starting
    int32_t velocityIterations = 0;
    int32_t positionIterations = 0;
    int32_t particleIterations = 0;
    bool warmStarting = false;
};

// Centre of mass and angle of an island body while it is solved.
struct b2Position
{
    b2Vec2 c;
    b2Fixed a;
};

// Velocity of an island body while it is solved.
struct b2Velocity
{
    b2Vec2 v;
    b2Fixed w;
};

// What the joint solvers see of an island; both arrays are indexed by the
// bodies' island indexes.
struct b2SolverData
{
    b2TimeStep step;
    b2Position* positions = nullptr;
    b2Velocity* velocities = nullptr;
};
