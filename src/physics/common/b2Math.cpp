#include "physics/common/b2Math.h"

#include "foundation/util/WrapInt.h"

#include <cmath>
#include <cstring>

namespace
{

constexpr int32_t kTwoPi = 411774;
constexpr int32_t kPi = 205887;
constexpr int32_t kHalfPiCos = 102943;   // π/2 used by the cosine shift
constexpr int32_t kHalfPiAtan = 102944;  // π/2 used by b2Atan2
constexpr int32_t kQuarterPi = 51471;

// Folds a non-negative remainder r of a positive angle into [-π, π).
constexpr int32_t foldPositive(uint32_t r)
{
    return r < static_cast<uint32_t>(kPi) ? static_cast<int32_t>(r) : static_cast<int32_t>(r) - kTwoPi;
}

// Folds the signed remainder r of a negated angle into (-π, π]. r is only
// negative for the most negative angle, whose negation wraps.
constexpr int32_t foldNegative(int32_t r) { return r < kPi ? -r : kTwoPi - r; }

inline __attribute__((always_inline)) int32_t wrapAngle(int32_t a)
{
    // Already inside: both folds below give the angle back unchanged.
    if (a > -kPi && a < kPi)
        return a;
    if (a >= 0)
        return foldPositive(static_cast<uint32_t>(a) % static_cast<uint32_t>(kTwoPi));
    return foldNegative(WrapInt::neg(a) % kTwoPi);
}

// The cosine wraps a + π/2, deciding the branch on a itself.
inline __attribute__((always_inline)) int32_t wrapCosAngle(int32_t a)
{
    // Within one turn of the shifted angle the folds reduce to these two
    // cases (no remainder needed); both sums stay far from wrapping.
    if (a > -kPi - kHalfPiCos && a < kPi - kHalfPiCos)
        return a + kHalfPiCos;
    if (a >= kPi - kHalfPiCos && a < kTwoPi - kHalfPiCos)
        return a + kHalfPiCos - kTwoPi;
    if (a <= -kHalfPiCos - 1)
        return foldNegative((-kHalfPiCos - a) % kTwoPi);
    const uint32_t shifted = static_cast<uint32_t>(a) + static_cast<uint32_t>(kHalfPiCos);
    return foldPositive(shifted % static_cast<uint32_t>(kTwoPi));
}

// Parabola fit with one refinement step; |theta| <= π.
inline __attribute__((always_inline)) b2Fixed sineOfWrapped(int32_t theta)
{
    const b2Fixed t = b2Fixed::fromRaw(theta);
    const b2Fixed y = t * b2Fixed::fromRaw(83443) + (t * b2Fixed::fromRaw(-26561)) * b2Abs(t);
    return y + (b2Abs(y) * y - y) * b2Fixed::fromRaw(14746);
}

// 2^(48 + extraShift) / d toward zero, shifted right by 16, low 32 bits.
int32_t scaledReciprocal(int32_t d, int extraShift)
{
    return static_cast<int32_t>(b2Fixed::div64(int64_t(1) << (48 + extraShift), d) >> 16);
}

// 8 × (inv × v): the product shifted by 13 with its low three bits cleared.
b2Fixed mulScaledBy8(int32_t inv, b2Fixed v)
{
    const int64_t p = static_cast<int64_t>(inv) * static_cast<int64_t>(v.raw());
    return b2Fixed::fromRaw(static_cast<int32_t>(p >> 13) & ~7);
}

b2Fixed shr(b2Fixed v, int s) { return b2Fixed::fromRaw(v.raw() >> s); }

}  // namespace

b2Fixed b2Fixed::fromFloat(float x, b2Fixed previous)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const uint32_t e = (bits >> 23) & 0xFF;
    const int32_t m = static_cast<int32_t>((bits & 0x7FFFFF) | 0x800000);
    const int32_t sm = (bits & 0x80000000u) ? -m : m;

    if (e <= 103)  // zero, subnormals and |x| < 2^-23
        return b2Fixed();
    if (e <= 134)  // |x| < 256: floor of the exact value
        return fromRaw(sm >> (134 - e));
    if (e <= 164)
    {
        const uint64_t v = static_cast<uint64_t>(static_cast<int64_t>(sm)) << (e - 134);
        if ((v >> 32) == 0)  // [256, 65536); from 32768 on the raw value wraps negative
            return fromRaw(static_cast<int32_t>(static_cast<uint32_t>(v)));
        return previous;  // negative values <= -256 and values >= 65536
    }
    return previous;  // inf, NaN and beyond
}

b2Fixed b2Sqrt(b2Fixed x)
{
    const int64_t d0 = static_cast<int64_t>(x.raw()) * 65536;
    if (d0 < 0)
        return b2Fixed();
    // floor(sqrt(d)). d < 2^47 is exact in a double and the correctly
    // rounded hardware root is within one of the integer root; the integer
    // steps below make it exact, so this equals the bit-by-bit root.
    const uint64_t d = static_cast<uint64_t>(d0);
    uint64_t res = static_cast<uint64_t>(std::sqrt(static_cast<double>(d)));
    while (res * res > d)
        --res;
    while ((res + 1) * (res + 1) <= d)
        ++res;
    return b2Fixed::fromRaw(static_cast<int32_t>(res));
}

b2Fixed b2Sin(b2Fixed angle) { return sineOfWrapped(wrapAngle(angle.raw())); }

b2Fixed b2Cos(b2Fixed angle) { return sineOfWrapped(wrapCosAngle(angle.raw())); }

b2Fixed b2Atan2(b2Fixed y, b2Fixed x)
{
    const b2Fixed ay = b2Abs(y) + b2Fixed::fromRaw(4);
    const b2Fixed denom = b2Abs(x) + ay;
    b2Fixed r;
    int32_t base;
    if (x.raw() >= 0)
    {
        r = (x - ay) / denom;
        base = kQuarterPi;
    }
    else
    {
        r = (x + ay) / denom;
        base = kQuarterPi + kHalfPiAtan;
    }
    const b2Fixed t = ((r * r) * r) * b2Fixed::fromRaw(12864) - r * b2Fixed::fromRaw(64336);
    const b2Fixed theta = b2Fixed::fromRaw(base) + t;
    return y.raw() < 0 ? -theta : theta;
}

b2Fixed b2Asin(b2Fixed x)
{
    const b2Fixed one = b2Fixed::fromRaw(b2Fixed::kOne);
    const b2Fixed w = (one + x) * (one - x);
    return b2Atan2(x, b2Sqrt(w));
}

b2Fixed b2Vec2::Normalize()
{
    const b2Fixed length = Length();
    if (length < b2_epsilon)
        return b2Fixed();
    x = x / length;
    y = y / length;
    return length;
}

// The last sines and cosines computed on this thread, by angle. Most bodies
// turn little or not at all, so the same angles come back many times a step
// (every transform, every solver pass of a contact); a hit returns exactly
// what the computation gives. 8192 entries (128 KiB a thread): with a few
// hundred turning bodies a smaller table loses most of its hits to
// collisions, and a larger one gains little more. On the heap, made on a
// thread's first use: as static thread storage the table would sit in
// every thread's stack, and threads with small stacks (64 KiB) could not
// start.
thread_local constinit b2RotMemoEntry* b2_rotMemo = nullptr;

namespace
{

struct RotMemoOwner
{
    b2RotMemoEntry* entries = nullptr;
    ~RotMemoOwner() { delete[] entries; }
};

b2RotMemoEntry* makeRotMemo()
{
    thread_local RotMemoOwner owner;
    owner.entries = new b2RotMemoEntry[size_t(1) << b2_rotMemoBits]();
    b2_rotMemo = owner.entries;
    return b2_rotMemo;
}

}  // namespace

void b2Rot::SetMissed(b2Fixed angle)
{
    b2RotMemoEntry* table = b2_rotMemo != nullptr ? b2_rotMemo : makeRotMemo();
    b2RotMemoEntry& e = table[b2RotMemoSlot(angle)];
    // b2Sin and b2Cos, written out so both share one call.
    s = sineOfWrapped(wrapAngle(angle.raw()));
    c = sineOfWrapped(wrapCosAngle(angle.raw()));
    e = b2RotMemoEntry{angle.raw(), 1, s.raw(), c.raw()};
}

void b2Sweep::GetTransform(b2Transform* xf, b2Fixed beta) const
{
    const b2Fixed oneMinusBeta = b2Fixed::fromRaw(b2Fixed::kOne) - beta;
    b2Fixed angle;
    // At either end: a product by 1.0 gives its operand and one by 0 gives 0.
    if (beta.raw() == 0)
    {
        xf->p = c0;
        angle = a0;
    }
    else if (beta.raw() == b2Fixed::kOne)
    {
        xf->p = c;
        angle = a;
    }
    else
    {
        xf->p = oneMinusBeta * c0 + beta * c;
        angle = oneMinusBeta * a0 + beta * a;
    }
    xf->q.Set(angle);
    // A centre at the origin rotates to exactly 0: nothing to subtract.
    if ((localCenter.x.raw() | localCenter.y.raw()) != 0)
        xf->p -= b2Mul(xf->q, localCenter);
}

void b2Sweep::Advance(b2Fixed alpha)
{
    const b2Fixed beta = (alpha - alpha0) / (b2Fixed::fromRaw(b2Fixed::kOne) - alpha0);
    c0 += beta * (c - c0);
    a0 += beta * (a - a0);
    alpha0 = alpha;
}

// Near-singular matrices lose all precision in a plain 16.16 reciprocal, so
// small determinants are computed on the matrix scaled by 8, and large ones
// with four extra bits of reciprocal precision.
b2Mat22 b2Mat22::GetInverse() const
{
    const b2Fixed a11 = ex.x, a12 = ey.x, a21 = ex.y, a22 = ey.y;
    const b2Fixed det = a22 * a11 - a21 * a12;
    b2Mat22 B;
    if (det.raw() == 0)
        return B;
    const int64_t absDet = det.raw() < 0 ? -static_cast<int64_t>(det.raw()) : det.raw();
    if (absDet <= 1024)
    {
        const b2Fixed s11 = b2Fixed::fromRaw(WrapInt::shl(a11.raw(), 3));
        const b2Fixed s12 = b2Fixed::fromRaw(WrapInt::shl(a12.raw(), 3));
        const b2Fixed s21 = b2Fixed::fromRaw(WrapInt::shl(a21.raw(), 3));
        const b2Fixed s22 = b2Fixed::fromRaw(WrapInt::shl(a22.raw(), 3));
        const b2Fixed det8 = s22 * s11 - s21 * s12;
        const int32_t inv = scaledReciprocal(det8.raw(), 0);
        B.ex.x = mulScaledBy8(inv, s22);
        B.ey.x = mulScaledBy8(WrapInt::neg(inv), s12);
        B.ex.y = mulScaledBy8(WrapInt::neg(inv), s21);
        B.ey.y = mulScaledBy8(inv, s11);
        return B;
    }
    const int s = absDet >= 1048576 ? 4 : 0;
    const b2Fixed inv = b2Fixed::fromRaw(scaledReciprocal(det.raw(), s));
    B.ex.x = shr(inv * a22, s);
    B.ey.x = shr((-inv) * a12, s);
    B.ex.y = shr((-inv) * a21, s);
    B.ey.y = shr(inv * a11, s);
    return B;
}

b2Vec2 b2Mat22::Solve(const b2Vec2& b) const
{
    const b2Fixed a11 = ex.x, a12 = ey.x, a21 = ex.y, a22 = ey.y;
    const b2Fixed det = a22 * a11 - a21 * a12;
    b2Vec2 x;
    if (det.raw() == 0)
        return x;
    const int64_t absDet = det.raw() < 0 ? -static_cast<int64_t>(det.raw()) : det.raw();
    if (absDet <= 1024)
    {
        const b2Fixed s11 = b2Fixed::fromRaw(WrapInt::shl(a11.raw(), 3));
        const b2Fixed s12 = b2Fixed::fromRaw(WrapInt::shl(a12.raw(), 3));
        const b2Fixed s21 = b2Fixed::fromRaw(WrapInt::shl(a21.raw(), 3));
        const b2Fixed s22 = b2Fixed::fromRaw(WrapInt::shl(a22.raw(), 3));
        const b2Fixed det8 = s22 * s11 - s21 * s12;
        const int32_t inv = scaledReciprocal(det8.raw(), 0);
        x.x = mulScaledBy8(inv, b.x * s22 - b.y * s12);
        x.y = mulScaledBy8(inv, b.y * s11 - b.x * s21);
        return x;
    }
    const int s = absDet >= 1048576 ? 4 : 0;
    const b2Fixed inv = b2Fixed::fromRaw(scaledReciprocal(det.raw(), s));
    x.x = shr((a22 * b.x - a12 * b.y) * inv, s);
    x.y = shr((a11 * b.y - a21 * b.x) * inv, s);
    return x;
}

b2Vec3 b2Mat33::Solve33(const b2Vec3& b) const
{
    const b2Vec3 eyCrossEz = CrossEyEz();
    return Solve33(b, eyCrossEz, InverseDet33(eyCrossEz));
}

b2Vec2 b2Mat33::Solve22(const b2Vec2& b) const
{
    return Solve22(b, InverseDet22());
}

void b2Mat33::GetInverse22(b2Mat33* M) const
{
    const b2Fixed a = ex.x, b = ey.x, c = ex.y, d = ey.y;
    const b2Fixed inv = (a * d - b * c).reciprocal();
    M->ex.x = inv * d;
    M->ey.x = (-inv) * b;
    M->ex.z = b2Fixed();
    M->ex.y = (-inv) * c;
    M->ey.y = inv * a;
    M->ez.x = b2Fixed();
    M->ey.z = b2Fixed();
    M->ez.y = b2Fixed();
    M->ez.z = b2Fixed();
}

void b2Mat33::GetSymInverse33(b2Mat33* M) const
{
    const b2Fixed inv = b2Dot(ex, b2Cross(ey, ez)).reciprocal();
    const b2Fixed a11 = ex.x, a12 = ey.x, a13 = ez.x;
    const b2Fixed a22 = ey.y, a23 = ez.y;
    const b2Fixed a33 = ez.z;

    M->ex.x = inv * (a22 * a33 - a23 * a23);
    M->ex.y = inv * (a13 * a23 - a12 * a33);
    M->ex.z = inv * (a12 * a23 - a13 * a22);

    M->ey.x = M->ex.y;
    M->ey.y = inv * (a11 * a33 - a13 * a13);
    M->ey.z = inv * (a13 * a12 - a11 * a23);

    M->ez.x = M->ex.z;
    M->ez.y = M->ey.z;
    M->ez.z = inv * (a11 * a22 - a12 * a12);
}
