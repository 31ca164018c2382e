/*
 * Runs a mode object of kinds 1 to 7 against a hand-built match, with no battle loop behind it,
 * and checks the record it saves. Object a is played for 400 ticks and written, b reads that
 * record and writes it again, and d reads it one byte short. The match and its unit list must
 * outlive the three, since setup and onStop receive the match.
 */
#include "battle/match/Challenge.h"
#include "battle/match/Match.h"
#include "battle/match/MatchUnitList.h"
#include "physics/common/b2StateStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A mode's record written mid-battle, read into a fresh mode of the same
// kind and written again gives the same bytes; a record cut short fails.
TEST(ModeState, RecordsRoundTripAndRefuseShortRecords)
{
    struct Case {
        int mode;
        int32_t profile;
        // Exact length of the record; 0 for mode 2 means it saves nothing, so the short read is
        // skipped there.
        size_t bytes;
    };
    const Case cases[] = {{1, -1, 4}, {2, -1, 0}, {3, 100, 29}, {4, 105, 224}, {5, 110, 4}, {6, -1, 12}, {7, -1, 5}};
    for (const Case& c : cases) {
        kv::Match match;
        match.units = new kv::MatchUnitList();
        match.units->create();
        match.state = kv::Match::RUNNING;
        match.meterThreshold = 500;
        kv::Challenge* a = kv::createChallenge(c.mode);
        ASSERT_EQ(a->getMode(), c.mode);
        a->setup(match, c.profile);
        for (int t = 0; t < 400; ++t) {
            match.tick = t;
            a->update(match, 1.0f / 60.0f);
            a->tick(match);
        }
        // Called before the write, so whatever they change in a mode is part of the compared
        // bytes.
        a->countWaveTick();
        a->setWaveFinished();
        std::vector<uint8_t> first(512);
        b2StateStream out(first.data(), static_cast<int64_t>(first.size()));
        a->writeState(out);
        ASSERT_EQ(static_cast<size_t>(out.GetPosition()), c.bytes) << c.mode;
        kv::Challenge* b = kv::createChallenge(c.mode);
        // Profile -1 instead of the case's: in modes 3 to 5 the equal bytes must come from the
        // record, not from the same setup.
        b->setup(match, -1);
        b2StateStream in(static_cast<const uint8_t*>(first.data()), out.GetPosition());
        b->readState(in);
        EXPECT_FALSE(in.HasFailed()) << c.mode;
        EXPECT_EQ(in.GetPosition(), out.GetPosition()) << c.mode;
        std::vector<uint8_t> second(512);
        b2StateStream again(second.data(), static_cast<int64_t>(second.size()));
        b->writeState(again);
        EXPECT_EQ(std::vector<uint8_t>(first.begin(), first.begin() + out.GetPosition()),
                  std::vector<uint8_t>(second.begin(), second.begin() + again.GetPosition()))
            << c.mode;
        if (c.bytes > 0) {
            b2StateStream shortIn(static_cast<const uint8_t*>(first.data()), out.GetPosition() - 1);
            kv::Challenge* d = kv::createChallenge(c.mode);
            d->setup(match, -1);
            d->readState(shortIn);
            EXPECT_TRUE(shortIn.HasFailed()) << c.mode;
            d->onStop(match);
            delete d;
        }
        a->onStop(match);
        b->onStop(match);
        delete a;
        delete b;
        // Deleted only after the onStop calls, then cleared so that match holds no dangling
        // pointer when it is destroyed.
        delete match.units;
        match.units = nullptr;
    }
}

} // namespace
