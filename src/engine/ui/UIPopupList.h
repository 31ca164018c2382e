#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/UIWidgets.h"

namespace f {

// A modal layer that dims the screen and shows a list of text entries (each
// with an optional icon) on a panel next to an anchor node; it fades in,
// takes a pick or a tap outside, and fades out. It provides its own list.
class UILayerPopupList : public UINode, public UINodeItemList::Provider {
public:
    struct Style {
        float rowHeight = 80;
        float anchorX = 0.5f, anchorY = 0.5f;
        float width = 0;  // 0: the anchor node's width
        float xOffset = 0;
        float textColour[4] = {1, 1, 1, 1};
        uint8_t popStateOnClose = 0;
    };
    struct Entry {
        std::string text;
        int32_t value = 0;
        int32_t icon = -1;
    };
    static constexpr float TEXT_MARGIN = 4;
    static constexpr float FADE_SPEED = 8;
    static constexpr float SCROLL_BAR_WIDTH = 56;
    static constexpr float SCREEN_MARGIN = 16;
    static constexpr uint32_t LAYER_HASH = 0x7FFFFFFF;

    // Builds the layer on the root of the anchor's tree and shows it.
    static UILayerPopupList* create(UINode* anchorNode, Ui::Grid9Def* panelGrid, Ui::TextDef* textDefinition,
                                    int32_t itemCount, const Style& style);
    ~UILayerPopupList() override;

    // Fills one entry; indices outside the count are ignored.
    void setItem(int32_t index, const std::string& text, int32_t value, int32_t iconIndex);
    // Fades out; the layer deletes itself when the fade ends.
    virtual void close();
    virtual float getRowHeight() const { return m_style.rowHeight; }
    // Draws entry index in the cell at centre of the given size.
    virtual void drawItem(int32_t index, const Vector3& centre, Size2 size);
    // The horizontal glyph scale entry index gets in a cell of that width.
    float entryScale(int32_t index, float cellWidth) const;
    // One drawn frame of the fade (draw runs it).
    void stepFade();

    void draw(Matrix4& matrix, const float colour[4]) override;
    bool hitTest(UIPoint point, UIPoint centre) const override;
    bool touchDown(int32_t touchId, float x, float y, float pressure) override;
    bool touchMove(int32_t touchId, float x, float y, float dx, float dy, float pressure) override;
    bool touchUp(int32_t touchId, float x, float y) override;

    // Provider.
    float getItemHeight(int32_t) override { return getRowHeight(); }
    void drawItem(int32_t index, const Vector3& position, Size2 size, const float colour[4], bool pressed,
                  float scale) override;

    UINodeItem9Grid panel;
    UINodeItemList list;
    UINodeItemScrollBar scrollBar;
    Ui::TextDef* textDef = nullptr;
    Ui::AtlasDef* iconAtlas = nullptr;
    std::vector<Entry> entries;
    float progress = 0;
    float fadeSpeed = FADE_SPEED;
    int32_t result = -1;

private:
    UILayerPopupList() = default;
    void onScrollBar(UINode* sender, int32_t event, void* extra);

    Style m_style;
    bool m_removed = false;
};

}  // namespace f
