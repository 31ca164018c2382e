#pragma once

#include <cstdint>

#include "foundation/models/AnimationPlayer.h"
#include "foundation/models/AnimationSet.h"

namespace f {
class Texture;
class UINode;
struct Matrix4;
}  // namespace f

namespace kv {

class ResourceObject;

// The player's leader drawn inside a UI node: posed by its idle clip,
// blinking, turned half a radian towards the light, a golden hat on its
// head. A screen may ask for one clip of the set: it starts when the idle
// pass ends, plays once with its sound, and the idle loop comes back.
class AvatarRenderer {
public:
    enum PlayState { NotStarted = 0, Idle = 1, Requested = 2, BackToIdle = 3 };
    static constexpr const char* ANIMATION_FILE = "/world/3d/anim/Leader_00.bin";
    static constexpr const char* GOLD_TEXTURE = "/material/mat_gold.png";
    static constexpr int32_t REQUEST_SOUND = 106;
    static constexpr float SOUND_TIME = 0.4f;
    static constexpr float BLINK_STEP = 0.15f;
    static constexpr float FIRST_BLINK = 5.0f;

    AvatarRenderer() = default;
    ~AvatarRenderer();
    AvatarRenderer(const AvatarRenderer&) = delete;
    AvatarRenderer& operator=(const AvatarRenderer&) = delete;

    // No request, the gold texture and the leader's clips.
    void init();
    void release();
    void requestAnimation(int32_t index) { m_requested = index; }
    // One frame in the node's rectangle (the matrix it is drawn with).
    void render(const f::UINode& node, const f::Matrix4& matrix);

    // The frame's play state, blink and clip step without drawing; the
    // sound the frame starts (-1 none). trackCount: the figure's bones.
    int32_t step(int32_t trackCount);

    int32_t playState() const { return m_state; }
    int32_t requested() const { return m_requested; }
    // The last step passed the end of the clip.
    bool passEnded() const { return m_ended; }
    float blinkValue() const { return m_blink; }
    float blinkTimer() const { return m_blinkTimer; }
    float nextBlink() const { return m_nextBlink; }
    const AnimationSet& animations() const { return m_set; }
    const AnimationPlayer& player() const { return m_player; }
    // The clip of the set the player plays (-1 none).
    int32_t playingIndex() const;

private:
    void startClip(int32_t index, bool loop);
    void blink();
    void draw(ResourceObject& body, const float viewport[5]);

    f::Texture* m_gold = nullptr;
    int32_t m_requested = -1;
    int32_t m_state = NotStarted;
    bool m_ended = false;
    float m_blink = 1.0f;
    float m_blinkTimer = 0.0f;
    float m_nextBlink = FIRST_BLINK;
    AnimationSet m_set;
    bool m_soundPlayed = false;
    AnimationPlayer m_player;
};

}  // namespace kv
