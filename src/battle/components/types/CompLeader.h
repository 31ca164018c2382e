#pragma once

#include "battle/components/ComponentBlocks.h"

#include <cstdint>
#include <memory>

namespace kv {

class AnimationPlayer;
class AnimationSet;

// A side's leader: knock-back on hits, the jump and hit face of both
// leaders of a half, the bow's swing into its big form, and the idle
// animation the drawing side plays.
class CompLeader : public ComponentBlocks<Component, 30, 5, 2> {
public:
    enum Word {
        FLAGS = 0,
        KNOCK_BACK = 1,
    };
    enum State { CALM = 0, SPECIAL = 1, HIT = 2 };
    static constexpr int32_t HIT_THROTTLE_TICKS = 120;
    static constexpr int32_t SWING_TICKS = 30;
    static constexpr int BOW_SOUND = 119;

    static constexpr const char* ANIMATION_FILE = "/world/3d/anim/Leader_00.bin";
    static constexpr const char* MODEL_NAME = "Leader_00";

    // Loads the idle animations when the resource catalogue is loaded.
    CompLeader(GameObject* owner, bool withDefaults);
    ~CompLeader() override;
    int onContact(Match* match, GameObject* other, const ContactEvent& event) override;
    void tick(Match* match) override;
    void writeState(b2StateStream& stream) const override;
    void readState(b2StateStream& stream) override;
    void resetData(GameWorld* world) override;
    void copySavedData(const Component& source) override;

    // An expression on the face: which, after how many ticks, for how long.
    struct Expression {
        int32_t expression = 0;
        int32_t delay = 0;
        int32_t ticks = 0;
    };

    void setState(Match* match, int32_t state);
    // The battle's own expressions (a hit, a special clip, a lost tower):
    // stored on the face and eyes, and shown.
    void setExpression(int32_t expression, int32_t delay, int32_t ticks);
    // What only the screens ask for (emojis, the hit the listener reports):
    // shown on the face without touching what the battle stores, so a drawn
    // client writes the snapshots a headless server does.
    void showExpression(int32_t expression, int32_t delay, int32_t ticks);
    // The bow's angle (16.16) at elapsed fraction p of the swing: a sine
    // ease-out from `from` toward `to`.
    static int32_t swingEase(int32_t p, int32_t from, int32_t to);

    int32_t state() const { return m_state; }
    int32_t stateTick() const { return m_stateTick; }
    int32_t facing() const { return m_facing; }
    int32_t leaderDigit() const { return m_leaderDigit; }
    int32_t expression() const { return m_stored.expression; }
    int32_t expressionDelay() const { return m_stored.delay; }
    int32_t expressionTicks() const { return m_stored.ticks; }
    // The drawing side's animations: the set from the file (mirrored for a
    // leader facing -x) and a looping player on animation 0 from a random
    // time. False, and no idle animation, when the file is missing or refused.
    bool loadAnimations(const char* fileName = ANIMATION_FILE);
    // Null until loaded.
    const AnimationSet* animationSet() const { return m_animations.get(); }
    AnimationPlayer* animationPlayer() { return m_player.get(); }
    // The animation last started; -1 none.
    int32_t animationIndex() const { return m_animationIndex; }
    int32_t loopCounter() const { return m_loopCounter; }
    // The matrix the leader's child pieces draw with (the drawing side fills it).
    float* matrix() { return m_matrix; }
    const float* matrix() const { return m_matrix; }

    GameObject* face = nullptr;
    GameObject* eyes = nullptr;

private:
    GameObject* bowOfHalf(Match* match) const;
    void updateExpression(Match* match);
    void startAnimation(int32_t index);

    int32_t m_state = CALM;
    int32_t m_stateTick = -1;
    int32_t m_facing = 0;
    int32_t m_leaderDigit = 0;
    Expression m_stored;
    Expression m_drawn;
    std::unique_ptr<AnimationSet> m_animations;
    std::unique_ptr<AnimationPlayer> m_player;
    int32_t m_animationIndex = -1;
    int32_t m_loopCounter = 0;
    float m_matrix[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                          0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
};

} // namespace kv
