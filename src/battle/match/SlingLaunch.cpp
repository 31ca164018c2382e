/*
 * Computes sling shots in 16.16 fixed point, where 65536 is 1.0. updateAimWindow first fits the
 * anchor and drag point into the allowed area, then computeLaunch turns the pull between them into
 * angle, power and velocity, and splitLaunch can fan that velocity out. The two aiming steps share
 * pullAngle and the same angle clamp, so the window is fitted for the angle that will be launched.
 * Side 1 is calculated as a mirror image of side 0. Rounding and the order of operations are part
 * of the result, because separate machines must reach identical bits.
 */
#include "battle/match/SlingLaunch.h"

#include "battle/common/FixedConvert.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "physics/common/b2Math.h"

namespace kv {

namespace {

// Products in 64 bits, results kept as their low 32 bits.
int32_t slingLow(int64_t v)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

int32_t slingMulShift(int32_t a, int32_t b, int shift)
{
    // The shift rounds towards minus infinity, unlike a division: -1 times 1 shifted by 16 gives
    // -1, not 0.
    return slingLow((static_cast<int64_t>(a) * b) >> shift);
}

// (num << 32) / den taken >> 16: a 16.16 quotient.
int32_t slingQuotient(int32_t num, int32_t den)
{
    if (den == 0) {
        return 0;
    }
    // The shift goes through unsigned because shifting a negative signed value left is not defined
    // in older C++. For example, 1.0 / 2.0 gives 32768.
    const int64_t wide = static_cast<int64_t>(static_cast<uint64_t>(static_cast<int64_t>(num)) << 32);
    return slingLow((wide / den) >> 16);
}

// The shared odd polynomial of both arctangents.
int32_t slingArcPolynomial(int32_t r)
{
    // Evaluates about 0.196 r^3 - 0.982 r. For r = 65536 that is 12864 - 64336 = -51472, a
    // negative quarter turn of pi, to which the callers add their quadrant offset.
    const int64_t r16 = static_cast<int64_t>(r) * 65536;
    const int64_t r2 = (r16 * r) >> 32;
    const int64_t r3 = (r2 * r16) >> 32;
    return slingLow(((r3 * 12864) >> 16) - ((static_cast<int64_t>(r) * 64336) >> 16));
}

int32_t slingAbs(int32_t v)
{
    return v < 0 ? slingLow(-static_cast<int64_t>(v)) : v;
}

int32_t slingClampAngle(int32_t a, const SlingLimits& limits)
{
    // The maximum is measured back from straight up: 0.7 allows angles up to about 2.44 rad. The
    // minimum is applied last and wins if the two limits cross.
    const int32_t upper = slingLow(static_cast<int64_t>(sling::PI) - limits.maxAngle);
    if (a > upper) {
        a = upper;
    }
    if (a < limits.minAngle) {
        a = limits.minAngle;
    }
    return a;
}

} // namespace

SlingLimits SlingLimits::forUnit(int32_t unit)
{
    if (unit >= 0 && unit < BattleConfig::UNIT_COUNT) {
        const UnitConfig& config = BattleConfig::getUnit(unit);
        if (config.m_loaded != 0) {
            return {fixed(config.m_slingMinAngle), fixed(config.m_slingMaxAngle), fixed(config.m_slingMinVelocity),
                    fixed(config.m_slingMaxVelocity)};
        }
    }
    return {fixed(0.9f), fixed(0.7f), fixed(2.0f), 0};
}

namespace sling {

// Uses the ratio of difference to sum of the coordinates, which stays within -1 to 1, instead of y
// / x. The added 4 keeps the denominator above zero for an empty pull. With x = y = 65536 the
// ratio is almost 0 and the result is 51471 + 102944 = 154415, three quarters of pi.
int32_t pullAngle(int32_t x, int32_t y)
{
    const int64_t num = (y >= 1 ? static_cast<int64_t>(x) + 4 : -4 - static_cast<int64_t>(x)) - y;
    const int64_t den = static_cast<int64_t>(x) + slingAbs(y) + 4;
    const int32_t r = den != 0 ? slingLow((static_cast<int64_t>(static_cast<uint64_t>(num) << 32) / den) >> 16) : 0;
    return slingLow(static_cast<int64_t>(QUARTER_PI) + slingArcPolynomial(r) + (y >= 1 ? HALF_PI : 0));
}

// The two ends swap sign: PI comes back as -205887 and -PI as 205887. The negative branch negates
// in 64 bits so that the smallest int32 does not overflow.
int32_t wrapAngle(int32_t t)
{
    if (t >= 0) {
        const int32_t m = t % TWO_PI;
        return m >= PI ? m - TWO_PI : m;
    }
    const int32_t m = static_cast<int32_t>((-static_cast<int64_t>(t)) % TWO_PI);
    return m < PI ? -m : TWO_PI - m;
}

// Fits a parabola through the zeros at 0 and +/-pi, then blends in 0.225 of its signed square to
// reduce the error. The input must already be wrapped, as the parabola keeps falling beyond pi.
// The peak is slightly low: sine(HALF_PI) is 65532, not 65536.
int32_t sine(int32_t x)
{
    const int32_t ax = slingAbs(x);
    const int32_t inner = slingLow((static_cast<int64_t>(x) * (-26561 * 65536)) >> 32);
    const int32_t y = slingLow(static_cast<int64_t>(slingMulShift(x, 83443, 16)) + slingMulShift(inner, ax, 16));
    const int32_t ay = slingAbs(y);
    const int32_t square = slingMulShift(ay, y, 16);
    return slingLow(static_cast<int64_t>(y) + slingMulShift(slingLow(static_cast<int64_t>(square) - y), 14746, 16));
}

int32_t cosine(int32_t t)
{
    // The offset is one raw unit less than HALF_PI; swapping in the constant would change result
    // bits.
    return sine(wrapAngle(slingLow(static_cast<int64_t>(t) + 102943)));
}

// Zero lies along positive x here, not downwards as in pullAngle. A velocity straight up gives
// 102943, and a negative vy mirrors the angle to the negative side.
int32_t velocityAngle(int32_t vx, int32_t vy)
{
    const int64_t ay = slingAbs(vy);
    const int64_t num = vx >= 0 ? vx - (ay + 4) : vx + (ay + 4);
    const int64_t den = static_cast<int64_t>(slingAbs(vx)) + ay + 4;
    const int32_t r = slingLow((static_cast<int64_t>(static_cast<uint64_t>(num) << 32) / den) >> 16);
    const int32_t t = slingLow(static_cast<int64_t>(slingArcPolynomial(r)) + (vx < 0 ? HALF_PI : 0));
    return vy >= 0 ? slingLow(static_cast<int64_t>(t) + QUARTER_PI) : slingLow(-static_cast<int64_t>(t) - QUARTER_PI);
}

SlingLaunch computeLaunch(int side, const SlingLimits& limits, const SlingContext& context, int32_t anchorX,
                          int32_t anchorY, int32_t dragX, int32_t dragY)
{
    SlingLaunch launch;
    // The shot goes opposite to the drag, from the drag point towards the anchor.
    int32_t x = slingLow(static_cast<int64_t>(anchorX) - dragX);
    const int32_t y = slingLow(static_cast<int64_t>(anchorY) - dragY);
    if (side == 1) {
        x = slingLow(-static_cast<int64_t>(x));
    }
    // A pull of 0.5 or less, or one in the wrong direction, returns the zeroed launch with valid
    // still 0.
    if (x <= 32768) {
        return launch;
    }
    int32_t length = b2Vec2(b2Fixed::fromRaw(x), b2Fixed::fromRaw(y)).Length().raw();
    const int32_t a = slingClampAngle(pullAngle(x, y), limits);
    launch.angle = a;
    // With angle 0 pointing down, x takes the sine and y the negated cosine; the pull's length was
    // taken before the angle was clamped and is unaffected by it.
    launch.dirX = sine(wrapAngle(a));
    launch.dirY = slingLow(-static_cast<int64_t>(cosine(a)));
    if (length > 393216) {
        length = 393216;
    }
    // Length is capped at 6.0, so dividing by 6 gives 0 to 1.0: a pull of 3.0 is 196608 / 6 =
    // 32768, half power.
    launch.power = length / 6;
    // Each tower slot missing from three adds 0.25 to the top speed before scaling, so one bound
    // tower means 0.5 more.
    const int32_t lost = 3 - context.boundTowers;
    const int32_t vMax = slingMulShift(slingLow(static_cast<int64_t>(limits.maxVelocity) + lost * 16384),
                                       context.speedScale, 16);
    const int32_t vMin = limits.minVelocity;
    int32_t speed = slingLow(static_cast<int64_t>(vMin) +
                             slingMulShift(launch.power, slingLow(static_cast<int64_t>(vMax) - vMin), 16));
    // Steep shots fly faster: the factor is 1.2 * (dirY + 0.6), about 1.92 straight up. It passes
    // 1.0 once dirY exceeds roughly 0.233; flatter shots keep their speed because of the lower
    // bound of 1.0.
    const int32_t boost = slingMulShift(slingLow(static_cast<int64_t>(launch.dirY) + 39321), 78643, 16);
    speed = slingMulShift(boost > 65536 ? boost : 65536, speed, 16);
    launch.velX = slingMulShift(speed, launch.dirX, 16);
    launch.velY = slingMulShift(speed, launch.dirY, 16);
    launch.valid = 1;
    if (side == 1) {
        launch.velX = slingLow(-static_cast<int64_t>(launch.velX));
        launch.dirX = slingLow(-static_cast<int64_t>(launch.dirX));
        launch.angle = slingLow(-static_cast<int64_t>(launch.angle));
    }
    return launch;
}

namespace {

// Steps 5 to 7 of the window fit: below the top, above the floor margin,
// the drag point no higher than 6.0 over the target.
bool slingClampVertical(AimWindow& w, int32_t top, int32_t floor, int32_t dragCeiling, bool refuseAbove)
{
    // Anchor and drag point move together here, which preserves the pull. The final ceiling moves
    // the drag point alone and so can change the angle.
    if (w.anchorY > top) {
        if (refuseAbove) {
            return false;
        }
        w.dragY = slingLow(static_cast<int64_t>(w.dragY) + top - w.anchorY);
        w.anchorY = top;
    }
    if (w.anchorY < floor) {
        w.dragY = slingLow(static_cast<int64_t>(w.dragY) + floor - w.anchorY);
        w.anchorY = floor;
    }
    if (w.dragY > dragCeiling) {
        w.dragY = dragCeiling;
    }
    return true;
}

} // namespace

bool updateAimWindow(int side, int32_t unit, const SlingLimits& limits, const SlingContext& context, AimWindow& w,
                     int flags, int32_t* shift)
{
    if (shift != nullptr) {
        *shift = 0;
    }
    const int32_t X = context.slingX;
    // Horizontal: the anchor snaps to the sling; one far behind it shortens the pull.
    bool shorten = false;
    int32_t d = 0;
    if (side == 0) {
        const int32_t lo = slingLow(static_cast<int64_t>(X) - 32768);
        if (w.anchorX < lo) {
            w.anchorX = lo;
        } else if (w.anchorX > slingLow(static_cast<int64_t>(X) + 229376)) {
            shorten = true;
            d = slingLow(static_cast<int64_t>(w.anchorX) - lo);
        }
    } else {
        const int32_t hi = slingLow(static_cast<int64_t>(X) + 32768);
        if (w.anchorX > hi) {
            w.anchorX = hi;
        } else if (w.anchorX < slingLow(static_cast<int64_t>(X) - 229376)) {
            shorten = true;
            d = slingLow(static_cast<int64_t>(hi) - w.anchorX);
        }
    }
    if (shorten) {
        // The factor is 5 / d, held between 0.5 and 1.0. An anchor 7.5 past the sling gives d =
        // 8.0 and a factor near 0.625. Scaling about the anchor shortens the pull without turning
        // it.
        const int32_t q = slingMulShift(d, 13107, 16);
        int64_t k = q != 0 ? ((int64_t{1} << 48) / q) >> 16 : 0;
        k = k < 32768 ? 32768 : (k > 65536 ? 65536 : k);
        const int32_t kk = static_cast<int32_t>(k);
        w.dragX = slingLow(static_cast<int64_t>(w.anchorX) +
                           slingMulShift(kk, slingLow(static_cast<int64_t>(w.dragX) - w.anchorX), 16));
        w.dragY = slingLow(static_cast<int64_t>(w.anchorY) +
                           slingMulShift(kk, slingLow(static_cast<int64_t>(w.dragY) - w.anchorY), 16));
    }
    // The drag point must move before anchorX is overwritten, since the offset is taken from the
    // old anchor.
    w.dragX = slingLow(static_cast<int64_t>(w.dragX) + X - w.anchorX);
    w.anchorX = X;

    int32_t margin;
    if (unit == 56) {
        margin = 294912;
    } else if (unit < 0) {
        margin = 98304;
    } else {
        // The margin grows with the unit's scale and joins up at both ends: 2.5 below scale 1.0,
        // scale + 1.5 up to 2.0, then 3.5. A scale of 1.5 gives 3.0.
        const int32_t z = fixed(context.prototypeScaleX);
        margin = z < 65536 ? 163840 : (z < 131072 ? slingLow(static_cast<int64_t>(z) + 98304) : 229376);
    }
    const int32_t bottom = context.bottomY;
    const int32_t top = slingLow(static_cast<int64_t>(context.targetY) + context.topMargin);
    const int32_t floor = slingLow(static_cast<int64_t>(bottom) + margin);
    const int32_t dragCeiling = slingLow(static_cast<int64_t>(context.targetY) + 393216);

    // The pull crosses the floor line or the top line between its two points. If it is also nearly
    // vertical or slightly reversed, the drag point is set 32833 behind the anchor, just over the
    // 32768 that computeLaunch needs for a launch.
    const bool crossing = (w.dragY < bottom && bottom < w.anchorY) || (w.anchorY < top && top < w.dragY);
    if (side == 0) {
        if (static_cast<int64_t>(w.anchorX) - 32768 < w.dragX && w.dragX < static_cast<int64_t>(w.anchorX) + 262144 &&
            crossing) {
            w.dragX = slingLow(static_cast<int64_t>(w.anchorX) - 32833);
        }
    } else if (static_cast<int64_t>(w.anchorX) - 262144 < w.dragX &&
               w.dragX < static_cast<int64_t>(w.anchorX) + 32768 && crossing) {
        w.dragX = slingLow(static_cast<int64_t>(w.anchorX) + 32833);
    }
    // A refusal leaves the horizontal changes above in the window.
    if (!slingClampVertical(w, top, floor, dragCeiling, (flags & 1) != 0)) {
        return false;
    }

    const int32_t px = side == 0 ? slingLow(static_cast<int64_t>(w.anchorX) - w.dragX)
                                 : slingLow(static_cast<int64_t>(w.dragX) - w.anchorX);
    // A pull without forward reach has no angle to fit. The window still counts as usable, though
    // computeLaunch yields no launch from it.
    if (px <= 0) {
        return true;
    }
    const int32_t py = slingLow(static_cast<int64_t>(w.anchorY) - w.dragY);
    const int32_t c = slingClampAngle(pullAngle(px, py), limits);
    int32_t s = 0;
    if (c < 102976) {
        if (c > 102910) {
            return true; // level aim
        }
        // Aiming down: num / den is the drop per unit sideways, and the path needs room for three
        // units of it above the floor. A slope of 1 with 2.0 of room needs 3.0, so the window
        // rises by 1.0.
        const int32_t num = slingLow(-static_cast<int64_t>(sine(wrapAngle(slingLow(static_cast<int64_t>(c) - 102943)))));
        const int32_t den = sine(wrapAngle(c));
        if (den == 0) {
            return true; // no slope to keep clear of
        }
        const int32_t t = slingQuotient(num, den);
        const int32_t room = slingLow(static_cast<int64_t>(w.anchorY) - floor);
        const int32_t rise = slingLow(3 * static_cast<int64_t>(t));
        if (rise <= room) {
            return true;
        }
        s = slingLow(static_cast<int64_t>(rise) - room);
    } else {
        const int32_t den = sine(wrapAngle(c));
        if (den == 0) {
            return true;
        }
        const int64_t numerator = static_cast<int64_t>(static_cast<uint64_t>(
                                      static_cast<int64_t>(sine(wrapAngle(slingLow(static_cast<int64_t>(c) - 102943)))))
                                  << 32);
        const int64_t t = numerator / den;
        // Aiming up needs one and a half times the slope below the top. A slope of 1 with 1.0 of
        // room gives a shift of -0.5, downwards.
        const int32_t h = slingLow((2 * (t >> 16) + (t >> 16)) >> 1);
        const int32_t room = slingLow(static_cast<int64_t>(top) - w.anchorY);
        if (h <= room) {
            return true;
        }
        s = slingLow(static_cast<int64_t>(room) - h);
    }
    w.anchorY = slingLow(static_cast<int64_t>(w.anchorY) + s);
    w.dragY = slingLow(static_cast<int64_t>(w.dragY) + s);
    // The shift may have pushed the window past the opposite edge, so it is clamped again, this
    // time without refusing. The reported shift is the one from before this clamp.
    slingClampVertical(w, top, floor, dragCeiling, false);
    if (shift != nullptr) {
        *shift = s;
    }
    return true;
}

SplitLaunch splitLaunch(int variant, int32_t startX, int32_t startY, int32_t velX, int32_t velY)
{
    const int v = variant < 0 ? 0 : (variant >= SPLIT_COUNT ? SPLIT_COUNT - 1 : variant);
    // The turn is in steps of 2048, 1/32 rad: variant 7 gives 0 and variant 15 gives 16384, a
    // quarter radian.
    const int32_t turn = (v - (SPLIT_COUNT - 2) / 2) * 2048;
    const int32_t s = sine(wrapAngle(turn));
    const int32_t c = cosine(turn);
    SplitLaunch out;
    out.x = startX;
    out.y = startY;
    // Rotates the velocity by the turn. Even variant 7 comes out marginally slower than the input,
    // because cosine(0) is 65533 here.
    out.vx = slingLow(static_cast<int64_t>(slingMulShift(velX, c, 16)) - slingMulShift(velY, s, 16));
    out.vy = slingLow(static_cast<int64_t>(slingMulShift(velX, s, 16)) + slingMulShift(velY, c, 16));
    return out;
}

} // namespace sling

} // namespace kv
