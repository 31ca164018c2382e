/*
 * Checks how the headless runner turns frame times into fixed steps of 1/60 second, when scheduled
 * events run between them, and how the application's runner is swapped. The tick hook records the
 * order of steps, and it stays set through stop and start.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/runner/BattleRunner.h"
#include "battle/match/Match.h"

namespace {

TEST(HeadlessBattleRunnerSteps, FixedStepsFromFrameTime)
{
    kv::Match match;  // no world: its update does nothing
    kv::HeadlessBattleRunner runner;
    std::vector<int32_t> hooked;
    runner.setTickHook([&](int32_t step) { hooked.push_back(step); });
    runner.update(1.0f);
    EXPECT_EQ(runner.steps(), 0) << "not started";
    runner.start(&match);
    EXPECT_EQ(runner.currentMatch(), &match);
    struct Case {
        float dt;
        int32_t total;
    };
    // Time left over is carried on: 0.01 + 0.01 gives one step and leaves 0.0033, and 0.05 then
    // makes three. Zero and negative times add none, and 10 seconds adds just 8, so a long frame
    // is capped.
    const Case cases[] = {{0.01f, 0}, {0.01f, 1}, {1.0f / 60.0f, 2}, {0.05f, 5}, {0.0f, 5}, {-1.0f, 5}, {10.0f, 13}};
    for (const Case& c : cases) {
        runner.update(c.dt);
        EXPECT_EQ(runner.steps(), c.total) << c.dt;
    }
    ASSERT_EQ(hooked.size(), 13u);
    EXPECT_EQ(hooked.front(), 1);
    EXPECT_EQ(hooked.back(), 13);
    runner.stop();
    runner.update(1.0f);
    EXPECT_EQ(runner.steps(), 13);
    EXPECT_FALSE(runner.isRunning());
    EXPECT_EQ(runner.currentMatch(), nullptr);
}

TEST(HeadlessBattleRunnerSteps, ScheduledEventsRunBeforeTheirStep)
{
    kv::HeadlessBattleRunner runner;
    std::vector<std::string> log;
    runner.start(nullptr);
    runner.setTickHook([&](int32_t step) { log.push_back("step " + std::to_string(step)); });
    runner.schedule(2, [&] { log.push_back("drop"); });
    runner.schedule(0, [&] {
        log.push_back("first");
        runner.schedule(1, [&] { log.push_back("chained"); });
    });
    // Logs after stop has emptied the queue, so the running callable must outlive its own entry.
    // The chained event, queued later for the same step, is dropped.
    runner.schedule(1, [&] { runner.stop(); log.push_back("stopped"); });
    // The extra millisecond keeps float rounding from losing the last step.
    runner.update(5.0f / 60.0f + 0.001f);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "step 1", "stopped"}));
    EXPECT_EQ(runner.pendingEvents(), 0u) << "stop forgets the rest";

    log.clear();
    // Starting again resets the step count, so the log begins at step 1; an event for a step
    // already past runs before the next one.
    runner.start(nullptr);
    runner.schedule(-5, [&] { log.push_back("late"); });
    runner.schedule(1, [&] { log.push_back("one"); });
    runner.update(2.0f / 60.0f + 0.001f);
    EXPECT_EQ(log, (std::vector<std::string>{"late", "step 1", "one", "step 2"}));
}

TEST(HeadlessBattleRunnerSteps, TheApplicationRunnerIsReplaceable)
{
    kv::HeadlessBattleRunner mine;
    EXPECT_NE(&kv::battleRunner(), &mine);
    kv::setBattleRunner(&mine);
    EXPECT_EQ(&kv::battleRunner(), &mine);
    // Null brings the default runner back, which has to happen before mine goes out of scope.
    kv::setBattleRunner(nullptr);
    EXPECT_NE(&kv::battleRunner(), &mine);
}

}  // namespace
