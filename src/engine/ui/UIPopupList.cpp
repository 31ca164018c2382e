/*
 * Builds and runs a modal pop-up list that fades in, shows rows of text with optional icons and
 * fades out before it is deleted. create sizes the layer, hangs it at the top of the anchor's tree
 * and makes it the modal layer; setItem then fills the rows. Drawing drives the rest: each draw
 * copies the list's scroll to the bar and advances progress, on which the dimming, the row alpha
 * and the touch tests depend. close only reverses the fade, and the layer schedules its own
 * removal once progress runs out.
 */
#include "engine/ui/UIPopupList.h"

#include "engine/ui/UIReadableText.h"

#include <algorithm>

#include "engine/gfx/BitmapFont.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UIHost.h"

namespace f {

// The new layer belongs to the tree it joins, not to the caller. A null anchor gives null, and a
// negative count gives an empty list.
UILayerPopupList* UILayerPopupList::create(UINode* anchorNode, Ui::Grid9Def* panelGrid, Ui::TextDef* textDefinition,
                                           int32_t itemCount, const Style& style)
{
    if (anchorNode == nullptr) {
        return nullptr;
    }
    const int32_t count = std::max(itemCount, 0);
    const float screenW = g_screenMetrics.uiWidth;
    const float screenH = g_screenMetrics.uiHeight;
    // Rows are 2 units apart, with no gap after the last: 3 rows of 40 give 3 * 40 + 2 * 2 = 124.
    const float contentH =
        static_cast<float>(count) * style.rowHeight + static_cast<float>(std::max(count - 1, 0)) * 2.0f;
    const float listH = std::min(contentH, screenH - SCREEN_MARGIN);
    const float width = style.width != 0.0f ? style.width : anchorNode->getSize().x;
    const Vector3 anchorWorld = anchorNode->getWorldPosition();

    auto* layer = new UILayerPopupList();
    layer->m_style = style;
    layer->textDef = textDefinition;
    layer->nameHash = LAYER_HASH;
    layer->w = screenW;
    layer->h = screenH;
    layer->anchorX = style.anchorX;
    layer->anchorY = style.anchorY;
    layer->rotation = 0;
    layer->flags = Touchable;
    layer->x = style.anchorX == 0.5f ? 0.0f : anchorWorld.x;
    if (style.anchorY == 0.5f) {
        layer->y = 0;
    } else {
        // Lines up the panel's low-y edge with the anchor's. With a panel height (listH +
        // SCREEN_MARGIN) of 140 and an anchor 40 tall, y moves by 50, and 50 - 70 equals the
        // anchor's own -20.
        layer->y = anchorWorld.y + (listH + SCREEN_MARGIN - anchorNode->getSize().y) * 0.5f;
        if (layer->y + listH * 0.5f > screenH) {
            layer->y = screenH - listH * 0.5f;
        }
    }
    layer->z = anchorWorld.z;
    UINode* root = anchorNode;
    // Up to the screen root (or the top of the tree).
    while (root->nameHash != ROOT_HASH && root->getParent() != nullptr) {
        root = root->getParent();
    }
    root->addChild(layer);

    UINodeItem9Grid& panel = layer->panel;
    panel.nameHash = LAYER_HASH;
    panel.grid = panelGrid;
    panel.x = style.xOffset;
    panel.y = 0;
    panel.w = width + SCREEN_MARGIN;
    panel.h = listH + SCREEN_MARGIN;
    layer->addChild(&panel);

    UINodeItemList& list = layer->list;
    list.nameHash = 1;
    list.x = style.xOffset;
    list.y = 0;
    list.w = width;
    list.h = listH;
    list.setProvider(layer, count, 1, true);
    layer->addChild(&list);

    UINodeItemScrollBar& bar = layer->scrollBar;
    bar.w = SCROLL_BAR_WIDTH;
    bar.h = screenH - SCREEN_MARGIN;
    bar.x = style.xOffset + (SCROLL_BAR_WIDTH - width) * 0.5f;
    // The bar joins the tree only when the rows overflow, so its parent later tells whether it is
    // in use. It takes the list's old left edge, the list moves right by the bar's width, and the
    // panel grows by that width but shifts by half of it, which keeps its left edge in place.
    if (contentH > screenH - SCREEN_MARGIN) {
        bar.contentLength = std::max(contentH, bar.h);
        bar.position = 0;
        bar.r = bar.g = bar.b = 0;
        bar.a = 1;
        layer->addChild(&bar);
        list.x += SCROLL_BAR_WIDTH;
        panel.w += SCROLL_BAR_WIDTH;
        panel.x += SCROLL_BAR_WIDTH * 0.5f;
        bar.setListener(new UIFunctor<UILayerPopupList>(layer, &UILayerPopupList::onScrollBar));
    }

    layer->progress = 0;
    layer->fadeSpeed = FADE_SPEED;
    layer->r = layer->g = layer->b = 1;
    layer->a = 0;
    // The row count is fixed here; setItem fills these slots but never adds any.
    layer->entries.assign(static_cast<size_t>(count), Entry{});
    layer->result = -1;
    modalLayer = layer;
    return layer;
}

UILayerPopupList::~UILayerPopupList()
{
    // The three parts are members: out of the child list before they go.
    for (UINode* part : {static_cast<UINode*>(&panel), static_cast<UINode*>(&list), static_cast<UINode*>(&scrollBar)}) {
        // The base destructor deletes whatever is still in the child list, and these parts were
        // not allocated on their own. The bar may never have been added, hence the parent check.
        if (part->getParent() == this) {
            removeChild(part);
        }
    }
    if (modalLayer == this) {
        modalLayer = nullptr;
    }
}

void UILayerPopupList::onScrollBar(UINode*, int32_t, void*) { list.scroll = scrollBar.position; }

void UILayerPopupList::setItem(int32_t index, const std::string& text, int32_t value, int32_t iconIndex)
{
    if (index < 0 || index >= static_cast<int32_t>(entries.size())) {
        return;
    }
    Entry& e = entries[static_cast<size_t>(index)];
    e.text = text;
    e.value = value;
    // The atlas has to be set before the rows are filled, because an icon given without one is
    // dropped for good.
    e.icon = iconAtlas != nullptr ? iconIndex : -1;
}

// Touches are released to the rest of the UI at once, while the layer is still fading. The
// deletion follows from stepFade, so the layer has to keep being drawn until then.
void UILayerPopupList::close()
{
    fadeSpeed = -FADE_SPEED;
    if (modalLayer == this) {
        modalLayer = nullptr;
    }
}

void UILayerPopupList::stepFade()
{
    // Alpha takes the value from before this step, so it trails progress by one draw. The step is
    // a fixed 1/60 s per draw, whatever the real frame time.
    a = progress;
    const float next = progress + fadeSpeed / 60.0f;
    if (fadeSpeed > 0.0f) {
        // An overshoot such as 1.05 is pulled back to exactly 1 on the next draw; hitTest and
        // touchUp compare with 1.0 exactly and rely on this.
        progress = progress >= 1.0f ? 1.0f : next;
        return;
    }
    progress = next;
    // m_removed keeps later draws from scheduling the removal or popping the state a second time.
    if (!(progress > 0.0f) && !m_removed) {
        m_removed = true;
        scheduleRemove(true, DeleteNode);
        if (m_style.popStateOnClose != 0) {
            uiHost().popState();
        }
    }
}

void UILayerPopupList::draw(Matrix4& matrix, const float colour[4])
{
    UINode::draw(matrix, colour);
    if (g_gfxState != nullptr) {
        Draw2D::drawRect(Vector3{g_screenMetrics.uiWidth * 0.5f, g_screenMetrics.uiHeight * 0.5f, 0},
                         Size2{g_screenMetrics.uiWidth, g_screenMetrics.uiHeight}, Color{0, 0, 0, progress * 0.5f});
    }
    scrollBar.position = list.scroll;
    stepFade();
}

// Ignores the point, so a fully shown layer also accepts touches beside the list. Although const,
// it updates the Touchable flags of the list and bar on every call.
bool UILayerPopupList::hitTest(UIPoint, UIPoint) const
{
    const bool shown = progress == 1.0f;
    // Only a fully shown list takes touches; until then the layer lets them
    // all fall on nothing (it is the modal layer).
    auto setTouchable = [shown](UINode& node) {
        node.flags = shown ? (node.flags | Touchable) : (node.flags & ~static_cast<uint32_t>(Touchable));
    };
    setTouchable(const_cast<UINodeItemList&>(list));
    if (scrollBar.getParent() == this) {
        setTouchable(const_cast<UINodeItemScrollBar&>(scrollBar));
    }
    return shown;
}

bool UILayerPopupList::touchDown(int32_t, float, float, float) { return true; }

bool UILayerPopupList::touchMove(int32_t, float, float, float, float, float) { return true; }

bool UILayerPopupList::touchUp(int32_t, float, float)
{
    if (progress == 1.0f) {
        list.clearSelection();
    }
    return true;
}

float UILayerPopupList::entryScale(int32_t index, float cellWidth) const
{
    if (textDef == nullptr || textDef->font == nullptr || index < 0 || index >= static_cast<int32_t>(entries.size())) {
        return 0.0f;
    }
    const float sx = textDef->scale[0];
    const float measured = textDef->font->measureText(entries[static_cast<size_t>(index)].text.c_str(), sx,
                                                      textDef->scale[1]);
    const float room = cellWidth - 2.0f * TEXT_MARGIN;
    // Only the horizontal scale shrinks: text 200 wide in a room of 160 at scale 1 gets 0.8. The
    // test for a positive width avoids dividing by zero for empty text in a very narrow cell.
    return measured > room && measured > 0.0f ? sx * room / measured : sx;
}

void UILayerPopupList::drawItem(int32_t index, const Vector3& centre, Size2 size)
{
    if (textDef == nullptr || textDef->font == nullptr || index < 0 || index >= static_cast<int32_t>(entries.size()) ||
        g_gfxState == nullptr) {
        return;
    }
    BitmapFont& font = *textDef->font;
    const Entry& entry = entries[static_cast<size_t>(index)];
    float sx = entryScale(index, size.w);
    float sy = textDef->scale[1];
    Ui::makeReadable(font, sx, sy);
    Ui::noteTextDrawn(font, sy, 1.0f);
    const float th = static_cast<float>(font.header.lineHeight) * sy;
    const Color colour{m_style.textColour[0], m_style.textColour[1], m_style.textColour[2], a};
    const float left = centre.x - size.w * 0.5f;
    float textLeft = left + TEXT_MARGIN;
    if (entry.icon >= 0 && iconAtlas != nullptr && iconAtlas->texture != nullptr &&
        entry.icon < static_cast<int32_t>(iconAtlas->frames.getCount())) {
        const Ui::AtlasFrames::Frame* frame = iconAtlas->frames.getFrame(entry.icon);
        float iw = static_cast<float>(frame->width);
        float ih = static_cast<float>(frame->height);
        if (th < ih && ih > 0.0f) {
            // Icons taller than the text line shrink in proportion, smaller ones keep their size:
            // 48 x 64 on a line of 32 becomes 24 x 32. The width must be scaled first, while ih
            // still holds the old height.
            iw *= th / ih;
            ih = th;
        }
        const Ui::AtlasFrames::FrameUv fu = frame->uv();
        const UvRect uv{fu.u, fu.v, fu.du, fu.dv};
        Draw2D::drawSprite(iconAtlas->texture, Vector3{left + 2.0f + iw * 0.5f, centre.y, 0}, Size2{iw, ih}, uv,
                           colour, 0.0f);
        textLeft = left + 2.0f + iw + TEXT_MARGIN;
    }
    font.drawText(entry.text.c_str(), Vector3{textLeft, centre.y - th * 0.5f, 0}, sx, sy, colour, 0.0f);
}

void UILayerPopupList::drawItem(int32_t index, const Vector3& position, Size2 size, const float*, bool, float)
{
    drawItem(index, position, size);
}

}  // namespace f
