#include "visual/menu/UINodeItemChest.h"

namespace kv {

UINodeItemChest* UINodeItemChest::create(f::UINode* parent, int32_t kind, int32_t chestType, int32_t clearDepth,
                                         float depthOffset)
{
    auto* chest = new UINodeItemChest();
    if (parent != nullptr) {
        chest->copyFrom(*parent);
    }
    // The parent keeps its name, its taps and its listener: the widget only draws.
    chest->setName("CHESTWIDGET");
    chest->setListener(nullptr);
    chest->flags &= ~(f::UINode::Touchable | f::UINode::Hidden);
    chest->userValue = 0;
    chest->x = chest->y = chest->z = 0.0f;
    chest->anchorX = chest->anchorY = 0.5f;
    // Drawn inside the parent's frame, which carries the parent's scale already.
    chest->scale = chest->scaleFactor = chest->targetScale = 1.0f;
    chest->m_renderer.init(kind, clearDepth != 0, depthOffset);
    chest->setChestType(chestType);
    if (parent != nullptr) {
        parent->addChildFirst(chest);
    }
    return chest;
}

UINodeItemChest::~UINodeItemChest() { m_renderer.clearAnimation(); }

void UINodeItemChest::draw(f::Matrix4& matrix, const float[4])
{
    m_renderer.render(*this, matrix, (flags & Greyed) != 0);
}

}  // namespace kv
