#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/gfx/Draw2D.h"
#include "engine/ui/UINode.h"
#include "engine/ui/UIScroll.h"

namespace f {

class Texture;
class BitmapFont;

namespace Ui {
struct AtlasDef;
struct Grid9Def;
struct Grid3Def;
struct TextDef;
struct ColorDef;
// Index of the atlas frame whose name hash is frameId; 0 when none (or no atlas).
int32_t atlasFrameIndex(const AtlasDef* atlas, uint32_t frameId);
}  // namespace Ui

// The widget classes the layout loader creates. This file holds their
// records, defaults and set-ups; their drawing and touch behaviour are the
// widgets' own concern and keep the node's defaults until then.

class UINodeItemText : public UINode {
public:
    ~UINodeItemText() override;
    void draw(Matrix4& matrix, const float colour[4]) override;
    struct Line {
        uint16_t start = 0;
        uint16_t length = 0;
        float width = 0;
    };
    static constexpr int32_t LINE_CAPACITY = 15;

    const char* getTypeName() const override { return "Text"; }
    int32_t getType() const override { return 1; }
    void copyFrom(const UINode& other) override;
    // The loader's set-up: definition, outline colour (null: the colour
    // table's second entry) and text.
    void setup(Ui::TextDef* def, Ui::ColorDef* outline, const std::string& value);
    void setText(const std::string& value);
    // Drops the cached rendering (flag 0x800) so the next draw renders the
    // text again; setText and copyFrom call it themselves.
    void invalidateCache();
    // The width the text is drawn at in the node's own units: the
    // definition's font and scale, grown like the drawing to the readable
    // floor (a frame scaled down grows it further; a node that shrinks its
    // text to fit is not fitted here). 0 without a font.
    float getTextWidth() const;
    bool touchDown(int32_t touchId, float x, float y, float pressure) override;
    bool touchUp(int32_t touchId, float x, float y) override;
    bool touchMove(int32_t touchId, float x, float y, float dx, float dy, float pressure) override;
    bool canDraw() const override { return textDef != nullptr; }

    Ui::TextDef* textDef = nullptr;
    Ui::ColorDef* outlineColour = nullptr;
    std::string text;
    float pressScale = 1.0f;
    int32_t multiLine = 0;
    std::vector<Line> lines;
    bool linesDirty = true;
    // Flag 0x800: the text rendered once into an offscreen target of this
    // pixel size. Refused (over the GL size limit, no offscreen targets) it
    // is drawn glyph by glyph until the next invalidation.
    TextureOffscreen* cacheTexture = nullptr;
    int32_t cachePixels[2] = {0, 0};
    bool cacheRefused = false;
};

class UINodeItem3Grid : public UINode {
public:
    void draw(Matrix4& matrix, const float colour[4]) override;
    const char* getTypeName() const override { return "3Grid"; }
    int32_t getType() const override { return 2; }
    void copyFrom(const UINode& other) override;
    bool touchDown(int32_t touchId, float x, float y, float pressure) override;
    bool touchUp(int32_t touchId, float x, float y) override;
    bool touchMove(int32_t touchId, float x, float y, float dx, float dy, float pressure) override;
    bool canDraw() const override { return grid != nullptr; }

    Ui::Grid3Def* grid = nullptr;
    float additiveColour[4] = {0, 0, 0, 0};
};

class UINodeItem9Grid : public UINode {
public:
    void draw(Matrix4& matrix, const float colour[4]) override;
    const char* getTypeName() const override { return "9Grid"; }
    int32_t getType() const override { return 3; }
    void copyFrom(const UINode& other) override;
    void update(float dt) override;
    bool touchDown(int32_t touchId, float x, float y, float pressure) override;
    bool touchUp(int32_t touchId, float x, float y) override;
    bool touchMove(int32_t touchId, float x, float y, float dx, float dy, float pressure) override;
    bool touchCancel(int32_t touchId, float x, float y) override;
    bool canDraw() const override { return grid != nullptr; }

    Ui::Grid9Def* grid = nullptr;
    // A popup's panel: its frame is drawn twice, so that next to nothing of
    // what lies beneath shows through the frame's translucency; drawn whole
    // it hides the texts drawn before it from the frame's reading.
    bool solid = false;
    // Drawn opaque over what lies beneath (a popup's background under its
    // panel node): the frame's reading takes the texts it hides as hidden.
    bool covers = false;
    // With flag 0x2000 (timer shine) or 0x800 (glow sweep) a gradient
    // sweeps over the panel: the texture (repeating, not owned) drawn over
    // its rectangle in the shine colour, moved along by the offset (one
    // whole width per 1).
    Texture* shineTexture = nullptr;
    float shineOffset = 0.0f;
    float shineColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

class UINodeItemSlider : public UINode {
public:
    void draw(Matrix4& matrix, const float colour[4]) override;
    const char* getTypeName() const override { return "Slider"; }
    int32_t getType() const override { return 4; }
    void copyFrom(const UINode& other) override;
    void setup(Ui::AtlasDef* atlasDef, uint32_t trackFrameId, uint32_t handleFrameId, Ui::TextDef* def,
               float minimumValue, float maximumValue, float snapStep);
    // Sets the handle (0..1, clamped) from a value between minimum and maximum.
    void setValue(float v);
    float getValue() const { return minimum + (maximum - minimum) * value; }
    bool hitTest(UIPoint point, UIPoint centre) const override;
    bool touchDown(int32_t touchId, float x, float y, float pressure) override;
    bool touchUp(int32_t touchId, float x, float y) override;
    bool touchMove(int32_t touchId, float x, float y, float dx, float dy, float pressure) override;
    bool canDraw() const override { return atlas != nullptr && textDef != nullptr; }

    float labelTimer = 0;
    Ui::AtlasDef* atlas = nullptr;
    Ui::TextDef* textDef = nullptr;
    int32_t trackFrame = 0;
    int32_t handleFrame = 0;
    float value = 0.5f;
    float minimum = 0;
    float maximum = 1;
    float snap = 0.1f;
    float* boundValue = nullptr;
    float dragDistance = 0;
    float grabOffset = 0;
    mutable uint8_t captured = 0;  // set by the hit test
    float trackTint[4] = {0, 0, 0, 0.5f};
};

class UINodeItemList : public UINode {
public:
    // Supplies the rows of a list and draws them. The touch hooks see the
    // list's touches first; true takes them.
    class Provider {
    public:
        virtual ~Provider() = default;
        virtual float getItemHeight(int32_t index) = 0;
        // position: cell centre, size: cell size (screen units).
        virtual void drawItem(int32_t index, const Vector3& position, Size2 size, const float colour[4],
                              bool pressed, float scale) = 0;
        virtual bool onTouchDown(int32_t, float, float) { return false; }
        virtual bool onTouchUp(int32_t, float, float) { return false; }
        virtual bool onTouchMove(int32_t, float, float, float, float) { return false; }
    };
    static constexpr int32_t NO_ITEM = -2;

    const char* getTypeName() const override { return "List"; }
    int32_t getType() const override { return 5; }
    void copyFrom(const UINode& other) override;
    void draw(Matrix4& matrix, const float colour[4]) override;
    bool touchDown(int32_t touchId, float x, float y, float pressure) override;
    bool touchUp(int32_t touchId, float x, float y) override;
    bool touchMove(int32_t touchId, float x, float y, float dx, float dy, float pressure) override;
    bool touchCancel(int32_t touchId, float x, float y) override;
    bool keyDown(int32_t key) override;
    bool keyUp(int32_t key) override;

    void setProvider(Provider* p, int32_t count, int32_t columnCount, bool backgrounds);
    // The listener hears -1 and nothing stays pressed.
    void clearSelection();
    // The per-frame inertia and spring-back (draw runs it; callable alone).
    // fingerDown: the first touch is held.
    void stepScroll(bool fingerDown);
    // Asks the provider for every row height and lays the rows out over the
    // viewport centred at (cx, cy) at scale v (screen units); with
    // drawCells the visible cells are drawn. Updates the overscroll.
    void layoutRows(float cx, float cy, float v, const float colour[4], bool drawCells);
    // The item under local point (lx, ly) (from the node's top-left), or
    // NO_ITEM.
    int32_t itemAt(float lx, float ly) const;

    int32_t itemCount = 0;
    int32_t pressedItem = NO_ITEM;
    int32_t selectedItem = -1;
    Provider* provider = nullptr;  // not owned
    float scroll = 0;
    float velocity = 0;
    int64_t lastTouchTime = 0;
    std::vector<float> rowHeights;
    float overscroll = 0;
    // Where the last row drawn ends (screen units): without the clip a row
    // is drawn whole past the list's box.
    float drawnBottom = 0;
    float rowColour[4] = {0.9f, 0.9f, 0.9f, 1};
    float highlightColour[4] = {0.729f, 0.976f, 0.341f, 1};
    int32_t columns = 1;
    float gap = 2;
    float touchReach = 9999999.0f;
    uint8_t rowBackgrounds = 0;
    uint8_t horizontal = 0;
    uint8_t clip = 1;
    uint8_t locked = 0;

private:
    bool localPoint(float x, float y, float& lx, float& ly) const;
};

class UINodeItemSprite : public UINode {
public:
    void draw(Matrix4& matrix, const float colour[4]) override;
    const char* getTypeName() const override { return "Sprite"; }
    int32_t getType() const override { return 6; }
    void copyFrom(const UINode& other) override;
    // Flag 0x10 narrows the hit to the circle of the node's height.
    bool hitTest(UIPoint point, UIPoint centre) const override;
    // Refused (false) while the last draw did not draw the sprite.
    bool touchDown(int32_t touchId, float x, float y, float pressure) override;
    bool touchUp(int32_t touchId, float x, float y) override;
    bool touchMove(int32_t touchId, float x, float y, float dx, float dy, float pressure) override;
    bool touchCancel(int32_t touchId, float x, float y) override;
    void update(float dt) override;
    bool canDraw() const override { return atlas != nullptr; }
    void setAtlas(Ui::AtlasDef* atlasDef, uint32_t frameId);

    uint8_t drawn = 0;
    Ui::AtlasDef* atlas = nullptr;
    int32_t frame = 0;
    float effectColour[4] = {1, 1, 1, 1};
    Texture* maskTexture = nullptr;
    float effectVector[2] = {0, 0};
    float cutoff = 0;
    float clipOffset[2] = {0, 0};
    float clipSize[2] = {0, 0};
};

class UINodeItemCheckBox : public UINode {
public:
    void draw(Matrix4& matrix, const float colour[4]) override;
    const char* getTypeName() const override { return "CheckBox"; }
    int32_t getType() const override { return 7; }
    void copyFrom(const UINode& other) override;
    void setup(Ui::AtlasDef* atlasDef, uint32_t backgroundFrameId, uint32_t markFrameId, Ui::TextDef* def);
    bool touchDown(int32_t touchId, float x, float y, float pressure) override;
    bool touchUp(int32_t touchId, float x, float y) override;
    bool touchMove(int32_t touchId, float x, float y, float dx, float dy, float pressure) override;
    bool canDraw() const override
    {
        return atlas != nullptr && textDef != nullptr && backgroundFrame != 0 && markFrame != 0;
    }

    Ui::AtlasDef* atlas = nullptr;
    Ui::TextDef* textDef = nullptr;
    int32_t backgroundFrame = 0;
    int32_t markFrame = 0;
    int32_t checked = 0;
    float backgroundColour[4] = {1, 1, 1, 1};
};

class UINodeItemScrollBar : public UINode {
public:
    void draw(Matrix4& matrix, const float colour[4]) override;
    const char* getTypeName() const override { return "ScrollBar"; }
    int32_t getType() const override { return 8; }
    void copyFrom(const UINode& other) override;
    void setup(Ui::AtlasDef* atlasDef, uint32_t handleFrameId);
    bool touchDown(int32_t touchId, float x, float y, float pressure) override;
    bool touchUp(int32_t touchId, float x, float y) override;
    bool touchMove(int32_t touchId, float x, float y, float dx, float dy, float pressure) override;
    // Length of the thumb along a bar of the node's height.
    float thumbLength() const;
    // The listener hears the position, truncated, as its event.
    void notifyPosition();

    float contentLength = 2000;
    float position = 0;
    uint8_t pressed = 0;
    uint8_t trackHidden = 1;
    Ui::AtlasDef* atlas = nullptr;
    int32_t frame = 0;
};

class UINodeItemFiller : public UINode {
public:
    void draw(Matrix4& matrix, const float colour[4]) override;
    const char* getTypeName() const override { return "Filler"; }
    int32_t getType() const override { return 9; }
    bool touchDown(int32_t touchId, float x, float y, float pressure) override;
    bool touchUp(int32_t touchId, float x, float y) override;
    bool touchMove(int32_t touchId, float x, float y, float dx, float dy, float pressure) override;
};

class UINodeItemScrolling : public UINode {
public:
    void draw(Matrix4& matrix, const float colour[4]) override;
    void drawEnd() override;
    const char* getTypeName() const override { return "Scrolling"; }
    int32_t getType() const override { return 10; }
    void copyFrom(const UINode& other) override;
    // Children sit higher by the scroll at rest (the UI's y grows downwards).
    Vector3 getContentOffset() const override { return Vector3{0, -position, 0}; }
    bool touchDown(int32_t touchId, float x, float y, float pressure) override;
    bool touchUp(int32_t touchId, float x, float y) override;
    bool touchMove(int32_t touchId, float x, float y, float dx, float dy, float pressure) override;
    void update(float dt) override;

    float contentLength = 1024;
    float position = 0;
    float offset = 0;
    float velocity = 0;
    UIScrollDrag drag;
};

class UINodeItemTextDynamic : public UINode {
public:
    const char* getTypeName() const override { return "TextDynamic"; }
    int32_t getType() const override { return 11; }
    void copyFrom(const UINode& other) override;
    // Text, alignment and point size; marks the text for drawing anew.
    void setText(const std::string& value, BitmapFont* font, int32_t textAlignment, float size);
    // Renders the text wrapped to the node width once to learn its size (the
    // texture is dropped again); with fitWidth the node narrows to it,
    // keeping its anchored edge. Returns (width, height), zero when nothing
    // could be rendered.
    Size2 updateTexture(bool fitWidth);
    void draw(Matrix4& matrix, const float colour[4]) override;
    bool touchDown(int32_t touchId, float x, float y, float pressure) override;
    bool touchUp(int32_t touchId, float x, float y) override;
    bool touchMove(int32_t touchId, float x, float y, float dx, float dy, float pressure) override;

    std::string text;
    float pointSize = 24;
    float visibleWidth = 0;
    float angle = 0;
    int32_t alignment = 0;
    bool dirty = true;
    uint8_t shadow = 0;
    float shadowColour[4] = {0, 0, 0, 0};
};

class UINodeItemTextArea : public UINode {
public:
    void draw(Matrix4& matrix, const float colour[4]) override;
    struct Line {
        std::string text;
        float width = 0;
    };
    const char* getTypeName() const override { return "TextArea"; }
    int32_t getType() const override { return 12; }
    void copyFrom(const UINode& other) override;
    void setup(Ui::TextDef* def, Ui::ColorDef* outline, const std::string& value);
    // Lays the text out over the node width and sets the node height to it;
    // the widest line (0 without a definition or font). Tags are converted
    // with flag 0x800.
    float setText(const std::string& value);
    bool touchDown(int32_t touchId, float x, float y, float pressure) override;
    bool touchUp(int32_t touchId, float x, float y) override;
    bool touchMove(int32_t touchId, float x, float y, float dx, float dy, float pressure) override;

    Ui::TextDef* textDef = nullptr;
    Ui::ColorDef* outlineColour = nullptr;
    std::string text;
    float layoutSize[2] = {0, 0};
    // The scales the lines were laid out at (0: the definition's).
    float laidScale[2] = {0, 0};
    std::vector<Line> lines;
};

class UINodeItemProgressBar : public UINode {
public:
    void draw(Matrix4& matrix, const float colour[4]) override;
    const char* getTypeName() const override { return "Progress"; }
    int32_t getType() const override { return 13; }
    void copyFrom(const UINode& other) override;
    bool touchDown(int32_t touchId, float x, float y, float pressure) override;
    bool touchUp(int32_t touchId, float x, float y) override;
    bool touchMove(int32_t touchId, float x, float y, float dx, float dy, float pressure) override;
    bool canDraw() const override { return gridBack != nullptr && gridBar != nullptr; }

    Ui::Grid3Def* gridBack = nullptr;
    Ui::Grid3Def* gridBar = nullptr;
    float value = 0.33f;
    float maximum = 1.0f;
    float additiveColour[4] = {0, 0, 0, 0};
};

}  // namespace f
