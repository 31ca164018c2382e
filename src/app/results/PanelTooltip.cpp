/*
 * Shows one tooltip at a time: a copy of a template panel, with a tail unless the style is
 * centred, held near an anchor node or a resting point. open builds the copy under a root that
 * later tips reuse, place works out the position from anchor, offset and style, and update repeats
 * this each frame until the time runs out. A delete observer clears stored pointers when nodes are
 * deleted elsewhere, and a null m_panel means nothing is shown.
 */
#include "app/results/PanelTooltip.h"

#include <algorithm>

#include "engine/gfx/GfxState.h"
#include "engine/ui/UINode.h"
#include "engine/ui/UIWidgets.h"

namespace kv {

namespace {

// The tail is a square turned by a quarter of pi half hidden under the
// panel: its side sets how far its corner reaches past the panel's edge.
constexpr float kPanelTipTailSide = PanelTooltip::TailLength * 1.41421356f;
// Turned this way, the square reaches half its diagonal from its centre: its side times 1.414 over
// 2, which is TailLength.
constexpr float kPanelTipQuarterPi = 0.78539816f;

}  // namespace

PanelTooltip::PanelTooltip() { f::UINode::addDeleteObserver(&PanelTooltip::onNodeDeleted, this); }

PanelTooltip::~PanelTooltip()
{
    // The observer goes first, so the deletions below do not call back into an object being
    // destroyed.
    f::UINode::removeDeleteObserver(&PanelTooltip::onNodeDeleted, this);
    close();
    if (m_root != nullptr) {
        f::UINode* root = m_root;
        m_root = nullptr;
        f::UINode::deleteTree(root);
    }
}

void PanelTooltip::onNodeDeleted(f::UINode* node, void* self)
{
    auto* tip = static_cast<PanelTooltip*>(self);
    if (node == tip->m_anchor) {
        tip->m_anchor = nullptr;  // the point stays where it was
    } else if (node == tip->m_panel) {
        tip->m_panel = nullptr;
    } else if (node == tip->m_tail) {
        tip->m_tail = nullptr;
    } else if (node == tip->m_root) {
        // The panel and tail are children of the root and go with it, so all three are forgotten.
        tip->m_root = nullptr;
        tip->m_panel = tip->m_tail = nullptr;
    }
}

// The old tip closes before templ is tested, so a null template also leaves nothing shown. The
// anchor is watched, not owned. Zero or negative seconds keep the tip until close.
bool PanelTooltip::open(const f::UINode* templ, const f::UINode* anchor, float offsetX, float offsetY,
                        int32_t style, float seconds)
{
    close();
    if (templ == nullptr) {
        return false;
    }
    if (m_root == nullptr) {
        m_root = f::UINode::create(0);
        m_root->nameHash = f::UINode::ROOT_HASH;
    }
    m_style = std::clamp(style, 0, 3);
    if (m_style != StyleCentred) {
        m_tail = f::UINode::create(9);
        m_tail->w = m_tail->h = kPanelTipTailSide;
        m_tail->rotation = kPanelTipQuarterPi;
        m_root->addChild(m_tail);
    }
    // Working on a clone leaves the template's own flags and scale untouched. It is added after
    // the tail so that it covers the tail's inner half.
    m_panel = templ->clone();
    m_panel->anchorX = m_panel->anchorY = 0.5f;
    m_panel->flags &= ~static_cast<uint32_t>(f::UINode::Hidden | f::UINode::Touchable);
    m_panel->scale = 1.0f;
    m_root->addChild(m_panel);
    m_anchor = anchor;
    m_hasBase = false;
    m_offset[0] = offsetX;
    m_offset[1] = offsetY;
    m_timed = seconds > 0.0f;
    m_left = seconds;
    place();
    return true;
}

bool PanelTooltip::openText(const f::UINode* templ, const char* textNode, const std::string& text,
                            const f::UINode* anchor, float offsetX, float offsetY, int32_t style, float seconds)
{
    if (!open(templ, anchor, offsetX, offsetY, style, seconds)) {
        return false;
    }
    f::UINode* node = m_panel->findChild(textNode, false);
    if (auto* area = dynamic_cast<f::UINodeItemTextArea*>(node)) {
        // The panel keeps its margins around the laid-out text.
        const float marginX = std::max(m_panel->w - area->w, 0.0f);
        const float marginY = std::max(m_panel->h - area->h, 0.0f);
        // The first layout finds the widest line; the area then shrinks to it plus 2 units and is
        // laid out again. With a panel 300 wide, an area of 260 and a widest line of 100, the area
        // becomes 102 and the panel 142.
        const float widest = area->setText(text);
        if (widest > 0.0f) {
            area->w = std::min(area->w, widest + 2.0f);
            area->setText(text);
            m_panel->w = area->w + marginX;
            m_panel->h = area->h + marginY;
        }
    } else if (auto* line = dynamic_cast<f::UINodeItemText*>(node)) {
        line->setText(text);
    }
    // open placed the panel at its template size, so a resized one has to be placed again.
    place();
    return true;
}

void PanelTooltip::setOffset(float offsetX, float offsetY)
{
    m_offset[0] = offsetX;
    m_offset[1] = offsetY;
    place();
}

void PanelTooltip::close()
{
    if (m_root != nullptr) {
        m_root->removeAllChildren(true, true);
    }
    m_panel = m_tail = nullptr;
    m_anchor = nullptr;
    m_timed = false;
    m_left = 0.0f;
}

float PanelTooltip::width() const { return m_panel != nullptr ? m_panel->w : 0.0f; }

float PanelTooltip::height() const { return m_panel != nullptr ? m_panel->h : 0.0f; }

void PanelTooltip::place()
{
    if (m_panel == nullptr) {
        return;
    }
    const f::ScreenMetrics& screen = f::g_screenMetrics;
    // The anchor's position is read afresh on each call. A tip that never had an anchor rests on
    // the screen centre.
    if (m_anchor != nullptr) {
        const f::Vector3 at = m_anchor->getWorldPosition();
        m_base[0] = at.x;
        m_base[1] = at.y;
    } else if (!m_hasBase) {
        m_base[0] = screen.uiWidth * 0.5f;
        m_base[1] = screen.uiHeight * 0.5f;
    }
    // Without its anchor (gone, or none) the point stays where it was.
    m_hasBase = true;
    const float px = m_base[0] + m_offset[0];
    const float py = m_base[1] + m_offset[1];
    m_point[0] = px;
    m_point[1] = py;
    const float w = m_panel->w;
    const float h = m_panel->h;
    float cx = px;
    float cy = py;
    // Y grows downward, so above means subtracting: with py 300 and h 80 the centre lies at 260
    // minus TailLength. StyleAboveLeft puts the right edge two tail lengths past the point.
    switch (m_style) {
        case StyleAbove: cy = py - TailLength - h * 0.5f; break;
        case StyleBelow: cy = py + TailLength + h * 0.5f; break;
        case StyleAboveLeft:
            cx = px - w * 0.5f + 2.0f * TailLength;
            cy = py - TailLength - h * 0.5f;
            break;
        default: break;
    }
    // The panel stays on the screen; the tail keeps pointing at the point.
    const float halfW = w * 0.5f + ScreenMargin;
    const float halfH = h * 0.5f + ScreenMargin;
    // std::clamp needs a low bound no greater than the high one, so a panel too wide for the
    // screen and its margins stays where the style put it.
    if (screen.uiWidth > 2.0f * halfW) {
        cx = std::clamp(cx, halfW, screen.uiWidth - halfW);
    }
    if (screen.uiHeight > 2.0f * halfH) {
        cy = std::clamp(cy, halfH, screen.uiHeight - halfH);
    }
    m_centre[0] = cx;
    m_centre[1] = cy;
    const float ox = screen.uiWidth * 0.5f;
    const float oy = screen.uiHeight * 0.5f;
    // Positions under the root count from the screen centre, so half the screen size is taken off.
    m_panel->x = cx - ox;
    m_panel->y = cy - oy;
    if (m_tail != nullptr) {
        const float edge = m_style == StyleBelow ? cy - h * 0.5f : cy + h * 0.5f;
        const float inset = kPanelTipTailSide;
        m_tail->x = std::clamp(px, cx - w * 0.5f + inset, cx + w * 0.5f - inset) - ox;
        m_tail->y = edge - oy;
        m_tail->r = m_panel->r;
        m_tail->g = m_panel->g;
        m_tail->b = m_panel->b;
        m_tail->a = m_panel->a;
    }
}

void PanelTooltip::update(float dt)
{
    if (m_panel == nullptr) {
        return;
    }
    if (m_timed) {
        m_left -= dt;
        if (m_left <= 0.0f) {
            close();
            return;
        }
    }
    place();
}

void PanelTooltip::render()
{
    if (m_root == nullptr || m_panel == nullptr) {
        return;
    }
    f::UINode::render(m_root, f::Matrix4::identity(), 1.0f, 1.0f, 1.0f, 1.0f);
}

}  // namespace kv
