#pragma once

#include <vector>

namespace kv {

class Animation;

// Plays one clip: advances its time and samples every track into a pose.
class AnimationPlayer {
public:
    struct Pose {
        int cursor = 0;  // the key at or before the time, kept between samples
        float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        float translation[3] = {0.0f, 0.0f, 0.0f};
    };

    // Plays the clip (not owned; null: none) with that many poses appended.
    void init(const Animation* animation, int trackCount);
    // Time += dt; true when it passed the end (then it wraps for a looping
    // player and stays at the end otherwise). Samples every track.
    bool advance(float dt);
    // Clamped to [0, duration].
    void setTime(float t);
    // Time 0 and every cursor 0.
    void reset();
    void clearPoses() { m_poses.clear(); }

    const Animation* animation() const { return m_animation; }
    float time() const { return m_time; }
    const std::vector<Pose>& poses() const { return m_poses; }
    bool loop = false;

    // One track at time t of a clip of duration D into the pose, its cursor
    // moving from where it was.
    static void sampleTrack(const Animation& animation, int track, float t, Pose& pose);

private:
    const Animation* m_animation = nullptr;
    float m_time = 0.0f;
    std::vector<Pose> m_poses;
};

} // namespace kv
