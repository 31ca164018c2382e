// Pins a digest over a large table of fixed-point math results. Any change in
// rounding, operand order or constants shows here; the same value must come
// out with every compiler and optimisation level.

#include "physics/common/b2Math.h"
#include "support/physics/FixedTestUtil.h"
#include "support/physics/PhysicsDigest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

using physics_test::Digest;
using physics_test::Rng;


using physics_test::F;

const std::vector<int32_t>& specials()
{
    // Entries are raw 16.16 values, so 65536 is 1.0, 205887 is about π and 21845 about one third;
    // neighbours such as 65535 and 65537 catch an off-by-one in rounding. 0x80010000 needs the
    // cast because it does not fit int32_t, and the minimum is written as a subtraction because
    // 2147483648 does not fit a 32-bit int literal. Two digests read this table, so an edit here
    // changes both pinned values.
    static const std::vector<int32_t> v = {
        0, 1, -1, 2, -2, 3, 4, -4, 7, 1024, -1024, 1025, 32768, -32768, 32769, 65535, 65536, -65536,
        65537, 98304, 131072, -131072, 196608, 205887, -205887, 205888, 411774, -411774, 102943,
        102944, -102944, 1048576, -1048576, 0x7FFF0000, static_cast<int32_t>(0x80010000),
        2147483647, -2147483647 - 1, 16744448, -16744448, 21845, -21846,
    };
    return v;
}

uint64_t scalarDigest()
{
    Digest h;
    const std::vector<int32_t>& sp = specials();
    for (int32_t a : sp)
    {
        for (int32_t b : sp)
        {
            h.add(F(a) * F(b));
            // The table contains 0, so the result of dividing by zero is pinned along with the
            // ordinary quotients.
            h.add(F(a) / F(b));
            h.add(F(a) + F(b));
            h.add(F(a) - F(b));
        }
        h.add(F(a).reciprocal());
        h.add(-F(a));
        h.add(b2Abs(F(a)));
        // Here the entry is a whole number, not a raw value: 1 becomes 65536 raw, while 65536 is
        // already past the 16.16 range and pins the overflow result.
        h.add(b2Fixed::fromInt(a));
    }

    Rng rng(0x12345678u);
    // Each turn makes its four draws before any arithmetic. Adding, removing or reordering a draw
    // shifts every later input and changes the digest even if the library is untouched.
    for (int i = 0; i < 20000; ++i)
    {
        const int32_t a = rng.nextInt();
        const int32_t b = rng.nextInt();
        const int32_t c = rng.nextIn(1 << 22);
        const int32_t d = rng.nextIn(1 << 20);
        h.add(F(a) * F(b));
        h.add(F(a) / F(b));
        h.add(F(c) * F(d));
        h.add(F(c) / F(d));
        h.add(F(d).reciprocal());
        h.add(F(a).reciprocal());
        // Negating before the multiply is not the same as negating the product: with raw 3 and
        // 21845 the product 65535 rounds down to 0, yet -65535 rounds down to -1.
        h.add((-F(c)) * F(d));
        // Each multiply rounds, so the grouping is part of what is pinned.
        h.add(((F(c) * F(d)) * F(c)) * F(d));
    }
    return h.value();
}

uint64_t rootAndTrigDigest()
{
    Digest h;
    for (int32_t a : specials())
    {
        h.add(b2Sqrt(F(a)));
        h.add(b2Sin(F(a)));
        h.add(b2Cos(F(a)));
        for (int32_t b : specials())
            h.add(b2Atan2(F(a), F(b)));
    }
    // The sweep starts at -1 to take in one negative input, then climbs in steps of 997 to just
    // under 256.0.
    for (int32_t x = -1; x < (1 << 24); x += 997)
        h.add(b2Sqrt(F(x)));
    Rng rng(0x9E3779B9u);
    for (int i = 0; i < 20000; ++i)
    {
        const int32_t a = rng.nextInt();
        h.add(b2Sqrt(F(a)));
        h.add(b2Sin(F(a)));
        h.add(b2Cos(F(a)));
        const int32_t y = rng.nextIn(1 << 23);
        const int32_t x = rng.nextIn(1 << 23);
        h.add(b2Atan2(F(y), F(x)));
    }
    // Several turns either side of zero, including every wrap boundary.
    for (int32_t a = -2000000; a <= 2000000; a += 61)
    {
        h.add(b2Sin(F(a)));
        h.add(b2Cos(F(a)));
    }
    // Neither 4099 nor 4111 divides 65536, so the low bits of the coordinates keep changing across
    // the grid from -8.0 to 8.0.
    for (int32_t y = -8 * 65536; y <= 8 * 65536; y += 4099)
        for (int32_t x = -8 * 65536; x <= 8 * 65536; x += 4111)
            h.add(b2Atan2(F(y), F(x)));
    for (int32_t x = -65536; x <= 65536; x += 7)
        h.add(b2Asin(F(x)));
    return h.value();
}

uint64_t conversionDigest()
{
    Digest h;
    Rng rng(0xC0FFEE11u);
    for (int i = 0; i < 40000; ++i)
    {
        // Random bit patterns: covers NaN, infinities, subnormals, both signs.
        const uint32_t bits = rng.next();
        float f;
        // Copying the bytes keeps the exact bit pattern; a numeric conversion would turn it into a
        // different float.
        std::memcpy(&f, &bits, sizeof f);
        h.add(b2Fixed::fromFloat(f));
        h.add(b2Fixed::fromFloat(f, F(0x1234567)));
        // Values in the useful range.
        const float g = static_cast<float>(rng.nextIn(1 << 24)) / 4096.0f;
        // An integer up to 1 << 24 is exact in a float, and dividing by 4096 only lowers the
        // exponent, so this input is the same on every compiler.
        h.add(b2Fixed::fromFloat(g));
        h.add(F(rng.nextInt()).toFloat());
    }
    for (int32_t e = 0; e < 256; ++e)
    {
        for (uint32_t sign = 0; sign < 2; ++sign)
        {
            // Walks all 256 exponents with both signs and one fixed fraction. Exponent 127 gives
            // about 1.3333334, 0 gives a subnormal, and 255 gives a NaN rather than an infinity
            // because the fraction is not zero.
            const uint32_t bits = (sign << 31) | (static_cast<uint32_t>(e) << 23) | 0x2AAAABu;
            float f;
            std::memcpy(&f, &bits, sizeof f);
            h.add(b2Fixed::fromFloat(f, F(-7)));
        }
    }
    return h.value();
}

// Draws are separate statements: argument evaluation order is unspecified.
b2Vec2 randomVec(Rng& rng, int32_t limit)
{
    const int32_t x = rng.nextIn(limit);
    const int32_t y = rng.nextIn(limit);
    return b2Vec2(F(x), F(y));
}

b2Vec3 randomVec3(Rng& rng, int32_t limit)
{
    const int32_t x = rng.nextIn(limit);
    const int32_t y = rng.nextIn(limit);
    const int32_t z = rng.nextIn(limit);
    return b2Vec3(F(x), F(y), F(z));
}

uint64_t vectorDigest()
{
    Digest h;
    Rng rng(0x0BADF00Du);
    for (int i = 0; i < 10000; ++i)
    {
        // The limit is 200.0 per component, large enough for the squared length to wrap: 182.0
        // squared already exceeds the 16.16 range. The wrapped results are pinned too.
        const b2Vec2 a = randomVec(rng, 200 << 16);
        const b2Vec2 b = randomVec(rng, 200 << 16);
        const b2Fixed s = F(rng.nextIn(4 << 16));
        const b2Rot q(F(rng.nextInt()));
        const b2Rot r(F(rng.nextIn(8 << 16)));
        const b2Transform xf(randomVec(rng, 50 << 16), q);
        const b2Transform yf(randomVec(rng, 50 << 16), r);

        h.add(q);
        h.add(b2Dot(a, b));
        h.add(b2Cross(a, b));
        h.add(b2Cross(a, s));
        h.add(b2Cross(s, a));
        h.add(s * a);
        h.add(a.Length());
        h.add(a.LengthSquared());
        // Normalize changes its vector and returns the length, so it works on a copy and both
        // outcomes are added; a stays intact for the products below.
        b2Vec2 n = a;
        h.add(n.Normalize());
        h.add(n);
        h.add(b2Mul(q, a));
        h.add(b2MulT(q, a));
        h.add(b2Mul(xf, a));
        h.add(b2MulT(xf, a));
        h.add(b2Mul(q, r));
        h.add(b2MulT(q, r));
        const b2Transform t = b2MulT(xf, yf);
        h.add(t.p);
        h.add(t.q);
        h.add(q.GetAngle());

        b2Sweep sw;
        sw.localCenter = randomVec(rng, 2 << 16);
        sw.c0 = randomVec(rng, 100 << 16);
        sw.c = randomVec(rng, 100 << 16);
        sw.a0 = F(rng.nextIn(10 << 16));
        sw.a = F(rng.nextIn(10 << 16));
        // The remainder keeps alpha0 below 1.0, so the 1 - alpha0 that Advance divides by cannot
        // be zero.
        sw.alpha0 = F(static_cast<int32_t>(rng.next() % 65536u));
        b2Transform st;
        // Modulo 65537 rather than 65536, so that exactly 1.0, the end of the sweep, can be drawn.
        sw.GetTransform(&st, F(static_cast<int32_t>(rng.next() % 65537u)));
        h.add(st.p);
        h.add(st.q);
        // Advance rewrites c0, a0 and alpha0, so it must come after GetTransform has used the
        // original sweep.
        sw.Advance(F(static_cast<int32_t>(rng.next() % 65536u)));
        h.add(sw.c0);
        h.add(sw.a0);
        h.add(sw.alpha0);
    }
    return h.value();
}

uint64_t matrixDigest()
{
    Digest h;
    Rng rng(0x5EED5EEDu);
    for (int i = 0; i < 10000; ++i)
    {
        // Mix of magnitudes so all three inverse paths are taken.
        const int32_t limit = (i % 3 == 0) ? (1 << 10) : (i % 3 == 1) ? (1 << 16) : (1 << 19);
        // The limits are 1/64, 1.0 and 8.0 in turn. Two diagonal entries at the limit give
        // determinants of 1/4096, 1 and 64, which fall on the three sides of the 1/64 and 16
        // borders.
        const b2Vec2 c1 = randomVec(rng, limit);
        const b2Vec2 c2 = randomVec(rng, limit);
        const b2Mat22 m(c1, c2);
        const b2Vec2 b = randomVec(rng, 4 << 16);
        const b2Mat22 inv = m.GetInverse();
        h.add(inv.ex);
        h.add(inv.ey);
        h.add(m.Solve(b));

        b2Mat33 k;
        // Symmetric, as the joint solvers build it.
        const b2Vec3 d = randomVec3(rng, limit);
        const b2Vec3 o = randomVec3(rng, limit);
        // d supplies the diagonal and o the three off-diagonal values, each stored twice so that
        // rows and columns match.
        k.ex = b2Vec3(d.x, o.x, o.y);
        k.ey = b2Vec3(o.x, d.y, o.z);
        k.ez = b2Vec3(o.y, o.z, d.z);
        const b2Vec3 b3 = randomVec3(rng, 4 << 16);
        h.add(k.Solve33(b3));
        h.add(k.Solve22(b));
        b2Mat33 out;
        k.GetInverse22(&out);
        h.add(out.ex);
        h.add(out.ey);
        h.add(out.ez);
        // out is reused, so the 2x2 inverse has to be added before this call overwrites it.
        k.GetSymInverse33(&out);
        h.add(out.ex);
        h.add(out.ey);
        h.add(out.ez);
    }
    return h.value();
}

}  // namespace

// Each value was also reproduced by a separate big-integer model of the
// arithmetic rules, written apart from this library.
TEST(PhysicsDigest, ScalarArithmetic) { EXPECT_EQ(scalarDigest(), 0xA1B161DED5202399ull); }

// A mismatch only tells which group of operations changed; finding the operation means comparing
// the values added one by one.
TEST(PhysicsDigest, RootsAndTrigonometry) { EXPECT_EQ(rootAndTrigDigest(), 0xD71B19C9CC1DEE7Cull); }

TEST(PhysicsDigest, FloatConversions) { EXPECT_EQ(conversionDigest(), 0x3F7BA3C6A08D1574ull); }

TEST(PhysicsDigest, VectorsRotationsSweeps) { EXPECT_EQ(vectorDigest(), 0xD1B69E2BDC06BDBCull); }

TEST(PhysicsDigest, Matrices) { EXPECT_EQ(matrixDigest(), 0x8CCB4BA509A9E8C6ull); }
