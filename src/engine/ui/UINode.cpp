/*
 * Implements the base node of the UI: a tree in which a parent owns its children, with drawing,
 * touch search and scale animation over it. render and uiTouchSearch walk the tree in the same
 * order, parent before children and first child before last, so what is drawn on top is also what
 * a touch finds. Node positions are centres, offset from an anchor point in the parent. Removal
 * during a draw or a callback goes through a queue that processDeferred empties, and the
 * destructor makes the process-wide pointers, that queue and the delete observers forget the node.
 */
#include "engine/ui/UINode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/gfx/GfxState.h"
#include "engine/gfx/TextureOffscreen.h"
#include "engine/ui/UIDrawAudit.h"
#include "engine/ui/UIHost.h"
#include "engine/ui/UIText.h"
#include "engine/ui/UIWidgets.h"
#include "foundation/system/AppError.h"
#include "foundation/util/Easing.h"
#include "foundation/util/MurmurHash2.h"

namespace f {

UINode* UINode::modalLayer = nullptr;
UINode* UINode::capturedNode = nullptr;
UINode* UINode::lastTouchedNode = nullptr;

namespace {

struct UINodeDeferredEntry {
    int32_t op;
    UINode* node;
};

struct UINodeDeleteObserverEntry {
    UINode::DeleteObserver observer;
    void* context;
};

// A static inside a function is built on first use, so callers that run during static
// initialisation find it ready. The same holds for the two lists below.
std::vector<UINodeDeferredEntry>& uiDeferredQueue()
{
    static std::vector<UINodeDeferredEntry> queue;
    return queue;
}

// Holds pointers it doesn't own; processDeferred reads through them, so a texture must be
// untracked before it is destroyed.
std::vector<TextureOffscreen*>& uiOffscreenList()
{
    static std::vector<TextureOffscreen*> list;
    return list;
}

std::vector<UINodeDeleteObserverEntry>& uiDeleteObservers()
{
    static std::vector<UINodeDeleteObserverEntry> observers;
    return observers;
}

// Everything process-wide that may name node forgets it.
void uiForgetNode(UINode* node)
{
    if (UINode::modalLayer == node) {
        UINode::modalLayer = nullptr;
    }
    if (UINode::capturedNode == node) {
        UINode::capturedNode = nullptr;
    }
    if (UINode::lastTouchedNode == node) {
        UINode::lastTouchedNode = nullptr;
    }
    // Entries are nulled and not erased because processDeferred may be in the middle of walking
    // this queue by index.
    for (UINodeDeferredEntry& e : uiDeferredQueue()) {
        if (e.node == node) {
            e.node = nullptr;
        }
    }
    // Observers may remove themselves while told; walk a copy.
    const std::vector<UINodeDeleteObserverEntry> observers = uiDeleteObservers();
    // This runs from the base destructor: derived parts of node are already gone, so an observer
    // can compare the pointer or read base fields, but no more. An observer removed by an earlier
    // one during this walk is still told.
    for (const UINodeDeleteObserverEntry& o : observers) {
        o.observer(node, o.context);
    }
}

void uiRefitRoot(UINode* node)
{
    // A screen root is placed as if it had no parent; it stays in its
    // parent's list, which owns it.
    if (node->nameHash != UINode::ROOT_HASH) {
        return;
    }
    node->x = g_screenMetrics.uiWidth * 0.5f;
    node->y = g_screenMetrics.uiHeight * 0.5f;
    node->z = 0;
    node->w = g_screenMetrics.uiWidth;
    node->h = g_screenMetrics.uiHeight;
    node->rotation = 0;
    node->anchorX = 0;
    node->anchorY = 0;
}

bool uiSubtreeHolds(const UINode* root, const UINode* node)
{
    if (root == node) {
        return true;
    }
    for (const UINode* c : root->getChildren()) {
        if (uiSubtreeHolds(c, node)) {
            return true;
        }
    }
    return false;
}

}  // namespace

UINode::UINode() = default;

// The order matters. The node is forgotten while its links are still intact, then leaves its
// parent's list. The children are moved to a local vector and unlinked before deletion, so their
// destructors don't call removeChild on this node.
UINode::~UINode()
{
    uiForgetNode(this);
    if (parent != nullptr) {
        parent->removeChild(this);
    }
    std::vector<UINode*> owned;
    owned.swap(children);
    for (UINode* c : owned) {
        c->parent = nullptr;
        delete c;
    }
    if (listener != nullptr) {
        listener->release();
        listener = nullptr;
    }
}

void UINode::drawEnd() {}

void UINode::draw(Matrix4& matrix, const float colour[4])
{
    if (customRenderer != nullptr) {
        customRenderer->render(this, matrix, colour);
    }
}

// A running animation takes over; otherwise scale closes in on targetScale by a share that depends
// on elapsed time and not on the number of frames. With dt 0.016, growing covers 1 - 0.0001^0.064,
// about 45% of the remaining distance, and shrinking about 14%. The last 0.0001 is snapped so that
// the approach ends.
void UINode::update(float dt)
{
    if (anim.phase != 0) {
        updateScaleAnimation(dt);
        return;
    }
    if (scale == targetScale) {
        return;
    }
    const float k = scale > targetScale ? dt : 4.0f * dt;
    scale += (1.0f - std::pow(0.0001f, k)) * (targetScale - scale);
    if (std::fabs(scale - targetScale) < 0.0001f) {
        scale = targetScale;
    }
}

bool UINode::hitTest(UIPoint point, UIPoint centre) const
{
    return (flags & Touchable) != 0 && hitTestRect(point, centre);
}

void UINode::notifyListener(int32_t event)
{
    if (listener != nullptr) {
        listener->invoke(this, event, nullptr);
    }
}

void UINode::pressScale(float value)
{
    if ((flags & NoPressScale) == 0) {
        setScale(value);
    }
}

// The node is used again after the listener returns, so a listener that wants it gone must queue
// that with scheduleRemove instead of deleting it.
bool UINode::touchDown(int32_t, float, float, float)
{
    notifyListener(UIFunctorBase::Down);
    pressScale(1.1f);
    return true;
}

bool UINode::touchUp(int32_t, float, float)
{
    notifyListener(UIFunctorBase::Up);
    pressScale(1.0f);
    return true;
}

bool UINode::touchMove(int32_t, float, float, float, float, float)
{
    notifyListener(UIFunctorBase::Move);
    return true;
}

bool UINode::touchCancel(int32_t, float, float)
{
    notifyListener(UIFunctorBase::Cancel);
    pressScale(1.0f);
    return true;
}

bool UINode::keyDown(int32_t) { return false; }
bool UINode::keyUp(int32_t) { return false; }
void UINode::onAnimationDone(int32_t) {}
bool UINode::canDraw() const { return true; }
const char* UINode::getTypeName() const { return "Node"; }
int32_t UINode::getType() const { return 0; }
Vector3 UINode::getContentOffset() const { return Vector3{}; }

// Leaves the tree as it is until processDeferred runs. Detach is queued ahead of the delete;
// without withDelete, the detached node is left for the caller to own.
void UINode::scheduleRemove(bool withDelete, int32_t deleteOp)
{
    queueDeferred(this, Detach);
    if (withDelete) {
        queueDeferred(this, deleteOp);
    }
}

// Children and a running animation aren't copied; clone adds the children itself. The listener is
// shared and gets one more reference through setListener.
void UINode::copyFrom(const UINode& other)
{
    nameHash = other.nameHash;
    std::memcpy(name, other.name, sizeof name);
    x = other.x;
    y = other.y;
    z = other.z;
    w = other.w;
    h = other.h;
    rotation = other.rotation;
    scale = other.scale;
    scaleFactor = other.scaleFactor;
    targetScale = other.targetScale;
    r = other.r;
    g = other.g;
    b = other.b;
    a = other.a;
    anchorX = other.anchorX;
    anchorY = other.anchorY;
    blendMode = other.blendMode;
    flags = other.flags;
    userValue = other.userValue;
    // The parent is not copied: a copy is in no parent's list until added.
    setListener(other.listener);
}

// The ids are those of kUiLayoutKeywords in the layout loader, which casts by them, and clone
// feeds getType back in. Unknown ids give null.
UINode* UINode::create(int32_t type)
{
    switch (type) {
    case 0: return new UINode();
    case 1: return new UINodeItemText();
    case 2: return new UINodeItem3Grid();
    case 3: return new UINodeItem9Grid();
    case 4: return new UINodeItemSlider();
    case 5: return new UINodeItemList();
    case 6: return new UINodeItemSprite();
    case 7: return new UINodeItemCheckBox();
    case 8: return new UINodeItemScrollBar();
    case 9: return new UINodeItemFiller();
    case 10: return new UINodeItemScrolling();
    case 11: return new UINodeItemTextDynamic();
    case 12: return new UINodeItemTextArea();
    case 13: return new UINodeItemProgressBar();
    default: return nullptr;
    }
}

void UINode::setName(const char* text)
{
    std::memset(name, 0, sizeof name);
    if (text == nullptr || text[0] == 0) {
        nameHash = 0;
        return;
    }
    // The hash covers the full text even when name holds a shortened copy, so long names with the
    // same beginning are still told apart in a search. The memset above provides the closing zero.
    const size_t length = std::strlen(text);
    std::memcpy(name, text, std::min<size_t>(length, NAME_CAPACITY - 1));
    // A name starting with a digit takes its hash from parseUnsignedPrefix, over at most 16
    // characters, instead of from murmurHash2.
    if (text[0] >= '0' && text[0] <= '9') {
        int32_t consumed = 0;
        nameHash = parseUnsignedPrefix(text, static_cast<int32_t>(std::min<size_t>(length, 16)), consumed);
    } else {
        nameHash = murmurHash2(text, static_cast<int32_t>(length), NAME_HASH_SEED);
    }
}

UINode* UINode::findDirectChild(const char* childName) const
{
    const uint32_t hash = murmurHash2(childName);
    for (UINode* c : children) {
        if (c->nameHash == hash) {
            return c;
        }
    }
    return nullptr;
}

// Searches a child's whole subtree before its next sibling, so a deep match under the first child
// comes before a direct match further along.
UINode* UINode::findChildByHash(uint32_t hash) const
{
    for (UINode* c : children) {
        if (c->nameHash == hash) {
            return c;
        }
        if (UINode* found = c->findChildByHash(hash)) {
            return found;
        }
    }
    return nullptr;
}

UINode* UINode::findChild(const char* childName, bool required) const
{
    UINode* found = findChildByHash(murmurHash2(childName));
    if (found == nullptr && required) {
        std::string text = "UINode not found: \"";
        text += childName != nullptr ? childName : "";
        text += "\" (parent: \"";
        text += name;
        text += "\")";
        AppError::instance().addMessage(AppError::KindError, text.c_str());
    }
    return found;
}

// Takes ownership. The child leaves its old parent first, since a node in two lists would be
// deleted twice; adding it to the same parent again moves it to the end, on top. An ancestor of
// this node must not be passed: the tree would become a loop and the walks over it would not end.
void UINode::addChild(UINode* child)
{
    if (child == nullptr || child == this) {
        return;
    }
    if (child->parent != nullptr) {
        child->parent->removeChild(child);
    }
    children.push_back(child);
    child->parent = this;
}

void UINode::setShown(UINode* node, bool shown)
{
    if (node == nullptr) {
        return;
    }
    if (shown) {
        node->flags &= ~static_cast<uint32_t>(Hidden);
    } else {
        node->flags |= Hidden;
    }
}

void UINode::addChildFirst(UINode* child)
{
    if (child == nullptr || child == this) {
        return;
    }
    if (child->parent != nullptr) {
        child->parent->removeChild(child);
    }
    children.insert(children.begin(), child);
    child->parent = this;
}

// Unlinks without deleting: the child then has no owner until it is added elsewhere or deleted.
void UINode::removeChild(UINode* child)
{
    auto it = std::find(children.begin(), children.end(), child);
    if (it != children.end()) {
        children.erase(it);
        if (child->parent == this) {
            child->parent = nullptr;
        }
    }
}

// Queues the removals, so children is unchanged during the loop. flush runs the entire queue,
// including entries of other nodes, and so must not be used from inside a callback of a node that
// is queued for deletion.
void UINode::removeAllChildren(bool withDelete, bool flush)
{
    for (UINode* c : children) {
        c->scheduleRemove(withDelete, DeleteTree);
    }
    if (flush) {
        processDeferred();
    }
}

void UINode::bringToFront()
{
    if (parent == nullptr || parent->children.empty() || parent->children.back() == this) {
        return;
    }
    auto& list = parent->children;
    auto it = std::find(list.begin(), list.end(), this);
    if (it != list.end()) {
        list.erase(it);
        list.push_back(this);
    }
}

UINode* UINode::clone() const
{
    UINode* copy = create(getType());
    if (copy == nullptr) {
        // Game widgets (type 14) are made by their own code; a plain node
        // keeps the tree's shape.
        copy = new UINode();
    }
    copy->copyFrom(*this);
    for (const UINode* c : children) {
        copy->addChild(c->clone());
    }
    return copy;
}

void UINode::setListener(UIFunctorBase* l)
{
    if (l == listener) {
        return;
    }
    if (l != nullptr) {
        l->retain();
    }
    if (listener != nullptr) {
        listener->release();
    }
    listener = l;
}

// With a relative flag, w or h is a fraction of the parent's size: 0.5 in a parent 800 wide gives
// 400. Parents may be relative themselves, hence the recursion. Without a parent the fraction is
// returned as it stands.
UIPoint UINode::getSize() const
{
    if (nameHash == ROOT_HASH) {
        return UIPoint{g_screenMetrics.uiWidth, g_screenMetrics.uiHeight};
    }
    UIPoint size{w, h};
    if ((flags & (RelativeWidth | RelativeHeight)) != 0 && parent != nullptr) {
        const UIPoint ps = parent->getSize();
        if ((flags & RelativeWidth) != 0) {
            size.x *= ps.x;
        }
        if ((flags & RelativeHeight) != 0) {
            size.y *= ps.y;
        }
    }
    return size;
}

// Adds up offsets from the node to the top of the tree or the nearest screen root. A child with x
// 10 and anchorX 0, in a parent 200 wide centred at 400, lands at 400 + 10 - 100 = 310. Scale,
// rotation and getContentOffset play no part.
Vector3 UINode::getWorldPosition() const
{
    // A screen root sits at the screen centre whatever its fields say
    // (drawing refits them every frame).
    auto placeOf = [](const UINode* n) {
        return n->nameHash == ROOT_HASH ? UIPoint{g_screenMetrics.uiWidth * 0.5f, g_screenMetrics.uiHeight * 0.5f}
                                        : UIPoint{n->x, n->y};
    };
    const bool placed = parent != nullptr && nameHash != ROOT_HASH;
    const UIPoint own = placeOf(this);
    Vector3 p{own.x, own.y, placed ? 0.0f : z};
    const UINode* node = this;
    for (const UINode* up = parent; up != nullptr && node->nameHash != ROOT_HASH; node = up, up = up->parent) {
        const UIPoint ps = up->getSize();
        const UIPoint at = placeOf(up);
        p.x = at.x + p.x + (node->anchorX - 0.5f) * ps.x;
        p.y = at.y + p.y + (node->anchorY - 0.5f) * ps.y;
    }
    return p;
}

// An anchor of 0, 0.5 or 1 means the parent's left or top edge, its middle, or the opposite edge.
// factor applies to position and not to the parent's size.
UIPoint UINode::getAnchoredPosition(const UINode* parentNode, UIPoint origin, UIPoint position, float factor) const
{
    const UIPoint ps = parentNode != nullptr ? parentNode->getSize() : UIPoint{};
    return UIPoint{origin.x + position.x * factor + (anchorX - 0.5f) * ps.x,
                   origin.y + position.y * factor + (anchorY - 0.5f) * ps.y};
}

// The comparisons are strict, so the border itself misses and a node without size is never hit.
bool UINode::hitTestRect(UIPoint point, UIPoint centre) const
{
    const UIPoint s = getSize();
    return std::fabs(point.x - centre.x) < s.x * 0.5f && std::fabs(point.y - centre.y) < s.y * 0.5f;
}

bool UINode::hitTestCircle(UIPoint point, UIPoint centre) const
{
    const UIPoint s = getSize();
    const float dx = point.x - centre.x;
    const float dy = point.y - centre.y;
    return dx * dx + dy * dy < (s.y * 0.5f) * (s.y * 0.5f);
}

bool UINode::containsScreenPoint(float pixelX, float pixelY) const
{
    const float k = g_screenMetrics.uiScale > 0 ? g_screenMetrics.uiScale : 1.0f;
    const Vector3 c = getWorldPosition();
    return hitTestRect(UIPoint{pixelX * k, pixelY * k}, UIPoint{c.x, c.y});
}

namespace {

// best is overwritten on the way, so the last hit in drawing order wins, and candidates lists the
// hits from back to front. A node that is hidden, has zero alpha or doesn't contain the point ends
// the search for its subtree, so a child can't be touched outside its parent's rectangle.
void uiTouchSearch(UINode* node, UIPoint origin, UIPoint p, UINode*& best, std::vector<UINode*>* candidates)
{
    UIPoint centre{node->x, node->y};
    if (const UINode* up = node->nameHash != UINode::ROOT_HASH ? node->parent : nullptr) {
        const Vector3 offset = up->getContentOffset();
        centre = node->getAnchoredPosition(up, UIPoint{origin.x + offset.x, origin.y + offset.y},
                                           UIPoint{node->x, node->y}, 1.0f);
    }
    if ((node->flags & UINode::Hidden) != 0 || node->a == 0.0f || !node->hitTestRect(p, centre)) {
        return;
    }
    if ((node->flags & UINode::Touchable) != 0 && node->hitTest(p, centre)) {
        best = node;
        if (candidates != nullptr) {
            candidates->push_back(node);
        }
    }
    for (UINode* c : node->getChildren()) {
        uiTouchSearch(c, centre, p, best, candidates);
    }
}

}  // namespace

UINode* UINode::findTouchTarget(UIPoint p, std::vector<UINode*>* candidates)
{
    capturedNode = nullptr;
    UINode* start = this;
    UIPoint origin{};
    if (modalLayer != nullptr) {
        // With a modal layer set, the search covers that layer alone, and a tree that doesn't
        // contain it gets no touch.
        if (!uiSubtreeHolds(this, modalLayer)) {
            return nullptr;
        }
        start = modalLayer;
        if (start->parent != nullptr) {
            const Vector3 wp = start->parent->getWorldPosition();
            origin = UIPoint{wp.x, wp.y};
        }
    } else {
        uiRefitRoot(this);
        if (parent != nullptr && nameHash != ROOT_HASH) {
            const Vector3 wp = parent->getWorldPosition();
            origin = UIPoint{wp.x, wp.y};
        }
    }
    UINode* best = nullptr;
    uiTouchSearch(start, origin, p, best, candidates);
    capturedNode = best;
    return best;
}

void UINode::setScale(float value)
{
    if ((flags & AnimatedScale) != 0) {
        targetScale = value;
    } else {
        scale = value;
    }
}

// Phase 1 runs progress from 0 to 1 towards the peak, phase 2 runs it back to 0 while scale
// returns to 1, and then phase 1 starts again if repeat is 1; phase 3 is a single move. A negative
// progress is a delay: -0.5 with a duration of 0.5 s advances by 2 per second and waits 0.25 s. A
// repeated round starts at 0, without the delay.
void UINode::updateScaleAnimation(float dt)
{
    auto ease = [](int32_t curve, float t, float from, float to) {
        return kv::easingFunction(curve)(t, from, to, 0.3f);
    };
    switch (anim.phase) {
    case 1:
        anim.progress += anim.speedIn * dt;
        if (anim.progress < 0) {
            return;
        }
        if (anim.progress >= 1) {
            anim.progress = 1;
            anim.phase = 2;
        }
        scale = ease(anim.easeIn, anim.progress, anim.from, targetScale);
        return;
    case 3:
        anim.progress += anim.speedIn * dt;
        if (anim.progress < 0) {
            return;
        }
        if (anim.progress >= 1) {
            anim.progress = 1;
            anim.phase = 0;
        }
        // Both are set together so that, once the phase is 0, update finds nothing left to
        // approach.
        scale = targetScale = ease(anim.easeIn, anim.progress, anim.from, anim.peak);
        return;
    case 2:
        anim.progress -= anim.speedOut * dt;
        if (anim.progress > 0) {
            scale = ease(anim.easeOut, anim.progress, 1.0f, targetScale);
            return;
        }
        anim.progress = 0;
        anim.phase = 0;
        targetScale = 1.0f;
        if (anim.repeat == 1) {
            anim.phase = 1;
            targetScale = anim.peak;
            scale = 1.0f;
        } else {
            scale = ease(anim.easeOut, 0.0f, 1.0f, 1.0f);
        }
        return;
    default:
        return;
    }
}

// Starts from the current scale. A duration of 0 or less gives a speed so large that the next step
// ends the move. render calls update just for nodes with AnimatedScale, so on others the animation
// doesn't advance by drawing.
void UINode::startScaleTo(int32_t curve, float duration, float target, float start)
{
    anim.easeIn = static_cast<uint8_t>(curve);
    anim.speedIn = duration > 0 ? 1.0f / duration : 1e9f;
    anim.from = scale;
    anim.progress = start;
    anim.peak = target;
    anim.phase = 3;
}

void UINode::startScaleAnimation(int32_t easeIn, int32_t easeOut, int32_t repeatFlag, float durationIn,
                                 float durationOut, float peakScale, float fromScale, float start)
{
    anim.easeIn = static_cast<uint8_t>(easeIn);
    anim.easeOut = static_cast<uint8_t>(easeOut);
    anim.repeat = static_cast<uint8_t>(repeatFlag);
    anim.speedIn = durationIn > 0 ? 1.0f / durationIn : 1e9f;
    anim.speedOut = durationOut > 0 ? 1.0f / durationOut : 1e9f;
    anim.from = fromScale;
    anim.progress = start;
    anim.peak = peakScale;
    targetScale = peakScale;
    anim.phase = 1;
}

namespace {

// What the look audit needs of a node about to draw: what it shows (a
// picture, panel or filler drawn mostly opaque covers; a touchable node is a
// button; a list), where, and whether the layout lays it over on purpose.
Ui::AuditNodeFacts uiAuditFacts(const UINode& node, const Matrix4& world, float alpha)
{
    Ui::AuditNodeFacts facts;
    const UIPoint size = node.getSize();
    const float k = std::sqrt(world.m[0] * world.m[0] + world.m[1] * world.m[1]);
    facts.name = node.name;
    facts.centreX = world.m[12];
    facts.centreY = world.m[13];
    facts.width = size.x * k;
    facts.height = size.y * k;
    const int32_t type = node.getType();
    const bool pictures = type == 2 || type == 3 || type == 4 || type == 6 || type == 7 || type == 9 || type == 13;
    if (pictures && node.canDraw() && alpha >= 0.5f) {
        facts.kinds |= Ui::AuditedNode::Covers;
    }
    if (type == 5 || type == 10) {
        facts.kinds |= Ui::AuditedNode::List;
    } else if ((node.flags & UINode::Touchable) != 0 && type != 1 && type != 11 && type != 12) {
        facts.kinds |= Ui::AuditedNode::Button;
    }
    if (type == 3) {
        const auto& grid = static_cast<const UINodeItem9Grid&>(node);
        facts.cover = (grid.solid || grid.covers) && alpha >= 0.99f;
    }
    facts.laidOver = (node.flags & Ui::kLaidOverFlag) != 0;
    facts.bar = std::strcmp(node.name, "NAVBAR") == 0;
    return facts;
}

}  // namespace

// Draws a node, then its children in list order, then calls drawEnd. Of the parent's colour, alpha
// alone is passed on: 0.5 over 0.5 gives 0.25. A return before draw skips the whole subtree and
// holds up its animations.
void UINode::render(UINode* node, const Matrix4& parentMatrix, float pr, float pg, float pb, float pa)
{
    if (node == nullptr) {
        return;
    }
    uiRefitRoot(node);
    Vector3 t{node->x, node->y, node->z};
    if (node->parent != nullptr && node->nameHash != ROOT_HASH) {
        const UIPoint p = node->getAnchoredPosition(node->parent, UIPoint{}, UIPoint{node->x, node->y}, 1.0f);
        t = Vector3{p.x, p.y, 0.0f};
    }
    const float k = node->scale * node->scaleFactor;
    const float c = std::cos(node->rotation);
    const float s = std::sin(node->rotation);
    Matrix4 local = Matrix4::identity();
    local.m[0] = k * c;
    local.m[1] = k * s;
    local.m[4] = -k * s;
    local.m[5] = k * c;
    local.m[12] = t.x;
    local.m[13] = t.y;
    local.m[14] = t.z;
    Matrix4 world = parentMatrix * local;

    GfxStateImpl::Rect clip{0, 0, g_screenMetrics.uiWidth, g_screenMetrics.uiHeight};
    if (g_gfxState != nullptr) {
        clip = g_gfxState->getScissorRect();
    }
    const UIPoint size = node->getSize();
    const float cx = world.m[12];
    const float cy = world.m[13];
    // Because the test is negated, a NaN position also ends here. size is the node's own size
    // without scale. A node of size 0 passes while its centre is inside the clip area, so plain
    // grouping nodes still draw their children.
    if (!(cx - size.x * 0.5f < clip.x + clip.w && cx + size.x * 0.5f > clip.x && cy + size.y * 0.5f > clip.y &&
          cy - size.y * 0.5f < clip.y + clip.h)) {
        return;
    }
    if ((node->flags & Hidden) != 0) {
        return;
    }
    if ((node->flags & AnimatedScale) != 0) {
        // The matrix is built already, so a new scale shows from the next frame.
        node->update(uiHost().frameDeltaTime());
    }
    const float colour[4] = {node->r, node->g, node->b, pa * node->a};
    // Read once, so that begin and end stay paired even if the audit is switched during the draw.
    const bool audit = Ui::drawAuditOn();
    if (audit) {
        Ui::auditNodeBegin(uiAuditFacts(*node, world, colour[3]));
    }
    node->draw(world, colour);
    if (audit && std::strcmp(node->name, "NAVBAR") == 0) {
        // What the game draws under the bar is hidden from the player.
        const float k = std::sqrt(world.m[0] * world.m[0] + world.m[1] * world.m[1]);
        Ui::auditRegion("navigation bar", cx - size.x * k * 0.5f, cy - size.y * k * 0.5f, cx + size.x * k * 0.5f,
                        cy + size.y * k * 0.5f);
    }
    // A child may be removed while drawn (deferred removal runs later, but
    // a draw may call removeChild): walk a snapshot.
    const std::vector<UINode*> list = node->children;
    // A child taken off the list during the loop is still drawn; one deleted outright would leave
    // a dead pointer here, so deletion has to go through the deferred queue.
    for (UINode* child : list) {
        render(child, world, colour[0], colour[1], colour[2], colour[3]);
    }
    node->drawEnd();
    if (audit) {
        Ui::auditNodeEnd();
    }
    (void)pr;
    (void)pg;
    (void)pb;
}

void UINode::deleteTree(UINode* node)
{
    // The destructor deletes the subtree and clears every reference.
    delete node;
}

// The children survive without a parent, and the caller has to hold pointers to them or they are
// lost.
void UINode::deleteNodeOnly(UINode* node)
{
    if (node == nullptr) {
        return;
    }
    std::vector<UINode*> kept;
    kept.swap(node->children);
    for (UINode* c : kept) {
        c->parent = nullptr;
    }
    delete node;
}

void UINode::queueDeferred(UINode* node, int32_t op)
{
    uiDeferredQueue().push_back(UINodeDeferredEntry{op, node});
}

size_t UINode::deferredCount() { return uiDeferredQueue().size(); }

void UINode::processDeferred()
{
    const int64_t now = uiHost().wallClockSeconds();
    auto& textures = uiOffscreenList();
    for (size_t i = 0; i < textures.size();) {
        if (now - textures[i]->lastUse >= 11) {
            textures[i]->releaseGpu();
            textures.erase(textures.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    // Operations may delete nodes named later in the queue (they are nulled
    // then) and may queue more; index, do not iterate.
    auto& queue = uiDeferredQueue();
    for (size_t i = 0; i < queue.size(); ++i) {
        // A copy, because an operation that queues more can make the vector move its storage.
        // size() is read anew each round, so such additions run in this same pass.
        const UINodeDeferredEntry e = queue[i];
        if (e.node == nullptr) {
            continue;
        }
        switch (e.op) {
        case DeleteNode: deleteNodeOnly(e.node); break;
        case DeleteTree: deleteTree(e.node); break;
        case Detach:
            if (e.node->parent != nullptr) {
                e.node->parent->removeChild(e.node);
            }
            break;
        default: break;
        }
    }
    queue.clear();
}

// restoreGpu runs when the texture enters the list; one released by processDeferred has left the
// list and so is restored on its next call here.
void UINode::trackOffscreenTexture(TextureOffscreen* texture)
{
    auto& list = uiOffscreenList();
    if (texture == nullptr || std::find(list.begin(), list.end(), texture) != list.end()) {
        return;
    }
    texture->restoreGpu();
    list.push_back(texture);
}

void UINode::untrackOffscreenTexture(TextureOffscreen* texture)
{
    auto& list = uiOffscreenList();
    auto it = std::find(list.begin(), list.end(), texture);
    if (it != list.end()) {
        list.erase(it);
    }
}

const std::vector<TextureOffscreen*>& UINode::offscreenTextures() { return uiOffscreenList(); }

// context isn't owned and must stay valid until the pair is removed. A pair added twice is told
// twice, and removeDeleteObserver takes off one entry per call.
void UINode::addDeleteObserver(DeleteObserver observer, void* context)
{
    uiDeleteObservers().push_back(UINodeDeleteObserverEntry{observer, context});
}

void UINode::removeDeleteObserver(DeleteObserver observer, void* context)
{
    auto& list = uiDeleteObservers();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->observer == observer && it->context == context) {
            list.erase(it);
            return;
        }
    }
}

}  // namespace f
