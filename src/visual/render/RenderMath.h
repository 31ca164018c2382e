#pragma once

#include <cmath>

#include "engine/gfx/Camera.h"

// The matrices the unit bodies are built from: 4 x 4 column-major, M * L
// applies L in M's local frame.
namespace kv::rm {

inline f::Matrix4 identity() { return f::Matrix4::identity(); }

inline f::Matrix4 fromArray(const float m[16]) {
    f::Matrix4 out;
    for (int i = 0; i < 16; ++i) out.m[i] = m[i];
    return out;
}

inline f::Matrix4 translate(float x, float y, float z) {
    f::Matrix4 m = identity();
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

inline f::Matrix4 scale(float x, float y, float z) {
    f::Matrix4 m = identity();
    m.m[0] = x;
    m.m[5] = y;
    m.m[10] = z;
    return m;
}

inline f::Matrix4 scale(float s) { return scale(s, s, s); }

// Right-handed turns: X maps y to (0, c, s), Y maps x to (c, 0, -s), Z maps
// x to (c, s, 0).
inline f::Matrix4 turnX(float a) {
    f::Matrix4 m = identity();
    const float c = std::cos(a), s = std::sin(a);
    m.m[5] = c;
    m.m[6] = s;
    m.m[9] = -s;
    m.m[10] = c;
    return m;
}

inline f::Matrix4 turnY(float a) {
    f::Matrix4 m = identity();
    const float c = std::cos(a), s = std::sin(a);
    m.m[0] = c;
    m.m[2] = -s;
    m.m[8] = s;
    m.m[10] = c;
    return m;
}

inline f::Matrix4 turnZ(float a) {
    f::Matrix4 m = identity();
    const float c = std::cos(a), s = std::sin(a);
    m.m[0] = c;
    m.m[1] = s;
    m.m[4] = -s;
    m.m[5] = c;
    return m;
}

// A stored pose quaternion (x, y, z, w) as the animators turn it: the
// transpose of the usual column form.
inline f::Matrix4 quaternion(const float q[4]) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    f::Matrix4 m = identity();
    m.m[0] = 1 - 2 * (y * y + z * z);
    m.m[1] = 2 * (x * y - w * z);
    m.m[2] = 2 * (x * z + w * y);
    m.m[4] = 2 * (x * y + w * z);
    m.m[5] = 1 - 2 * (x * x + z * z);
    m.m[6] = 2 * (y * z - w * x);
    m.m[8] = 2 * (x * z - w * y);
    m.m[9] = 2 * (y * z + w * x);
    m.m[10] = 1 - 2 * (x * x + y * y);
    return m;
}

// M <- T(v) * M.
inline void translateMatrix(f::Matrix4& m, const float v[3]) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r) m.m[4 * c + r] += v[r] * m.m[4 * c + 3];
}

// The first three columns times the factor.
inline void scaleMatrix3(f::Matrix4& m, float factor) {
    for (int i = 0; i < 12; ++i) m.m[i] *= factor;
}

// The transpose of the affine inverse of (A, t), A = W's upper 3 x 3 with its
// columns divided by the scale. False (out untouched) when A is singular.
inline bool normalMatrix(const f::Matrix4& w, const float scaleVector[3], f::Matrix4& out) {
    float a[3][3];  // a[row][col]
    for (int c = 0; c < 3; ++c) {
        const float s = scaleVector ? scaleVector[c] : 1.0f;
        if (s == 0.0f) return false;
        for (int r = 0; r < 3; ++r) a[r][c] = w.m[4 * c + r] / s;
    }
    const float c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    const float c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    const float c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    const float det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
    if (!(std::fabs(det) > 1e-12f)) return false;
    float inv[3][3];
    inv[0][0] = c00 / det;
    inv[1][0] = c01 / det;
    inv[2][0] = c02 / det;
    inv[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / det;
    inv[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det;
    inv[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / det;
    inv[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det;
    inv[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det;
    inv[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det;
    const float t[3] = {w.m[12], w.m[13], w.m[14]};
    f::Matrix4 m = identity();
    // Upper 3 x 3: transpose of the inverse; fourth row: -(inv t).
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m.m[4 * c + r] = inv[c][r];
    for (int c = 0; c < 3; ++c) m.m[4 * c + 3] = -(inv[c][0] * t[0] + inv[c][1] * t[1] + inv[c][2] * t[2]);
    m.m[12] = m.m[13] = m.m[14] = 0.0f;
    m.m[15] = 1.0f;
    out = m;
    return true;
}

inline void normalise3(float v[3]) {
    const float l2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    if (l2 < 1e-6f) return;
    const float l = std::sqrt(l2);
    v[0] /= l;
    v[1] /= l;
    v[2] /= l;
}

}  // namespace kv::rm
