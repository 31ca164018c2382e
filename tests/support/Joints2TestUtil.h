/*
 * Builds small fixed-point physics scenes from sizes and positions written as doubles, moves them
 * on, and reduces the outcome to numbers a test can compare. Scene owns the world and makes its
 * bodies, and run() steps them together. Island instead copies the state of chosen bodies into
 * solver arrays, so one joint's solver can be called by hand. Hash folds body state into one
 * value, stateRecord gives a joint's saved bytes, and AllSixScene fills a whole world in its
 * constructor, ready for run().
 */
#pragma once

// Scene and solver helpers for the mouse, pulley, gear, wheel, friction and
// motor joint tests.

#include "physics/dynamics/b2Body.h"
#include "physics/collision/shapes/b2CircleShape.h"
#include "physics/dynamics/b2Fixture.h"
#include "physics/dynamics/joints/b2FrictionJoint.h"
#include "physics/dynamics/joints/b2GearJoint.h"
#include "physics/dynamics/joints/b2Joint.h"
#include "physics/common/b2Math.h"
#include "physics/dynamics/joints/b2MotorJoint.h"
#include "physics/dynamics/joints/b2MouseJoint.h"
#include "physics/collision/shapes/b2PolygonShape.h"
#include "physics/dynamics/joints/b2PrismaticJoint.h"
#include "physics/dynamics/joints/b2PulleyJoint.h"
#include "physics/dynamics/joints/b2RevoluteJoint.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2TimeStep.h"
#include "physics/dynamics/joints/b2WheelJoint.h"
#include "physics/dynamics/b2World.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace joints2_test {

// Nearest raw value of a real number.
inline b2Fixed F(double v)
{
    // Scales by 65536 and rounds halves away from zero: 0.3 gives 19660.8, stored as 19661. The
    // input must stay within about ±32768 to fit the 32-bit raw value.
    return b2Fixed::fromRaw(static_cast<int32_t>(std::llround(v * 65536.0)));
}

inline b2Vec2 V(double x, double y)
{
    return b2Vec2(F(x), F(y));
}

inline double D(b2Fixed f)
{
    return static_cast<double>(f.raw()) / 65536.0;
}

inline double dist(const b2Vec2& a, const b2Vec2& b)
{
    return std::hypot(D(a.x) - D(b.x), D(a.y) - D(b.y));
}

// The game's step: 1/60 s.
inline constexpr b2Fixed kStep = b2Fixed::fromRaw(1092);

// A world with a static ground body at the origin and, optionally, a static
// floor whose top is at y = 0.
struct Scene
{
    b2World world;
    // The world owns both bodies, so they are not deleted here; floor stays null unless it was
    // asked for.
    b2Body* ground = nullptr;
    b2Body* floor = nullptr;

    explicit Scene(const b2Vec2& gravity, bool withFloor = false) : world(gravity)
    {
        ground = body(b2_staticBody, b2Vec2());
        if (withFloor)
        {
            // Centre at -0.5 with a half-height of 0.5 puts the top face at y = 0.
            floor = body(b2_staticBody, V(0, -0.5));
            box(floor, 30, 0.5, 0.0, 0.8);
        }
    }

    b2Body* body(b2BodyType type, const b2Vec2& at, double angle = 0.0)
    {
        b2BodyDef bd;
        bd.type = type;
        bd.position = at;
        bd.angle = F(angle);
        return world.CreateBody(&bd);
    }

    static void box(b2Body* b, double hx, double hy, double density = 1.0, double friction = 0.4)
    {
        b2PolygonShape shape;
        shape.SetAsBox(F(hx), F(hy));
        b2FixtureDef fd;
        // The definition only points at the local shape; CreateFixture clones it, so the shape may
        // go when this returns.
        fd.shape = &shape;
        fd.density = F(density);
        fd.friction = F(friction);
        b->CreateFixture(&fd);
    }

    static void ball(b2Body* b, double radius, double density = 1.0, double friction = 0.9)
    {
        b2CircleShape shape;
        shape.m_radius = F(radius);
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.density = F(density);
        fd.friction = F(friction);
        b->CreateFixture(&fd);
    }

    b2Body* dynamicBox(const b2Vec2& at, double hx, double hy, double density = 1.0)
    {
        b2Body* b = body(b2_dynamicBody, at);
        box(b, hx, hy, density);
        return b;
    }

    b2Body* dynamicBall(const b2Vec2& at, double radius, double density = 1.0)
    {
        b2Body* b = body(b2_dynamicBody, at);
        ball(b, radius, density);
        return b;
    }

    void run(int steps, int velocityIterations = 8, int positionIterations = 3)
    {
        for (int i = 0; i < steps; ++i)
            world.Step(kStep, velocityIterations, positionIterations, 1);
    }
};

// Solver arrays for hand-driven solver calls: body i gets island index i.
struct Island
{
    // data points into these two vectors, so they must keep their size and outlive every solver
    // call that uses data.
    std::vector<b2Position> positions;
    std::vector<b2Velocity> velocities;
    b2SolverData data;

    explicit Island(const std::vector<b2Body*>& bodies, bool warmStarting = true)
        : positions(bodies.size()), velocities(bodies.size())
    {
        for (size_t i = 0; i < bodies.size(); ++i)
        {
            // Joint solvers find a body's entry through this index, so every body of the joint, a
            // static ground too, must be in the list. Listed twice, a body would use its later
            // entry.
            bodies[i]->m_islandIndex = static_cast<int32_t>(i);
            // The solver works on the centre of mass, not the body's origin. Results stay in the
            // arrays and are not copied back to the bodies.
            positions[i].c = bodies[i]->m_sweep.c;
            positions[i].a = bodies[i]->m_sweep.a;
            velocities[i].v = bodies[i]->m_linearVelocity;
            velocities[i].w = bodies[i]->m_angularVelocity;
        }
        data.step.dt = kStep;
        // Taken from the rounded step, so it is about 60.015 (65536 / 1092) rather than exactly
        // 60.
        data.step.inv_dt = kStep.reciprocal();
        // A ratio of 1 means an unchanged step length, so warm starting reuses earlier impulses
        // unscaled.
        data.step.dtRatio = F(1);
        data.step.velocityIterations = 8;
        data.step.positionIterations = 3;
        data.step.warmStarting = warmStarting;
        data.positions = positions.data();
        data.velocities = velocities.data();
    }
};

// 64-bit FNV-1a over the big-endian bytes of raw values.
class Hash
{
public:
    void byte(uint8_t b)
    {
        m_value = (m_value ^ b) * 0x100000001B3ull;
    }
    void word(int32_t v)
    {
        // High byte first whatever the host's byte order: a fixed 1.0 (raw 65536) feeds 00, 01,
        // 00, 00.
        for (int shift = 24; shift >= 0; shift -= 8)
            byte(static_cast<uint8_t>(static_cast<uint32_t>(v) >> shift));
    }
    void fixed(b2Fixed f) { word(f.raw()); }
    void vec(const b2Vec2& v)
    {
        fixed(v.x);
        fixed(v.y);
    }
    void body(const b2Body* b)
    {
        vec(b->GetPosition());
        fixed(b->GetAngle());
        vec(b->GetLinearVelocity());
        fixed(b->GetAngularVelocity());
    }
    uint64_t value() const { return m_value; }

private:
    uint64_t m_value = 0xCBF29CE484222325ull;
};

// The joint's state record as written.
inline std::vector<uint8_t> stateRecord(const b2Joint* joint)
{
    // The record is written into a fixed 128 bytes and then cut to what was used; a failed write
    // gives an empty vector.
    std::vector<uint8_t> bytes(128);
    b2StateStream out(bytes.data(), static_cast<int64_t>(bytes.size()));
    joint->Write(&out);
    if (out.HasFailed())
        return {};
    bytes.resize(static_cast<size_t>(out.GetPosition()));
    return bytes;
}

// One scene with every joint type of this group, and the revolute and
// prismatic joints the gears couple. Some bodies touch the floor so contacts
// take part too.
struct AllSixScene : Scene
{
    // The moving bodies in creation order, without ground and floor; a hash taken over the list
    // depends on that order.
    std::vector<b2Body*> bodies;

    b2Body* keep(b2Body* b)
    {
        bodies.push_back(b);
        return b;
    }

    AllSixScene() : Scene(V(0, -10), true)
    {
        // A car driving right, one sprung wheel with a motor.
        b2Body* chassis = keep(dynamicBox(V(-12, 1.0), 1.25, 0.25));
        b2Body* rear = keep(dynamicBall(V(-13, 0.4), 0.4));
        b2Body* front = keep(dynamicBall(V(-11, 0.4), 0.4));
        b2WheelJointDef wheel;
        wheel.Initialize(chassis, rear, rear->GetPosition(), V(0, 1));
        wheel.enableMotor = true;
        // Negative is clockwise, which rolls the car right, at up to 6 * 0.4 = 2.4 units a second.
        wheel.motorSpeed = F(-6);
        wheel.maxMotorTorque = F(15);
        wheel.frequencyHz = F(4);
        wheel.dampingRatio = F(0.7);
        world.CreateJoint(&wheel);
        // Initialize replaces only bodies, anchors and axis, so the damping ratio carries over
        // while the motor must be switched off.
        wheel.Initialize(chassis, front, front->GetPosition(), V(0.25, 1));
        wheel.enableMotor = false;
        wheel.frequencyHz = F(3);
        world.CreateJoint(&wheel);

        // A pulley whose heavier side lands on the floor.
        b2Body* left = keep(dynamicBox(V(8, 4), 0.5, 0.5, 1.2));
        b2Body* right = keep(dynamicBox(V(11, 4), 0.5, 0.5));
        b2PulleyJointDef pulley;
        // Length A plus 1.25 times length B stays constant: as the left box falls 3.5 to the
        // floor, the right one rises about 2.8.
        pulley.Initialize(left, right, V(8, 9), V(11, 9), V(8, 4.5), V(11.25, 4.5), F(1.25));
        world.CreateJoint(&pulley);

        // A motor-driven wheel geared to a second wheel and to a rack.
        b2Body* drive = keep(dynamicBall(V(-4, 8), 1.0));
        b2RevoluteJointDef axle;
        // The gear drives body B of each joint it couples, so ground has to come first here and
        // below.
        axle.Initialize(ground, drive, V(-4, 8));
        axle.enableMotor = true;
        axle.motorSpeed = F(2);
        axle.maxMotorTorque = F(40);
        b2Joint* driveAxle = world.CreateJoint(&axle);
        b2Body* driven = keep(dynamicBall(V(-1.5, 8), 0.5));
        axle.Initialize(ground, driven, V(-1.5, 8));
        axle.enableMotor = false;
        b2Joint* drivenAxle = world.CreateJoint(&axle);
        b2Body* rack = keep(dynamicBox(V(-4, 6.5), 1.5, 0.2));
        b2PrismaticJointDef slide;
        slide.Initialize(ground, rack, V(-4, 6.5), V(1, 0));
        b2Joint* rackSlide = world.CreateJoint(&slide);
        b2GearJointDef gear;
        gear.bodyA = drive;
        gear.bodyB = driven;
        gear.joint1 = driveAxle;
        gear.joint2 = drivenAxle;
        // The gear keeps angle 1 + ratio * coordinate 2 constant: at 2 rad/s the drive turns the
        // driven wheel at -1 rad/s, and with the ratio of -1 below moves the rack at +2 units a
        // second. Both axles and the slide must exist before their gears.
        gear.ratio = F(2);
        world.CreateJoint(&gear);
        gear.bodyB = rack;
        gear.joint2 = rackSlide;
        gear.ratio = F(-1);
        world.CreateJoint(&gear);

        // A box sliding on the floor, held back by friction as well.
        b2Body* sled = keep(dynamicBox(V(2, 0.25), 0.5, 0.25));
        sled->SetLinearVelocity(V(3, 0));
        sled->SetAngularVelocity(F(1));
        b2FrictionJointDef friction;
        // Anchored 0.25 right of the sled's centre, so the joint's force also turns it.
        friction.Initialize(ground, sled, V(2.25, 0.25));
        friction.maxForce = F(3);
        friction.maxTorque = F(0.5);
        world.CreateJoint(&friction);

        // A box flown to a point above the floor and turned.
        b2Body* drone = keep(dynamicBox(V(14, 2), 0.4, 0.3));
        b2MotorJointDef motor;
        motor.Initialize(ground, drone);
        // Set after Initialize, which fills in the current offset. Ground sits unrotated at the
        // origin, so this is also the world position aimed for.
        motor.linearOffset = V(15.5, 4);
        motor.angularOffset = F(0.75);
        motor.maxForce = F(30);
        motor.maxTorque = F(6);
        motor.correctionFactor = F(0.3);
        world.CreateJoint(&motor);

        // A ball grabbed off-centre and pulled up.
        b2Body* ball = keep(dynamicBall(V(18, 1), 0.5));
        b2MouseJointDef mouse;
        mouse.bodyA = ground;
        mouse.bodyB = ball;
        // The target at creation fixes the grabbed point on the ball, so the pull to (19, 3) has
        // to wait until the joint exists.
        mouse.target = V(18.25, 1.25);
        mouse.maxForce = F(100);
        mouse.frequencyHz = F(3);
        mouse.dampingRatio = F(0.5);
        b2MouseJoint* grab = static_cast<b2MouseJoint*>(world.CreateJoint(&mouse));
        grab->SetTarget(V(19, 3));
    }
};

}  // namespace joints2_test
