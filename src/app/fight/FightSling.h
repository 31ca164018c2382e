#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

// What the battle screen drives of the sling while the real aiming control
// is not wired in: one owning touch, an aim in progress, and the drag's two
// ground points (16.16) that a launch sends. This stand-in keeps those
// points as the launch record (valid once a drag began) and notes each call
// so tests can follow the aim cycle.
class FightSling {
public:
    // The notes kept: the last few calls, enough to follow one aim.
    static constexpr size_t KeptCalls = 64;

    virtual ~FightSling() = default;

    // unitType -1: no card.
    virtual void selectCard(int32_t unitType, bool active);
    virtual void beginAim(const float ground[3]);
    virtual void drag(const float ground[3], int32_t unitType);
    virtual void endDrag(const float ground[3], int32_t unitType);
    // Frees the sling; launched with the tick the unit is expected to enter.
    virtual void release(bool launched, int32_t tick);
    virtual void sendPendingPreview(int32_t tick);

    bool launchValid() const { return m_launchValid; }
    // A new battle: nothing launched in it yet.
    void startBattle() { m_launchedThisBattle = false; }
    bool launchedThisBattle() const { return m_launchedThisBattle; }
    // The last KeptCalls calls, oldest first.
    const std::vector<std::string>& calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }

    int32_t m_touchId = -1;
    bool m_active = false;
    // start x, start y, end x, end y
    int32_t m_dragFixed[4] = {0, 0, 0, 0};
    int32_t m_selectedUnit = -1;
    int32_t m_lastReleaseTick = 0;

protected:
    void note(std::string call);

private:
    bool m_launchValid = false;
    bool m_dragged = false;
    bool m_launchedThisBattle = false;
    std::vector<std::string> m_calls;
};

// The sling the battle screen talks to (a process-wide stand-in by default).
FightSling& fightSling();
// Null puts the stand-in back.
void setFightSling(FightSling* sling);

}  // namespace kv
