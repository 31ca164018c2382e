#pragma once

// Node helpers of the main screen's parts: a missing required node goes to
// the lookup's error report and the caller gets null, which every helper
// takes.
#include <string>

#include "engine/ui/UINode.h"
#include "engine/ui/UIWidgets.h"
#include "engine/ui/UIDefs.h"

namespace kv::mainnodes {

// The background's timer shine (the shine itself is drawn by the chest scene).
constexpr uint32_t TimerShine = 0x2000;

inline f::UINode* find(const f::UINode* parent, const char* name)
{
    return parent != nullptr ? parent->findChild(name, true) : nullptr;
}

inline void show(f::UINode* node, bool visible)
{
    if (node == nullptr) {
        return;
    }
    if (visible) {
        node->flags &= ~f::UINode::Hidden;
    } else {
        node->flags |= f::UINode::Hidden;
    }
}

inline bool shown(const f::UINode* node) { return node != nullptr && (node->flags & f::UINode::Hidden) == 0; }

inline void setText(f::UINode* node, const std::string& value)
{
    if (auto* label = dynamic_cast<f::UINodeItemText*>(node)) {
        if (label->text != value) {
            label->setText(value);
        }
    } else if (auto* area = dynamic_cast<f::UINodeItemTextArea*>(node)) {
        if (area->text != value) {
            area->setText(value);
        }
    }
}

inline std::string textOf(const f::UINode* node)
{
    if (const auto* label = dynamic_cast<const f::UINodeItemText*>(node)) {
        return label->text;
    }
    if (const auto* area = dynamic_cast<const f::UINodeItemTextArea*>(node)) {
        return area->text;
    }
    return {};
}

// The width a text node's text is drawn at (the readable floor's growth
// included); 0 for other nodes.
inline float drawnTextWidth(const f::UINode* node)
{
    const auto* label = dynamic_cast<const f::UINodeItemText*>(node);
    return label != nullptr ? label->getTextWidth() : 0.0f;
}

// A tap handler of owner on node, kept when one is bound already; the node
// does not shrink when pressed.
template <class Owner>
void bind(f::UINode* node, Owner* owner, void (Owner::*method)(f::UINode*, int32_t, void*))
{
    if (node == nullptr) {
        return;
    }
    node->flags |= f::UINode::NoPressScale | f::UINode::Touchable;
    if (node->getListener() == nullptr) {
        node->setListener(new f::UIFunctor<Owner>(owner, method));
    }
}

}  // namespace kv::mainnodes
