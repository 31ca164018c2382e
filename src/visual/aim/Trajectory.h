#pragma once

#include "physics/common/b2Math.h"
#include "physics/dynamics/b2WorldCallbacks.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class b2Body;
class b2World;

namespace kv {

class GameObject;

// The angle of a 16.16 vector, a cheap polynomial (about 0.01 rad off
// atan2 away from the axes and diagonals, exact on them).
int32_t fixedAtan2Approx(int32_t x, int32_t y);

// One row of a previewed flight: float (x, y) points and where it lands.
struct TrajectoryRow {
    std::vector<float> points;  // x, y pairs
    int32_t landingIndex = -1;  // point index, -1 when the flight lands on nothing
    int32_t landingVelocity[2] = {0, 0};  // 16.16
    int32_t landingNormal[2] = {0, 0};    // 16.16
    GameObject* hitObject = nullptr;

    int32_t pointCount() const { return static_cast<int32_t>(points.size() / 2); }
    const float* point(int32_t i) const { return &points[static_cast<size_t>(i) * 2]; }
};

// The flight preview of an aim: row 0 the main path, row 1 a second one
// (the other edge of a splitting launch). The flags describe the row
// computed last.
struct TrajectoryPath {
    static constexpr int ROWS = 2;
    static constexpr size_t INITIAL_POINTS = 360;

    static constexpr uint32_t HIT = 0x01;
    static constexpr uint32_t HIT_BARE = 0x02;     // a fixture without an object (set with HIT)
    static constexpr uint32_t HIT_ENEMY = 0x04;
    static constexpr uint32_t HIT_STOMP = 0x08;
    static constexpr uint32_t HIT_NEUTRAL = 0x10;  // team -5
    static constexpr uint32_t CROSSED = 0x20;      // left the launch zone first
    static constexpr uint32_t HIT_OWN = 0x40;

    TrajectoryRow rows[ROWS];
    uint32_t flags = 0;

    // Room for INITIAL_POINTS points per row, landing data cleared.
    void allocate();
    void release();
};

// What a flight reads of the battle besides the bodies: the local player
// (0 and 1 test the zone line they launch towards, 2 and 3 none) and the
// 16.16 x of the left and right launch-zone lines.
struct TrajectoryScene {
    const b2World* world = nullptr;
    int32_t localPlayer = 0;
    int32_t leftLimit = -0xF8000;
    int32_t rightLimit = 0xF8000;
};

// Closest accepted fixture along a ray. Sensors, fixtures that do not
// collide with category 1 and those of category 8 are passed through;
// with restrict on only category 2 counts.
class TrajectoryRayCastClosestCallback : public b2RayCastCallback {
public:
    void reset(const b2Body* ignore, bool restrictToCategory2);
    b2Fixed ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, b2Fixed fraction) override;

    const b2Body* ignoreBody = nullptr;
    bool hit = false;
    bool restrictCategory = false;
    b2Vec2 hitPoint;
    b2Vec2 hitNormal;
    b2Vec2 bodyPosition;
    GameObject* object = nullptr;
};

// Fills one row with the flight from start at velocity (world units per
// second), stepping in 1/30 s in 16.16 and casting a ray every second step
// once the path has moved at least sqrt(0.1). When start differs from the
// anchor, the anchor is the row's first point. Zero velocity leaves the
// row as it was. keepGoing flies on past the zone line (and restricts the
// casts to category 2). Only queries the world. Answers the ray casts made.
int32_t simulateTrajectory(TrajectoryPath& path, const TrajectoryScene& scene, const float anchor[2],
                           const float start[2], const float velocity[2], bool keepGoing, int row, float damping,
                           float gravityScale, float seconds);

}  // namespace kv
