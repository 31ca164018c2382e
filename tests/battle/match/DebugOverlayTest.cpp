/*
 * Checks the debug lines a prepared match draws and the text entries that serve as arena names.
 * For the lines, drawDebugLines writes into a recording batch whose entries are then compared, by
 * index, with the lanes and goal tops the match itself reports. The names are compared as
 * references into the loaded text table.
 */
#include "battle/match/Match.h"
#include "battle/world/DebugLineBatch.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"
#include "support/ModeBattle.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

class RecordingDebugLines : public kv::DebugLineBatch {
public:
    struct Line {
        std::array<float, 3> from;
        std::array<float, 3> to;
        std::array<float, 4> colour;
    };
    void begin(float) override { ++begun; }
    void drawLine(const float from[3], const float to[3], const float colour[4]) override
    {
        // The ends arrive as bare arrays, so their values are copied into std::array, which
        // outlives the call and can be compared with ==.
        lines.push_back({{from[0], from[1], from[2]}, {to[0], to[1], to[2]}, {colour[0], colour[1], colour[2], colour[3]}});
    }
    void end() override { ++ended; }
    std::vector<Line> lines;
    int begun = 0;
    int ended = 0;
};

using DebugOverlay = battletest::ModeBattle;

// One batch: the four lanes in green across the field, then in red the two
// goal tops (8 units out from each line) and the two goal lines, right first.
TEST_F(DebugOverlay, LanesAndGoalLinesInOneBatch)
{
    battletest::ModeMatch m;
    ASSERT_EQ(m.prepare(0, 5), kv::Match::PREPARE_OK);
    RecordingDebugLines batch;
    m.match.drawDebugLines(batch);
    EXPECT_EQ(batch.begun, 1);
    EXPECT_EQ(batch.ended, 1);
    ASSERT_EQ(batch.lines.size(), 8u);
    for (int i = 0; i < 4; ++i) {
        const RecordingDebugLines::Line& lane = batch.lines[static_cast<size_t>(i)];
        // Heights are 16.16 fixed point: 131072 becomes 2.0. The comparison is exact, so the
        // drawing has to arrive at the very same float.
        const float y = static_cast<float>(m.match.getTowerLane(i).height) / 65536.0f;
        EXPECT_EQ(lane.from, (std::array<float, 3>{-16.0f, y, 0.0f})) << i;
        EXPECT_EQ(lane.to, (std::array<float, 3>{16.0f, y, 0.0f})) << i;
        EXPECT_EQ(lane.colour, (std::array<float, 4>{0.0f, 1.0f, 0.0f, 0.5f})) << i;
    }
    const float top0 = static_cast<float>(m.match.getGoalTop(0).y) / 65536.0f;
    const float top1 = static_cast<float>(m.match.getGoalTop(1).y) / 65536.0f;
    // Both tops run from left to right: side 0 from -23.5 to -15.5, side 1 from 15.5 to 23.5.
    EXPECT_EQ(batch.lines[4].from, (std::array<float, 3>{-15.5f - 8.0f, top0, 0.0f}));
    EXPECT_EQ(batch.lines[4].to, (std::array<float, 3>{-15.5f, top0, 0.0f}));
    EXPECT_EQ(batch.lines[5].from, (std::array<float, 3>{15.5f, top1, 0.0f}));
    EXPECT_EQ(batch.lines[5].to, (std::array<float, 3>{15.5f + 8.0f, top1, 0.0f}));
    // The right line is checked at its start, y -10, and the left one at its end, y 10.
    EXPECT_EQ(batch.lines[6].from, (std::array<float, 3>{15.5f, -10.0f, 0.0f}));
    EXPECT_EQ(batch.lines[7].to, (std::array<float, 3>{-15.5f, 10.0f, 0.0f}));
    for (size_t i = 4; i < 8; ++i) {
        EXPECT_EQ(batch.lines[i].colour[0], 1.0f) << i;
        EXPECT_EQ(batch.lines[i].colour[1], 0.0f) << i;
    }
}

// Arena names come from the language's text table by each arena's fixed
// text index; arenas outside 0..25 have none.
TEST_F(DebugOverlay, ArenaNamesFromTheTextTable)
{
    // Pairs of arena and text index. No single offset serves: 0 and 11 lie 120 below their index,
    // 22 and 25 lie 110 below, and 12 and 21 point to a quite different stretch.
    const int32_t cases[][2] = {{0, 120}, {11, 131}, {12, 1672}, {21, 1772}, {22, 132}, {25, 135}};
    for (const auto& c : cases) {
        // Comparing addresses demands the table's own entry, not a copy with equal text.
        EXPECT_EQ(&LogicStaticData::getArenaName(c[0]), &kv::Localization::getTextByIndex(c[1])) << c[0];
    }
    EXPECT_GT(LogicStaticData::getArenaName(0).getByteLength(), 0);
    // The neighbours on either side of the range still return a string, an empty one.
    EXPECT_EQ(LogicStaticData::getArenaName(-1).getByteLength(), 0);
    EXPECT_EQ(LogicStaticData::getArenaName(26).getByteLength(), 0);
}

} // namespace
