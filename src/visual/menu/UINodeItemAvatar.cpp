/*
 * Builds a UI node at its parent's size, starts the renderer it owns before the parent takes the
 * node as a child, passes drawing to that renderer and releases it in the destructor.
 */
#include "visual/menu/UINodeItemAvatar.h"

namespace kv {

UINodeItemAvatar* UINodeItemAvatar::create(f::UINode* parent)
{
    auto* avatar = new UINodeItemAvatar();
    avatar->setName("AVATARWIDGET");
    if (parent != nullptr) {
        const f::UIPoint size = parent->getSize();
        avatar->w = size.x;
        avatar->h = size.y;
    }
    avatar->anchorX = 0.5f;
    avatar->anchorY = 0.5f;
    avatar->m_renderer.init();
    if (parent != nullptr) parent->addChild(avatar);
    return avatar;
}

UINodeItemAvatar::~UINodeItemAvatar()
{
    m_renderer.release();
}

void UINodeItemAvatar::draw(f::Matrix4& matrix, const float[4])
{
    m_renderer.render(*this, matrix);
}

}  // namespace kv
