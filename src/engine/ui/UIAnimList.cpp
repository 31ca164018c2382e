/*
 * Moves registered UI nodes between a resting and a hidden pose, by a slide past a screen edge or
 * by a fade of alpha and scale together. add records both poses, play picks the target and sets
 * the progress, and update eases the node until the progress has passed 1. Removal is deferred:
 * remove queues a node and the next update drops its entry, so callbacks may call it while the
 * list is walked. The second class keeps a fixed set of node slots with a peak scale for each.
 * Both observe node deletion to forget nodes that are gone.
 */
#include "engine/ui/UIAnimList.h"

#include <algorithm>

#include "engine/gfx/GfxState.h"
#include "engine/ui/UIHost.h"
#include "engine/ui/UINode.h"
#include "foundation/util/Easing.h"

namespace f {

namespace {

float uiAnimEase(int32_t curve, float t, float from, float to) { return kv::easingFunction(curve)(t, from, to, 0.3f); }

}  // namespace

UIAnimList::UIAnimList() { UINode::addDeleteObserver(&UIAnimList::onNodeDeleted, this); }

UIAnimList::~UIAnimList() { UINode::removeDeleteObserver(&UIAnimList::onNodeDeleted, this); }

// The removal queue is purged too: a stale address there could match a new node allocated at the
// same place, and the next update would drop that node's entry.
void UIAnimList::onNodeDeleted(UINode* node, void* self)
{
    auto* list = static_cast<UIAnimList*>(self);
    list->erase(node);
    list->m_removed.erase(std::remove(list->m_removed.begin(), list->m_removed.end(), node), list->m_removed.end());
}

void UIAnimList::clear()
{
    m_entries.clear();
    m_removed.clear();
}

UIAnimList::Entry* UIAnimList::find(const UINode* node)
{
    for (Entry& e : m_entries) {
        if (e.node == node) {
            return &e;
        }
    }
    return nullptr;
}

const UIAnimList::Entry* UIAnimList::find(const UINode* node) const
{
    return const_cast<UIAnimList*>(this)->find(node);
}

void UIAnimList::erase(const UINode* node)
{
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [node](const Entry& e) { return e.node == node; }),
                    m_entries.end());
}

UIAnimList::Entry* UIAnimList::add(UINode* node, int32_t type, bool startHidden, float distance)
{
    if (node == nullptr) {
        return nullptr;
    }
    // A registered node keeps its entry, and the type and distance passed now are ignored. If it
    // is waiting for removal, it leaves the queue and gets a fresh entry, which the next update
    // would otherwise erase.
    if (Entry* existing = find(node)) {
        auto waiting = std::find(m_removed.begin(), m_removed.end(), node);
        if (waiting == m_removed.end()) {
            return existing;
        }
        m_removed.erase(waiting);
        erase(node);
    }
    const Vector3 world = node->getWorldPosition();
    const UIPoint size = node->getSize();
    const float d = distance - 1.0f;
    Entry e;
    e.node = node;
    e.type = type;
    float hidden[3] = {node->x, node->y, node->z};
    // The shift is measured in world coordinates and added to the local position. With distance 0,
    // d is -1: a node 100 wide at world x 200 and local x 50 gets 50 + (-1 - 50 - 200) = -201,
    // half its width plus one unit left of the screen edge.
    switch (type) {
    case SlideLeft: hidden[0] = node->x + (d - size.x * 0.5f - world.x); break;
    case SlideRight: hidden[0] = node->x + (g_screenMetrics.uiWidth - d + size.x * 0.5f - world.x); break;
    case SlideTop: hidden[1] = node->y + (d - size.y * 0.5f - world.y); break;
    case SlideBottom: hidden[1] = node->y + (g_screenMetrics.uiHeight - d + size.y * 0.5f - world.y); break;
    default: break;
    }
    e.rest[0] = type == Fade ? node->a : node->x;
    e.rest[1] = node->y;
    e.rest[2] = node->z;
    for (int i = 0; i < 3; ++i) {
        e.hidden[i] = hidden[i];
        e.from[i] = hidden[i];
        e.to[i] = hidden[i];
    }
    if (startHidden) {
        if (type == Fade) {
            node->a = 0;
            node->scale = 0;
        } else {
            node->x = hidden[0];
            node->y = hidden[1];
            node->z = hidden[2];
        }
    }
    m_entries.push_back(e);
    // The pointer holds only until the list next grows or shrinks.
    return &m_entries.back();
}

UIAnimList::Entry* UIAnimList::play(UINode* node, bool show, float start)
{
    Entry* e = node != nullptr ? find(node) : nullptr;
    if (e == nullptr) {
        return nullptr;
    }
    // A fade in restarts from 0. A fade out and both slide directions start from the present
    // value, so a slide turned round halfway does not jump.
    const bool fade = e->type == Fade;
    if (fade) {
        e->from[0] = show ? 0.0f : node->a;
        e->to[0] = show ? e->rest[0] : 0.0f;
        e->curve = show ? 17 : 1;
    } else {
        e->from[0] = node->x;
        e->from[1] = node->y;
        e->from[2] = node->z;
        for (int i = 0; i < 3; ++i) {
            e->to[i] = show ? e->rest[i] : e->hidden[i];
        }
        e->curve = show ? 2 : 1;
    }
    e->progress = start;
    e->direction = show ? 0 : 1;
    return e;
}

void UIAnimList::hideWithResult(UINode* node, int32_t stateId)
{
    if (Entry* e = play(node, false, 0.0f)) {
        // play leaves the flags alone, so showing the node again before the hide ends does not
        // cancel them: the next hide to finish acts on them.
        e->flags |= PopStateOnHide | RemoveOnHide;
        e->result = stateId;
    }
}

void UIAnimList::remove(UINode* node, bool restore)
{
    Entry* e = node != nullptr ? find(node) : nullptr;
    if (e == nullptr) {
        return;
    }
    if (restore) {
        e->flags |= Removed;
        if (e->type == Fade) {
            node->a = 1.0f;
            node->scale = 1.0f;
        } else {
            node->x = e->rest[0];
            node->y = e->rest[1];
            node->z = e->rest[2];
        }
    }
    // One place per node in the queue is enough, and add relies on it: it takes out a single match
    // when a node is registered again.
    if (std::find(m_removed.begin(), m_removed.end(), node) == m_removed.end()) {
        m_removed.push_back(node);
    }
}

bool UIAnimList::contains(const UINode* node) const { return node != nullptr && find(node) != nullptr; }

float UIAnimList::getVisibility(const UINode* node) const
{
    const Entry* e = node != nullptr ? find(node) : nullptr;
    if (e == nullptr) {
        return 0.0f;
    }
    // A hide at progress 0.25 gives 0.75. A new entry is idle with direction 1 and so gives 0,
    // even if add left the node in place.
    const float v = std::min(e->progress, 1.0f);
    return e->direction == 1 ? 1.0f - v : v;
}

int32_t UIAnimList::getDirection(const UINode* node) const
{
    const Entry* e = node != nullptr ? find(node) : nullptr;
    return e != nullptr ? e->direction : 2;
}

void UIAnimList::update(float dt)
{
    for (UINode* node : m_removed) {
        erase(node);
    }
    m_removed.clear();
    // A finished hide may run callbacks that add or remove entries: walk by
    // index and look the entry up again after each call out.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry& e = m_entries[i];
        if ((e.flags & Removed) != 0) {
            continue;
        }
        UINode* node = e.node;
        // The end is handled one update after the progress passes 1. With speed 5 and dt 0.05 the
        // node is eased at 0, 0.25, 0.5, 0.75 and 1, and the sixth update finds 1.25, sets the
        // exact target and reports the end.
        if (e.progress > 1.0f) {
            if (e.progress >= IDLE) {
                continue;
            }
            if (e.type == Fade) {
                node->a = e.to[0];
                node->scale = e.to[0];
            } else {
                node->x = e.to[0];
                node->y = e.to[1];
            }
            // Going idle before the callback lets a play made inside it stand. The other fields
            // are copied because the callback may erase the entry or move the list's storage,
            // after which e must not be used.
            e.progress = IDLE;
            const int32_t direction = e.direction;
            const uint8_t flags = e.flags;
            const int32_t result = e.result;
            node->onAnimationDone(direction);
            // The lookup compares addresses only, so it works even if the callback deleted the
            // node.
            if (direction != 1 || find(node) == nullptr) {
                continue;
            }
            if ((flags & RemoveOnHide) != 0) {
                remove(node, true);
            }
            if ((flags & PopStateOnHide) != 0) {
                UIHost& host = uiHost();
                // Another state may have been pushed during the hide; then this one is taken out
                // by its id instead of popping the top.
                if (host.topStateId() == result) {
                    host.popState();
                } else {
                    host.removeFromStack(result);
                }
            }
            continue;
        }
        if (e.type == Fade) {
            if (e.progress >= 0.0f) {
                const float v = uiAnimEase(e.curve, e.progress, e.from[0], e.to[0]);
                node->a = v;
                node->scale = v;
            }
        } else {
            node->x = uiAnimEase(e.curve, e.progress, e.from[0], e.to[0]);
            node->y = uiAnimEase(e.curve, e.progress, e.from[1], e.to[1]);
        }
        e.progress += speed * dt;
    }
}

UIPulse::UIPulse(int32_t count) : m_items(static_cast<size_t>(count > 0 ? count : 0))
{
    UINode::addDeleteObserver(&UIPulse::onNodeDeleted, this);
}

UIPulse::~UIPulse() { UINode::removeDeleteObserver(&UIPulse::onNodeDeleted, this); }

void UIPulse::onNodeDeleted(UINode* node, void* self)
{
    // Slots are emptied, not erased, so the indices of the others stay the same.
    for (Item& item : static_cast<UIPulse*>(self)->m_items) {
        if (item.node == node) {
            item.node = nullptr;
        }
    }
}

float UIPulse::setItem(int32_t index, UINode* node, int32_t a, int32_t b, int32_t c, int32_t d, float growth)
{
    if (index < 0 || index >= count()) {
        return 0.0f;
    }
    Item& item = m_items[static_cast<size_t>(index)];
    item.node = node;
    item.values[0] = a;
    item.values[1] = b;
    item.values[2] = c;
    item.values[3] = d;
    const float height = node != nullptr ? node->getSize().y : 0.0f;
    // A height of 100 with a growth of 20 gives a peak of 1.2; the test also avoids dividing by 0.
    if (height != 0.0f) {
        item.peak = (height + growth) / height;
    }
    return item.peak;
}

void UIPulse::update(float) {}

const UIPulse::Item* UIPulse::item(int32_t index) const
{
    return index >= 0 && index < count() ? &m_items[static_cast<size_t>(index)] : nullptr;
}

}  // namespace f
