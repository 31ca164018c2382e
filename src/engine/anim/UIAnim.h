#pragma once

#include <cstdint>
#include <vector>

namespace kv {

// A timed track that writes a float while a node's time passes through
// [start, end]. State: 0 before the interval, 1 inside, 2 after.
class UITween {
public:
    UITween(float start, float end) : startTime(start), endTime(end) {}
    virtual ~UITween() = default;
    virtual void onStart(float /*time*/, float /*start*/) {}
    virtual void onEnd(float /*time*/, float /*end*/) {}
    virtual void update(float time, float dt) = 0;

    float startTime;
    float endTime;
    int32_t state = 0;
};

// from -> to along an easing curve. The frame that passes the end still
// writes (u slightly above 1); later frames do not.
class UITweenBasic : public UITween {
public:
    UITweenBasic(float start, float end, int32_t curve, float from, float to, float* target)
        : UITween(start, end), curve(curve), from(from), to(to), target(target) {}
    void update(float time, float dt) override;

    int32_t curve;
    float from;
    float to;
    float* target;
};

// A hop: starts with a velocity, falls under the acceleration and bounces off
// the base value, losing speed by the bounce factor. Per-frame units (1/60 s).
class UITweenImpulse : public UITween {
public:
    UITweenImpulse(float start, float end, float initialVelocity, float acceleration, float bounce, float base,
                   float* target)
        : UITween(start, end), initialVelocity(initialVelocity), acceleration(acceleration), bounceFactor(bounce),
          baseValue(base), target(target) {}
    void onStart(float time, float start) override;
    void update(float time, float dt) override;

    float initialVelocity;
    float acceleration;
    float bounceFactor;
    float baseValue;
    float displacement = 0.0f;
    float velocity = 0.0f;
    float* target;
};

// A damped spring pulling the target towards the goal.
class UITweenSpring : public UITween {
public:
    UITweenSpring(float start, float end, float initialVelocity, float goal, float dampingBase, float stiffness,
                  float* target)
        : UITween(start, end), initialVelocity(initialVelocity), goal(goal), dampingBase(dampingBase),
          stiffness(stiffness), target(target) {}
    void onStart(float time, float start) override;
    void update(float time, float dt) override;

    float initialVelocity;
    float goal;
    float dampingBase;
    float stiffness;
    float velocity = 0.0f;
    float* target;
};

// One node of a scripted scene: a local transform, tweens on its own time,
// and children. Trees must be emptied with clear() before the root dies.
class UIAnim {
public:
    enum Flags : uint32_t {
        FLAG_LOOP = 1u << 0,
        FLAG_KEEP_TIME = 1u << 1,  // setTime leaves the subtree unless forced
    };

    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void drawAnimNode(UIAnim& node, const float world[16]) = 0;
    };

    UIAnim();
    ~UIAnim();
    UIAnim(const UIAnim&) = delete;
    UIAnim& operator=(const UIAnim&) = delete;

    void init(Listener* listener, const float position[3], uint32_t flags, uint32_t id, float loopLength);
    UIAnim* addChild();
    void addTween(UITween* tween);
    void clear();
    void setTime(bool force, float t);
    void update(float dt);
    // world = parent x T x Rz x Ry x Rx x S, then the listener (if any) and
    // the children with this world matrix.
    void draw(Listener* listener, const float parent[16]);

    std::vector<UIAnim*> children;
    std::vector<UITween*> tweens;
    Listener* listener = nullptr;
    uint32_t id = 0;
    float position[3] = {0.0f, 0.0f, 0.0f};
    float rotation[3] = {0.0f, 0.0f, 0.0f};
    float scale[3] = {1.0f, 1.0f, 1.0f};
    void* userValue = nullptr;
    float time = 0.0f;
    float loopLength = 1.0f;
    float world[16];
    uint32_t flags = 0;
};

} // namespace kv
