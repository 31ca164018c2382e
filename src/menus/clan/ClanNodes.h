#pragma once

// Node looks the clan menus share.
#include <cstdint>

#include "engine/ui/UIWidgets.h"
#include "screens/main/MainNodes.h"

namespace kv::clannodes {

// Clan badges are the sprite frames 0 to BadgeCount - 1.
constexpr int32_t BadgeCount = 24;

inline void setFrame(f::UINode* node, int32_t frame)
{
    if (auto* sprite = dynamic_cast<f::UINodeItemSprite*>(node)) {
        sprite->frame = frame;
    }
}

inline int32_t frameOf(const f::UINode* node)
{
    const auto* sprite = dynamic_cast<const f::UINodeItemSprite*>(node);
    return sprite != nullptr ? sprite->frame : -1;
}

// A badge outside the set shows no icon (a server number never picks an
// unrelated frame).
inline void setBadge(f::UINode* icon, int32_t badge)
{
    const bool known = badge >= 0 && badge < BadgeCount;
    mainnodes::show(icon, known);
    if (known) {
        setFrame(icon, badge);
    }
}

}  // namespace kv::clannodes
