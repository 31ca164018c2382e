/*
 * Each class overrides one of the battle world's interfaces and copies the arguments it is handed
 * into public vectors, in call order, so the records outlive the caller's buffers. What the world
 * gets back comes from public fields a test sets beforehand, such as the pose, the display values
 * or the ray. The bounds tree differs in that its calls work together: creating, moving and
 * destroying proxies changes the list that traversal and lookup then read. Nothing here clears a
 * record, so counts run over the object's whole life.
 */
#pragma once

// Recording stand-ins for what the battle world draws and views through:
// debug lines, the engine's view and projection, the camera and the visual
// bounds tree. Tests read back what the world asked of them.

#include "battle/world/DebugLineBatch.h"
#include "battle/world/ViewProjection.h"
#include "battle/world/VisualBoundsTree.h"
#include "battle/world/WorldCamera.h"

#include <array>
#include <string>
#include <vector>

namespace battletest {

using Vec3 = std::array<float, 3>;

class RecordingDebugLines : public kv::DebugLineBatch {
public:
    struct Line {
        Vec3 from;
        Vec3 to;
        std::array<float, 4> colour;
    };
    void begin(float width) override { journal.push_back("begin " + std::to_string(width)); }
    void drawLine(const float from[3], const float to[3], const float colour[4]) override
    {
        lines.push_back({{from[0], from[1], from[2]}, {to[0], to[1], to[2]}, {colour[0], colour[1], colour[2], colour[3]}});
    }
    // The count covers every line since construction, not since the last begin: two batches of
    // three lines journal "end 3.." as 3 and then 6.
    void end() override { journal.push_back("end " + std::to_string(lines.size())); }

    std::vector<std::string> journal;
    std::vector<Line> lines;
};

// Keeps what was set; answers the ray it was given.
class RecordingViewProjection : public kv::ViewProjection {
public:
    Perspective display() const override { return displayValues; }
    void setPerspectiveProjection(const Perspective& p) override { projections.push_back(p); }
    void setViewLookAt(const float eye[3], const float target[3], const float up[3]) override
    {
        views.push_back({Vec3{eye[0], eye[1], eye[2]}, Vec3{target[0], target[1], target[2]}, Vec3{up[0], up[1], up[2]}});
    }
    // Target and up are dropped; the two vectors grow together, so one index in both refers to the
    // same call.
    void updateFrustum(const Perspective& p, const float eye[3], const float[3], const float[3]) override
    {
        frustums.push_back(p);
        frustumEyes.push_back({eye[0], eye[1], eye[2]});
    }
    // The screen position is ignored, and both points are written even when hasRay is false.
    bool screenToWorldRay(float, float, float nearPoint[3], float farPoint[3]) const override
    {
        for (int i = 0; i < 3; ++i) {
            nearPoint[i] = rayNear[i];
            farPoint[i] = rayFar[i];
        }
        return hasRay;
    }

    struct View {
        Vec3 eye;
        Vec3 target;
        Vec3 up;
    };
    Perspective displayValues{60.0f, 2.0f, 5.0f, 80.0f};
    std::vector<Perspective> projections;
    std::vector<View> views;
    std::vector<Perspective> frustums;
    std::vector<Vec3> frustumEyes;
    bool hasRay = false;
    Vec3 rayNear{};
    Vec3 rayFar{};
};

class RecordingWorldCamera : public kv::WorldCamera {
public:
    Pose pose() const override { return current; }
    // Updating leaves the pose alone; it changes only when a test assigns current.
    void update(float dt, float base) override { updates.push_back({dt, base}); }

    Pose current;
    std::vector<std::array<float, 2>> updates;
};

// A flat list of boxes standing in for the engine's tree: proxies are list
// indexes, a traversal visits the live boxes that overlap in list order.
class RecordingVisualBoundsTree : public kv::VisualBoundsTree {
public:
    struct Proxy {
        Vec3 min;
        Vec3 max;
        kv::GameObject* object;
        bool live;
    };
    int32_t createProxy(const float min[3], const float max[3], kv::GameObject* object) override
    {
        proxies.push_back({{min[0], min[1], min[2]}, {max[0], max[1], max[2]}, object, true});
        // The index of the entry just added, so the first proxy is 0.
        return static_cast<int32_t>(proxies.size()) - 1;
    }
    void moveProxy(int32_t proxy, const float min[3], const float max[3]) override
    {
        proxies[static_cast<size_t>(proxy)].min = {min[0], min[1], min[2]};
        proxies[static_cast<size_t>(proxy)].max = {max[0], max[1], max[2]};
        ++moves;
    }
    // The entry stays in the list, so later indexes do not shift and no index is reused; its
    // object can still be looked up.
    void destroyProxy(int32_t proxy) override { proxies[static_cast<size_t>(proxy)].live = false; }
    kv::GameObject* getUserData(int32_t node) const override
    {
        return node >= 0 && node < static_cast<int32_t>(proxies.size()) ? proxies[static_cast<size_t>(node)].object
                                                                         : nullptr;
    }
    void traverse(const float min[3], const float max[3], TraverseListener& listener) override
    {
        for (size_t i = 0; i < proxies.size(); ++i) {
            const Proxy& p = proxies[i];
            bool overlaps = p.live;
            for (int axis = 0; axis < 3; ++axis) {
                // Bounds are inclusive: a box ending at 2 on an axis overlaps a query starting at
                // 2.
                overlaps = overlaps && p.min[axis] <= max[axis] && min[axis] <= p.max[axis];
            }
            // The size is read again on each pass, so a box the listener adds is visited too if it
            // overlaps; returning false ends the traversal.
            if (overlaps && !listener.onNode(*this, static_cast<int32_t>(i))) {
                return;
            }
        }
    }

    std::vector<Proxy> proxies;
    int moves = 0;
};

} // namespace battletest
