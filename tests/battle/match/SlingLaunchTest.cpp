/*
 * Pins the arithmetic that turns a sling drag into a launch, fits the aim window and splits a
 * launch into a fan of pieces. Positions, speeds and angles are 16.16 fixed point, so 65536 is 1.0
 * and angles are in radians. Small cases state the rules with readable numbers, while two hash
 * digests fix the exact bits over wide input tables. A changed rounding step can therefore fail a
 * digest even when the tolerance checks still pass.
 */
#include "battle/match/SlingLaunch.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/util/Fnv1a.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(SlingLaunch, VelocityAnglesOfTheAxes)
{
    struct Case {
        int32_t vx, vy, angle;
    };
    // Angles run from the positive x axis, with pi/2 near 102943. The results are approximate,
    // such as 2 instead of 0, and those small errors are pinned as well. A zero velocity gives
    // pi/2, not 0.
    const Case cases[] = {{0, 0, 102943},        {65536, 0, 2},      {-65536, 0, 205884},
                          {0, -65536, -102943},  {65536, 65536, 51473}};
    for (const Case& c : cases) {
        EXPECT_EQ(kv::sling::velocityAngle(c.vx, c.vy), c.angle) << c.vx << "," << c.vy;
    }
    // Extreme values divide by nothing smaller than 4.
    EXPECT_NO_FATAL_FAILURE(kv::sling::velocityAngle(INT32_MIN, INT32_MIN));
}

TEST(SlingLaunch, WrapAndSine)
{
    using namespace kv::sling;
    // Each end of the range wraps to the opposite end, so PI and -PI swap, while values strictly
    // between them stay as they are. Wrapping twice is therefore not the same as wrapping once at
    // the ends.
    EXPECT_EQ(wrapAngle(PI), -PI);
    EXPECT_EQ(wrapAngle(PI - 1), PI - 1);
    EXPECT_EQ(wrapAngle(-PI), PI);
    EXPECT_EQ(wrapAngle(-PI + 1), -PI + 1);
    EXPECT_EQ(wrapAngle(TWO_PI + 5), 5);
    EXPECT_EQ(sine(0), 0);
    // A tolerance of 200 raw units is about 0.3 percent of 1.0.
    EXPECT_NEAR(sine(HALF_PI), 65536, 200);
    EXPECT_NEAR(sine(-HALF_PI), -65536, 200);
    EXPECT_NEAR(cosine(0), 65536, 200);
    EXPECT_NEAR(cosine(PI), -65536, 200);
}

kv::SlingContext context(int towers)
{
    // Fields not set here keep their defaults, among them topMargin, which the anchor test reads.
    kv::SlingContext c;
    c.slingX = -18 * 65536;
    c.bottomY = kv::BattleConfig::getSlingBottomY() * 65536;
    c.targetY = 2 * 65536;
    c.boundTowers = towers;
    return c;
}

TEST(SlingLaunch, HalfUnitPullIsNoLaunchOneRawMoreIs)
{
    const kv::SlingLimits limits = kv::SlingLimits::forUnit(-1);
    // These are 0.9 and 0.7 in fixed point. The minimum is the larger number, so the pair is not
    // an ordered interval.
    EXPECT_EQ(limits.minAngle, 58982);
    EXPECT_EQ(limits.maxAngle, 45875);
    // The pull is anchor minus drag, here 32768 or 0.5. The threshold is strict: exactly 0.5 gives
    // no launch, and a refused launch has its fields zeroed.
    const kv::SlingLaunch none = kv::sling::computeLaunch(0, limits, context(3), 32768, 0, 0, 0);
    EXPECT_EQ(none.valid, 0);
    EXPECT_EQ(none.velX | none.velY | none.angle | none.power, 0);
    const kv::SlingLaunch one = kv::sling::computeLaunch(0, limits, context(3), 32769, 0, 0, 0);
    EXPECT_EQ(one.valid, 1);
    // Side 1 pulls the other way.
    EXPECT_EQ(kv::sling::computeLaunch(1, limits, context(3), -32769, 0, 0, 0).valid, 1);
    EXPECT_EQ(kv::sling::computeLaunch(1, limits, context(3), 32769, 0, 0, 0).valid, 0);
}

TEST(SlingLaunch, LevelPullFullPowerAndLostTowers)
{
    kv::SlingLimits limits{0, 0, 2 * 65536, 12 * 65536};
    // A level pull measures pi/2 here, whereas velocityAngle gives about 0 for a level velocity,
    // so the two angles must not be mixed.
    EXPECT_EQ(kv::sling::pullAngle(65536, 0), 102944 - 1); // within rounding of pi/2
    const kv::SlingLaunch full = kv::sling::computeLaunch(0, limits, context(3), 8 * 65536, 0, 0, 0);
    EXPECT_EQ(full.power, 65536);
    EXPECT_NEAR(full.dirX, 65536, 200);
    EXPECT_NEAR(full.dirY, 0, 200);
    // The velocity is the direction times a speed of 12, so the allowed error grows by the same
    // factor.
    EXPECT_NEAR(full.velX, 12 * 65536, 12 * 200);
    const kv::SlingLaunch lost = kv::sling::computeLaunch(0, limits, context(1), 8 * 65536, 0, 0, 0);
    EXPECT_GT(lost.velX, full.velX);
    // Going from three bound towers to one adds 0.5 to the launch speed.
    EXPECT_NEAR(lost.velX - full.velX, 32768, 200);
}

// Bit-exact table of drags for both sides; side 1 mirrors side 0.
TEST(SlingLaunch, LaunchAndWindowDigestOverDrags)
{
    // The digest depends on configuration values, so they are put back to defaults in case an
    // earlier test changed them.
    kv::BattleConfig::resetDefaults();
    Fnv1a64 h;
    int launches = 0;
    for (int unit : {-1, 0, 5, 56}) {
        const kv::SlingLimits limits = kv::SlingLimits::forUnit(unit);
        // The steps do not divide 65536, so the drags land on fractional positions and exercise
        // rounding.
        for (int32_t dx = -6 * 65536; dx <= 6 * 65536; dx += 47000) {
            for (int32_t dy = -7 * 65536; dy <= 7 * 65536; dy += 53000) {
                for (int towers : {3, 1}) {
                    const kv::SlingContext c = context(towers);
                    const kv::SlingLaunch a = kv::sling::computeLaunch(0, limits, c, -18 * 65536, 0,
                                                                       -18 * 65536 + dx, dy);
                    // The x positions are mirrored and y is kept, so power and the vertical parts
                    // must match while velX and the angle change sign.
                    const kv::SlingLaunch b = kv::sling::computeLaunch(1, limits, c, 18 * 65536, 0,
                                                                       18 * 65536 - dx, dy);
                    ASSERT_EQ(a.valid, b.valid);
                    EXPECT_EQ(a.power, b.power);
                    EXPECT_EQ(a.dirY, b.dirY);
                    EXPECT_EQ(a.velY, b.velY);
                    EXPECT_EQ(a.velX, -b.velX);
                    EXPECT_EQ(a.angle, -b.angle);
                    launches += a.valid;
                    for (int32_t v : {a.angle, a.power, a.dirX, a.dirY, a.velX, a.velY}) {
                        h.addInt32(v);
                    }
                    for (int side : {0, 1}) {
                        kv::SlingContext sc = c;
                        sc.slingX = side == 0 ? -18 * 65536 : 18 * 65536;
                        sc.prototypeScaleX = 0.5f + static_cast<float>(towers) * 0.4f;
                        // updateAimWindow changes the window in place. It is hashed whether or not
                        // the call succeeds, so the values left after a refusal are pinned too.
                        kv::AimWindow w{sc.slingX + dx / 3, dy, sc.slingX + dx, -dy / 2};
                        int32_t shift = 0;
                        const bool ok = kv::sling::updateAimWindow(side, unit, limits, sc, w, towers == 1, &shift);
                        h.addInt32(ok);
                        h.addInt32(shift);
                        for (int32_t v : {w.anchorX, w.anchorY, w.dragX, w.dragY}) {
                            h.addInt32(v);
                        }
                    }
                }
            }
        }
    }
    // Guards against a table in which nearly every drag is refused and the digest covers little
    // but zeros.
    EXPECT_GT(launches, 100);
    EXPECT_EQ(h.value(), 8065481108352351189ull);
}

TEST(SlingLaunch, AnchorAboveTheTopIsClampedOrRefused)
{
    const kv::SlingLimits limits = kv::SlingLimits::forUnit(-1);
    const kv::SlingContext c = context(3);
    kv::AimWindow w{c.slingX, 10 * 65536, c.slingX - 2 * 65536, 9 * 65536};
    // A copy is used because the call may write to the window. With the flag at 1 an anchor that
    // is too high is refused; with 0 it is pulled down to the limit.
    kv::AimWindow refused = w;
    EXPECT_FALSE(kv::sling::updateAimWindow(0, -1, limits, c, refused, 1, nullptr));
    EXPECT_TRUE(kv::sling::updateAimWindow(0, -1, limits, c, w, 0, nullptr));
    EXPECT_LE(w.anchorY, c.targetY + c.topMargin);
}

TEST(SlingLaunch, FarAnchorSnapsAndShortensThePullByAtMostHalf)
{
    const kv::SlingLimits limits = kv::SlingLimits::forUnit(-1);
    const kv::SlingContext c = context(3);
    for (int32_t far : {5 * 65536, 20 * 65536, 200 * 65536}) {
        kv::AimWindow w{c.slingX + far, 0, c.slingX + far - 4 * 65536, 0};
        kv::sling::updateAimWindow(0, -1, limits, c, w, 0, nullptr);
        EXPECT_EQ(w.anchorX, c.slingX);
        const int32_t pull = w.anchorX - w.dragX;
        EXPECT_LE(pull, 4 * 65536);
        // However far the anchor was, the 4.0 pull keeps at least 2.0; the 2 raw units allow for
        // rounding.
        EXPECT_GE(pull, 2 * 65536 - 2);
    }
}

} // namespace

TEST(SlingLaunch, SplitPiecesFanAroundTheLaunch)
{
    using namespace kv::sling;
    const int32_t vx = 10 * 65536;
    const int32_t vy = 6 * 65536;
    const float launchAngle = std::atan2(6.0f, 10.0f);
    for (int v = 0; v < SPLIT_COUNT; ++v) {
        const SplitLaunch s = splitLaunch(v, 3 * 65536, -65536, vx, vy);
        EXPECT_EQ(s.x, 3 * 65536);
        EXPECT_EQ(s.y, -65536);
        const float angle = std::atan2(static_cast<float>(s.vy), static_cast<float>(s.vx));
        // Piece 7 flies along the launch and each step turns by 1/32 radian, so piece 0 is at
        // -7/32, about -0.22. The speed stays the same for each piece.
        EXPECT_NEAR(angle - launchAngle, (v - 7) / 32.0f, 0.01f) << v;
        EXPECT_NEAR(std::hypot(s.vx / 65536.0f, s.vy / 65536.0f), std::hypot(10.0f, 6.0f), 0.05f) << v;
    }
    // Out of range takes the nearest variant; the arithmetic is pinned.
    const SplitLaunch low = splitLaunch(-3, 0, 0, vx, vy);
    const SplitLaunch first = splitLaunch(0, 0, 0, vx, vy);
    EXPECT_EQ(low.vx, first.vx);
    EXPECT_EQ(splitLaunch(99, 0, 0, vx, vy).vy, splitLaunch(SPLIT_COUNT - 1, 0, 0, vx, vy).vy);
    Fnv1a64 digest;
    for (int v = 0; v < SPLIT_COUNT; ++v) {
        // The ends of the int32 range exercise overflow handling. INT32_MIN must not be added,
        // since -x would itself overflow.
        for (const int32_t x : {-INT32_MAX, -5 * 65536, 0, 7 * 65536 + 123, INT32_MAX}) {
            const SplitLaunch s = splitLaunch(v, 0, 0, x, -x / 3);
            digest.addInt32(s.vx);
            digest.addInt32(s.vy);
        }
    }
    EXPECT_EQ(digest.value(), 13456602816277231935ull);
}
