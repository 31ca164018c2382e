#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/UIWidgets.h"

namespace f {
class UIAnimList;
}

namespace kv {

// Where and how long a tooltip stands.
struct ToolTipParams {
    int32_t side = 4;  // 1 left of the anchor, 2 right, 3 above, 4 below; else centred
    float offset[2] = {0, 30};
    float boxShift[2] = {0, 0};  // moves box, text and content (not the arrow)
    // 0 closes on the next touch once the timer ran out, 1 when the timer
    // runs out, else only through dismiss.
    int32_t closingMode = 0;
    int8_t motion = 0;  // content tooltips: 0-6
    float minimumTime = 1;
    // Content tooltips: bit 0 hides the box and the arrow, bit 2 allows a
    // second tooltip on the same anchor.
    uint8_t flags = 0;
};

// A box with an arrow beside its anchor, holding a wrapped text or a
// content node. It is a child of its anchor, so it goes with the anchor's
// tree; the manager closes it.
class UINodeItemToolTip : public f::UINode {
public:
    static constexpr int32_t TypeId = 14;
    static constexpr int32_t ArrowFrame = 332;
    static constexpr float TextWidth = 300;
    static constexpr float Margin = 30;  // the box around its text or content

    UINodeItemToolTip();
    ~UINodeItemToolTip() override;

    static UINodeItemToolTip* createText(const f::UINode& anchor, int32_t id);
    static UINodeItemToolTip* createWithNode(const f::UINode& anchor, int32_t id);
    void setText(const std::string& text, int32_t arrowSide);
    void setContent(f::UINode* content, int8_t motionKind);
    void hide();
    void updateFlyMotion();

    void draw(f::Matrix4& matrix, const float colour[4]) override;
    void update(float dt) override;
    bool touchDown(int32_t touchId, float x, float y, float pressure) override;
    bool touchUp(int32_t touchId, float x, float y) override;
    bool touchMove(int32_t touchId, float x, float y, float dx, float dy, float pressure) override;
    bool touchCancel(int32_t touchId, float x, float y) override;
    bool canDraw() const override { return true; }
    const char* getTypeName() const override { return "PTooltip"; }
    int32_t getType() const override { return TypeId; }
    void copyFrom(const f::UINode& other) override;

    float basePosition[2] = {0, 0};
    float velocity[2] = {0, 0};
    bool hiding = false;
    bool closed = false;
    bool boxHidden = false;
    int8_t motion = 0;
    int32_t id = 0;
    int32_t side = 1;
    float boxShift[2] = {0, 0};
    f::UINodeItemTextArea textArea;
};

// The open tooltips, their closing modes and timers. Main thread only.
class ToolTipManager {
public:
    // Longest text kept, in bytes (cut on a character boundary): any text
    // lays out in bounded time.
    static constexpr size_t MaxTextBytes = 2048;

    // The style (box, text, colour, arrow atlas) and the list the tooltips
    // fade through (null: they show and go at once).
    static void init(f::UIAnimList* anims);
    static void deinit();

    // The new tooltip's id; 0 when the anchor already has one (or is null).
    static int32_t show(f::UINode* anchor, const std::string& text, const ToolTipParams& params);
    static int32_t showTextId(f::UINode* anchor, uint16_t textIndex, const ToolTipParams& params);
    // The content node becomes the tooltip's; refused (0, content not
    // taken) on an anchor with a tooltip unless flag bit 2 is set.
    static int32_t showNode(f::UINode* anchor, f::UINode* content, const ToolTipParams& params);
    static void dismiss(int32_t id);
    static UINodeItemToolTip* find(int32_t id);
    static void forget(int32_t id);
    static void onTouch();
    static void update(float dt);

    // A visible, untouchable copy of a layout's template as a content
    // tooltip (0 and no copy without a template or when refused).
    static int32_t showCopy(f::UINode* anchor, const f::UINode* templ, const ToolTipParams& params);
    // Open and not fading out.
    static bool isShown(int32_t id);
    // A content tooltip's content node (null for text tooltips and ids
    // without an entry).
    static f::UINode* content(int32_t id);

    static size_t openCount();
    static f::UIAnimList* anims();
    // The next motion-5 tooltip's height step (-100, +100, 0, ...).
    static float nextFlyOffset();
};

}  // namespace kv
