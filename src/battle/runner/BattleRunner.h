#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace kv {

class Match;

// Runs the one battle world: started on a match, stepped at fixed 1/60 s
// steps from the frame time, with a hook after every step and events
// scheduled for a step. The visual world implements it for the screen; the
// headless runner below serves tests and the dummy platform.
class BattleRunner {
public:
    static constexpr float StepSeconds = 1.0f / 60.0f;

    virtual ~BattleRunner() = default;
    virtual void start(Match* match) = 0;
    virtual void stop() = 0;
    virtual void update(float dt) = 0;
    // Called after every step with the number of steps run so far.
    virtual void setTickHook(std::function<void(int32_t step)> hook) = 0;
    // Runs fn just before step `step` (0 = the first); a step already past
    // runs it before the next one.
    virtual void schedule(int32_t step, std::function<void()> fn) = 0;
    virtual Match* currentMatch() const = 0;
    virtual bool isRunning() const = 0;
};

class HeadlessBattleRunner : public BattleRunner {
public:
    // A long frame (a hitch, a debugger) runs at most this many steps; the
    // rest of the time is dropped rather than piling up.
    static constexpr int32_t MaxStepsPerUpdate = 8;

    void start(Match* match) override;
    void stop() override;
    void update(float dt) override;
    void setTickHook(std::function<void(int32_t step)> hook) override { m_hook = std::move(hook); }
    void schedule(int32_t step, std::function<void()> fn) override;
    Match* currentMatch() const override { return m_match; }
    bool isRunning() const override { return m_running; }

    int32_t steps() const { return m_steps; }
    size_t pendingEvents() const { return m_events.size(); }

private:
    struct Scheduled {
        int32_t step;
        std::function<void()> fn;
    };
    void runStep();

    Match* m_match = nullptr;
    bool m_running = false;
    float m_accumulator = 0.0f;
    int32_t m_steps = 0;
    std::function<void(int32_t)> m_hook;
    std::vector<Scheduled> m_events;
};

// The application's runner (the headless one until the visual world lands).
BattleRunner& battleRunner();
void setBattleRunner(BattleRunner* runner);

}  // namespace kv
