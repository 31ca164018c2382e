#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "engine/gfx/Draw2D.h"

namespace kv {

// One queued message: its look, texts, clock and colours.
struct Toast {
    int32_t style = 0;
    int32_t subStyle = 0;  // style 7's background: 1 light box, 2 popup box, else none
    int32_t icon = -1;     // frame of "UI:Menu" beside the text
    std::string text;
    std::string second;
    std::string third;  // above the second text, only with one
    float time = 0;     // negative: still waiting
    float duration = 2;
    float fade = 0.3f;
    float alpha = 0;
    float progress = 0;
    float position[3] = {0, 0, 0};
    f::Color colour;
    f::Color outline{0, 0, 0, 1};
    f::Color secondColour;
    f::Color secondOutline{0, 0, 0, 1};
    float targetScale[2] = {0.2f, 0.2f};
    float highlight = 0;
    int32_t id = 0;
    int32_t amount = 0;
    int32_t bonus = 0;

    // Advances the clock and the fade; false once the toast has run out.
    bool step(float dt);
    // The text block's scale at the toast's time (styles 0-3, 5 and 6).
    float scale() const;
};

// The one queue of short messages drawn over every state: status and error
// texts, sliding banners, the battle's floating texts and numbers, and the
// connection-lag icon. Main thread only.
class ToastQueue {
public:
    // Longest kept text in bytes (longer ones are cut on a character
    // boundary) and most toasts kept: any text and any burst of battle
    // numbers draws in bounded time, the oldest toast giving way.
    static constexpr size_t MaxTextBytes = 512;
    static constexpr size_t MaxToasts = 128;
    static constexpr float MaxTextWidth = 800;
    static constexpr int32_t LagIconFrame = 118;
    static constexpr int32_t FloatingNumberSound = 188;
    static constexpr int32_t FloatingNumberText = 1705;

    static void create();
    static void destroy();
    static bool active();

    // The shared entry; 0 and nothing while the "UI" debug switch is on,
    // -1 when nothing was added.
    static int32_t show(int32_t style, const std::string& text, const std::string& second = {}, int32_t icon = -1,
                        const f::Color& colour = {}, float start = 0, float yOffset = 0, float duration = 2,
                        float fade = 0.3f);
    // The new toast's id, or -1 (no queue, or the same text as the newest).
    static int32_t push(int32_t style, int32_t subStyle, const std::string& text, const std::string& second = {},
                        int32_t icon = -1, const f::Color& colour = {}, float start = 0, float yOffset = 0,
                        float duration = 2, float fade = 0.3f);
    // Battle texts: never dropped by the two-toast rule or as duplicates;
    // -1 without a queue.
    static int32_t showAt(int32_t style, const std::string& text, float x, float y, const f::Color& colour);
    static int32_t showAtWorld(int32_t style, const std::string& text, const f::Vector3& world, int32_t icon);
    // A scored amount over a world point, merged into the toast of mergeId
    // when it is still queued (its id is then returned).
    static int32_t showNumber(int32_t player, int32_t amount, int32_t bonus, int32_t reference,
                              const f::Vector3& world, const f::Color& colour, int32_t mergeId);
    static void showLagIcon(bool inBattle, bool keepAliveLate, bool pingHigh);

    static void update(float dt);
    static void draw();

    // What is queued, oldest first (empty without a queue).
    static const std::deque<Toast>& toasts();
    // Whether a running lag icon is drawn: not in a tutorial battle.
    static bool lagIconShown();
    static float lagTime();
    static float lagPhase();
};

}  // namespace kv
