/*
 * Sets up and copies the UI widgets' own state: definition pointers, atlas frames, colours, values
 * and text. A copy runs the base node's copy first, then takes the widget's fields only if the
 * source passes a checked cast to the same class; otherwise they keep their values. Set-up turns
 * frame ids into atlas indices once, so later code works with plain indices. Text changes also
 * mark derived data, such as line layout or a cached rendering, as stale.
 */
#include "engine/ui/UIWidgets.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/gfx/TextureOffscreen.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UIText.h"

namespace f {

namespace Ui {

// Scans in order, so the first of several frames with the same hash wins. A result of 0 is
// ambiguous: it is either a match on the first frame or no match.
int32_t atlasFrameIndex(const AtlasDef* atlas, uint32_t frameId)
{
    if (atlas == nullptr) {
        return 0;
    }
    const int32_t count = static_cast<int32_t>(atlas->frames.getCount());
    for (int32_t i = 0; i < count; ++i) {
        if (atlas->frames.getFrame(i)->nameHash == frameId) {
            return i;
        }
    }
    return 0;
}

}  // namespace Ui

namespace {

// Widgets copy their own fields only from a widget of their own class.
template <class T>
const T* uiSameWidget(const UINode& other)
{
    // Null when the source is of another class, which makes each caller's if skip its field
    // copies.
    return dynamic_cast<const T*>(&other);
}

}  // namespace

UINodeItemText::~UINodeItemText() { invalidateCache(); }

void UINodeItemText::invalidateCache()
{
    // Forces the lines to be laid out again along with the rendering.
    linesDirty = true;
    // A refusal held only for the old text, so the next draw may try a cache again.
    cacheRefused = false;
    cachePixels[0] = cachePixels[1] = 0;
    if (cacheTexture != nullptr) {
        // The target is destroyed and untracked while the object still exists; the pointer is then
        // nulled so that a second call, or the destructor, does not free it twice.
        cacheTexture->destroy();
        UINode::untrackOffscreenTexture(cacheTexture);
        delete cacheTexture;
        cacheTexture = nullptr;
    }
}

void UINodeItemText::copyFrom(const UINode& other)
{
    UINode::copyFrom(other);
    if (const auto* o = uiSameWidget<UINodeItemText>(other)) {
        textDef = o->textDef;
        outlineColour = o->outlineColour;
        text = o->text;
        multiLine = o->multiLine;
        // The source's cacheTexture is not taken over: each node deletes its own, so sharing the
        // pointer would free it twice.
        invalidateCache();
    }
}

void UINodeItemText::setup(Ui::TextDef* def, Ui::ColorDef* outline, const std::string& value)
{
    textDef = def;
    outlineColour = outline != nullptr ? outline : Ui::colorAt(1);
    setText(value);
}

void UINodeItemText::setText(const std::string& value)
{
    text = value;
    // Lines are start and length ranges into the text, so old ones could reach past the end of a
    // shorter string.
    lines.clear();
    invalidateCache();
}

void UINodeItem3Grid::copyFrom(const UINode& other)
{
    UINode::copyFrom(other);
    if (const auto* o = uiSameWidget<UINodeItem3Grid>(other)) {
        grid = o->grid;
        std::memcpy(additiveColour, o->additiveColour, sizeof additiveColour);
    }
}

void UINodeItem9Grid::copyFrom(const UINode& other)
{
    UINode::copyFrom(other);
    if (const auto* o = uiSameWidget<UINodeItem9Grid>(other)) {
        grid = o->grid;
        solid = o->solid;
        covers = o->covers;
        shineTexture = o->shineTexture;
        shineOffset = o->shineOffset;
        std::copy_n(o->shineColour, 4, shineColour);
    }
}

// The handle fraction is copied as it is. boundValue is left out, so the copy does not start
// writing to the source's variable; drag state stays separate too.
void UINodeItemSlider::copyFrom(const UINode& other)
{
    UINode::copyFrom(other);
    if (const auto* o = uiSameWidget<UINodeItemSlider>(other)) {
        atlas = o->atlas;
        textDef = o->textDef;
        trackFrame = o->trackFrame;
        handleFrame = o->handleFrame;
        value = o->value;
        minimum = o->minimum;
        maximum = o->maximum;
        snap = o->snap;
        std::memcpy(trackTint, o->trackTint, sizeof trackTint);
    }
}

// The handle fraction is kept, so a new range changes what getValue returns: the default 0.5 over
// 0 to 10 reads 5. Call setValue after this, since it converts with the new range.
void UINodeItemSlider::setup(Ui::AtlasDef* atlasDef, uint32_t trackFrameId, uint32_t handleFrameId, Ui::TextDef* def,
                             float minimumValue, float maximumValue, float snapStep)
{
    atlas = atlasDef;
    trackFrame = Ui::atlasFrameIndex(atlasDef, trackFrameId);
    handleFrame = Ui::atlasFrameIndex(atlasDef, handleFrameId);
    textDef = def;
    minimum = minimumValue;
    maximum = maximumValue;
    snap = snapStep;
}

void UINodeItemSlider::setValue(float v)
{
    const float range = maximum - minimum;
    // From 10 to 20, 15 gives 0.5 and 25 gives 1.5, which is clamped to 1, so a bound variable
    // receives 20. An empty range gives 0 instead of dividing by zero. A reversed range works:
    // from 10 to 0, 8 gives 0.2.
    float t = range != 0.0f ? (v - minimum) / range : 0.0f;
    if (!(t >= 0.0f)) {  // also NaN
        t = 0.0f;
    }
    value = std::min(t, 1.0f);
    if (boundValue != nullptr) {
        *boundValue = getValue();
    }
}

// The drawn mark is not copied, as it records this node's own last draw.
void UINodeItemSprite::copyFrom(const UINode& other)
{
    UINode::copyFrom(other);
    if (const auto* o = uiSameWidget<UINodeItemSprite>(other)) {
        atlas = o->atlas;
        frame = o->frame;
        std::memcpy(effectColour, o->effectColour, sizeof effectColour);
        maskTexture = o->maskTexture;
        std::memcpy(effectVector, o->effectVector, sizeof effectVector);
        cutoff = o->cutoff;
        std::memcpy(clipOffset, o->clipOffset, sizeof clipOffset);
        std::memcpy(clipSize, o->clipSize, sizeof clipSize);
    }
}

bool UINodeItemSprite::hitTest(UIPoint point, UIPoint centre) const
{
    if ((flags & Touchable) == 0) {
        return false;
    }
    return (flags & Circular) != 0 ? hitTestCircle(point, centre) : hitTestRect(point, centre);
}

// An id the atlas lacks selects frame 0, and canDraw still returns true because it checks only the
// atlas.
void UINodeItemSprite::setAtlas(Ui::AtlasDef* atlasDef, uint32_t frameId)
{
    atlas = atlasDef;
    frame = Ui::atlasFrameIndex(atlasDef, frameId);
}

void UINodeItemCheckBox::copyFrom(const UINode& other)
{
    UINode::copyFrom(other);
    if (const auto* o = uiSameWidget<UINodeItemCheckBox>(other)) {
        atlas = o->atlas;
        textDef = o->textDef;
        backgroundFrame = o->backgroundFrame;
        markFrame = o->markFrame;
        checked = o->checked;
        std::memcpy(backgroundColour, o->backgroundColour, sizeof backgroundColour);
    }
}

// Here index 0 counts as missing: if either id is not found, or names the atlas's first frame,
// canDraw returns false.
void UINodeItemCheckBox::setup(Ui::AtlasDef* atlasDef, uint32_t backgroundFrameId, uint32_t markFrameId,
                               Ui::TextDef* def)
{
    atlas = atlasDef;
    backgroundFrame = Ui::atlasFrameIndex(atlasDef, backgroundFrameId);
    markFrame = Ui::atlasFrameIndex(atlasDef, markFrameId);
    textDef = def;
}

void UINodeItemScrollBar::copyFrom(const UINode& other)
{
    UINode::copyFrom(other);
    if (const auto* o = uiSameWidget<UINodeItemScrollBar>(other)) {
        contentLength = o->contentLength;
        position = o->position;
        trackHidden = o->trackHidden;
        atlas = o->atlas;
        frame = o->frame;
    }
}

void UINodeItemScrollBar::setup(Ui::AtlasDef* atlasDef, uint32_t handleFrameId)
{
    atlas = atlasDef;
    frame = Ui::atlasFrameIndex(atlasDef, handleFrameId);
}

// Velocity and drag stay this node's own, so the source's motion is not carried over.
void UINodeItemScrolling::copyFrom(const UINode& other)
{
    UINode::copyFrom(other);
    if (const auto* o = uiSameWidget<UINodeItemScrolling>(other)) {
        contentLength = o->contentLength;
        position = o->position;
        offset = o->offset;
    }
}

void UINodeItemTextDynamic::copyFrom(const UINode& other)
{
    UINode::copyFrom(other);
    if (const auto* o = uiSameWidget<UINodeItemTextDynamic>(other)) {
        text = o->text;
        pointSize = o->pointSize;
        angle = o->angle;
        alignment = o->alignment;
        dirty = true;
    }
}

void UINodeItemTextDynamic::setText(const std::string& value, BitmapFont*, int32_t textAlignment, float size)
{
    text = value;
    alignment = textAlignment;
    pointSize = size;
    dirty = true;
    // Back to opaque black on each call, so a different shadow colour has to be set afterwards.
    shadowColour[0] = shadowColour[1] = shadowColour[2] = 0;
    shadowColour[3] = 1;
}

void UINodeItemTextArea::copyFrom(const UINode& other)
{
    UINode::copyFrom(other);
    if (const auto* o = uiSameWidget<UINodeItemTextArea>(other)) {
        textDef = o->textDef;
        outlineColour = o->outlineColour;
        // Goes through setText, after the definition is in place, because the layout depends on
        // it; the lines are rebuilt, not copied.
        setText(o->text);
    }
}

void UINodeItemTextArea::setup(Ui::TextDef* def, Ui::ColorDef* outline, const std::string& value)
{
    textDef = def;
    outlineColour = outline != nullptr ? outline : Ui::colorAt(1);
    // Must come last, and the node width must already be set: the text is wrapped to it with the
    // definition assigned above.
    setText(value);
}

// The grid definitions are shared by pointer, not cloned.
void UINodeItemProgressBar::copyFrom(const UINode& other)
{
    UINode::copyFrom(other);
    if (const auto* o = uiSameWidget<UINodeItemProgressBar>(other)) {
        gridBack = o->gridBack;
        gridBar = o->gridBar;
        value = o->value;
        maximum = o->maximum;
        std::memcpy(additiveColour, o->additiveColour, sizeof additiveColour);
    }
}

}  // namespace f
