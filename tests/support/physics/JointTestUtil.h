#pragma once

// Solver arrays, state records and a restore path for the joint tests, and
// the scene with every joint kind that only saves its base record.

#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2TimeStep.h"
#include "physics/dynamics/joints/b2FrictionJoint.h"
#include "physics/dynamics/joints/b2GearJoint.h"
#include "physics/dynamics/joints/b2Joint.h"
#include "physics/dynamics/joints/b2MotorJoint.h"
#include "physics/dynamics/joints/b2MouseJoint.h"
#include "physics/dynamics/joints/b2PrismaticJoint.h"
#include "physics/dynamics/joints/b2PulleyJoint.h"
#include "physics/dynamics/joints/b2RevoluteJoint.h"
#include "physics/dynamics/joints/b2WheelJoint.h"
#include "support/physics/SceneTestUtil.h"

#include <cstdint>
#include <vector>

namespace physics_test {

// Island arrays for hand-driven solver calls: body i gets island index i.
struct Island
{
    std::vector<b2Position> positions;
    std::vector<b2Velocity> velocities;
    b2SolverData data;

    Island(const std::vector<b2Body*>& bodies, bool warmStarting, b2Fixed dtRatio = b2Fixed::fromInt(1))
        : positions(bodies.size()), velocities(bodies.size())
    {
        for (size_t i = 0; i < bodies.size(); ++i)
        {
            bodies[i]->m_islandIndex = static_cast<int32_t>(i);
            positions[i].c = bodies[i]->m_sweep.c;
            positions[i].a = bodies[i]->m_sweep.a;
            velocities[i].v = bodies[i]->m_linearVelocity;
            velocities[i].w = bodies[i]->m_angularVelocity;
        }
        data.step.dt = kDt;
        data.step.inv_dt = kDt.reciprocal();
        data.step.dtRatio = dtRatio;
        data.step.velocityIterations = 8;
        data.step.positionIterations = 3;
        data.step.warmStarting = warmStarting;
        data.positions = positions.data();
        data.velocities = velocities.data();
    }
};

// The joint's state record; empty when it does not fit in `capacity` bytes.
inline std::vector<uint8_t> jointRecord(const b2Joint* joint, int32_t capacity = 256)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(capacity));
    b2StateStream out(bytes.data(), capacity);
    joint->Write(&out);
    bytes.resize(out.HasFailed() ? 0 : static_cast<size_t>(out.GetPosition()));
    return bytes;
}

inline std::vector<uint8_t> writeBody(const b2Body& body)
{
    std::vector<uint8_t> bytes(b2Body::e_recordSize);
    b2StateStream out(bytes.data(), b2Body::e_recordSize);
    body.Write(&out);
    return bytes;
}

inline bool readBody(b2Body* body, const std::vector<uint8_t>& bytes)
{
    b2StateStream in(bytes.data(), static_cast<int64_t>(bytes.size()));
    body->Read(&in);
    return !in.HasFailed();
}

// Every non-static body's record, in list order, concatenated.
inline std::vector<uint8_t> bodyState(const b2World& world)
{
    std::vector<uint8_t> all;
    for (const b2Body* b = world.GetBodyList(); b != nullptr; b = b->GetNext())
    {
        const std::vector<uint8_t> one = writeBody(*b);
        all.insert(all.end(), one.begin(), one.end());
    }
    return all;
}

// Rebuilds `source`'s joints in `target`, whose bodies were created in the
// same order, as a snapshot reader does: body records copied, each joint made
// empty, given its bodies, read from its record, then linked. Joints come in
// world order (newest first) and are linked oldest first so every list ends
// up in the original order. False when a record fails.
inline bool restoreJoints(const b2World& source, b2World& target)
{
    std::vector<const b2Body*> from;
    std::vector<b2Body*> to;
    const b2Body* s = source.GetBodyList();
    for (b2Body* t = target.GetBodyList(); t != nullptr && s != nullptr; t = t->GetNext(), s = s->GetNext())
    {
        if (!readBody(t, writeBody(*s)))
            return false;
        from.push_back(s);
        to.push_back(t);
    }
    s = source.GetStaticBodyList();
    for (b2Body* t = target.GetStaticBodyList(); t != nullptr && s != nullptr; t = t->GetNext(), s = s->GetNext())
    {
        from.push_back(s);
        to.push_back(t);
    }
    auto map = [&](const b2Body* b) -> b2Body* {
        for (size_t i = 0; i < from.size(); ++i)
            if (from[i] == b)
                return to[i];
        return nullptr;
    };

    std::vector<b2Joint*> restored;
    for (const b2Joint* j = source.GetJointList(); j != nullptr; j = j->GetNext())
    {
        const std::vector<uint8_t> rec = jointRecord(j);
        b2Joint* r = b2Joint::CreateEmpty(j->GetType(), &target.m_blockAllocator);
        if (r == nullptr)
            return false;
        r->m_bodyA = map(j->GetBodyA());
        r->m_bodyB = map(j->GetBodyB());
        b2StateStream in(rec.data(), static_cast<int64_t>(rec.size()));
        r->Read(&in);
        restored.push_back(r);
        if (in.HasFailed() || in.GetRemaining() != 0 || r->m_bodyA == nullptr || r->m_bodyB == nullptr)
        {
            for (b2Joint* x : restored)
                b2Joint::Destroy(x, &target.m_blockAllocator);
            return false;
        }
    }
    for (auto it = restored.rbegin(); it != restored.rend(); ++it)
        target.LinkJoint(*it);
    target.m_inv_dt0 = source.m_inv_dt0;
    return true;
}

// One scene with every joint type of this group, and the revolute and
// prismatic joints the gears couple. Some bodies touch the floor so contacts
// take part too.
struct AllSixScene : Scene
{
    std::vector<b2Body*> bodies;

    b2Body* keep(b2Body* b)
    {
        bodies.push_back(b);
        return b;
    }

    AllSixScene() : Scene(vec(0, -10), true)
    {
        // A car driving right, one sprung wheel with a motor.
        b2Body* chassis = keep(dynamicBox(vec(-12, 1.0), 1.25, 0.25));
        b2Body* rear = keep(dynamicBall(vec(-13, 0.4), 0.4));
        b2Body* front = keep(dynamicBall(vec(-11, 0.4), 0.4));
        b2WheelJointDef wheel;
        wheel.Initialize(chassis, rear, rear->GetPosition(), vec(0, 1));
        wheel.enableMotor = true;
        wheel.motorSpeed = fx(-6);
        wheel.maxMotorTorque = fx(15);
        wheel.frequencyHz = fx(4);
        wheel.dampingRatio = fx(0.7);
        world.CreateJoint(&wheel);
        wheel.Initialize(chassis, front, front->GetPosition(), vec(0.25, 1));
        wheel.enableMotor = false;
        wheel.frequencyHz = fx(3);
        world.CreateJoint(&wheel);

        // A pulley whose heavier side lands on the floor.
        b2Body* left = keep(dynamicBox(vec(8, 4), 0.5, 0.5, 1.2));
        b2Body* right = keep(dynamicBox(vec(11, 4), 0.5, 0.5));
        b2PulleyJointDef pulley;
        pulley.Initialize(left, right, vec(8, 9), vec(11, 9), vec(8, 4.5), vec(11.25, 4.5), fx(1.25));
        world.CreateJoint(&pulley);

        // A motor-driven wheel geared to a second wheel and to a rack.
        b2Body* drive = keep(dynamicBall(vec(-4, 8), 1.0));
        b2RevoluteJointDef axle;
        axle.Initialize(ground, drive, vec(-4, 8));
        axle.enableMotor = true;
        axle.motorSpeed = fx(2);
        axle.maxMotorTorque = fx(40);
        b2Joint* driveAxle = world.CreateJoint(&axle);
        b2Body* driven = keep(dynamicBall(vec(-1.5, 8), 0.5));
        axle.Initialize(ground, driven, vec(-1.5, 8));
        axle.enableMotor = false;
        b2Joint* drivenAxle = world.CreateJoint(&axle);
        b2Body* rack = keep(dynamicBox(vec(-4, 6.5), 1.5, 0.2));
        b2PrismaticJointDef slide;
        slide.Initialize(ground, rack, vec(-4, 6.5), vec(1, 0));
        b2Joint* rackSlide = world.CreateJoint(&slide);
        b2GearJointDef gear;
        gear.bodyA = drive;
        gear.bodyB = driven;
        gear.joint1 = driveAxle;
        gear.joint2 = drivenAxle;
        gear.ratio = fx(2);
        world.CreateJoint(&gear);
        gear.bodyB = rack;
        gear.joint2 = rackSlide;
        gear.ratio = fx(-1);
        world.CreateJoint(&gear);

        // A box sliding on the floor, held back by friction as well.
        b2Body* sled = keep(dynamicBox(vec(2, 0.25), 0.5, 0.25));
        sled->SetLinearVelocity(vec(3, 0));
        sled->SetAngularVelocity(fx(1));
        b2FrictionJointDef friction;
        friction.Initialize(ground, sled, vec(2.25, 0.25));
        friction.maxForce = fx(3);
        friction.maxTorque = fx(0.5);
        world.CreateJoint(&friction);

        // A box flown to a point above the floor and turned.
        b2Body* drone = keep(dynamicBox(vec(14, 2), 0.4, 0.3));
        b2MotorJointDef motor;
        motor.Initialize(ground, drone);
        motor.linearOffset = vec(15.5, 4);
        motor.angularOffset = fx(0.75);
        motor.maxForce = fx(30);
        motor.maxTorque = fx(6);
        motor.correctionFactor = fx(0.3);
        world.CreateJoint(&motor);

        // A ball grabbed off-centre and pulled up.
        b2Body* ball = keep(dynamicBall(vec(18, 1), 0.5));
        b2MouseJointDef mouse;
        mouse.bodyA = ground;
        mouse.bodyB = ball;
        mouse.target = vec(18.25, 1.25);
        mouse.maxForce = fx(100);
        mouse.frequencyHz = fx(3);
        mouse.dampingRatio = fx(0.5);
        b2MouseJoint* grab = static_cast<b2MouseJoint*>(world.CreateJoint(&mouse));
        grab->SetTarget(vec(19, 3));
    }
};

}  // namespace physics_test
