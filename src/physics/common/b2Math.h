#pragma once

#include "physics/common/b2Fixed.h"
#include "physics/common/b2Settings.h"

#include <cstdint>

// Value types of the physics library. Every product goes through the b2Fixed
// product rule and every sum wraps at 32 bits; where a formula negates an
// operand, the negation happens before the product, as written here.

// Integer square root of the 16.16 value (floor); negative input gives 0.
b2Fixed b2Sqrt(b2Fixed x);
// Polynomial approximations (absolute error about 0.001); these are the
// definition of sine and cosine for the simulation.
b2Fixed b2Sin(b2Fixed angle);
b2Fixed b2Cos(b2Fixed angle);
// Rational approximation, within about 0.01 rad.
b2Fixed b2Atan2(b2Fixed y, b2Fixed x);
// For |x| <= 1.0.
b2Fixed b2Asin(b2Fixed x);

struct b2Vec2
{
    b2Fixed x, y;

    constexpr b2Vec2() = default;
    constexpr b2Vec2(b2Fixed xIn, b2Fixed yIn) : x(xIn), y(yIn) {}

    constexpr void SetZero() { x = b2Fixed(); y = b2Fixed(); }
    constexpr void Set(b2Fixed xIn, b2Fixed yIn) { x = xIn; y = yIn; }

    constexpr b2Vec2 operator-() const { return b2Vec2(-x, -y); }
    constexpr b2Fixed operator()(int32_t i) const { return i == 0 ? x : y; }
    constexpr b2Fixed& operator()(int32_t i) { return i == 0 ? x : y; }

    constexpr void operator+=(const b2Vec2& v) { x += v.x; y += v.y; }
    constexpr void operator-=(const b2Vec2& v) { x -= v.x; y -= v.y; }
    constexpr void operator*=(b2Fixed a) { x = a * x; y = a * y; }

    // x × x + y × y, the sum wrapping at 32 bits.
    constexpr b2Fixed LengthSquared() const { return x * x + y * y; }
    // Root of the wrapped squared length (0 when the wrap turns it negative).
    b2Fixed Length() const { return b2Sqrt(LengthSquared()); }
    // Length() <= limit without the root: the root is floor(sqrt(raw · 2^16)),
    // which stays at or below L exactly when raw · 2^16 < (L + 1)².
    constexpr bool LengthAtMost(b2Fixed limit) const
    {
        if (limit.raw() < 0)
            return false;
        const int64_t d = static_cast<int64_t>(LengthSquared().raw()) * 65536;
        const int64_t bound = static_cast<int64_t>(limit.raw()) + 1;
        return d < bound * bound;
    }
    // Divides by the length unless it is below b2_epsilon (then unchanged,
    // returns 0); returns the former length.
    b2Fixed Normalize();

    // (-y, x)
    constexpr b2Vec2 Skew() const { return b2Vec2(-y, x); }

    friend constexpr bool operator==(const b2Vec2& a, const b2Vec2& b) = default;
};

struct b2Vec3
{
    b2Fixed x, y, z;

    constexpr b2Vec3() = default;
    constexpr b2Vec3(b2Fixed xIn, b2Fixed yIn, b2Fixed zIn) : x(xIn), y(yIn), z(zIn) {}

    constexpr void SetZero() { x = b2Fixed(); y = b2Fixed(); z = b2Fixed(); }
    constexpr void Set(b2Fixed xIn, b2Fixed yIn, b2Fixed zIn) { x = xIn; y = yIn; z = zIn; }

    constexpr b2Vec3 operator-() const { return b2Vec3(-x, -y, -z); }
    constexpr void operator+=(const b2Vec3& v) { x += v.x; y += v.y; z += v.z; }
    constexpr void operator-=(const b2Vec3& v) { x -= v.x; y -= v.y; z -= v.z; }
    constexpr void operator*=(b2Fixed s) { x = s * x; y = s * y; z = s * z; }

    friend constexpr bool operator==(const b2Vec3& a, const b2Vec3& b) = default;
};

// One remembered sine and cosine (b2Rot::Set); filled is 0 in an entry never
// written.
struct b2RotMemoEntry
{
    int32_t angle;
    int32_t filled;
    int32_t s;
    int32_t c;
};
inline constexpr int32_t b2_rotMemoBits = 13;
// This thread's table of 2^b2_rotMemoBits entries; null until its first miss.
extern thread_local constinit b2RotMemoEntry* b2_rotMemo;
constexpr uint32_t b2RotMemoSlot(b2Fixed angle)
{
    return (static_cast<uint32_t>(angle.raw()) * 0x9E3779B1u) >> (32 - b2_rotMemoBits);
}

// Rotation as sine and cosine. Default-constructed is all zero, not identity.
struct b2Rot
{
    b2Fixed s, c;

    constexpr b2Rot() = default;
    explicit b2Rot(b2Fixed angle) { Set(angle); }

    // Sine and cosine of the angle; a remembered pair is read inline, the
    // call is only for angles not met lately on this thread.
    void Set(b2Fixed angle)
    {
        const b2RotMemoEntry* table = b2_rotMemo;
        if (table != nullptr)
        {
            const b2RotMemoEntry& e = table[b2RotMemoSlot(angle)];
            if (e.angle == angle.raw() && e.filled != 0)
            {
                s = b2Fixed::fromRaw(e.s);
                c = b2Fixed::fromRaw(e.c);
                return;
            }
        }
        SetMissed(angle);
    }
    void SetMissed(b2Fixed angle);
    constexpr void SetIdentity() { s = b2Fixed(); c = b2Fixed::fromRaw(b2Fixed::kOne); }
    b2Fixed GetAngle() const { return b2Atan2(s, c); }
    constexpr b2Vec2 GetXAxis() const { return b2Vec2(c, s); }
    constexpr b2Vec2 GetYAxis() const { return b2Vec2(-s, c); }

    friend constexpr bool operator==(const b2Rot& a, const b2Rot& b) = default;
};

struct b2Transform
{
    b2Vec2 p;
    b2Rot q;

    constexpr b2Transform() = default;
    constexpr b2Transform(const b2Vec2& position, const b2Rot& rotation) : p(position), q(rotation) {}

    constexpr void SetIdentity() { p.SetZero(); q.SetIdentity(); }
    void Set(const b2Vec2& position, b2Fixed angle) { p = position; q.Set(angle); }

    friend constexpr bool operator==(const b2Transform& a, const b2Transform& b) = default;
};

// Motion of a body over one step; positions are of the centre of mass.
struct b2Sweep
{
    b2Vec2 localCenter;
    b2Vec2 c0, c;
    b2Fixed a0, a;
    b2Fixed alpha0;  // fraction of the step already done, in [0, 1)

    // Interpolated transform at beta in [0, 1].
    void GetTransform(b2Transform* xf, b2Fixed beta) const;
    // Moves the start of the sweep forward to alpha.
    void Advance(b2Fixed alpha);

    friend constexpr bool operator==(const b2Sweep& a, const b2Sweep& b) = default;
};

struct b2Mat22
{
    b2Vec2 ex, ey;  // columns

    constexpr b2Mat22() = default;
    constexpr b2Mat22(const b2Vec2& c1, const b2Vec2& c2) : ex(c1), ey(c2) {}
    constexpr b2Mat22(b2Fixed a11, b2Fixed a12, b2Fixed a21, b2Fixed a22)
        : ex(a11, a21), ey(a12, a22)
    {
    }

    constexpr void Set(const b2Vec2& c1, const b2Vec2& c2) { ex = c1; ey = c2; }
    constexpr void SetIdentity()
    {
        ex.Set(b2Fixed::fromRaw(b2Fixed::kOne), b2Fixed());
        ey.Set(b2Fixed(), b2Fixed::fromRaw(b2Fixed::kOne));
    }
    constexpr void SetZero() { ex.SetZero(); ey.SetZero(); }

    // Both use a scaled scheme for near-singular matrices; a singular matrix
    // gives the zero matrix / zero vector.
    b2Mat22 GetInverse() const;
    b2Vec2 Solve(const b2Vec2& b) const;

    friend constexpr bool operator==(const b2Mat22& a, const b2Mat22& b) = default;
};

struct b2Mat33
{
    b2Vec3 ex, ey, ez;  // columns

    constexpr b2Mat33() = default;
    constexpr b2Mat33(const b2Vec3& c1, const b2Vec3& c2, const b2Vec3& c3) : ex(c1), ey(c2), ez(c3) {}

    constexpr void SetZero() { ex.SetZero(); ey.SetZero(); ez.SetZero(); }

    b2Vec3 Solve33(const b2Vec3& b) const;
    // Upper-left 2x2 block only.
    b2Vec2 Solve22(const b2Vec2& b) const;

    // The two solves split where a solver repeats them on one matrix: the
    // parts that depend on the matrix alone (ey × ez and the reciprocal of
    // the determinant) are taken once, and each solve with them gives what
    // Solve33 / Solve22 give.
    constexpr b2Vec3 CrossEyEz() const;
    b2Fixed InverseDet33(const b2Vec3& eyCrossEz) const;
    b2Fixed InverseDet22() const;
    constexpr b2Vec3 Solve33(const b2Vec3& b, const b2Vec3& eyCrossEz, b2Fixed invDet33) const;
    constexpr b2Vec2 Solve22(const b2Vec2& b, b2Fixed invDet22) const;
    void GetInverse22(b2Mat33* M) const;
    void GetSymInverse33(b2Mat33* M) const;

    friend constexpr bool operator==(const b2Mat33& a, const b2Mat33& b) = default;
};

struct b2AABB
{
    b2Vec2 lowerBound;
    b2Vec2 upperBound;

    constexpr bool IsValid() const
    {
        return lowerBound.x <= upperBound.x && lowerBound.y <= upperBound.y;
    }
    // Halving as an arithmetic shift of the wrapped sum / difference.
    constexpr b2Vec2 GetCenter() const
    {
        return b2Vec2(b2Fixed::fromRaw((lowerBound.x + upperBound.x).raw() >> 1),
                      b2Fixed::fromRaw((lowerBound.y + upperBound.y).raw() >> 1));
    }
    constexpr b2Vec2 GetExtents() const
    {
        return b2Vec2(b2Fixed::fromRaw((upperBound.x - lowerBound.x).raw() >> 1),
                      b2Fixed::fromRaw((upperBound.y - lowerBound.y).raw() >> 1));
    }
    // 2 × (width + height), the doubling as a 32-bit shift.
    constexpr b2Fixed GetPerimeter() const
    {
        const b2Fixed wy = (upperBound.x - lowerBound.x) + (upperBound.y - lowerBound.y);
        return b2Fixed::fromRaw(static_cast<int32_t>(static_cast<uint32_t>(wy.raw()) << 1));
    }
    constexpr void Combine(const b2AABB& aabb);
    constexpr void Combine(const b2AABB& aabb1, const b2AABB& aabb2);
    constexpr bool Contains(const b2AABB& aabb) const
    {
        return lowerBound.x <= aabb.lowerBound.x && lowerBound.y <= aabb.lowerBound.y &&
               aabb.upperBound.x <= upperBound.x && aabb.upperBound.y <= upperBound.y;
    }

    friend constexpr bool operator==(const b2AABB& a, const b2AABB& b) = default;
};

// ---- vector operations ----

constexpr b2Vec2 operator+(const b2Vec2& a, const b2Vec2& b) { return b2Vec2(a.x + b.x, a.y + b.y); }
constexpr b2Vec2 operator-(const b2Vec2& a, const b2Vec2& b) { return b2Vec2(a.x - b.x, a.y - b.y); }
constexpr b2Vec2 operator*(b2Fixed s, const b2Vec2& v) { return b2Vec2(s * v.x, s * v.y); }
constexpr b2Vec2 operator*(const b2Vec2& v, b2Fixed s) { return b2Vec2(s * v.x, s * v.y); }

constexpr b2Vec3 operator+(const b2Vec3& a, const b2Vec3& b) { return b2Vec3(a.x + b.x, a.y + b.y, a.z + b.z); }
constexpr b2Vec3 operator-(const b2Vec3& a, const b2Vec3& b) { return b2Vec3(a.x - b.x, a.y - b.y, a.z - b.z); }
constexpr b2Vec3 operator*(b2Fixed s, const b2Vec3& v) { return b2Vec3(s * v.x, s * v.y, s * v.z); }

constexpr b2Fixed b2Dot(const b2Vec2& a, const b2Vec2& b) { return a.x * b.x + a.y * b.y; }
constexpr b2Fixed b2Cross(const b2Vec2& a, const b2Vec2& b) { return a.x * b.y - a.y * b.x; }
// (s × v.y, (−s) × v.x)
constexpr b2Vec2 b2Cross(const b2Vec2& v, b2Fixed s) { return b2Vec2(s * v.y, (-s) * v.x); }
// ((−s) × v.y, s × v.x)
constexpr b2Vec2 b2Cross(b2Fixed s, const b2Vec2& v) { return b2Vec2((-s) * v.y, s * v.x); }

constexpr b2Fixed b2Dot(const b2Vec3& a, const b2Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr b2Vec3 b2Cross(const b2Vec3& a, const b2Vec3& b)
{
    return b2Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

inline b2Fixed b2Distance(const b2Vec2& a, const b2Vec2& b) { return (a - b).Length(); }
constexpr b2Fixed b2DistanceSquared(const b2Vec2& a, const b2Vec2& b)
{
    const b2Vec2 c = a - b;
    return b2Dot(c, c);
}

// Halfway point: the wrapped sum halved by an arithmetic shift.
constexpr b2Vec2 b2Midpoint(const b2Vec2& a, const b2Vec2& b)
{
    const b2Vec2 sum = a + b;
    return b2Vec2(b2Fixed::fromRaw(sum.x.raw() >> 1), b2Fixed::fromRaw(sum.y.raw() >> 1));
}
constexpr b2Vec2 b2Abs(const b2Vec2& a) { return b2Vec2(b2Abs(a.x), b2Abs(a.y)); }
constexpr b2Vec2 b2Min(const b2Vec2& a, const b2Vec2& b) { return b2Vec2(b2Min(a.x, b.x), b2Min(a.y, b.y)); }
constexpr b2Vec2 b2Max(const b2Vec2& a, const b2Vec2& b) { return b2Vec2(b2Max(a.x, b.x), b2Max(a.y, b.y)); }
constexpr b2Vec2 b2Clamp(const b2Vec2& a, const b2Vec2& low, const b2Vec2& high)
{
    return b2Max(low, b2Min(a, high));
}

// ---- matrices ----

// A × v = v.x × ex + v.y × ey
constexpr b2Vec2 b2Mul(const b2Mat22& A, const b2Vec2& v)
{
    return b2Vec2(A.ex.x * v.x + A.ey.x * v.y, A.ex.y * v.x + A.ey.y * v.y);
}
// Aᵀ × v
constexpr b2Vec2 b2MulT(const b2Mat22& A, const b2Vec2& v) { return b2Vec2(b2Dot(v, A.ex), b2Dot(v, A.ey)); }
constexpr b2Mat22 operator+(const b2Mat22& A, const b2Mat22& B) { return b2Mat22(A.ex + B.ex, A.ey + B.ey); }
constexpr b2Mat22 b2Mul(const b2Mat22& A, const b2Mat22& B) { return b2Mat22(b2Mul(A, B.ex), b2Mul(A, B.ey)); }
constexpr b2Mat22 b2MulT(const b2Mat22& A, const b2Mat22& B)
{
    return b2Mat22(b2Vec2(b2Dot(A.ex, B.ex), b2Dot(A.ey, B.ex)), b2Vec2(b2Dot(A.ex, B.ey), b2Dot(A.ey, B.ey)));
}

// v.x × ex + v.y × ey + v.z × ez
constexpr b2Vec3 b2Mul(const b2Mat33& A, const b2Vec3& v) { return v.x * A.ex + v.y * A.ey + v.z * A.ez; }
// Upper-left 2x2 block times v.
constexpr b2Vec2 b2Mul22(const b2Mat33& A, const b2Vec2& v)
{
    return b2Vec2(A.ex.x * v.x + A.ey.x * v.y, A.ex.y * v.x + A.ey.y * v.y);
}

constexpr b2Vec3 b2Mat33::CrossEyEz() const { return b2Cross(ey, ez); }
inline b2Fixed b2Mat33::InverseDet33(const b2Vec3& eyCrossEz) const { return b2Dot(ex, eyCrossEz).reciprocal(); }
inline b2Fixed b2Mat33::InverseDet22() const { return (ex.x * ey.y - ey.x * ex.y).reciprocal(); }
constexpr b2Vec3 b2Mat33::Solve33(const b2Vec3& b, const b2Vec3& eyCrossEz, b2Fixed invDet33) const
{
    return b2Vec3(invDet33 * b2Dot(b, eyCrossEz), invDet33 * b2Dot(ex, b2Cross(b, ez)),
                  invDet33 * b2Dot(ex, b2Cross(ey, b)));
}
constexpr b2Vec2 b2Mat33::Solve22(const b2Vec2& b, b2Fixed invDet22) const
{
    return b2Vec2(invDet22 * (ey.y * b.x - ey.x * b.y), invDet22 * (ex.x * b.y - ex.y * b.x));
}

// ---- rotations and transforms ----

constexpr b2Rot b2Mul(const b2Rot& q, const b2Rot& r)
{
    b2Rot qr;
    qr.s = q.s * r.c + q.c * r.s;
    qr.c = q.c * r.c - q.s * r.s;
    return qr;
}
constexpr b2Rot b2MulT(const b2Rot& q, const b2Rot& r)
{
    b2Rot qr;
    qr.s = q.c * r.s - q.s * r.c;
    qr.c = q.c * r.c + q.s * r.s;
    return qr;
}
constexpr b2Vec2 b2Mul(const b2Rot& q, const b2Vec2& v)
{
    return b2Vec2(q.c * v.x - q.s * v.y, q.s * v.x + q.c * v.y);
}
constexpr b2Vec2 b2MulT(const b2Rot& q, const b2Vec2& v)
{
    return b2Vec2(q.c * v.x + q.s * v.y, (-q.s) * v.x + q.c * v.y);
}
constexpr b2Vec2 b2Mul(const b2Transform& T, const b2Vec2& v) { return b2Mul(T.q, v) + T.p; }
constexpr b2Vec2 b2MulT(const b2Transform& T, const b2Vec2& v) { return b2MulT(T.q, v - T.p); }
constexpr b2Transform b2Mul(const b2Transform& A, const b2Transform& B)
{
    return b2Transform(b2Mul(A.q, B.p) + A.p, b2Mul(A.q, B.q));
}
constexpr b2Transform b2MulT(const b2Transform& A, const b2Transform& B)
{
    return b2Transform(b2MulT(A.q, B.p - A.p), b2MulT(A.q, B.q));
}

// ---- boxes ----

constexpr void b2AABB::Combine(const b2AABB& aabb)
{
    lowerBound = b2Min(lowerBound, aabb.lowerBound);
    upperBound = b2Max(upperBound, aabb.upperBound);
}
constexpr void b2AABB::Combine(const b2AABB& aabb1, const b2AABB& aabb2)
{
    lowerBound = b2Min(aabb1.lowerBound, aabb2.lowerBound);
    upperBound = b2Max(aabb1.upperBound, aabb2.upperBound);
}

// Direct comparisons of the bounds; no differences are formed.
constexpr bool b2TestOverlap(const b2AABB& a, const b2AABB& b)
{
    return a.lowerBound.x <= b.upperBound.x && a.lowerBound.y <= b.upperBound.y &&
           b.lowerBound.x <= a.upperBound.x && b.lowerBound.y <= a.upperBound.y;
}
