#pragma once

// Small node helpers the battle screen and its HUD share.

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/ui/UIDefs.h"
#include "engine/ui/UINode.h"
#include "engine/ui/UIWidgets.h"

namespace kv::fightui {

inline f::UINode* find(const f::UINode* parent, const char* name)
{
    return parent != nullptr ? parent->findChild(name, false) : nullptr;
}

inline void show(f::UINode* node, bool shown) { f::UINode::setShown(node, shown); }

// Puts the node's centre at (x, y) from its parent's top-left corner, whatever
// edge the layout aligns it to (its position is kept relative to that edge).
inline void placeAt(f::UINode* node, float x, float y)
{
    if (node == nullptr) {
        return;
    }
    const f::UIPoint size = node->parent != nullptr ? node->parent->getSize() : f::UIPoint{0.0f, 0.0f};
    node->x = x - node->anchorX * size.x;
    node->y = y - node->anchorY * size.y;
}

inline bool hidden(const f::UINode* node) { return node == nullptr || (node->flags & f::UINode::Hidden) != 0; }

inline void setFlag(f::UINode* node, uint32_t flag, bool on)
{
    if (node != nullptr) {
        node->flags = on ? (node->flags | flag) : (node->flags & ~flag);
    }
}

// Text of a Text, TextArea or TextDynamic node; other nodes ignore it.
inline void setText(f::UINode* node, const std::string& value)
{
    if (auto* text = dynamic_cast<f::UINodeItemText*>(node)) {
        if (text->text != value) {
            text->setText(value);
        }
    } else if (auto* area = dynamic_cast<f::UINodeItemTextArea*>(node)) {
        if (area->text != value) {
            area->setText(value);
        }
    } else if (auto* dynamic = dynamic_cast<f::UINodeItemTextDynamic*>(node)) {
        if (dynamic->text != value) {
            dynamic->text = value;
            dynamic->dirty = true;
        }
    }
}

inline std::string textOf(const f::UINode* node)
{
    if (auto* text = dynamic_cast<const f::UINodeItemText*>(node)) {
        return text->text;
    }
    if (auto* area = dynamic_cast<const f::UINodeItemTextArea*>(node)) {
        return area->text;
    }
    if (auto* dynamic = dynamic_cast<const f::UINodeItemTextDynamic*>(node)) {
        return dynamic->text;
    }
    return {};
}

inline void setFrame(f::UINode* node, int32_t frame)
{
    if (auto* sprite = dynamic_cast<f::UINodeItemSprite*>(node)) {
        sprite->frame = frame;
    }
}

// A sprite frame of a named atlas (the sprite keeps its atlas when the
// definitions do not hold that one).
inline void setAtlasFrame(f::UINode* node, const char* atlasName, int32_t frame)
{
    if (auto* sprite = dynamic_cast<f::UINodeItemSprite*>(node)) {
        if (f::Ui::AtlasDef* atlas = f::Ui::findAtlas(atlasName)) {
            sprite->atlas = atlas;
        }
        sprite->frame = frame;
    }
}

inline int32_t frameOf(const f::UINode* node)
{
    const auto* sprite = dynamic_cast<const f::UINodeItemSprite*>(node);
    return sprite != nullptr ? sprite->frame : -1;
}

inline void setColour(f::UINode* node, float r, float g, float b, float a)
{
    if (node != nullptr) {
        node->r = r;
        node->g = g;
        node->b = b;
        node->a = a;
    }
}

// The added colour (v, v, v, 0) a sprite or 3-grid draws with (flag 0x400),
// off at 0.
inline void setAdditive(f::UINode* node, float v)
{
    setFlag(node, 0x400, v > 0.0f);
    const float c[4] = {v, v, v, 0.0f};
    if (auto* sprite = dynamic_cast<f::UINodeItemSprite*>(node)) {
        std::copy(c, c + 4, sprite->effectColour);
    } else if (auto* grid = dynamic_cast<f::UINodeItem3Grid*>(node)) {
        std::copy(c, c + 4, grid->additiveColour);
    }
}

}  // namespace kv::fightui
