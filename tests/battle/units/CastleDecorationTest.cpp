/*
 * Checks the castle gate, face and eyes: first the functions that turn a tick and a side into an
 * angle or eye value, then the unit update that applies them to objects bound to a team. The
 * motion hangs on fixed match ticks, with side 1 running five ticks behind side 0.
 */
#include "battle/match/MatchTeam.h"
#include "battle/match/MatchUnitList.h"
#include "battle/units/CastleDecoration.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "support/UnitBattleFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using kv::CastleDecoration;

constexpr float kHalfPi = 1.57079632679f;

// The gate turns for 60 ticks from tick 255 on side 0, its angle being a quarter turn times 1 -
// bounce(u). At tick 267, u is 12 / 60 = 0.2 and the bounce 6.25 * 0.04 = 0.25, so three quarters
// of the angle remain. Mirroring flips the sign.
TEST(CastleDecoration, GateSwingsOpenWithABounceAfterItsSidesStart)
{
    struct Case {
        int32_t tick;
        int side;
        bool mirrored;
        float angle;
    };
    const Case cases[] = {
        {0, 0, false, kHalfPi},
        {255, 0, false, kHalfPi},
        {255 + 12, 0, false, kHalfPi * (1.0f - 6.25f * 0.04f)},     // u = 0.2
        {255 + 30, 0, false, kHalfPi * (1.0f - 0.8125f)},           // u = 0.5, second arc
        {255 + 51, 0, false, kHalfPi * (1.0f - (6.25f * 0.0025f + 0.9375f))},  // u = 0.85
        {255 + 60, 0, false, 0.0f},
        {260, 1, false, kHalfPi},                                   // side 1 starts 5 later
        {260 + 30, 1, false, kHalfPi * (1.0f - 0.8125f)},
        {200, 0, true, -kHalfPi},
        {260 + 30, 1, true, -kHalfPi * (1.0f - 0.8125f)},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(CastleDecoration::gateAngle(c.tick, c.side, c.mirrored), c.angle, 1e-5f)
            << c.tick << " side " << c.side;
    }
    EXPECT_EQ(CastleDecoration::bounce(1.0f), 1.0f);
    EXPECT_EQ(CastleDecoration::bounce(0.0f), 0.0f);
}

// The face starts 70 ticks after the gate and takes 15, its angle shrinking with the square of 1 -
// u. One tick after it has turned in, the function returns false and gives no more intro angle.
TEST(CastleDecoration, FaceTurnsInWithAnEaseOutThenEyesOpenAndBlink)
{
    float angle = 0.0f;
    ASSERT_TRUE(CastleDecoration::introFaceAngle(255 + 70, 0, angle));
    EXPECT_FLOAT_EQ(angle, kHalfPi);
    ASSERT_TRUE(CastleDecoration::introFaceAngle(260 + 70, 1, angle));
    EXPECT_FLOAT_EQ(angle, -kHalfPi);
    ASSERT_TRUE(CastleDecoration::introFaceAngle(255 + 70 + 5, 0, angle));  // u = 1/3: 5/9 of the way
    EXPECT_NEAR(angle, kHalfPi * 4.0f / 9.0f, 1e-5f);
    ASSERT_TRUE(CastleDecoration::introFaceAngle(255 + 85, 0, angle));
    EXPECT_NEAR(angle, 0.0f, 1e-6f);
    EXPECT_FALSE(CastleDecoration::introFaceAngle(255 + 86, 0, angle));

    EXPECT_EQ(CastleDecoration::eyeValue(255 + 89, 0), 0.0f);
    EXPECT_EQ(CastleDecoration::eyeValue(255 + 90, 0), 1.0f);
    EXPECT_EQ(CastleDecoration::eyeValue(260 + 89, 1), 0.0f);
    int shut = 0;
    // 600 ticks hold three whole blink periods, so the total of 18 does not depend on where in a
    // period the blink falls.
    for (int32_t t = 345; t < 345 + 600; ++t) {
        shut += CastleDecoration::eyeValue(t, 0) == 0.0f ? 1 : 0;
    }
    EXPECT_EQ(shut, 3 * 6);  // a short blink every 200 ticks
}

kv::LevelSource decorationPrototypes()
{
    kv::LevelSource source;
    source.objects.push_back(battletest::unitPrototype(1, "UNIT0"));
    return source;
}

// The unit update turns the bound gate and face and feeds the eye value
// into the smoothed intensities; a sinking goal lifts the gate.
TEST(CastleDecoration, UnitUpdateDrivesTheBoundPieces)
{
    kv::BattleConfig::resetDefaults();
    battletest::UnitBattle b{decorationPrototypes()};
    ASSERT_TRUE(b.ready);
    kv::ObjectTransform t;
    kv::GameObject* gate = b.world().createObject(b.world().objects(), 0, t, false, 0);
    gate->name = "GATE0";
    kv::GameObject* face = b.world().createObject(b.world().objects(), 0, t, false, 0);
    face->name = "FACE0";
    kv::MatchTeam& team = b.match.teams[0];
    // Binding finds the pieces by name, so the names have to be set before it.
    team.bindLevelObjects(&b.world());
    ASSERT_EQ(team.gate, gate);
    ASSERT_EQ(team.face, face);

    b.match.tick = 255 + 30;
    b.step();
    const float gateAngle = CastleDecoration::gateAngle(255 + 30, 0, false);
    // The rotation is a quaternion about z, hence half the angle, and the gate's angle goes in
    // negated.
    EXPECT_NEAR(gate->transform.rotation[2], std::sin(-gateAngle * 0.5f), 1e-6f);
    EXPECT_NEAR(gate->transform.rotation[3], std::cos(-gateAngle * 0.5f), 1e-6f);
    EXPECT_NEAR(face->transform.rotation[2], std::sin(kHalfPi * 0.5f), 1e-6f);
    EXPECT_EQ(b.match.units->intensity[2], 0.0f);

    b.match.tick = 255 + 85;
    // Seven steps cover ticks 340 to 346 and the eyes of side 0 open at 345, so two steps smooth
    // toward 1.0, each closing half the gap: 0.5, then 0.75.
    b.step(7);
    EXPECT_NEAR(face->transform.rotation[2], 0.0f, 1e-6f);  // turned in, nothing to watch
    EXPECT_FLOAT_EQ(b.match.units->intensity[2], 0.75f);     // two smoothing steps toward open
    EXPECT_EQ(b.match.units->intensity[3], 0.0f);            // side 1 opens five ticks later
    const float y = gate->transform.position[1];
    kv::CastleDecoration::raiseGate(team);
    EXPECT_FLOAT_EQ(gate->transform.position[1], y + 6553.0f / 65536.0f);
}

} // namespace
