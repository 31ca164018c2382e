#pragma once

// A battle world with a small resource table (a unit box, a circle, a
// sensor box) and helpers to add objects with components to it.

#include "battle/components/CompPhysical.h"
#include "battle/components/ComponentFactory.h"
#include "battle/objects/GameObject.h"
#include "battle/world/GameWorld.h"
#include "battle/world/ResourceTable.h"
#include "foundation/resources/ShapeOutline.h"

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace battletest {

// The bits of a float as state records hold them.
inline uint32_t floatWord(float value)
{
    return std::bit_cast<uint32_t>(value);
}

inline kv::ShapeOutline rectOutline(float halfWidth, float halfHeight)
{
    kv::ShapeOutline o;
    o.init(0, 4, 0);
    o.append(-halfWidth, -halfHeight);
    o.append(halfWidth, -halfHeight);
    o.append(halfWidth, halfHeight);
    o.append(-halfWidth, halfHeight);
    return o;
}

inline kv::ShapeOutline boxOutline(float half, int collisionClass = 0, int sensor = 0)
{
    kv::ShapeOutline o = rectOutline(half, half);
    o.setFlag(kv::ShapeOutline::FLAG_COLLISION_CLASS, static_cast<uint8_t>(collisionClass));
    o.setFlag(kv::ShapeOutline::FLAG_SENSOR, static_cast<uint8_t>(sensor));
    return o;
}

inline kv::ShapeOutline circleOutline(float cx, float cy, float r)
{
    kv::ShapeOutline o;
    o.init(kv::ShapeOutline::CIRCLE, 2, 0);
    o.append(cx, cy);
    o.append(r, 0);
    return o;
}

struct BattleWorld {
    enum Resource { NONE = 0, BOX = 1, CIRCLE = 2, SENSOR_BOX = 3, CLASS2_BOX = 4 };

    BattleWorld()
    {
        resources.add("none", {});
        resources.add("box", {boxOutline(0.5f)});
        resources.add("circle", {circleOutline(0.25f, 0, 0.5f)});
        resources.add("sensorbox", {boxOutline(0.5f, 0, 1)});
        resources.add("class2box", {boxOutline(0.5f, 2, 0)});
        world.init(&resources, true);
    }

    // An object at (x, y) with a physical component (defaults, then the given body type).
    kv::GameObject* addBody(int resource, float x, float y, int bodyType, int8_t side = -2)
    {
        kv::ObjectTransform t;
        t.position[0] = x;
        t.position[1] = y;
        kv::GameObject* o = world.createObject(world.objects(), resource, t, false, 0);
        o->side = side;
        auto* p = static_cast<kv::CompPhysical*>(kv::createComponent(world.registry(), o, 0, 0, true));
        p->saved().bodyType = bodyType;
        o->addComponent(p);
        o->createPhysics(&world);
        o->resetData(&world);
        o->start();
        return o;
    }

    kv::ResourceTable resources;
    kv::GameWorld world;
};

} // namespace battletest
