/*
 * Helpers for hiding nodes, writing text and pulsing a button; setText and pulse accept a null
 * node and do nothing with it.
 */
#include "screens/bars/BarNodes.h"

#include "engine/ui/UINode.h"
#include "engine/ui/UIWidgets.h"

namespace kv::bars {

void setHidden(f::UINode* node, bool hidden) { f::UINode::setShown(node, !hidden); }

void setText(f::UINode* node, const std::string& text)
{
    if (auto* label = dynamic_cast<f::UINodeItemText*>(node)) {
        // A label that already holds this text is not set again.
        if (label->text != text) {
            label->setText(text);
        }
    } else if (auto* area = dynamic_cast<f::UINodeItemTextArea*>(node)) {
        area->setText(text.c_str());
    }
}

void pulse(f::UINode* node)
{
    if (node != nullptr) {
        node->startScaleAnimation(2, 13, 1, 0.1f, 0.6f, 1.1f, 1.0f, 0.0f);
        node->flags |= f::UINode::AnimatedScale;
    }
}

}  // namespace kv::bars
