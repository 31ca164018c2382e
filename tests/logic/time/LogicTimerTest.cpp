/*
 * Checks the countdown arithmetic of a timer that runs 20 ticks to the second, and the donation
 * timers used with an avatar. A timer moves on by single ticks, by a jump in seconds, or by
 * comparing its end time with a given server time, where -1 means that no time is known. Both
 * kinds of timer are also written to a byte stream and to JSON, read back and written again, and
 * the two outputs must match. The donation test is one sequence in which each step builds on the
 * state left by the last.
 */
#include "support/CodecRoundTrip.h"
#include "support/LogicJSONTestSupport.h"
#include "support/RecordingAvatarChangeListener.h"
#include "support/StaticDataFixture.h"

#include "foundation/data/json/LogicJSONObject.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/time/LogicDonationTimers.h"
#include "logic/time/LogicTimer.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// The object returned by saveToJSON belongs to the caller; the owner here frees it once the text
// is written.
std::string jsonOf(const LogicTimer& timer)
{
    jsontest::Owned<LogicJSONObject> object(timer.saveToJSON());
    return jsontest::write(object.get());
}

} // namespace

// Remaining seconds round up, so a timer shows 1 until its last tick is gone and 0 only when it
// has finished.
TEST(LogicTimer, OneSecondFinishesOnTheTwentiethTick)
{
    LogicTimer timer;
    timer.start(1, -1);
    for (int tick = 1; tick <= 20; ++tick) {
        // Read before the tick: in round 20 one tick is left, which still shows as 1 second.
        EXPECT_EQ(timer.getRemainingSeconds(), 1) << tick;
        EXPECT_EQ(timer.tick(), tick == 20) << tick;
    }
    EXPECT_TRUE(timer.isFinished());
    EXPECT_EQ(timer.getRemainingSeconds(), 0);
    // The finish is reported by one tick only; later ticks return false and leave the count at 0.
    EXPECT_FALSE(timer.tick());
    EXPECT_EQ(timer.getRemainingTicks(), 0);

    timer.start(2, -1);
    for (int i = 0; i < 19; ++i) {
        timer.tick();
    }
    // 2 seconds are 40 ticks; 40 - 19 = 21, which rounds up to 2 seconds.
    EXPECT_EQ(timer.getRemainingTicks(), 21);
    EXPECT_EQ(timer.getRemainingSeconds(), 2);
    EXPECT_EQ(timer.getTotalSeconds(), 2);
}

TEST(LogicTimer, FastForwardAndTimestamps)
{
    struct Case {
        const char* name;
        int32_t startSeconds, startTimestamp; // startSeconds < 0: idle
        int32_t seconds, timestamp;
        bool finished;
        int32_t remainingTicks;
    };
    // Half way: 60 s are 1200 ticks, less 30 x 20, leaves 600. With server time the end is start
    // plus duration: 940 + 60 = 1000, so at 990 there are 10 s or 200 ticks left. In the capped
    // case the end is also 1000, but at 900 the 100 s left are cut to the timer's own 10 s. An
    // idle timer has nothing to finish and returns false.
    const Case cases[] = {
        {"half way", 60, -1, 30, -1, false, 600},
        {"exactly", 60, -1, 60, -1, true, 0},
        {"beyond", 60, -1, 90, -1, true, 0},
        {"idle", -1, -1, 30, -1, false, 0},
        {"server time", 60, 940, 0, 990, false, 200},
        {"server time capped by total", 10, 990, 0, 900, false, 200},
        {"server time passed", 60, 940, 0, 1000, true, 0},
        // 3.4 years of seconds x 20 passes int32: it saturates, not wraps.
        {"huge jump", 60, -1, INT32_MAX / 10, -1, true, 0},
        // A far end time saturates and meets the cap instead of wrapping to 0.
        {"far end time", INT32_MAX / 40, 0, 0, -INT32_MAX / 2, false, INT32_MAX / 40 * 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogicTimer timer;
        if (c.startSeconds >= 0) {
            timer.start(c.startSeconds, c.startTimestamp);
        }
        EXPECT_EQ(timer.fastForward(c.seconds, c.timestamp), c.finished);
        EXPECT_EQ(timer.getRemainingTicks(), c.remainingTicks);
    }

    // A start keeps a known end time; a huge start saturates.
    LogicTimer timer;
    timer.start(10, 100);
    timer.start(50, 500);
    // The end stays at 100 + 10; the second start does not move it to 500 + 50.
    EXPECT_EQ(timer.getEndTimestamp(), 110);
    LogicTimer huge;
    huge.start(INT32_MAX, INT32_MAX);
    EXPECT_EQ(huge.getRemainingTicks(), INT32_MAX);
    EXPECT_EQ(huge.getEndTimestamp(), INT32_MAX);
}

TEST(LogicTimer, StreamAndJSONForms)
{
    LogicTimer timer;
    timer.start(90, 1000);
    // One tick makes the remaining count differ from the total, 1799 against 1800, so mixing up
    // the two fields would show.
    timer.tick();
    const codectest::Encoded first = codectest::encode([&](ByteStream& s) { timer.encode(s); });
    LogicTimer read;
    ASSERT_TRUE(read.decode(*codectest::reader(first.bytes)));
    const codectest::Encoded second = codectest::encode([&](ByteStream& s) { read.encode(s); });
    EXPECT_EQ(second.bytes, first.bytes);
    EXPECT_EQ(second.checksum, first.checksum);

    // Cut anywhere: refused, and the timer keeps what it had.
    for (size_t cut = 0; cut < first.bytes.size(); ++cut) {
        // 5 s from time 7 gives 100 ticks and end time 12. Both must survive the failed read, so
        // decode may not store values before it has read them all.
        LogicTimer kept;
        kept.start(5, 7);
        std::vector<uint8_t> part(first.bytes.begin(), first.bytes.begin() + static_cast<long>(cut));
        EXPECT_FALSE(kept.decode(*codectest::reader(part))) << cut;
        EXPECT_EQ(kept.getRemainingTicks(), 100);
        EXPECT_EQ(kept.getEndTimestamp(), 12);
    }

    EXPECT_EQ(jsonOf(timer), R"({"ticks":1800,"remaining":1799,"timestamp":1090})");
    LogicTimer loaded;
    jsontest::Owned<> json = jsontest::parse(jsonOf(timer));
    loaded.loadFromJSON(static_cast<LogicJSONObject*>(json.get()));
    EXPECT_EQ(jsonOf(loaded), jsonOf(timer));

    EXPECT_EQ(jsonOf(LogicTimer()), "{}");
    // The timer still holds the values loaded above, so this shows that loading clears old state:
    // a missing or wrongly typed field becomes 0 ticks, and the end time becomes -1.
    jsontest::Owned<> empty = jsontest::parse(R"({"ticks":"x"})");
    loaded.loadFromJSON(static_cast<LogicJSONObject*>(empty.get()));
    EXPECT_TRUE(loaded.isFinished());
    EXPECT_EQ(loaded.getTotalTicks(), 0);
    EXPECT_EQ(loaded.getEndTimestamp(), -1);
}

class LogicDonationTimersTest : public ::testing::Test {
protected:
    // The donation limits come from the static tables, so these must be loaded before a test asks
    // for an arena's limit.
    void SetUp() override { ASSERT_TRUE(statictest::loadSample()); }
    void TearDown() override { LogicStaticData::unload(); }
};

TEST_F(LogicDonationTimersTest, CooldownsCapacityAndForms)
{
    LogicClientAvatar avatar;
    avatar.setChangeListener(new RecordingAvatarChangeListener(5000));
    avatar.setArena(0);
    LogicDonationTimers timers;

    // The first tick opens the capacity period with the server time.
    timers.tick(&avatar);
    EXPECT_EQ(timers.getCapacityTimer().getRemainingTicks(), 21600 * 20);
    EXPECT_EQ(timers.getCapacityTimer().getEndTimestamp(), 5000 + 21600);

    // A shorter cooldown does not cut a running one: 10 leaves the 60 in place, while 120 replaces
    // it.
    timers.startDonateTimer(&avatar, 60);
    timers.startDonateTimer(&avatar, 10);
    EXPECT_EQ(timers.getDonateTimer().getRemainingSeconds(), 60);
    timers.startDonateTimer(&avatar, 120);
    EXPECT_EQ(timers.getDonateTimer().getRemainingSeconds(), 120);

    // Rare cards take 10 of arena 0's limit of 90.
    const int32_t limit = LogicStaticData::getArenaDonateDailyLimit(0);
    const int32_t rareUnit = 2;
    // Nine donations of 10 reach the limit of 90. The donate cooldown is still running here, and
    // canDonate does not take it into account.
    while (timers.canDonate(&avatar, rareUnit)) {
        timers.addDonation(rareUnit);
    }
    EXPECT_EQ(timers.getUsedCapacity(), limit);
    EXPECT_TRUE(timers.isDonateLimitReached(0));
    // 600 s outlast the 120 s cooldown, so from here the wait comes from the used-up capacity
    // alone: the 21000 s left of its period.
    timers.fastForward(&avatar, 600, -1);
    EXPECT_FALSE(timers.getDonateTimer().getRemainingSeconds() > 0);
    EXPECT_EQ(timers.getSecondsUntilDonate(0), 21600 - 600);

    // Past the period: the next one starts with the overshoot elapsed.
    timers.fastForward(&avatar, 21600, -1);
    EXPECT_EQ(timers.getUsedCapacity(), 0);
    EXPECT_EQ(timers.getCapacityTimer().getRemainingSeconds(), 21600 - 600);

    timers.startRequestTimer(&avatar);
    EXPECT_EQ(timers.getRequestRemainingSeconds(), 6 * 3600);

    const codectest::Encoded first = codectest::encode([&](ByteStream& s) { timers.encode(s); });
    LogicDonationTimers read;
    ASSERT_TRUE(read.decode(*codectest::reader(first.bytes)));
    EXPECT_EQ(codectest::encode([&](ByteStream& s) { read.encode(s); }).bytes, first.bytes);

    jsontest::Owned<LogicJSONObject> saved(new LogicJSONObject());
    timers.saveToJSON(saved.get());
    LogicDonationTimers loaded;
    loaded.loadFromJSON(saved.get());
    jsontest::Owned<LogicJSONObject> again(new LogicJSONObject());
    loaded.saveToJSON(again.get());
    EXPECT_EQ(jsontest::write(again.get()), jsontest::write(saved.get()));
    // Two empty outputs would also be equal, so this makes sure that the request timer was really
    // written.
    EXPECT_NE(jsontest::write(saved.get()).find("\"donate_request\":{\"ticks\""), std::string::npos);
}
