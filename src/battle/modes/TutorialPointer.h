#pragma once

#include <cstdint>

namespace kv {

class Match;
class ModeScreen;

// The tutorial's pointing hand and target mark: points at a card (or any
// card), then at the sling once the card is selected, marks an opponent
// unit, and comes back after 8 s without aiming once its launches are used.
// Drawn only: nothing here feeds the simulation.
class TutorialPointer {
public:
    // Shows while launches < maxLaunches; cardType -1 any card; targetType -1 no mark.
    void set(ModeScreen& screen, int32_t maxLaunches, int32_t cardType, int32_t targetType);
    void onLaunched();
    void hide(ModeScreen& screen);
    void update(Match& match, ModeScreen& screen, int32_t variant, float dt);

    int32_t launches() const { return m_launches; }
    int32_t maxLaunches() const { return m_maxLaunches; }
    int32_t cardType() const { return m_cardType; }
    int32_t targetType() const { return m_targetType; }
    float idleTime() const { return m_idleTime; }

    uint32_t stageStart = 0; // milliseconds, for the stage durations

private:
    void dismissAll(ModeScreen& screen);

    float m_blinkTimer = -0.5f;
    int32_t m_slingHandTip = 0;
    int32_t m_cardHandTip = 0;
    int32_t m_targetTip = 0;
    int32_t m_launches = 0;
    int32_t m_maxLaunches = 3;
    int32_t m_cardType = -1;
    int32_t m_targetType = -1;
    int32_t m_variant = 0;
    float m_idleTime = 0.0f;
};

} // namespace kv
