/*
 * Builds projection, view and transform matrices, turns world points into screen pixels and pixels
 * back into world rays or points, and tests points against a frustum. Matrices act on column
 * vectors, so in a product the right-hand one applies first. The two setters fill g_camera, which
 * projectToScreen reads; the functions going from the screen to the world take their view from the
 * caller instead. A Frustum is independent of g_camera: setPerspective must come before update,
 * which places the corners and derives the planes that contains reads.
 */
#include "engine/gfx/Camera.h"

#include <cmath>
#include <cstring>

#include "engine/gfx/GfxState.h"

namespace f {

Camera g_camera;

namespace {

constexpr float kHalfDegreeInRadians = 0.008726646f;  // pi / 360

Vector3 sub(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3 add(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3 scaled(const Vector3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3 cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Normalised when long enough, else as it is.
Vector3 normalisedOrSelf(const Vector3& v) {
    const float lengthSquared = dot(v, v);
    // The limit is on the squared length, so vectors shorter than 0.001 come back unscaled. This
    // avoids a division by zero, but the result is not always a unit vector.
    if (lengthSquared < 1e-6f) return v;
    return scaled(v, 1.0f / std::sqrt(lengthSquared));
}

// Inverse of the view's rotation part (cofactors over the determinant) and
// the camera position -R^-1 t. False when the rotation is singular.
bool invertView(const Matrix4& view, float inverse[9], Vector3& cameraPosition) {
    const float* m = view.m;
    // R(r, c) = m[4c + r]
    const float a = m[0], b = m[4], c = m[8];
    const float d = m[1], e = m[5], f = m[9];
    const float g = m[2], h = m[6], i = m[10];
    const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    // The comparison is negated so that a NaN determinant, which fails every comparison, is
    // rejected as well.
    if (!(std::fabs(det) > 1e-12f) || !std::isfinite(det)) return false;
    const float k = 1.0f / det;
    // Row-major 3 x 3 inverse.
    inverse[0] = (e * i - f * h) * k;
    inverse[1] = (c * h - b * i) * k;
    inverse[2] = (b * f - c * e) * k;
    inverse[3] = (f * g - d * i) * k;
    inverse[4] = (a * i - c * g) * k;
    inverse[5] = (c * d - a * f) * k;
    inverse[6] = (d * h - e * g) * k;
    inverse[7] = (b * g - a * h) * k;
    inverse[8] = (a * e - b * d) * k;
    const Vector3 t{m[12], m[13], m[14]};
    // The view maps p to R p + t, so the camera is the point that maps to zero.
    cameraPosition = {-(inverse[0] * t.x + inverse[1] * t.y + inverse[2] * t.z),
                      -(inverse[3] * t.x + inverse[4] * t.y + inverse[5] * t.z),
                      -(inverse[6] * t.x + inverse[7] * t.y + inverse[8] * t.z)};
    return true;
}

Vector3 applyRows(const float r[9], const Vector3& v) {
    return {r[0] * v.x + r[1] * v.y + r[2] * v.z, r[3] * v.x + r[4] * v.y + r[5] * v.z,
            r[6] * v.x + r[7] * v.y + r[8] * v.z};
}

}  // namespace

Matrix4 Matrix4::identity() {
    Matrix4 out;
    out.m[0] = out.m[5] = out.m[10] = out.m[15] = 1;
    return out;
}

void multiplyMatrices(const float a[16], const float b[16], float out[16]) {
    // The product is built aside because out may be one of the inputs; writing into it directly
    // would spoil elements that later sums still read.
    float r[16];
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[4 * k + row] * b[4 * c + k];
            r[4 * c + row] = sum;
        }
    std::memcpy(out, r, sizeof r);
}

Matrix4 Matrix4::operator*(const Matrix4& other) const {
    Matrix4 out;
    multiplyMatrices(m, other.m, out.m);
    return out;
}

void setPerspectiveProjection(float fovDegrees, float aspect, float nearDistance, float farDistance) {
    g_camera.projection = perspectiveMatrix(fovDegrees, aspect, nearDistance, farDistance);
}

Matrix4 perspectiveMatrix(float fovDegrees, float aspect, float nearDistance, float farDistance) {
    // Half the vertical angle: 90 degrees gives t = 1, so m[5] is 1, and with an aspect of 2 m[0]
    // is 0.5.
    const float t = std::tan(fovDegrees * kHalfDegreeInRadians);
    Matrix4 p;
    p.m[0] = 1.0f / (aspect * t);
    p.m[5] = 1.0f / t;
    // Together with m[14] this maps the near plane to depth -1 and the far plane to 1 after the
    // division by w. With near 1 and far 3 the terms are -2 and -3: z = -1 gives -1 / 1 and z = -3
    // gives 3 / 3. The two distances must differ.
    p.m[10] = -(nearDistance + farDistance) / (farDistance - nearDistance);
    // Clip w becomes minus the view z, so it is positive in front of the camera, which looks along
    // -z.
    p.m[11] = -1.0f;
    p.m[14] = -2.0f * nearDistance * farDistance / (farDistance - nearDistance);
    return p;
}

void setViewLookAt(const Vector3& eye, const Vector3& target, const Vector3& up) {
    g_camera.view = lookAtMatrix(eye, target, up);
}

Matrix4 lookAtMatrix(const Vector3& eye, const Vector3& target, const Vector3& up) {
    Vector3 f = sub(eye, target);
    // An eye on its target has no direction, and an up vector parallel to the view gives no side
    // axis. Either way the axis becomes zero and the view singular, which invertView later
    // reports.
    f = dot(f, f) >= 1e-6f ? normalisedOrSelf(f) : Vector3{};
    Vector3 s = cross(up, f);
    s = dot(s, s) >= 1e-6f ? normalisedOrSelf(s) : Vector3{};
    const Vector3 u = cross(f, s);
    Matrix4 out;
    const Vector3 rows[3] = {s, u, f};
    for (int r = 0; r < 3; ++r) {
        out.m[0 + r] = rows[r].x;
        out.m[4 + r] = rows[r].y;
        out.m[8 + r] = rows[r].z;
    }
    // The eye measured along each axis and negated, so that the eye itself maps to the origin.
    out.m[12] = -dot(s, eye);
    out.m[13] = -dot(u, eye);
    out.m[14] = -dot(f, eye);
    out.m[15] = 1.0f;
    return out;
}

Matrix4 orthographicMatrix(float left, float right, float bottom, float top, float nearDistance, float farDistance) {
    Matrix4 out;
    // Left and right map to -1 and 1: from 0 to 800 the scale is 0.0025 and the offset -1. Passing
    // a bottom greater than the top makes the y scale negative, which gives a y axis running down.
    out.m[0] = 2.0f / (right - left);
    out.m[5] = 2.0f / (top - bottom);
    out.m[10] = -2.0f / (farDistance - nearDistance);
    out.m[12] = -(right + left) / (right - left);
    out.m[13] = -(top + bottom) / (top - bottom);
    out.m[14] = -(farDistance + nearDistance) / (farDistance - nearDistance);
    out.m[15] = 1.0f;
    return out;
}

void matrixFromDirection(Matrix4& matrix, const Vector3& direction) {
    const Vector3 c = direction;
    // This is the cross product of the y axis and the direction, hence horizontal. For a vertical
    // direction it is zero, and b becomes zero with it.
    Vector3 a{c.z, 0.0f, -c.x};
    const float xz = c.x * c.x + c.z * c.z;
    if (xz >= 1e-6f) a = scaled(a, 1.0f / std::sqrt(xz));
    const Vector3 b = normalisedOrSelf(cross(c, a));
    float* m = matrix.m;
    m[0] = a.x, m[1] = b.x, m[2] = c.x;
    m[4] = a.y, m[5] = b.y, m[6] = c.y;
    m[8] = a.z, m[9] = b.z, m[10] = c.z;
}

Vector4 transformPoint(const Matrix4& matrix, const Vector4& v) {
    const float* m = matrix.m;
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w, m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w, m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
}

Matrix4 composeTransform(const Quaternion& q, const Vector3& s, const Vector3& t) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    Matrix4 out;
    float* m = out.m;
    // The signs are the transpose of the usual quaternion matrix, the same convention as the bone
    // matrices use: a quarter turn about z (z = w = 0.7071) takes the x axis to -y. Each scale
    // factor multiplies a whole column, so scaling happens before the rotation.
    m[0] = s.x * (x * x - y * y - z * z + w * w);
    m[1] = s.x * (2 * (x * y - w * z));
    m[2] = s.x * (2 * (x * z + w * y));
    m[4] = s.y * (2 * (x * y + w * z));
    m[5] = s.y * (y * y - x * x - z * z + w * w);
    m[6] = s.y * (2 * (y * z - w * x));
    m[8] = s.z * (2 * (x * z - w * y));
    m[9] = s.z * (2 * (y * z + w * x));
    m[10] = s.z * (z * z + w * w - x * x - y * y);
    m[12] = t.x, m[13] = t.y, m[14] = t.z;
    m[15] = x * x + y * y + z * z + w * w;
    return out;
}

void TransformKey::setRotation(const Quaternion& q) {
    rotation = q;
    // The comparison is exact: w = -1 is the same rotation but still sets bit 0. The other flag
    // bits are kept.
    const bool identity = q.x == 0 && q.y == 0 && q.z == 0 && q.w == 1;
    flags = static_cast<uint8_t>(identity ? (flags & ~1) : (flags | 1));
}

// ---- frustum

void Plane::setFromPoints() {
    // The order of the points decides which way the normal faces: seen from the side it points to,
    // they run counter-clockwise.
    const Vector3 n = cross(sub(p1, p0), sub(p2, p0));
    normal = normalisedOrSelf(n);
    d = dot(normal, p0);
}

float Plane::distance(const Vector3& point) const { return dot(normal, point) - d; }

void Frustum::setPerspective(float fov, float aspectRatio, float nearD, float farD) {
    fovDegrees = fov;
    aspect = aspectRatio;
    nearDistance = nearD;
    farDistance = farD;
    // These half sizes are stored for update, which only scales its axes by them; a change of
    // angle, aspect or distance has no effect on the corners until update runs again.
    tanHalfFov = std::tan(fov * kHalfDegreeInRadians);
    nearHalfHeight = tanHalfFov * nearD;
    nearHalfWidth = nearHalfHeight * aspectRatio;
    farHalfHeight = tanHalfFov * farD;
    farHalfWidth = farHalfHeight * aspectRatio;
}

void Frustum::update(const Vector3& eye, const Vector3& target, const Vector3& up) {
    // Z points from the target back to the eye, so the near and far centres lie at the eye minus Z
    // times their distance.
    const Vector3 Z = normalisedOrSelf(sub(eye, target));
    const Vector3 X = normalisedOrSelf(cross(up, Z));
    const Vector3 Y = cross(Z, X);
    const Vector3 nc = sub(eye, scaled(Z, nearDistance));
    const Vector3 fc = sub(eye, scaled(Z, farDistance));
    const Vector3 nh = scaled(Y, nearHalfHeight), nw = scaled(X, nearHalfWidth);
    const Vector3 fh = scaled(Y, farHalfHeight), fw = scaled(X, farHalfWidth);
    corners[kNearTopLeft] = sub(add(nc, nh), nw);
    corners[kNearTopRight] = add(add(nc, nh), nw);
    corners[kNearBottomLeft] = sub(sub(nc, nh), nw);
    corners[kNearBottomRight] = add(sub(nc, nh), nw);
    corners[kFarTopLeft] = sub(add(fc, fh), fw);
    corners[kFarTopRight] = add(add(fc, fh), fw);
    corners[kFarBottomLeft] = sub(sub(fc, fh), fw);
    corners[kFarBottomRight] = add(sub(fc, fh), fw);
    computePlanes();
}

void Frustum::computePlanes() {
    // Each triple of corners is ordered so that its normal faces into the frustum. Swapping two of
    // them would flip the plane and make contains reject the inside.
    auto set = [this](Side side, Corner a, Corner b, Corner c) {
        Plane& plane = planes[side];
        plane.p0 = corners[a];
        plane.p1 = corners[b];
        plane.p2 = corners[c];
        plane.setFromPoints();
    };
    set(kLeft, kNearTopLeft, kNearBottomLeft, kFarBottomLeft);
    set(kRight, kNearBottomRight, kNearTopRight, kFarBottomRight);
    set(kTop, kNearTopRight, kNearTopLeft, kFarTopLeft);
    set(kBottom, kNearBottomLeft, kNearBottomRight, kFarBottomRight);
    set(kNear, kNearTopLeft, kNearTopRight, kNearBottomRight);
    set(kFar, kFarTopRight, kFarTopLeft, kFarBottomLeft);
}

bool Frustum::contains(const Vector3& point) const {
    for (const Plane& plane : planes)
        if (plane.distance(point) < 0) return false;
    return true;
}

// ---- picking

void projectToScreen(const Vector3& point, float width, float height, float& sx, float& sy) {
    const Vector4 clip = transformPoint(g_camera.projection * g_camera.view, {point.x, point.y, point.z, 1.0f});
    // Only a w of exactly 0 is caught here. A point behind the camera has a negative w and still
    // gets a pixel, mirrored through the centre.
    if (clip.w == 0.0f) {
        sx = sy = 0;
        return;
    }
    sx = (clip.x / clip.w) * width / 2 + width / 2;
    // Clip y runs up and pixels run down: at a height of 600, a y of 0.5 gives 600 - 0.75 * 600 =
    // 150.
    sy = height - ((clip.y / clip.w) * 0.5f + 0.5f) * height;
}

bool screenToWorldRay(const Matrix4& projection, const Matrix4& view, Vector3& origin, Vector3& direction, float sx,
                      float sy, float width, float height, float distance) {
    if (!(width != 0.0f) || !(height != 0.0f) || projection.m[0] == 0.0f || projection.m[5] == 0.0f) return false;
    // An off-centre projection (a view framed beside the HUD) shifts the
    // centre by its third column.
    const float a = (2.0f * sx / width - 1.0f + projection.m[8]) / projection.m[0];
    // The slope of the ray in view space at depth -1. With a height of 600, a scale of 1 and no
    // shift, pixel row 0 gives b = 1, the upper edge, and row 300 gives 0.
    const float b = (1.0f - 2.0f * sy / height + projection.m[9]) / projection.m[5];
    float inverse[9];
    Vector3 camera;
    if (!invertView(view, inverse, camera)) return false;
    // Only the rotation is undone, since a direction has no position.
    const Vector3 dir = normalisedOrSelf(applyRows(inverse, {a, b, -1.0f}));
    const Vector3 start = add(camera, scaled(dir, distance));
    if (!std::isfinite(dir.x) || !std::isfinite(dir.y) || !std::isfinite(dir.z) || !std::isfinite(start.x) ||
        !std::isfinite(start.y) || !std::isfinite(start.z))
        return false;
    // The outputs are written after the last check, so a failed call leaves the caller's values as
    // they were.
    direction = dir;
    origin = start;
    return true;
}

Vector3 unprojectToWorldZ(const ScreenMetrics& metrics, const Matrix4& view, const Vector3& point) {
    const float width = metrics.pixelWidthF, height = metrics.pixelHeightF;
    if (width == 0.0f || height == 0.0f) return {};
    const float T = metrics.minusTanHalfFov, A = metrics.aspect;
    // Both sample points lie at a positive view z, behind a camera looking along -z. With a
    // negative T they are on the line of the pixel's ray extended backwards through the camera, so
    // that line meets the wanted plane at the same point.
    const float x1 = A * T * (2.0f * point.x / width - 1.0f);
    const float y1 = T * (1.0f - 2.0f * point.y / height);
    const Vector3 n = scaled({x1, y1, 1.0f}, metrics.nearDistance);
    const Vector3 f = scaled({x1, y1, 1.0f}, metrics.farDistance);
    float inverse[9];
    Vector3 camera;
    if (!invertView(view, inverse, camera)) return {};
    const Vector3 wn = add(applyRows(inverse, n), camera);
    const Vector3 wf = add(applyRows(inverse, f), camera);
    // The line runs parallel to the plane and never crosses it; the zero vector returned here
    // looks the same as a hit at the origin.
    if (wn.z == wf.z) return {};
    // The share of the way from wn to wf: heights 10 and -90 with a wanted z of 0 give 10 / 100 =
    // 0.1. It is not clamped, so a crossing outside the two points is found too.
    const float lambda = (wn.z - point.z) / (wn.z - wf.z);
    return {wn.x + (wf.x - wn.x) * lambda, wn.y + (wf.y - wn.y) * lambda, point.z};
}

Vector3 screenToWorldAtZ(const Matrix4& view, const Vector3& point) {
    return unprojectToWorldZ(g_screenMetrics, view, point);
}

}  // namespace f
