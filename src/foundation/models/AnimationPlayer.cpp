/*
 * Turns a clip and a running time into one pose per track. advance() moves the time, wraps or
 * holds it at the end, then has sampleTrack() find the two keys around that time and blend them.
 * Each pose keeps its own cursor, so the search normally starts where the last one stopped.
 * setTime() and reset() change no sampled rotation or translation; those follow with the next
 * advance(), for which a dt of 0 is enough.
 */
#include "foundation/models/AnimationPlayer.h"

#include "foundation/models/Animation.h"
#include "foundation/util/Easing.h"

#include <cmath>

namespace kv {

void AnimationPlayer::init(const Animation* animation, int trackCount)
{
    // The time and the poses already held are kept, so reusing a player from the start takes
    // clearPoses() and reset() as well.
    m_animation = animation;
    for (int i = 0; i < trackCount; ++i) {
        m_poses.emplace_back();
    }
}

bool AnimationPlayer::advance(float dt)
{
    if (m_animation == nullptr) {
        return false;
    }
    const float duration = m_animation->duration;
    m_time += dt;
    bool ended = false;
    // With a duration of 2, a looping player at 1.9 stepped by 0.3 reaches 2.2 and goes on at 0.2.
    // Landing exactly on the end counts as ended.
    if (m_time >= duration) {
        // A clip of no length (or a step past a whole turn) starts over at 0.
        m_time = loop ? (duration > 0.0f && m_time - duration < duration ? m_time - duration : 0.0f) : duration;
        ended = true;
    }
    const int tracks = static_cast<int>(m_animation->tracks.size());
    for (int i = 0; i < tracks && i < static_cast<int>(m_poses.size()); ++i) {
        sampleTrack(*m_animation, i, m_time, m_poses[static_cast<size_t>(i)]);
    }
    return ended;
}

void AnimationPlayer::setTime(float t)
{
    const float duration = m_animation != nullptr ? m_animation->duration : 0.0f;
    m_time = t < 0.0f ? 0.0f : (t > duration ? duration : t);
}

void AnimationPlayer::reset()
{
    m_time = 0.0f;
    for (Pose& pose : m_poses) {
        pose.cursor = 0;
    }
}

void AnimationPlayer::sampleTrack(const Animation& animation, int track, float t, Pose& pose)
{
    if (track < 0 || track >= static_cast<int>(animation.tracks.size())) {
        return;
    }
    const std::vector<AnimationKey>& keys = animation.tracks[static_cast<size_t>(track)];
    const int count = static_cast<int>(keys.size());
    if (count == 0) {
        return;
    }
    const float duration = animation.duration;
    // A cursor left from a track with more keys may lie outside this one; it then restarts at 0.
    int c = pose.cursor >= 0 && pose.cursor < count ? pose.cursor : 0;
    // Forward past keys the time has left, wrapping after the last; one turn
    // at most, so keys out of order cannot spin it.
    for (int steps = 0; steps < count; ++steps) {
        const float next = c + 1 < count ? keys[static_cast<size_t>(c + 1)].time : duration;
        if (!(t > next)) {
            break;
        }
        c = c + 1 < count ? c + 1 : 0;
    }
    // Handles a time that went back, as after a wrap or setTime().
    while (c > 0 && t < keys[static_cast<size_t>(c)].time) {
        --c;
    }
    pose.cursor = c;
    const AnimationKey& k = keys[static_cast<size_t>(c)];
    const AnimationKey& n = keys[static_cast<size_t>(c + 1 < count ? c + 1 : 0)];
    // Past the last key the first one serves as the target, placed at the clip's end: with a last
    // key at 1.5 and a duration of 2, time 1.75 is halfway back to the first pose.
    const float nextTime = n.time < k.time ? duration : n.time;
    const float span = nextTime - k.time;
    // Before the first key the cursor holds it (the span is not run backwards).
    float w = t < k.time ? 0.0f : (span != 0.0f ? (t - k.time) / span : t - k.time);
    if (k.easing != 0) {
        w = easingFunction(k.easing)(w, 0.0f, 1.0f, 0.3f);
    }
    // One flagged key of the two is enough; the other then contributes the values it holds.
    if (((k.flags | n.flags) & AnimationKey::HAS_ROTATION) != 0) {
        float square = 0.0f;
        for (int i = 0; i < 4; ++i) {
            pose.rotation[i] = (1.0f - w) * k.rotation[i] + w * n.rotation[i];
            square += pose.rotation[i] * pose.rotation[i];
        }
        // Blending component by component changes the quaternion's length, so it is scaled back to
        // 1; a zero sum is left alone to avoid dividing by zero.
        if (square != 1.0f && square > 0.0f) {
            const float length = std::sqrt(square);
            for (float& r : pose.rotation) {
                r /= length;
            }
        }
    } else {
        pose.rotation[0] = pose.rotation[1] = pose.rotation[2] = 0.0f;
        pose.rotation[3] = 1.0f;
    }
    if (((k.flags | n.flags) & AnimationKey::HAS_TRANSLATION) != 0) {
        for (int i = 0; i < 3; ++i) {
            pose.translation[i] = (1.0f - w) * k.translation[i] + w * n.translation[i];
        }
    } else {
        pose.translation[0] = pose.translation[1] = pose.translation[2] = 0.0f;
    }
}

} // namespace kv
