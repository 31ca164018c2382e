/*
 * Opens tooltips as child nodes of an anchor node and runs them from one file-level list of
 * entries. Opening creates a tip, sizes it from its text or content, places it beside the anchor,
 * attaches it and records an entry under a fresh id. ToolTipManager::update then moves each tip,
 * counts its timer down and schedules its removal once it has faded out. The anchor's tree owns
 * the nodes, so a tip's destructor clears the pointer in its entry. The style pieces and the fade
 * list come from init, which has to run before tips are opened.
 */
#include "screens/ToolTip.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/gfx/Draw2D.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UIText.h"
#include "foundation/localisation/Localization.h"
#include "foundation/util/Easing.h"
#include "screens/TextLimit.h"

namespace kv {

namespace {

constexpr float kPi = 3.14159265358979f;

// Mode 0 closes on a touch, mode 1 when the timer runs out; with other values the tip stays until
// it is dismissed or hidden directly.
struct Entry {
    UINodeItemToolTip* tip = nullptr;  // null once forgotten
    int32_t closingMode = 0;
    // A minimum display time in mode 0 and the remaining lifetime in mode 1; it goes on counting
    // below zero.
    float timer = 0;
    int32_t id = 0;
};

struct Style {
    f::Ui::Grid9Def* box = nullptr;
    f::Ui::TextDef* text = nullptr;
    f::Ui::ColorDef* textColour = nullptr;
    f::Ui::AtlasDef* atlas = nullptr;
    f::UIAnimList* anims = nullptr;
};

std::vector<Entry> g_entries;
Style g_style;
// Ids grow for the whole run, so a stale id never names a newer tooltip.
int32_t g_lastId = 0;
int32_t g_flyCycle = 0;

// The pointer leads into the vector, so it must not be kept across a push or an erase.
Entry* entryOf(int32_t id)
{
    for (Entry& e : g_entries) {
        if (e.id == id) {
            return &e;
        }
    }
    return nullptr;
}

// A tip that is still fading out counts too, so its anchor takes no new one until update drops the
// entry.
bool anchorHasTip(const f::UINode* anchor)
{
    return std::any_of(g_entries.begin(), g_entries.end(),
                       [anchor](const Entry& e) { return e.tip != nullptr && e.tip->getParent() == anchor; });
}

// Position, size, rotation, scale, colour, alignment and visibility.
void copyGeometry(f::UINode& to, const f::UINode& from)
{
    to.x = from.x;
    to.y = from.y;
    to.z = from.z;
    to.w = from.w;
    to.h = from.h;
    to.rotation = from.rotation;
    to.scale = from.scale;
    to.scaleFactor = from.scaleFactor;
    to.targetScale = from.targetScale;
    to.r = from.r;
    to.g = from.g;
    to.b = from.b;
    to.a = from.a;
    to.anchorX = from.anchorX;
    to.anchorY = from.anchorY;
    // Only the Hidden bit is copied; the target's other flags stay as they are.
    to.flags = (to.flags & ~f::UINode::Hidden) | (from.flags & f::UINode::Hidden);
}

UINodeItemToolTip* newTip(const f::UINode& anchor, int32_t id)
{
    auto* tip = new UINodeItemToolTip();
    copyGeometry(*tip, anchor);
    tip->anchorX = tip->anchorY = 0.5f;
    // The tip becomes the anchor's child, so zero puts it at the anchor's own origin, from where
    // placeBeside moves it.
    tip->x = tip->y = tip->z = 0;
    tip->id = id;
    return tip;
}

// Fades in through the shared list; without one it shows at once.
void fadeIn(UINodeItemToolTip& tip)
{
    if (g_style.anims != nullptr) {
        g_style.anims->add(&tip, f::UIAnimList::Fade, true, 0);
        g_style.anims->play(&tip, true, 0);
    }
}

// Touches the anchor's edge on that side.
void placeBeside(UINodeItemToolTip& tip, const f::UINode& anchor, int32_t side)
{
    // Half the sum of both sizes is the centre distance at which the edges meet: widths of 100 and
    // 60 with side 2 move the tip by 80. The tip therefore needs its final size first.
    const f::UIPoint own = tip.getSize();
    const f::UIPoint other = anchor.getSize();
    switch (side) {
    case 1: tip.x -= (own.x + other.x) * 0.5f; break;
    case 2: tip.x += (own.x + other.x) * 0.5f; break;
    case 3: tip.y -= (own.y + other.y) * 0.5f; break;
    case 4: tip.y += (own.y + other.y) * 0.5f; break;
    default: break;
    }
}

// Runs after placement, so the caller's offset adds to the side position. From here on the manager
// updates the tip.
void finishOpening(UINodeItemToolTip& tip, const ToolTipParams& params)
{
    tip.x += params.offset[0];
    tip.y += params.offset[1];
    tip.boxShift[0] = params.boxShift[0];
    tip.boxShift[1] = params.boxShift[1];
    g_entries.push_back(Entry{&tip, params.closingMode, params.minimumTime, tip.id});
}

float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

}  // namespace

UINodeItemToolTip::UINodeItemToolTip() = default;

UINodeItemToolTip::~UINodeItemToolTip()
{
    // The shared list forgets the node by itself when it is deleted.
    ToolTipManager::forget(id);
}

UINodeItemToolTip* UINodeItemToolTip::createText(const f::UINode& anchor, int32_t id)
{
    UINodeItemToolTip* tip = newTip(anchor, id);
    // A starting width only: setText hands it to the text area for layout, then replaces it with
    // the laid-out width plus Margin.
    tip->w = TextWidth;
    tip->r = tip->g = tip->b = tip->a = 1;
    return tip;
}

UINodeItemToolTip* UINodeItemToolTip::createWithNode(const f::UINode& anchor, int32_t id)
{
    return newTip(anchor, id);
}

void UINodeItemToolTip::setText(const std::string& text, int32_t arrowSide)
{
    side = arrowSide;
    // Brings over the tip's preset width before setup lays the text out; position, colour and
    // flags are then reset because draw supplies the tip's matrix and a text colour.
    copyGeometry(textArea, *this);
    textArea.x = textArea.y = 0;
    textArea.r = textArea.g = textArea.b = textArea.a = 1;
    textArea.flags = 0;
    textArea.setup(g_style.text, nullptr, cutText(text, ToolTipManager::MaxTextBytes));
    textArea.w = textArea.layoutSize[0];
    textArea.h = textArea.layoutSize[1];
    w = textArea.w + Margin;
    h = textArea.h + Margin;
    fadeIn(*this);
}

// The content becomes a child and is deleted with the tip. Side 0 is also what lets
// ToolTipManager::content return it.
void UINodeItemToolTip::setContent(f::UINode* content, int8_t motionKind)
{
    side = 0;
    motion = motionKind;
    addChild(content);
    const f::UIPoint size = content->getSize();
    w = size.x + Margin;
    h = size.y + Margin;
    fadeIn(*this);
}

void UINodeItemToolTip::hide()
{
    // The manager calls hide on every update once a mode 1 timer has run out; this keeps the
    // fade-out from being started again.
    if (hiding) {
        return;
    }
    hiding = true;
    if (g_style.anims != nullptr) {
        g_style.anims->play(this, false, 0);
    }
}

void UINodeItemToolTip::update(float dt)
{
    // Without the shared list nothing fades: a hidden tooltip is gone.
    if (hiding && (g_style.anims == nullptr || g_style.anims->getVisibility(this) <= 0.0f)) {
        closed = true;
    }
    switch (motion) {
    // Bounces against the base position: leaving at -3 and gaining 15 a second, the tip turns
    // after 0.2 s, about 18 units away, and is back after 0.4 s.
    case 1:
        velocity[0] += 15 * dt;
        x += 60 * dt * velocity[0];
        if (x > basePosition[0]) {
            x = basePosition[0];
            velocity[0] = -3;
        }
        break;
    case 2:
        velocity[1] += 15 * dt;
        y += 60 * dt * velocity[1];
        if (y > basePosition[1]) {
            y = basePosition[1];
            velocity[1] = -3;
        }
        break;
    // The same bounce with the signs flipped, so the tip leaves towards larger y.
    case 3:
        velocity[1] -= 15 * dt;
        y += 60 * dt * velocity[1];
        if (y < basePosition[1]) {
            y = basePosition[1];
            velocity[1] = 3;
        }
        break;
    case 4: {
        // Here velocity[1] is a phase from 0 to 1 that restarts about once a second. Alpha falls
        // with it, 0.25 at phase 0.5, while the rotation keeps growing across restarts.
        float p = velocity[1] + dt;
        if (p > 1) {
            p = 0;
        }
        velocity[1] = p;
        a = (1 - p) * (1 - p);
        scale = easingFunction(1)(p, 1.3f, 0.6f, 0);
        rotation += 4 * dt;
        break;
    }
    case 5:
    case 6: updateFlyMotion(); break;
    default: break;
    }
}

void UINodeItemToolTip::updateFlyMotion()
{
    // These steps are per call, not per second. After a restart, velocity[0] needs about 60 calls
    // to fall from 7.2 to 0, and velocity[1] climbs from -2.4 to 0 in the same time, so the flight
    // starts from rest.
    velocity[0] -= 0.12f;
    velocity[1] += 0.04f;
    if (x < basePosition[0] - 120) {
        x = basePosition[0];
        y = motion == 6 ? basePosition[1] : basePosition[1] + ToolTipManager::nextFlyOffset();
        velocity[0] = 7.2f;
        velocity[1] = -2.4f;
        a = 0;
    } else if (velocity[0] >= 0) {
        // The tip waits in place: invisible while the value is above 3, fully visible from 2 down.
        a = clamp01(3 - velocity[0]);
    } else {
        x += velocity[0];
        y += velocity[1];
        // Fades over the last 30 units of the flight: alpha is 1 down to 90 units left of the base
        // and 0 at 120, where the restart follows.
        a = clamp01((x - basePosition[0]) / 30 + 4);
    }
}

void UINodeItemToolTip::draw(f::Matrix4& matrix, const float colour[4])
{
    // Returning here also skips the shift below, so children of a hidden box draw unshifted.
    if (boxHidden || f::Draw2D::currentShader() < 0) {
        return;
    }
    // Taken before the shift, so the arrow keeps its place relative to the anchor while the box
    // slides.
    const float cx = matrix.m[12];
    const float cy = matrix.m[13];
    // The length of the matrix's x axis, used as one scale for both directions; it turns local
    // distances into those of the matrix.
    const float k = std::sqrt(matrix.m[0] * matrix.m[0] + matrix.m[1] * matrix.m[1]);
    // The shift reaches the children too: they draw with this matrix.
    matrix.m[12] += boxShift[0] * k;
    matrix.m[13] += boxShift[1] * k;
    const f::Color tint{colour[0], colour[1], colour[2], colour[3]};
    if (g_style.box != nullptr) {
        f::Draw2D::drawNineGridTransformed(g_style.box->texture, matrix, {w, h}, *g_style.box, tint, 0);
    }
    const f::Ui::AtlasFrames::Frame* frame =
        g_style.atlas != nullptr ? g_style.atlas->frames.getFrame(ArrowFrame) : nullptr;
    if (frame != nullptr) {
        const float aw = frame->width * 0.5f;
        const float ah = frame->height * 0.5f;
        float ax = cx;
        float ay = cy;
        float angle = 0;
        switch (side) {
        // The arrow overlaps the box edge by 3 units: with w 200 and aw 20 its centre lies 107
        // from the middle, so it spans 97 to 117.
        case 1: ax = cx + ((w + aw) * 0.5f - 3) * k; break;
        case 2:
            ax = cx + (-(w + aw) * 0.5f + 3) * k;
            angle = kPi;
            break;
        case 3:
            ay = cy + ((h + ah) * 0.5f - 8) * k;
            angle = kPi / 2;
            break;
        case 4:
            ay = cy + (-(h + ah) * 0.5f + 8) * k;
            angle = -kPi / 2;
            break;
        default: break;
        }
        const f::Ui::AtlasFrames::FrameUv uv = frame->uv();
        f::Draw2D::drawSprite(g_style.atlas->texture, {ax, ay, 0}, {aw * k, ah * k}, {uv.u, uv.v, uv.du, uv.dv}, tint,
                              angle);
    }
    if (g_style.textColour != nullptr && !textArea.lines.empty()) {
        // Multiplying by the tip's alpha makes the text fade together with the box.
        const float text[4] = {g_style.textColour->r, g_style.textColour->g, g_style.textColour->b,
                               g_style.textColour->a * colour[3]};
        textArea.draw(matrix, text);
    }
}

bool UINodeItemToolTip::touchDown(int32_t, float, float, float) { return true; }
bool UINodeItemToolTip::touchUp(int32_t, float, float) { return true; }
bool UINodeItemToolTip::touchMove(int32_t, float, float, float, float, float) { return true; }
bool UINodeItemToolTip::touchCancel(int32_t, float, float) { return false; }

void UINodeItemToolTip::copyFrom(const f::UINode& other) { copyGeometry(*this, other); }

void ToolTipManager::init(f::UIAnimList* anims)
{
    g_style.box = f::Ui::findGrid9("ToolTip");
    g_style.text = f::Ui::findTextDef("T:Left");
    g_style.textColour = f::Ui::findColor("Gray:Dark");
    g_style.atlas = f::Ui::findAtlas("UI:Menu");
    g_style.anims = anims;
}

void ToolTipManager::deinit()
{
    // The nodes belong to their anchors.
    g_entries.clear();
    // Tips that outlive this find no entry to forget when deleted, and draw skips the missing
    // style pieces.
    g_style = Style{};
}

int32_t ToolTipManager::show(f::UINode* anchor, const std::string& text, const ToolTipParams& params)
{
    // Ids start at 1, which leaves 0 to mean that nothing was opened.
    if (anchor == nullptr || anchorHasTip(anchor)) {
        return 0;
    }
    UINodeItemToolTip* tip = UINodeItemToolTip::createText(*anchor, ++g_lastId);
    tip->setText(text, params.side);
    placeBeside(*tip, *anchor, params.side);
    anchor->addChildFirst(tip);
    finishOpening(*tip, params);
    return tip->id;
}

int32_t ToolTipManager::showTextId(f::UINode* anchor, uint16_t textIndex, const ToolTipParams& params)
{
    return show(anchor, f::Ui::parseRichText(Localization::getTextByIndex(textIndex).c_str()), params);
}

// On 0 the content still belongs to the caller; otherwise the tip owns it. Flag 4 allows several
// tips on one anchor, flag 1 hides the box.
int32_t ToolTipManager::showNode(f::UINode* anchor, f::UINode* content, const ToolTipParams& params)
{
    if (anchor == nullptr || content == nullptr || content == anchor ||
        ((params.flags & 4) == 0 && anchorHasTip(anchor))) {
        return 0;
    }
    UINodeItemToolTip* tip = UINodeItemToolTip::createWithNode(*anchor, ++g_lastId);
    tip->setContent(content, params.motion);
    placeBeside(*tip, *anchor, params.side);
    anchor->addChild(tip);
    tip->boxHidden = (params.flags & 1) != 0;
    finishOpening(*tip, params);
    // Recorded after the side placement and the offset, because the motions bounce from and
    // restart at this point.
    tip->basePosition[0] = tip->x;
    tip->basePosition[1] = tip->y;
    return tip->id;
}

int32_t ToolTipManager::showCopy(f::UINode* anchor, const f::UINode* templ, const ToolTipParams& params)
{
    if (anchor == nullptr || templ == nullptr) {
        return 0;
    }
    f::UINode* copy = templ->clone();
    copy->anchorX = copy->anchorY = 0.5f;
    copy->x = copy->y = 0;
    // Lets a hidden node serve as the template, which itself stays unchanged.
    copy->flags &= ~static_cast<uint32_t>(f::UINode::Hidden | f::UINode::Touchable);
    copy->scale = 1;
    const int32_t id = showNode(anchor, copy, params);
    // A refused copy was never attached, so it has to be deleted here.
    if (id == 0) {
        f::UINode::deleteTree(copy);
    }
    return id;
}

// Turns false as soon as hiding starts, though the tip may still be fading on screen.
bool ToolTipManager::isShown(int32_t id)
{
    const UINodeItemToolTip* tip = find(id);
    return tip != nullptr && !tip->hiding;
}

f::UINode* ToolTipManager::content(int32_t id)
{
    const UINodeItemToolTip* tip = find(id);
    return tip != nullptr && tip->side == 0 && !tip->getChildren().empty() ? tip->getChildren().front() : nullptr;
}

// Works in every closing mode; the fade-out starts at the next update, not here.
void ToolTipManager::dismiss(int32_t id)
{
    if (Entry* e = entryOf(id)) {
        e->closingMode = 1;
        e->timer = 0;
    }
}

UINodeItemToolTip* ToolTipManager::find(int32_t id)
{
    const Entry* e = entryOf(id);
    return e != nullptr ? e->tip : nullptr;
}

void ToolTipManager::forget(int32_t id)
{
    if (Entry* e = entryOf(id)) {
        // The entry is only emptied, not erased, so a node deleted while update walks the list
        // shifts no indexes.
        e->tip = nullptr;
    }
}

void ToolTipManager::onTouch()
{
    for (Entry& e : g_entries) {
        if (e.closingMode != 0 || e.tip == nullptr) {
            continue;
        }
        // Touched too early, the tip switches to timed closing: with a minimum of 1 s and a touch
        // at 0.4 s, it starts hiding at 1 s.
        if (e.timer > 0) {
            e.closingMode = 1;
        } else {
            e.tip->hide();
        }
    }
}

void ToolTipManager::update(float dt)
{
    // The index advances only when the entry stays, since an erase moves the next one into its
    // place.
    for (size_t i = 0; i < g_entries.size();) {
        Entry& e = g_entries[i];
        if (e.tip == nullptr) {
            g_entries.erase(g_entries.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        e.tip->update(dt);
        e.timer -= dt;
        if (e.timer <= 0 && e.closingMode == 1) {
            e.tip->hide();
        }
        if (e.tip->closed) {
            e.tip->scheduleRemove(true, f::UINode::DeleteTree);
            g_entries.erase(g_entries.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}

// Counts tips that are fading out, and forgotten ones until the next update.
size_t ToolTipManager::openCount() { return g_entries.size(); }

f::UIAnimList* ToolTipManager::anims() { return g_style.anims; }

// All tips with motion 5 share this cycle of -100, 100 and 0, so each restart takes the next step
// whichever tip asks.
float ToolTipManager::nextFlyOffset()
{
    static constexpr float kSteps[3] = {-100, 100, 0};
    const float step = kSteps[g_flyCycle];
    g_flyCycle = (g_flyCycle + 1) % 3;
    return step;
}

}  // namespace kv
