/*
 * Fixes the arithmetic of the 16.16 number type bit by bit: rounding direction, wrap-around,
 * division by zero, float conversion and the raw values of the physics constants. Most tests run a
 * table of raw operands through an operator and compare the raw result, including the extremes of
 * the 32-bit range. The exact expectations in the shape tests follow from these rules, so a change
 * in one rounding step here would shift results there too.
 */
#include "physics/common/b2Fixed.h"
#include "physics/common/b2Settings.h"
#include "support/physics/FixedTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{

using physics_test::kMin;
using physics_test::kMax;

using physics_test::F;

// Builds a float from its bit pattern, for values beside a limit that are awkward to write as
// decimals. Copying the bytes avoids reading an integer through a float pointer, which the
// language does not define.
float floatFromBits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Operands and result are raw values, so 65536 stands for 1.0.
struct BinaryCase
{
    int32_t a;
    int32_t b;
    int32_t expected;
};

TEST(b2FixedTest, ProductFloorsAndTruncates)
{
    // The product is formed in 64 bits, shifted right by 16 and cut to 32 bits. For 3 × 21845 that
    // is 65535 >> 16 = 0, one short of a raw unit.
    const BinaryCase cases[] = {
        {98304, 98304, 147456},      // 1.5 × 1.5 = 2.25
        {-32768, 32769, -16385},     // exact −16384.5 rounds toward −∞
        {3, 21845, 0},
        {65536, -1, -1},             // floor, not toward zero
        {-1, 1, -1},
        {kMax, kMax, -65536},        // 64-bit product kept, low 32 bits of the shift
        {kMin, kMin, 0},
        {kMin, 65536, kMin},
        {kMin, -65536, kMin},        // 32768.0 wraps back to the most negative value
        {0x7FFF0000, 131072, -131072},
    };
    for (const BinaryCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.a << " * " << c.b);
        EXPECT_EQ((F(c.a) * F(c.b)).raw(), c.expected);
        EXPECT_EQ((F(c.b) * F(c.a)).raw(), c.expected);
        // The compound operator has to agree with the binary one bit for bit.
        b2Fixed x = F(c.a);
        x *= F(c.b);
        EXPECT_EQ(x.raw(), c.expected);
    }
}

// 3 × 21845 is 65535. Its floor after the shift is 0, but -65535 floors to -1, so moving a minus
// sign across a product changes results by one raw unit.
TEST(b2FixedTest, NegationBeforeProductDiffers)
{
    // (−s) × x floors the negated product; −(s × x) negates the floor.
    EXPECT_EQ(((-F(3)) * F(21845)).raw(), -1);
    EXPECT_EQ((-(F(3) * F(21845))).raw(), 0);
}

TEST(b2FixedTest, DoublingAndHalvingAreShifts)
{
    const b2Fixed two = b2Fixed::fromInt(2);
    const b2Fixed half = F(32768);
    for (int32_t raw : {0, 1, -1, 3, -3, 65537, kMax, kMin, 0x40000000, -0x40000001})
    {
        SCOPED_TRACE(raw);
        // The shift is done on an unsigned value so that the expected result wraps without signed
        // overflow: 0x40000000 doubles to kMin.
        EXPECT_EQ((F(raw) * two).raw(), static_cast<int32_t>(static_cast<uint32_t>(raw) << 1));
        // The right shift floors, so -1 stays -1 and -3 becomes -2.
        EXPECT_EQ((F(raw) * half).raw(), raw >> 1);
    }
}

TEST(b2FixedTest, QuotientTruncatesThenFloors)
{
    // The dividend is shifted left by 32, divided in 64 bits and shifted back by 16. For -1 / 3
    // the division gives -1431655765, and the shift floors -21845.3 to -21846, while the positive
    // case gives 21845.
    const BinaryCase cases[] = {
        {65536, 196608, 21845},      // 1 / 3
        {-65536, 196608, -21846},    // toward zero in 64 bits, then floor in the shift
        {65536, -196608, -21846},
        {123456, 0, 0},              // zero divisor
        {0, 0, 0},
        {kMin, -1, 0},               // INT64_MIN / −1 must not trap
        {kMin, 1, 0},
        {1, 196608, 0},
        {-1, 196608, -1},
        {kMax, 1, -65536},
        {327680, -131072, -163840},  // 5 / −2 = −2.5
    };
    for (const BinaryCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
        EXPECT_EQ((F(c.a) / F(c.b)).raw(), c.expected);
        b2Fixed x = F(c.a);
        x /= F(c.b);
        EXPECT_EQ(x.raw(), c.expected);
    }
}

TEST(b2FixedTest, Div64SpecialCases)
{
    // This quotient does not fit in 64 bits and the plain operator is undefined for it, so the
    // dividend is returned unchanged. A zero divisor gives 0, and other results drop their
    // fraction toward zero, as -7 / 2 = -3 shows.
    EXPECT_EQ(b2Fixed::div64(std::numeric_limits<int64_t>::min(), -1), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(b2Fixed::div64(7, 0), 0);
    EXPECT_EQ(b2Fixed::div64(-7, 2), -3);
    EXPECT_EQ(b2Fixed::div64(7, -1), -7);
}

TEST(b2FixedTest, Reciprocal)
{
    // The result is 2^48 / d, shifted right by 16. For 3 that is 1431655765; for 1 it is 2^32,
    // whose low 32 bits are 0, so the reciprocal of the smallest value is 0, just as for a zero
    // input.
    const struct
    {
        int32_t d;
        int32_t expected;
    } cases[] = {
        {0, 0}, {65536, 65536}, {-65536, -65536}, {196608, 21845}, {3, 1431655765},
        {2, kMin},  // 2^47 >> 16 truncated to 32 bits
        {1, 0}, {-1, 0}, {kMin, -2}, {kMax, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.d);
        EXPECT_EQ(F(c.d).reciprocal().raw(), c.expected);
        // The shortcut must match the full division, including zero and the wrapping cases.
        EXPECT_EQ(F(c.d).reciprocal(), b2Fixed::fromInt(1) / F(c.d));
    }
}

TEST(b2FixedTest, FromIntWrapsModulo32Bits)
{
    EXPECT_EQ(b2Fixed::fromInt(1).raw(), 65536);
    EXPECT_EQ(b2Fixed::fromInt(-3).raw(), -196608);
    EXPECT_EQ(b2Fixed::fromInt(32767).raw(), 0x7FFF0000);
    // 32768 × 65536 is 2^31, which lands on the sign bit; 65536 × 65536 is 2^32 and leaves
    // nothing.
    EXPECT_EQ(b2Fixed::fromInt(32768).raw(), kMin);
    EXPECT_EQ(b2Fixed::fromInt(65536).raw(), 0);
    EXPECT_EQ(b2Fixed().raw(), 0);
}

TEST(b2FixedTest, SumsWrap)
{
    EXPECT_EQ((F(kMax) + F(1)).raw(), kMin);
    EXPECT_EQ((F(kMin) - F(1)).raw(), kMax);
    EXPECT_EQ((-F(kMin)).raw(), kMin);
    // The most negative value has no positive partner, so b2Abs can return a negative number.
    EXPECT_EQ(b2Abs(F(kMin)).raw(), kMin);
    EXPECT_EQ(b2Abs(F(-5)).raw(), 5);
}

TEST(b2FixedTest, ComparisonsAndClampOnRaw)
{
    EXPECT_TRUE(F(-1) < F(0));
    EXPECT_TRUE(F(3) <= F(3));
    EXPECT_TRUE(F(4) > F(3));
    EXPECT_TRUE(F(4) >= F(4));
    EXPECT_TRUE(F(4) != F(3));
    EXPECT_EQ(b2Min(F(2), F(-2)).raw(), -2);
    EXPECT_EQ(b2Max(F(2), F(-2)).raw(), 2);
    // The arguments are the value, the lower limit and the upper limit.
    EXPECT_EQ(b2Clamp(F(10), F(-5), F(5)).raw(), 5);
    EXPECT_EQ(b2Clamp(F(-10), F(-5), F(5)).raw(), -5);
    EXPECT_EQ(b2Clamp(F(1), F(-5), F(5)).raw(), 1);
}

TEST(b2FixedTest, FromFloat)
{
    const int32_t keep = 0x1234;  // marks "previous value kept"
    // The accepted range is lopsided: values above -256 and below 65536 convert, and others give 0
    // or the fallback. Results are floored, so 0.001 is 65.5 raw and gives 65, while -0.001 gives
    // -66. The product for 40000 is formed unsigned because it exceeds the signed 32-bit range.
    const struct
    {
        float x;
        int32_t fresh;     // constructed from the float
        int32_t assigned;  // converted into a destination holding `keep`
    } cases[] = {
        {0.0f, 0, 0},
        {-0.0f, 0, 0},
        {1.0f, 65536, 65536},
        {0.001f, 65, 65},
        {-0.001f, -66, -66},             // floor
        {1e-9f, 0, 0},
        {-1e-9f, 0, 0},
        {-1e-6f, -1, -1},                // any negative down to −2^−23 gives −1
        {255.5f, 16744448, 16744448},
        {-255.5f, -16744448, -16744448},
        {-256.0f, 0, keep},              // −256 is the limit on the negative side
        {256.0f, 16777216, 16777216},
        {32767.0f, 0x7FFF0000, 0x7FFF0000},
        {32768.0f, kMin, kMin},          // from 32768 on the raw value wraps
        {40000.0f, static_cast<int32_t>(40000u * 65536u), static_cast<int32_t>(40000u * 65536u)},
        {65535.0f, -65536, -65536},
        {65536.0f, 0, keep},
        {70000.0f, 0, keep},
        {-70000.0f, 0, keep},
        {std::numeric_limits<float>::infinity(), 0, keep},
        {-std::numeric_limits<float>::infinity(), 0, keep},
        {std::numeric_limits<float>::quiet_NaN(), 0, keep},
        {1e30f, 0, keep},
        {floatFromBits(0x00000001u), 0, 0},   // subnormal
        {floatFromBits(0x80000001u), 0, 0},
        {floatFromBits(0x34000000u), 0, 0},   // 2^−23: exponent 104, shifts to 0
        {floatFromBits(0xB4000000u), -1, -1},
        {floatFromBits(0x33FFFFFFu), 0, 0},   // just below 2^−23: exponent 103
        {floatFromBits(0xB3FFFFFFu), 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(b2Fixed::fromFloat(c.x).raw(), c.fresh);
        // The second argument comes back unchanged when the float cannot be converted, which lets
        // a caller keep its old value.
        EXPECT_EQ(b2Fixed::fromFloat(c.x, F(keep)).raw(), c.assigned);
    }
}

// A float holds 24 significant bits, so raw values beyond 2^24 may have to round. 16777217 lies
// midway between 16777216 and 16777218 and goes to the even mantissa, the lower one; 16777219 goes
// up to 16777220. Dividing by 65536 changes just the exponent and adds no further error.
TEST(b2FixedTest, ToFloatRoundsRawToNearest)
{
    EXPECT_EQ(F(65536).toFloat(), 1.0f);
    EXPECT_EQ(F(-98304).toFloat(), -1.5f);
    EXPECT_EQ(F(1).toFloat(), std::ldexp(1.0f, -16));
    EXPECT_EQ(F(16777217).toFloat(), 256.0f);                       // tie to even, down
    EXPECT_EQ(F(16777219).toFloat(), 16777220.0f / 65536.0f);       // tie to even, up
    EXPECT_EQ(F(kMin).toFloat(), -32768.0f);
}

// The constants are compared as raw values because they cannot safely be derived from one another:
// twice b2_linearSlop is 654, while b2_polygonRadius is 655.
TEST(b2FixedTest, ConstantsAreRaw)
{
    EXPECT_EQ(b2_maxFloat.raw(), 2147418112);
    EXPECT_EQ((-b2_maxFloat).raw(), static_cast<int32_t>(0x80010000u));
    EXPECT_EQ(b2_epsilon.raw(), 4);
    EXPECT_EQ(b2_pi.raw(), 205887);
    EXPECT_EQ(b2_linearSlop.raw(), 327);
    EXPECT_EQ(b2_angularSlop.raw(), 2287);
    EXPECT_EQ(b2_polygonRadius.raw(), 655);
    EXPECT_EQ(b2_maxPolygonVertices, 8);
    EXPECT_EQ(b2_maxManifoldPoints, 2);
    EXPECT_EQ(b2_aabbExtension.raw(), 6553);
    EXPECT_EQ(b2_aabbMultiplier, 2);
    EXPECT_EQ(b2_velocityThreshold.raw(), 65536);
    EXPECT_EQ(b2_maxLinearCorrection.raw(), 13107);
    EXPECT_EQ(b2_maxAngularCorrection.raw(), 9150);
    EXPECT_EQ(b2_maxTranslation.raw(), 38010);
    // Not the fixed-point product of the value above: 38010² / 65536 floors to 22045.
    // b2_maxRotationSquared is likewise one above its product, 25871.
    EXPECT_EQ(b2_maxTranslationSquared.raw(), 22046);
    EXPECT_EQ(b2_maxRotation.raw(), 41177);
    EXPECT_EQ(b2_maxRotationSquared.raw(), 25872);
    EXPECT_EQ(b2_baumgarte.raw(), 13107);
    EXPECT_EQ(b2_toiBaugarte.raw(), 49152);
    EXPECT_EQ(b2_timeToSleep.raw(), 32768);
    EXPECT_EQ(b2_oneThird.raw(), 21845);
}

}  // namespace
