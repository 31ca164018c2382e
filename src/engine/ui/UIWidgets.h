#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/UINode.h"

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

    Ui::TextDef* textDef = nullptr;
    Ui::ColorDef* outlineColour = nullptr;
    std::string text;
    float pressScale = 1.0f;
    int32_t multiLine = 0;
    std::vector<Line> lines;
    bool linesDirty = true;
};

class UINodeItem3Grid : public UINode {
public:
    const char* getTypeName() const override { return "3Grid"; }
    int32_t getType() const override { return 2; }
    void copyFrom(const UINode& other) override;

    Ui::Grid3Def* grid = nullptr;
    float additiveColour[4] = {0, 0, 0, 0};
};

class UINodeItem9Grid : public UINode {
public:
    const char* getTypeName() const override { return "9Grid"; }
    int32_t getType() const override { return 3; }
    void copyFrom(const UINode& other) override;

    Ui::Grid9Def* grid = nullptr;
};

class UINodeItemSlider : public UINode {
public:
    const char* getTypeName() const override { return "Slider"; }
    int32_t getType() const override { return 4; }
    void copyFrom(const UINode& other) override;
    void setup(Ui::AtlasDef* atlasDef, uint32_t trackFrameId, uint32_t handleFrameId, Ui::TextDef* def,
               float minimumValue, float maximumValue, float snapStep);
    // Sets the handle (0..1, clamped) from a value between minimum and maximum.
    void setValue(float v);
    float getValue() const { return minimum + (maximum - minimum) * value; }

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
    uint8_t captured = 0;
    float trackTint[4] = {0, 0, 0, 0.5f};
};

class UINodeItemList : public UINode {
public:
    // Supplies the rows of a list.
    class Provider {
    public:
        virtual ~Provider() = default;
        virtual int32_t rowCount() = 0;
        virtual float rowHeight(int32_t row) = 0;
    };
    const char* getTypeName() const override { return "List"; }
    int32_t getType() const override { return 5; }
    void copyFrom(const UINode& other) override;

    Provider* provider = nullptr;  // not owned
    float scrollPosition = 0;
    float scrollVelocity = 0;
    int32_t selectedRow = -1;
};

class UINodeItemSprite : public UINode {
public:
    const char* getTypeName() const override { return "Sprite"; }
    int32_t getType() const override { return 6; }
    void copyFrom(const UINode& other) override;
    // Flag 0x10 narrows the hit to the circle of the node's height.
    bool hitTest(UIPoint point, UIPoint centre) const override;
    // Refused (false) while the last draw did not draw the sprite.
    bool touchDown(int32_t touchId, float x, float y, float pressure) override;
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
    const char* getTypeName() const override { return "CheckBox"; }
    int32_t getType() const override { return 7; }
    void copyFrom(const UINode& other) override;
    void setup(Ui::AtlasDef* atlasDef, uint32_t backgroundFrameId, uint32_t markFrameId, Ui::TextDef* def);

    Ui::AtlasDef* atlas = nullptr;
    Ui::TextDef* textDef = nullptr;
    int32_t backgroundFrame = 0;
    int32_t markFrame = 0;
    int32_t checked = 0;
    float backgroundColour[4] = {1, 1, 1, 1};
};

class UINodeItemScrollBar : public UINode {
public:
    const char* getTypeName() const override { return "ScrollBar"; }
    int32_t getType() const override { return 8; }
    void copyFrom(const UINode& other) override;
    void setup(Ui::AtlasDef* atlasDef, uint32_t handleFrameId);

    float contentLength = 2000;
    float position = 0;
    uint8_t pressed = 0;
    uint8_t trackHidden = 1;
    Ui::AtlasDef* atlas = nullptr;
    int32_t frame = 0;
};

class UINodeItemFiller : public UINode {
public:
    const char* getTypeName() const override { return "Filler"; }
    int32_t getType() const override { return 9; }
};

class UINodeItemScrolling : public UINode {
public:
    const char* getTypeName() const override { return "Scrolling"; }
    int32_t getType() const override { return 10; }
    void copyFrom(const UINode& other) override;
    Vector3 getContentOffset() const override { return Vector3{0, offset, 0}; }

    float contentLength = 1024;
    float position = 0;
    float offset = 0;
    float velocity = 0;
};

class UINodeItemTextDynamic : public UINode {
public:
    const char* getTypeName() const override { return "TextDynamic"; }
    int32_t getType() const override { return 11; }
    void copyFrom(const UINode& other) override;
    // Text, alignment and point size; marks the text for drawing anew.
    void setText(const std::string& value, BitmapFont* font, int32_t textAlignment, float size);

    std::string text;
    float pointSize = 24;
    float visibleWidth = 0;
    float angle = 0;
    int32_t alignment = 0;
    bool dirty = true;
};

class UINodeItemTextArea : public UINode {
public:
    struct Line {
        std::string text;
        float width = 0;
    };
    const char* getTypeName() const override { return "TextArea"; }
    int32_t getType() const override { return 12; }
    void copyFrom(const UINode& other) override;
    void setup(Ui::TextDef* def, Ui::ColorDef* outline, const std::string& value);

    Ui::TextDef* textDef = nullptr;
    Ui::ColorDef* outlineColour = nullptr;
    std::string text;
    float layoutSize[2] = {0, 0};
    std::vector<Line> lines;
};

class UINodeItemProgressBar : public UINode {
public:
    const char* getTypeName() const override { return "Progress"; }
    int32_t getType() const override { return 13; }
    void copyFrom(const UINode& other) override;

    Ui::Grid3Def* gridBack = nullptr;
    Ui::Grid3Def* gridBar = nullptr;
    float value = 0.33f;
    float maximum = 1.0f;
    float additiveColour[4] = {0, 0, 0, 0};
};

}  // namespace f
