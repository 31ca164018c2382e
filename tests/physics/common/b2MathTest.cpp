#include "physics/common/b2Math.h"
#include "support/physics/FixedTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>

namespace
{

using physics_test::kMin;
using physics_test::kMax;

using physics_test::F;
b2Fixed I(int32_t i) { return b2Fixed::fromInt(i); }
b2Vec2 V(int32_t x, int32_t y) { return b2Vec2(F(x), F(y)); }

TEST(b2MathTest, SqrtIsFloorOfExactRoot)
{
    const struct
    {
        int32_t x;
        int32_t expected;
    } cases[] = {
        {0, 0}, {65536, 65536}, {4 << 16, 2 << 16}, {2, 362}, {-1, 0}, {kMin, 0},
        {kMax, 11863283}, {1 << 30, 1 << 23}, {3 << 16, 113511},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(b2Sqrt(F(c.x)).raw(), c.expected);
    }
    // Against a wide exact check: r² ≤ d < (r+1)².
    for (int64_t x = 0; x <= kMax; x += 104729 * 7)
    {
        const int64_t d = x * 65536;
        const int64_t r = b2Sqrt(F(static_cast<int32_t>(x))).raw();
        ASSERT_LE(r * r, d) << x;
        ASSERT_GT((r + 1) * (r + 1), d) << x;
    }
}

TEST(b2MathTest, LengthWrapsTheSquaredSum)
{
    const struct
    {
        b2Vec2 v;
        int32_t lengthSquared;
        int32_t length;
    } cases[] = {
        {V(3 << 16, 4 << 16), 25 << 16, 5 << 16},
        {V(0, 3), 0, 0},
        {V(1, 1), 0, 0},
        {V(181 << 16, 181 << 16), -917504, 0},         // wrapped negative: 0
        {V(182 << 16, 0), -2124152832, 0},
        {V(200 << 16, 200 << 16), 947912704, 7881776},  // past 2^32: root of the wrapped value
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.v.x.raw() << "," << c.v.y.raw());
        EXPECT_EQ(c.v.LengthSquared().raw(), c.lengthSquared);
        EXPECT_EQ(c.v.Length().raw(), c.length);
    }
}

// The settled test of the joints' position passes skips the root: it must
// agree with Length() <= limit everywhere, at the root's steps and where the
// squared length wraps.
TEST(b2MathTest, LengthAtMostAgreesWithTheRoot)
{
    const int32_t limits[] = {0, 1, 327, 328, 329, 5000, 65536, kMax, -1, kMin};
    const b2Vec2 fixedCases[] = {V(0, 0),         V(0, 1),   V(1, 1),     V(0, 327),  V(0, 328),
                                 V(0, 329),       V(232, 232), V(231, 232), V(181 << 16, 181 << 16),
                                 V(200 << 16, 0), V(kMax, kMax), V(kMin, 0)};
    auto check = [](const b2Vec2& v, int32_t limit) {
        ASSERT_EQ(v.LengthAtMost(F(limit)), v.Length() <= F(limit))
            << v.x.raw() << "," << v.y.raw() << " limit " << limit;
    };
    for (const b2Vec2& v : fixedCases)
        for (int32_t limit : limits)
            check(v, limit);
    // Each limit against lengths on both sides of it, and a sweep.
    for (int32_t limit : limits)
    {
        if (limit < 0 || limit > (1 << 20))
            continue;
        for (int32_t x = (limit > 3 ? limit - 3 : 0); x <= limit + 3; ++x)
            for (int32_t y = 0; y < 4; ++y)
                check(V(x, y), limit);
    }
    for (int64_t x = -(int64_t(1) << 24); x < (int64_t(1) << 24); x += 9973)
        check(V(static_cast<int32_t>(x), static_cast<int32_t>(x / 3)), 327);
}

TEST(b2MathTest, Normalize)
{
    b2Vec2 v = V(3 << 16, 4 << 16);
    EXPECT_EQ(v.Normalize(), I(5));
    EXPECT_EQ(v, V(39321, 52428));

    b2Vec2 tiny = V(0, 3);  // length 0 < epsilon: left alone
    EXPECT_EQ(tiny.Normalize(), b2Fixed());
    EXPECT_EQ(tiny, V(0, 3));

    // The shortest non-zero length is 256 raw (squared length 1 raw).
    b2Vec2 small = V(0, 256);
    EXPECT_EQ(small.Normalize().raw(), 256);
    EXPECT_EQ(small, V(0, 65536));
}

TEST(b2MathTest, SineAndCosine)
{
    const struct
    {
        int32_t angle;
        int32_t s;
        int32_t c;
    } cases[] = {
        {0, 0, 65533},               // not 65536
        {205887, -1, -65538},        // π wraps to −π
        {102943, 65533, -4},
        {1, 0, 65532},
        {-1, -2, 65532},
        {205886, -4, -65538},
        {-205887, -4, -65538},       // negative angles wrap into (−π, π]
        {-205888, -4, -65538},
        {411774, 0, 65533},
        {-411774, 0, 65533},
        {-102943, -65539, 0},
        {-102944, -65538, -2},       // the cosine's branch point
        {-102945, -65538, -3},
        {308830, -65538, -2},
        {65536, 55191, 35418},
        {-65536, -55192, 35419},
        {kMax, 62310, 20304},        // cosine argument wraps modulo 2^32
        {kMin, 62308, 20304},        // negation of the most negative angle wraps
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.angle);
        EXPECT_EQ(b2Sin(F(c.angle)).raw(), c.s);
        EXPECT_EQ(b2Cos(F(c.angle)).raw(), c.c);
        const b2Rot q(F(c.angle));
        EXPECT_EQ(q.s.raw(), c.s);
        EXPECT_EQ(q.c.raw(), c.c);
    }
    // The approximation stays within about 0.001 of the true values.
    for (int32_t a = -411774; a <= 411774; a += 97)
    {
        const double t = a / 65536.0;
        ASSERT_NEAR(b2Sin(F(a)).raw() / 65536.0, std::sin(t), 0.0013) << a;
        ASSERT_NEAR(b2Cos(F(a)).raw() / 65536.0, std::cos(t), 0.0013) << a;
    }
}

// Angles within about a turn of zero skip the remainder of the reduction;
// every one of them must give what the same angle two turns on (which takes
// the remainder) gives, and so must the rotation built from it.
TEST(b2MathTest, SineAndCosineNearZeroAgreeWithTheFullReduction)
{
    constexpr int32_t kTwoTurns = 2 * 411774;
    int32_t sineMismatches = 0;
    int32_t cosineMismatches = 0;
    // The sine's short cut covers (−π, π), the cosine's (−3π/2, 3π/2).
    for (int32_t a = -205886; a <= 205886; ++a)
        sineMismatches += b2Sin(F(a)) != b2Sin(F(a + kTwoTurns));
    for (int32_t a = -308829; a <= 308830; ++a)
    {
        cosineMismatches += b2Cos(F(a)) != b2Cos(F(a + kTwoTurns));
        const b2Rot q(F(a));
        cosineMismatches += q.c != b2Cos(F(a + kTwoTurns));
        sineMismatches += q.s != b2Sin(F(a));
    }
    EXPECT_EQ(sineMismatches, 0);
    EXPECT_EQ(cosineMismatches, 0);
}

// Rotations are remembered by angle: a repeated angle, or one that met
// another in the memory, still gives exactly the computed sine and cosine,
// on every thread.
TEST(b2MathTest, RepeatedRotationsAreExact)
{
    const auto check = [](uint32_t seed, int32_t* failures) {
        uint32_t x = seed;
        int32_t recent[64] = {};
        for (int32_t i = 0; i < 200000; ++i)
        {
            x = x * 1664525u + 1013904223u;
            // Half new angles (all 32 bits), half one of the last 64 again.
            const int32_t angle = (x & 0x100u) != 0 ? static_cast<int32_t>(x) : recent[(x >> 10) & 63];
            recent[i & 63] = angle;
            const b2Rot q(F(angle));
            if (q.s != b2Sin(F(angle)) || q.c != b2Cos(F(angle)))
                ++*failures;
        }
    };
    int32_t failures[2] = {};
    std::thread other(check, 7u, &failures[1]);
    check(11u, &failures[0]);
    other.join();
    EXPECT_EQ(failures[0], 0);
    EXPECT_EQ(failures[1], 0);
}

TEST(b2MathTest, RotDefaultAndIdentity)
{
    const b2Rot zero;
    EXPECT_EQ(zero.s.raw(), 0);
    EXPECT_EQ(zero.c.raw(), 0);
    b2Rot q;
    q.SetIdentity();
    EXPECT_EQ(q.c.raw(), 65536);
    q.Set(F(102943));
    EXPECT_EQ(q.GetXAxis(), V(-4, 65533));
    EXPECT_EQ(q.GetYAxis(), V(-65533, -4));
}

TEST(b2MathTest, Atan2)
{
    const struct
    {
        int32_t y;
        int32_t x;
        int32_t expected;
    } cases[] = {
        {0, 0, 102943},       // r = −1 gives π/2
        {0, 65536, 2},
        {0, -65536, 205884},  // π − 3
        {65536, 0, 102943},
        {-65536, 0, -102943},
        {65536, 65536, 51473},
        {65536, -65536, 154415},
        {-65536, -65536, -154415},
        {1, -65536, 205884},
        {-1, -65536, -205884},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.y << "," << c.x);
        EXPECT_EQ(b2Atan2(F(c.y), F(c.x)).raw(), c.expected);
    }
    for (int32_t y = -5 << 16; y <= 5 << 16; y += 7919)
        for (int32_t x = -5 << 16; x <= 5 << 16; x += 7907)
            ASSERT_NEAR(b2Atan2(F(y), F(x)).raw() / 65536.0, std::atan2(y / 65536.0, x / 65536.0), 0.011)
                << y << "," << x;
}

TEST(b2MathTest, Asin)
{
    const struct
    {
        int32_t x;
        int32_t expected;
    } cases[] = {
        {0, 2}, {1, 3}, {65536, 102943}, {-65536, -102943}, {32768, 34484}, {-32768, -34484},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(b2Asin(F(c.x)).raw(), c.expected);
    }
}

TEST(b2MathTest, CrossProductsPlaceTheNegation)
{
    // With s = 3 raw and 21845 raw components, (−s) × v differs from −(s × v).
    const b2Vec2 v = V(21845, 21845);
    const b2Fixed s = F(3);
    EXPECT_EQ(b2Cross(v, s), V(0, -1));
    EXPECT_EQ(b2Cross(s, v), V(-1, 0));
    EXPECT_EQ(s * v, V(0, 0));
    EXPECT_EQ(v * s, V(0, 0));
    EXPECT_EQ(b2Cross(V(2 << 16, 0), V(0, 3 << 16)), I(6));
    EXPECT_EQ(b2Dot(V(2 << 16, 3 << 16), V(4 << 16, -1 << 16)), I(5));
}

TEST(b2MathTest, RotationOfVectorUsesNegatedSine)
{
    b2Rot q;
    q.s = F(3);
    q.c = F(0);
    // b2MulT: y = (−s) × v.x + c × v.y
    EXPECT_EQ(b2MulT(q, V(21845, 0)), V(0, -1));
    EXPECT_EQ(b2Mul(q, V(21845, 0)), V(0, 0));
    EXPECT_EQ(b2Mul(q, V(0, 21845)), V(0, 0));  // −(s × v.y), not (−s) × v.y

    const b2Rot r(F(65536));
    const b2Vec2 p = V(3 << 16, -2 << 16);
    const b2Transform xf(V(10 << 16, 20 << 16), r);
    EXPECT_EQ(b2Mul(xf, p), b2Mul(r, p) + xf.p);
    EXPECT_EQ(b2MulT(xf, p), b2MulT(r, p - xf.p));
    const b2Transform yf(V(-1 << 16, 5 << 16), b2Rot(F(-30000)));
    const b2Transform t = b2MulT(xf, yf);
    EXPECT_EQ(t.q, b2MulT(xf.q, yf.q));
    EXPECT_EQ(t.p, b2MulT(xf.q, yf.p - xf.p));
}

TEST(b2MathTest, SweepTransformAndAdvance)
{
    b2Sweep sw;
    sw.localCenter = V(1 << 16, 0);
    sw.c0 = V(0, 0);
    sw.c = V(10 << 16, 4 << 16);
    sw.a0 = F(0);
    sw.a = F(102943);
    sw.alpha0 = F(0);

    b2Transform xf;
    sw.GetTransform(&xf, F(0));
    // Angle 0: c = 65533, so the local centre is not exactly one unit.
    EXPECT_EQ(xf.q.c.raw(), 65533);
    EXPECT_EQ(xf.p, V(-65533, 0));

    sw.GetTransform(&xf, F(32768));
    const b2Vec2 p = V(5 << 16, 2 << 16);
    const b2Rot q(F(51471));  // (1 − β) × a0 + β × a = 0 + 51471
    EXPECT_EQ(xf.q, q);
    EXPECT_EQ(xf.p, p - b2Mul(q, sw.localCenter));

    sw.alpha0 = F(16384);  // 0.25
    sw.Advance(F(32768));  // β = 0.25 / 0.75
    const b2Fixed beta = F(16384) / F(49152);
    EXPECT_EQ(beta.raw(), 21845);
    EXPECT_EQ(sw.c0, beta * V(10 << 16, 4 << 16));
    EXPECT_EQ(sw.a0, beta * F(102943));
    EXPECT_EQ(sw.alpha0.raw(), 32768);
}

// Both ends of the sweep and a centre at the origin take short cuts; they
// must give the interpolation formula's bits, rounding included.
TEST(b2MathTest, SweepTransformAtTheEndsAndWithACentreAtTheOrigin)
{
    const b2Vec2 centres[] = {V(0, 0), V(-77777, 12345)};
    const int32_t betas[] = {0, 1, 40000, 65535, 65536};
    for (const b2Vec2& centre : centres)
    {
        for (int32_t rawBeta : betas)
        {
            b2Sweep sw;
            sw.localCenter = centre;
            sw.c0 = V(-300001, 123457);
            sw.c = V(700003, -99991);
            sw.a0 = F(-250001);
            sw.a = F(310007);
            const b2Fixed beta = F(rawBeta);
            const b2Fixed rest = F(65536) - beta;
            const b2Rot q(rest * sw.a0 + beta * sw.a);
            const b2Vec2 p = rest * sw.c0 + beta * sw.c - b2Mul(q, centre);

            b2Transform xf;
            sw.GetTransform(&xf, beta);
            EXPECT_EQ(xf.q, q) << rawBeta;
            EXPECT_EQ(xf.p, p) << rawBeta;
        }
    }
}

TEST(b2MathTest, Mat22InverseAndSolve)
{
    // Zero matrix: zero result.
    const b2Mat22 zero;
    EXPECT_EQ(zero.GetInverse(), b2Mat22());
    EXPECT_EQ(zero.Solve(V(65536, 65536)), b2Vec2());

    // |det| ≥ 16: four extra bits, inv = (2^52 / det) >> 16, results >> 4.
    const b2Mat22 big(I(8), I(1), I(2), I(3));  // det 22
    EXPECT_EQ(big.GetInverse(), b2Mat22(F(8936), F(-2979), F(-5958), F(23831)));
    EXPECT_EQ(big.GetInverse().ex.x.raw(), (F(47662) * I(3)).raw() >> 4);
    EXPECT_EQ(big.Solve(V(5 << 16, 5 << 16)), V(29788, 89366));

    // 1/64 < |det| < 16: inv = (2^48 / det) >> 16, no shift.
    const b2Mat22 m(I(4), I(1), I(2), I(3));  // det 10
    EXPECT_EQ(m.GetInverse(), b2Mat22(F(19659), F(-6553), F(-13106), F(26212)));
    EXPECT_EQ(m.GetInverse().ex.x, F(6553) * I(3));
    const b2Vec2 x = m.Solve(V(5 << 16, 5 << 16));
    EXPECT_EQ(x, V(65530, 65530));
    EXPECT_EQ(x.x, (I(3) * I(5) - I(1) * I(5)) * F(6553));

    // Middle path (1/64 < |det| < 16): no extra bits.
    const b2Mat22 mid(F(32768), F(0), F(0), F(65536));  // det 0.5
    const b2Mat22 midInv = mid.GetInverse();
    EXPECT_EQ(midInv.ex.x.raw(), 131072);
    EXPECT_EQ(midInv.ey.y.raw(), 65536);
    EXPECT_EQ(midInv.ex.y.raw(), 0);

    // Scaled path: det 1/128 = 512 raw.
    const b2Mat22 small(F(8192), F(0), F(0), F(4096));  // 0.125 × 0.0625
    const b2Fixed det = F(4096) * F(8192);
    EXPECT_EQ(det.raw(), 512);
    const b2Mat22 smallInv = small.GetInverse();
    // det8 = (8·4096 × 8·8192) = 32768 raw, inv = 2^48 / 32768 >> 16 = 131072.
    EXPECT_EQ(smallInv.ex.x.raw(), (F(131072) * F(32768)).raw() * 8);
    EXPECT_EQ(smallInv.ey.y.raw(), (F(131072) * F(65536)).raw() * 8);
    EXPECT_EQ(smallInv.ex.x.raw(), 8 << 16);
    EXPECT_EQ(smallInv.ey.y.raw(), 16 << 16);
    const b2Vec2 sx = small.Solve(V(65536, 65536));
    EXPECT_EQ(sx, V(8 << 16, 16 << 16));

    // Scaled path with a negated inverse: low three bits cleared after the shift.
    const b2Mat22 skew(F(1000), F(3), F(-5), F(700));
    EXPECT_EQ(skew.GetInverse(), b2Mat22(F(4292408), F(-18400), F(30656), F(6132016)));
}

TEST(b2MathTest, Mat22SingularIsZero)
{
    const b2Mat22 m(I(1), I(2), I(2), I(4));
    EXPECT_EQ(m.GetInverse(), b2Mat22());
    EXPECT_EQ(m.Solve(V(65536, 0)), b2Vec2());
    // det rounds to 0 here although the scaled determinant would not.
    const b2Mat22 u(F(200), F(0), F(0), F(200));
    EXPECT_EQ((F(200) * F(200)).raw(), 0);
    EXPECT_EQ((F(1600) * F(1600)).raw(), 39);
    EXPECT_EQ(u.GetInverse(), b2Mat22());
    EXPECT_EQ(u.Solve(V(65536, 65536)), b2Vec2());
}

TEST(b2MathTest, Mat33)
{
    b2Mat33 k;
    k.ex = b2Vec3(I(2), I(0), I(0));
    k.ey = b2Vec3(I(0), I(4), I(0));
    k.ez = b2Vec3(I(0), I(0), I(8));
    const b2Vec3 x = k.Solve33(b2Vec3(I(1), I(1), I(1)));
    EXPECT_EQ(x, b2Vec3(F(32768), F(16384), F(8192)));
    EXPECT_EQ(k.Solve22(b2Vec2(I(1), I(1))), V(32768, 16384));

    b2Mat33 out;
    k.GetInverse22(&out);
    EXPECT_EQ(out.ex, b2Vec3(F(32768), F(0), F(0)));
    EXPECT_EQ(out.ey, b2Vec3(F(0), F(16384), F(0)));
    EXPECT_EQ(out.ez, b2Vec3());

    k.GetSymInverse33(&out);
    EXPECT_EQ(out.ex, b2Vec3(F(32768), F(0), F(0)));
    EXPECT_EQ(out.ey, b2Vec3(F(0), F(16384), F(0)));
    EXPECT_EQ(out.ez, b2Vec3(F(0), F(0), F(8192)));

    // Singular: zero reciprocal, zero results.
    b2Mat33 s;
    EXPECT_EQ(s.Solve33(b2Vec3(I(1), I(1), I(1))), b2Vec3());
    s.GetSymInverse33(&out);
    EXPECT_EQ(out, b2Mat33());

    // The published 3D cross product.
    EXPECT_EQ(b2Cross(b2Vec3(I(1), I(0), I(0)), b2Vec3(I(0), I(1), I(0))), b2Vec3(I(0), I(0), I(1)));
}

TEST(b2MathTest, MatrixVectorProducts)
{
    const b2Mat22 a(I(1), I(2), I(3), I(4));  // rows (1 2) (3 4)
    EXPECT_EQ(b2Mul(a, V(1 << 16, 1 << 16)), b2Vec2(I(3), I(7)));
    EXPECT_EQ(b2MulT(a, V(1 << 16, 1 << 16)), b2Vec2(I(4), I(6)));
    b2Mat33 m;
    m.ex = b2Vec3(I(1), I(0), I(0));
    m.ey = b2Vec3(I(0), I(2), I(0));
    m.ez = b2Vec3(I(0), I(0), I(3));
    EXPECT_EQ(b2Mul(m, b2Vec3(I(1), I(1), I(1))), b2Vec3(I(1), I(2), I(3)));
    EXPECT_EQ(b2Mul22(m, V(1 << 16, 1 << 16)), b2Vec2(I(1), I(2)));
}

TEST(b2MathTest, AABB)
{
    b2AABB a;
    a.lowerBound = V(-1 << 16, -2 << 16);
    a.upperBound = V(3 << 16, 1 << 16);
    EXPECT_EQ(a.GetPerimeter(), I(14));
    EXPECT_EQ(a.GetCenter(), V(1 << 16, -32768));
    EXPECT_EQ(a.GetExtents(), V(2 << 16, 98304));
    EXPECT_TRUE(a.IsValid());

    b2AABB b;
    b.lowerBound = V(0, 0);
    b.upperBound = V(5 << 16, 1 << 16);
    EXPECT_FALSE(a.Contains(b));
    EXPECT_TRUE(b2TestOverlap(a, b));

    b2AABB c;
    c.Combine(a, b);
    EXPECT_EQ(c.lowerBound, a.lowerBound);
    EXPECT_EQ(c.upperBound, V(5 << 16, 1 << 16));
    EXPECT_TRUE(c.Contains(a));
    EXPECT_TRUE(c.Contains(b));
    EXPECT_TRUE(c.Contains(c));

    // Touching edges overlap; no differences are formed, so far-apart
    // bounds do not wrap into an overlap.
    b2AABB d;
    d.lowerBound = V(3 << 16, 1 << 16);
    d.upperBound = V(4 << 16, 2 << 16);
    EXPECT_TRUE(b2TestOverlap(a, d));
    b2AABB far;
    far.lowerBound = V(kMax - 10, 0);
    far.upperBound = V(kMax, 1);
    b2AABB nearMin;
    nearMin.lowerBound = V(kMin, 0);
    nearMin.upperBound = V(kMin + 10, 1);
    EXPECT_FALSE(b2TestOverlap(far, nearMin));

    // Doubling of the perimeter wraps at 32 bits.
    b2AABB huge;
    huge.lowerBound = V(0, 0);
    huge.upperBound = V(0x40000000, 0);
    EXPECT_EQ(huge.GetPerimeter().raw(), kMin);

    b2AABB e = a;
    e.Combine(d);
    EXPECT_EQ(e.upperBound, V(4 << 16, 2 << 16));
}

}  // namespace
