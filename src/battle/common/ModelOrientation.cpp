/*
 * Turns a model's quaternion during a drag and eases it back afterwards. turnModel sets the turned
 * byte and settleModel does nothing while it is set, so the caller has to clear it before easing
 * can start.
 */
#include "battle/common/ModelOrientation.h"

#include "battle/components/types/CompParticle.h"
#include "battle/poses/UnitPose.h"

#include <cmath>

namespace kv {


void turnModel(uint8_t& turned, float q[4], bool reset, float a, float b)
{
    if (reset) {
        q[0] = q[1] = q[2] = 0.0f;
        q[3] = 1.0f;
    }
    const float forward[3] = {0.0f, 0.0f, 1.0f};
    float f[3];
    // The forward axis is taken before the spin, so the tilt follows the old heading.
    rotateByQuaternion(q, forward, f);
    const float square = f[0] * f[0] + f[1] * f[1] + f[2] * f[2];
    // Too short to normalise; zero components make both tilt angles zero.
    if (square < 1e-6f) {
        f[0] = f[2] = 0.0f;
    } else {
        const float length = std::sqrt(square);
        f[0] /= length;
        f[2] /= length;
    }
    float spin[4];
    poseAxisTurn(1, a, spin);
    float turnedQ[4];
    poseProduct(q, spin, turnedQ);
    float tiltZ[4];
    float tiltX[4];
    float tilt[4];
    poseAxisTurn(2, -f[0] * b, tiltZ);
    poseAxisTurn(0, f[2] * b, tiltX);
    poseProduct(tiltZ, tiltX, tilt);
    poseNormalise(tilt);
    poseProduct(turnedQ, tilt, q);
    turned = 1;
}

void settleModel(ModelSettleState& state, float q[4], float step)
{
    if (state.turned != 0) {
        return;
    }
    if (state.t >= 1.0f) {
        q[0] = q[1] = q[2] = 0.0f;
        q[3] = 1.0f;
        return;
    }
    float d = q[3];
    // q and -q are the same rotation; a non-negative w takes the shorter way to the identity.
    if (d < 0.0f) {
        for (int i = 0; i < 4; ++i) {
            q[i] = -q[i];
        }
        d = -d;
    }
    const float t = state.t;
    // Spherical interpolation towards the identity, whose only non-zero part is w, so v is added
    // there alone. Closer in, sin(theta) nears zero and a linear blend avoids dividing by it.
    if (d <= 0.95f) {
        const float theta = std::acos(d);
        const float u = std::sin((1.0f - t) * theta) / std::sin(theta);
        const float v = std::sin(t * theta) / std::sin(theta);
        q[0] *= u;
        q[1] *= u;
        q[2] *= u;
        q[3] = u * q[3] + v;
    } else {
        q[0] *= 1.0f - t;
        q[1] *= 1.0f - t;
        q[2] *= 1.0f - t;
        q[3] = (1.0f - t) * q[3] + t;
    }
    // Advanced after use: a frame with t = 0 leaves the rotation unchanged.
    state.t = t + step;
}

} // namespace kv
