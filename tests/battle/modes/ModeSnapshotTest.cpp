#include "battle/ai/AiPlayer.h"
#include "battle/match/Challenge.h"
#include "battle/match/GameEventAddUnit.h"
#include "battle/match/GameEventDbgDropBox.h"
#include "battle/match/MatchUnitList.h"
#include "battle/snapshot/BattleSnapshot.h"
#include "physics/common/b2StateStream.h"
#include "support/ModeBattle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ModeSnapshot = battletest::ModeBattle;

// A battle against the built-in opponent in one mode: the challenge, the
// opponent's kind, difficulty and profile, where the snapshot is taken.
struct ModeSnapshotCase {
    const char* name;
    int challenge;
    int aiKind;
    int32_t difficulty;
    int32_t profile;
    int32_t snapshotTick;
};

const ModeSnapshotCase kModeSnapshotCases[] = {
    {"attack", 7, 3, 1, -1, 1500},     {"defense", 6, 2, 2, -1, 1400},  {"tutorial 0", -1, 0, 0, 100, 1300},
    {"tutorial 1", -1, 0, 0, 105, 1300}, {"tutorial 2", -1, 0, 0, 110, 1300}, {"bomber", 1, 1, 2, -1, 1500},
};

void setUpModeMatch(kv::Match& match, const ModeSnapshotCase& c)
{
    match.settings.challengeOverride = c.challenge;
    match.settings.aiKind = c.aiKind;
    match.settings.aiParamA = c.difficulty;
    match.aiProfile = c.profile;
}

// The opponent's record (ours, with its plans and counters) and the mode's
// record, as bytes.
std::vector<uint8_t> modeRecords(const kv::Match& match)
{
    std::vector<uint8_t> bytes(8192);
    b2StateStream out(bytes.data(), static_cast<int64_t>(bytes.size()));
    match.aiPlayers[1]->writeState(out);
    match.challenge->writeState(out);
    EXPECT_FALSE(out.HasFailed());
    bytes.resize(static_cast<size_t>(out.GetPosition()));
    return bytes;
}

// A restore mid-battle continues tick for tick in every mode: a fresh match
// of the same mode (another seed) reads the snapshot (with its queued
// drops), takes the scripted human's turn from the host, and
// both then give equal checksums, opponent and mode records at every tick.
TEST_F(ModeSnapshot, RestoredModeBattleContinuesTickForTick)
{
    constexpr int32_t kContinueTicks = 900;
    for (const ModeSnapshotCase& c : kModeSnapshotCases) {
        SCOPED_TRACE(c.name);
        battletest::ModeMatch original;
        setUpModeMatch(original.match, c);
        ASSERT_EQ(original.prepare(2, 61), kv::Match::PREPARE_OK);
        original.play(c.snapshotTick);
        ASSERT_EQ(original.match.state, kv::Match::RUNNING);
        ASSERT_NE(original.match.aiPlayers[1], nullptr);
        std::vector<uint8_t> snapshot;
        ASSERT_EQ(original.match.writeSnapshot(snapshot), kv::SNAPSHOT_OK);

        battletest::ModeMatch copy;
        setUpModeMatch(copy.match, c);
        ASSERT_EQ(copy.prepare(2, 997), kv::Match::PREPARE_OK);
        ASSERT_EQ(copy.match.readSnapshot(snapshot.data(), snapshot.size()), kv::SNAPSHOT_OK);
        ASSERT_EQ(copy.match.challenge->getMode(), original.match.challenge->getMode());
        // The queued drops come with the snapshot.
        ASSERT_EQ(copy.match.events.size(), original.match.events.size());
        // The host's side: its scripted player's turn and the bubble it has open.
        copy.humanTurns = original.humanTurns;
        copy.screen.bubbleOpen = original.screen.bubbleOpen;
        EXPECT_EQ(copy.match.getChecksum(), original.match.getChecksum());
        EXPECT_EQ(modeRecords(copy.match), modeRecords(original.match));

        int32_t opponentPlays = 0;
        for (int32_t n = 0; n < kContinueTicks && original.match.state != kv::Match::FINISHED; ++n) {
            const int32_t tick = original.match.tick;
            const uint32_t checksum = original.step(true);
            ASSERT_EQ(copy.step(true), checksum) << "at tick " << tick;
            ASSERT_EQ(copy.match.state, original.match.state) << "at tick " << tick;
            ASSERT_EQ(modeRecords(copy.match), modeRecords(original.match)) << "at tick " << tick;
            for (const kv::GameEvent* event : original.match.events.pending()) {
                opponentPlays += event->getType() == kv::GameEvent::DBG_DROP_BOX && event->tick() == tick + 30 ? 1 : 0;
            }
        }
        // The opponent or the script acted after the restore.
        EXPECT_GT(opponentPlays + copy.humanPlays, 0);
        copy.match.stop();
        original.match.stop();
    }
}

} // namespace
