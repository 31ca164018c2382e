#pragma once

#include <cstdint>
#include <string>

namespace f {
class UINode;
}

namespace kv {

// A panel shown next to a node of a screen: a copy of a layout node, placed
// by a style around the anchor's point, with a small tail that points at it.
// The owner keeps the tooltip, calls update and render (inside its 2-D
// drawing) and closes it when its screen goes. An anchor deleted while the
// tooltip shows leaves it at the anchor's last point.
class PanelTooltip {
public:
    // 0: the panel centred on the point, no tail; 1: above it; 2: below it;
    // 3: above and to the left (the tail near the panel's right end).
    enum Style { StyleCentred = 0, StyleAbove = 1, StyleBelow = 2, StyleAboveLeft = 3 };
    static constexpr float TailLength = 12.0f;
    static constexpr float ScreenMargin = 4.0f;

    PanelTooltip();
    ~PanelTooltip();
    PanelTooltip(const PanelTooltip&) = delete;
    PanelTooltip& operator=(const PanelTooltip&) = delete;

    // Shows a copy of the layout node templ; a null anchor means the screen
    // centre. seconds > 0 closes the tooltip after that time. Returns false
    // (and shows nothing) without a template.
    bool open(const f::UINode* templ, const f::UINode* anchor, float offsetX, float offsetY, int32_t style,
              float seconds);
    // As open, with text set into the copy's text node textNode; a text area
    // narrows the panel to the text and grows it to the text's height.
    bool openText(const f::UINode* templ, const char* textNode, const std::string& text, const f::UINode* anchor,
                  float offsetX, float offsetY, int32_t style, float seconds);
    // Moves the point: a new offset from the anchor (or the screen centre).
    void setOffset(float offsetX, float offsetY);
    void close();
    void update(float dt);
    void render();

    bool isOpen() const { return m_panel != nullptr; }
    f::UINode* panel() const { return m_panel; }
    int32_t style() const { return m_style; }
    // The point the tail aims at, the panel's centre and size (UI units).
    float pointX() const { return m_point[0]; }
    float pointY() const { return m_point[1]; }
    float centreX() const { return m_centre[0]; }
    float centreY() const { return m_centre[1]; }
    float width() const;
    float height() const;

private:
    static void onNodeDeleted(f::UINode* node, void* self);
    void place();

    f::UINode* m_root = nullptr;
    f::UINode* m_panel = nullptr;
    f::UINode* m_tail = nullptr;
    const f::UINode* m_anchor = nullptr;
    float m_base[2] = {0.0f, 0.0f};  // the anchor's point
    bool m_hasBase = false;
    float m_offset[2] = {0.0f, 0.0f};
    float m_point[2] = {0.0f, 0.0f};
    float m_centre[2] = {0.0f, 0.0f};
    int32_t m_style = 0;
    float m_left = 0.0f;  // seconds until it closes by itself; <= 0 never
    bool m_timed = false;
};

}  // namespace kv
