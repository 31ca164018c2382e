/*
 * Pins the numbers behind battle stats, model turning and the arena rules by comparing results
 * with worked values. The stats and orientation tests build their own small inputs, while the
 * arena test starts a sample battle and sets its tick by hand. In the orientation test each call
 * works on what the previous one left, so the order of its steps matters.
 */
#include "battle/common/BattleStats.h"
#include "battle/common/ModelOrientation.h"
#include "battle/objects/GameObject.h"
#include "support/SampleLevelBattle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(BattleStats, GroupedNumbersDisplayValuesRewardsAndEffectTicks)
{
    struct Case {
        int32_t n;
        const char* text;
    };
    // INT32_MIN is the edge case: its magnitude does not fit in an int32_t, so plain negation
    // before grouping would overflow.
    const Case cases[] = {{-1234, "-1 234"}, {999, "999"},           {1000, "1 000"},
                          {0, "0"},          {1234567, "1 234 567"}, {INT32_MIN, "-2 147 483 648"}};
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(kv::formatGroupedNumber(c.n)), c.text);
    }
    // 1228800 is 300 * 4096 and shows as 30, which makes 40960 raw units per displayed point here.
    EXPECT_EQ(kv::toDisplayValue(1228800), 30);
    EXPECT_EQ(kv::scaleEventReward(25, 4), 11);
    EXPECT_EQ(kv::getUnitEffectTicks(26, 3), 186);
    EXPECT_EQ(kv::getUnitEffectTicks(26, 127), 150);
    EXPECT_EQ(kv::getUnitEffectTicks(5, 2), 372);
    EXPECT_EQ(kv::getUnitEffectTicks(5, 127), 360);
}

TEST(BattleStats, FarOffsetsAndInvisibility)
{
    EXPECT_FALSE(kv::isFarOffset(0, 0, 5, 5));
    EXPECT_TRUE(kv::isFarOffset(1, 0, 0, 3));
    // Only the last argument differs from the next line: -1 is still near, -2 is already far.
    EXPECT_FALSE(kv::isFarOffset(1, 0, -2, -1));
    EXPECT_TRUE(kv::isFarOffset(1, 0, -2, -2));
    EXPECT_FALSE(kv::isFarOffset(0, 1, 1, 2));
    kv::GameObject o;
    EXPECT_FALSE(o.isInvisible());
    o.flags |= 0x200000;
    EXPECT_TRUE(o.isInvisible());
}

TEST(ModelOrientation, TurningSpinsAboutTheVerticalAndSettlingEasesBack)
{
    float q[4] = {0.3f, 0.1f, 0.2f, 0.9f};
    uint8_t turned = 0;
    kv::turnModel(turned, q, true, 0.0f, 0.0f);
    EXPECT_EQ(turned, 1);
    EXPECT_FLOAT_EQ(q[3], 1.0f);
    EXPECT_FLOAT_EQ(q[1], 0.0f);
    // Quaternions carry the half angle: a turn of pi gives y = sin(pi/2) = 1 and w = cos(pi/2) =
    // 0.
    kv::turnModel(turned, q, true, 3.14159265f, 0.0f);
    EXPECT_NEAR(q[1], 1.0f, 1e-6);
    EXPECT_NEAR(q[3], 0.0f, 1e-6);

    // A quarter turn about y settles half-way along the great circle at t = 0.5.
    const float h = std::sqrt(0.5f);
    float r[4] = {0.0f, h, 0.0f, h};
    kv::ModelSettleState state;
    state.t = 0.5f;
    kv::settleModel(state, r, 0.1f);
    const float theta = std::acos(h);
    // theta is pi/4, so y becomes sin(pi/8), about 0.383. The blend uses t before it advances to
    // 0.6.
    EXPECT_NEAR(r[1], std::sin(0.5f * theta) / std::sin(theta) * h, 1e-6);
    EXPECT_FLOAT_EQ(state.t, 0.6f);
    state.turned = 1;
    const float before = r[1];
    kv::settleModel(state, r, 0.1f);
    EXPECT_EQ(r[1], before);
    state.turned = 0;
    state.t = 1.0f;
    kv::settleModel(state, r, 0.1f);
    EXPECT_EQ(r[3], 1.0f);
    EXPECT_EQ(r[1], 0.0f);
}

class ArenaRules : public battletest::SampleLevelBattle {};

TEST_F(ArenaRules, ExtraTimeMessageComesOnceOnItsTickAndPointsClampIntoTheArena)
{
    begin();
    ASSERT_EQ(kv::BattleConfig::getPlayTimeSeconds(), 180);
    ASSERT_EQ(kv::BattleConfig::getExtraManaTimeSeconds(), 60);
    // The last 60 of the 180 seconds begin at tick (180 - 60) * 60 = 7200, which twenty ticks from
    // 7190 cross.
    match.tick = 7190;
    listener.messages.clear();
    run(20);
    EXPECT_EQ(listener.messages, (std::vector<int>{2, 1}));

    const kv::Match::Position inside = match.clampToArena({65536, 12 * 65536});
    EXPECT_EQ(inside.x, 65536);
    EXPECT_EQ(inside.y, 12 * 65536);
    const kv::Match::Position left = match.clampToArena({-30 * 65536, 30 * 65536});
    EXPECT_EQ(left.x, static_cast<int32_t>(match.world->settings().words[14]));
    // 360448 is 5.5 in 16.16.
    EXPECT_EQ(left.y, match.getTeamTargetPosition(0).y + 360448);
    const kv::Match::Position low = match.clampToArena({30 * 65536, -40 * 65536});
    EXPECT_EQ(low.y, match.groundTop);
}

} // namespace
