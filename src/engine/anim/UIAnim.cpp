/*
 * Runs a tree of animated nodes. update() advances the clock of a node, moves its tweens through
 * their states and lets them write floats through their target pointers, then goes on to the
 * children. draw() later builds the matrices from whatever position, rotation and scale hold by
 * then. A node deletes its children and tweens, so a tween must come from new and belong to one
 * node only.
 */
#include "engine/anim/UIAnim.h"

#include "engine/gfx/Camera.h"
#include "foundation/util/Easing.h"

#include <cmath>
#include <cstring>

namespace kv {
namespace {

void animIdentity(float m[16])
{
    for (int i = 0; i < 16; ++i) {
        m[i] = i % 5 == 0 ? 1.0f : 0.0f;
    }
}

// T x Rz x Ry x Rx x S, column-major.
void animLocal(const UIAnim& node, float out[16])
{
    const float cx = std::cos(node.rotation[0]), sx = std::sin(node.rotation[0]);
    const float cy = std::cos(node.rotation[1]), sy = std::sin(node.rotation[1]);
    const float cz = std::cos(node.rotation[2]), sz = std::sin(node.rotation[2]);
    // Rows of Rz x Ry x Rx.
    const float r[3][3] = {
        {cz * cy, cz * sy * sx - sz * cx, cz * sy * cx + sz * sx},
        {sz * cy, sz * sy * sx + cz * cx, sz * sy * cx - cz * sx},
        {-sy, cy * sx, cy * cx},
    };
    for (int col = 0; col < 3; ++col) {
        for (int row = 0; row < 3; ++row) {
            // Scale is applied before rotation, so it multiplies whole columns.
            out[col * 4 + row] = r[row][col] * node.scale[col];
        }
        out[col * 4 + 3] = 0.0f;
    }
    out[12] = node.position[0];
    out[13] = node.position[1];
    out[14] = node.position[2];
    out[15] = 1.0f;
}

} // namespace

void UITweenBasic::update(float t, float dt)
{
    // Subtracting dt lets the frame that crosses the end through. With start 0, end 1 and dt 0.1,
    // t = 1.05 still writes with u = 1.05, while t = 1.15 returns.
    if (t - dt > endTime || t < startTime || target == nullptr) {
        return;
    }
    const float span = endTime - startTime;
    // Written as a negation so that a NaN span also ends here instead of reaching the division.
    if (!(span > 0.0f)) {
        // An empty interval has no curve to follow.
        *target = to;
        return;
    }
    const float u = (t - startTime) / span;
    *target = easingFunction(curve)(u, from, to, 0.3f);
}

void UITweenImpulse::onStart(float, float)
{
    velocity = initialVelocity;
}

void UITweenImpulse::update(float t, float dt)
{
    if (t < startTime || t > endTime) {
        return;
    }
    // Time step in sixtieths of a second: 1 at 60 frames per second, 2 at 30.
    const float k = 60.0f * dt;
    velocity += k * acceleration;
    displacement += k * velocity;
    if (displacement < 0.0f) {
        displacement = 0.0f;
        velocity = -velocity * bounceFactor;
    }
    if (target) {
        *target = displacement + baseValue;
    }
}

void UITweenSpring::onStart(float, float)
{
    velocity = initialVelocity;
}

void UITweenSpring::update(float t, float dt)
{
    if (t < startTime || t > endTime || target == nullptr) {
        return;
    }
    // Velocity is distance per update here, which is why it is added to the target without another
    // dt.
    velocity += dt * dt * (goal - *target) * stiffness;
    *target += velocity;
    // The power makes damping independent of the frame rate: a base of 0.5 halves the velocity
    // over one second however many updates that takes.
    velocity *= std::pow(dampingBase, dt);
}

UIAnim::UIAnim()
{
    animIdentity(world);
}

UIAnim::~UIAnim()
{
    // Owners clear trees first; whatever is left is still theirs to free.
    clear();
}

void UIAnim::init(Listener* l, const float p[3], uint32_t f, uint32_t nodeId, float loop)
{
    listener = l;
    position[0] = p[0];
    position[1] = p[1];
    position[2] = p[2];
    flags = f;
    id = nodeId;
    loopLength = loop;
    time = 0.0f;
}

UIAnim* UIAnim::addChild()
{
    UIAnim* child = new UIAnim();
    children.push_back(child);
    return child;
}

void UIAnim::addTween(UITween* tween)
{
    if (tween) {
        tweens.push_back(tween);
    }
}

void UIAnim::clear()
{
    for (UIAnim* child : children) {
        delete child;  // clears its own subtree
    }
    children.clear();
    for (UITween* tween : tweens) {
        delete tween;
    }
    tweens.clear();
}

void UIAnim::setTime(bool force, float t)
{
    if ((flags & FLAG_KEEP_TIME) != 0 && !force) {
        return;
    }
    time = t;
    for (UITween* tween : tweens) {
        // A time equal to the start gives state 0, so the next update() still calls onStart. No
        // callback runs here and no target is written.
        tween->state = t <= tween->startTime ? 0 : (t <= tween->endTime ? 1 : 2);
    }
    for (UIAnim* child : children) {
        child->setTime(force, t);
    }
}

void UIAnim::update(float dt)
{
    time += dt;
    for (UITween* tween : tweens) {
        // The two tests run in sequence, so a tween whose whole interval falls within one frame
        // gets both onStart and onEnd.
        if (tween->state == 0 && time >= tween->startTime) {
            tween->state = 1;
            tween->onStart(time, tween->startTime);
        }
        if (tween->state == 1 && time >= tween->endTime) {
            tween->state = 2;
            tween->onEnd(time, tween->endTime);
        }
        tween->update(time, dt);
    }
    if ((flags & FLAG_LOOP) != 0 && time > loopLength) {
        // Subtracting keeps the overshoot: with a length of 2, time 2.1 goes on from 0.1. State 0
        // lets onStart run again in the next round. Children keep their own clocks.
        time -= loopLength;
        for (UITween* tween : tweens) {
            tween->state = 0;
        }
    }
    for (UIAnim* child : children) {
        child->update(dt);
    }
}

void UIAnim::draw(Listener* l, const float parent[16])
{
    float local[16];
    animLocal(*this, local);
    f::multiplyMatrices(parent, local, world);
    if (l) {
        l->drawAnimNode(*this, world);
    }
    for (UIAnim* child : children) {
        child->draw(l, world);
    }
}

} // namespace kv
