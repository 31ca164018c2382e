/*
 * Turns uneven frame times into fixed battle steps. update() banks the frame time and spends it
 * one step at a time; a step first runs the events that are due, then the match, then counts
 * itself and calls the hook. start() empties the event list, so events have to be scheduled after
 * it.
 */
#include "battle/runner/BattleRunner.h"

#include "battle/match/Match.h"

namespace kv {

namespace {

HeadlessBattleRunner g_headlessBattleRunner;
BattleRunner* g_battleRunner = &g_headlessBattleRunner;

}  // namespace

void HeadlessBattleRunner::start(Match* match)
{
    m_match = match;
    m_running = true;
    m_accumulator = 0.0f;
    m_steps = 0;
    m_events.clear();
}

void HeadlessBattleRunner::stop()
{
    m_running = false;
    m_match = nullptr;
    m_events.clear();
}

void HeadlessBattleRunner::schedule(int32_t step, std::function<void()> fn)
{
    if (fn) {
        m_events.push_back({step, std::move(fn)});
    }
}

void HeadlessBattleRunner::update(float dt)
{
    if (!m_running || !(dt > 0.0f)) {
        return;
    }
    m_accumulator += dt;
    int32_t ran = 0;
    while (m_accumulator >= StepSeconds && m_running) {
        m_accumulator -= StepSeconds;
        // A 0.2 second frame holds about twelve steps: eight run, and the remaining time is thrown
        // away here.
        if (ran == MaxStepsPerUpdate) {
            m_accumulator = 0.0f;
            break;
        }
        runStep();
        ++ran;
    }
}

void HeadlessBattleRunner::runStep()
{
    // Events run in the order they were scheduled; one may schedule more.
    for (size_t i = 0; i < m_events.size();) {
        if (m_events[i].step <= m_steps) {
            // Moved out and erased before the call, because fn may schedule more or call stop(),
            // and both change m_events. The index stays put since the next event has slid into its
            // place.
            std::function<void()> fn = std::move(m_events[i].fn);
            m_events.erase(m_events.begin() + static_cast<std::ptrdiff_t>(i));
            fn();
            if (!m_running) {
                return;
            }
        } else {
            ++i;
        }
    }
    if (m_match != nullptr) {
        m_match->update(StepSeconds);
    }
    ++m_steps;
    if (m_hook) {
        m_hook(m_steps);
    }
}

BattleRunner& battleRunner() { return *g_battleRunner; }

void setBattleRunner(BattleRunner* runner) { g_battleRunner = runner != nullptr ? runner : &g_headlessBattleRunner; }

}  // namespace kv
