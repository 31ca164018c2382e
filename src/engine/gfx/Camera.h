#pragma once

#include <cstdint>

namespace f {

struct Vector3 {
    float x = 0, y = 0, z = 0;
};
struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
};
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
};
// 4 x 4, column-major: element (row r, column c) at 4c + r.
struct Matrix4 {
    float m[16] = {};
    static Matrix4 identity();
    Matrix4 operator*(const Matrix4& other) const;
};
// out = a x b on raw column-major arrays; out may be a or b.
void multiplyMatrices(const float a[16], const float b[16], float out[16]);

// The process-wide camera: what 3D drawing multiplies by (MVP = projection x
// view x model).
struct Camera {
    Matrix4 projection;
    Matrix4 view;
};
extern Camera g_camera;

// Perspective projection into the camera (fov in degrees, full vertical).
void setPerspectiveProjection(float fovDegrees, float aspect, float nearDistance, float farDistance);
Matrix4 perspectiveMatrix(float fovDegrees, float aspect, float nearDistance, float farDistance);
void setViewLookAt(const Vector3& eye, const Vector3& target, const Vector3& up);
Matrix4 lookAtMatrix(const Vector3& eye, const Vector3& target, const Vector3& up);
Matrix4 orthographicMatrix(float left, float right, float bottom, float top, float nearDistance, float farDistance);
// Writes a basis whose third column is `direction` into the upper-left 3 x 3
// of `matrix`; the other elements stay.
void matrixFromDirection(Matrix4& matrix, const Vector3& direction);
Vector4 transformPoint(const Matrix4& matrix, const Vector4& vector);
// Rotation (not normalised: element 15 is the quaternion's squared length),
// scale and translation in one matrix.
Matrix4 composeTransform(const Quaternion& rotation, const Vector3& scale, const Vector3& translation);

// A key of a transform track: bit 0 the rotation is not the identity, bit 1
// the translation is not zero.
struct TransformKey {
    uint8_t flags = 0;
    Quaternion rotation;
    Vector3 translation;
    void setRotation(const Quaternion& quaternion);
};

struct ScreenMetrics;

// A view frustum beside a camera: eight corners, six inward-facing planes.
struct Plane {
    Vector3 p0, p1, p2;
    Vector3 normal;
    float d = 0;
    void setFromPoints();
    // normal . p - d: >= 0 on the inner side.
    float distance(const Vector3& point) const;
};

struct Frustum {
    enum Corner { kNearTopLeft, kNearTopRight, kNearBottomLeft, kNearBottomRight,
                  kFarTopLeft, kFarTopRight, kFarBottomLeft, kFarBottomRight };
    enum Side { kLeft, kRight, kTop, kBottom, kNear, kFar };
    Vector3 corners[8];
    Plane planes[6];
    float nearDistance = 0, farDistance = 0, aspect = 0, fovDegrees = 0, tanHalfFov = 0;
    float nearHalfWidth = 0, nearHalfHeight = 0, farHalfWidth = 0, farHalfHeight = 0;

    void setPerspective(float fov, float aspectRatio, float nearD, float farD);
    void update(const Vector3& eye, const Vector3& target, const Vector3& up);
    void computePlanes();
    bool contains(const Vector3& point) const;
};

// World point to screen pixel (y down) under the camera; (0, 0) when the
// point is at the camera's plane (clip w 0).
void projectToScreen(const Vector3& point, float width, float height, float& sx, float& sy);
// The ray through a screen pixel: origin `distance` along it from the camera.
// False (outputs untouched) when the screen size is 0 or the matrices give no
// ray (singular view, zero projection scale).
bool screenToWorldRay(const Matrix4& projection, const Matrix4& view, Vector3& origin, Vector3& direction, float sx,
                      float sy, float width, float height, float distance);
// The point on the pixel's ray whose world z is `point.z`.
Vector3 unprojectToWorldZ(const ScreenMetrics& metrics, const Matrix4& view, const Vector3& point);
Vector3 screenToWorldAtZ(const Matrix4& view, const Vector3& point);

}  // namespace f
