#include "visual/menu/UINodeItemChest.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/UIDefs.h"

namespace kv {

UINodeItemChest* UINodeItemChest::create(f::UINode* parent, int32_t variant, int32_t chestType, int32_t flag,
                                         float depthOffset)
{
    auto* chest = new UINodeItemChest();
    chest->setName("CHESTWIDGET");
    chest->m_variant = variant;
    chest->m_flag = flag;
    chest->z = depthOffset;
    chest->atlas = f::Ui::findAtlas("UI:Menu");
    chest->setChestType(chestType);
    if (parent != nullptr) {
        const f::UIPoint size = parent->getSize();
        chest->w = size.x;
        chest->h = size.y;
        parent->addChild(chest);
    }
    return chest;
}

void UINodeItemChest::setChestType(int32_t type)
{
    // The atlas holds one frame a chest type; anything else shows type 0.
    m_chestType = type >= 0 && type < 32 ? type : 0;
    frame = m_chestType;
}

void UINodeItemChest::setProgress(bool active, float value)
{
    m_active = active;
    m_value = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : -1.0f;
}

void UINodeItemChest::clearAnimation()
{
    m_spin = 0.0f;
    scaleFactor = 1.0f;
}

float UINodeItemChest::drawScale() const
{
    if (m_value < 0.0f) {
        return 0.0f;
    }
    if (!m_active && m_value < 0.5f) {
        return m_value * 2.0f;
    }
    return 1.0f;
}

void UINodeItemChest::update(float dt)
{
    f::UINodeItemSprite::update(dt);
    // A ready chest bobs (the scene spins it).
    if (!m_active && m_value >= 1.0f) {
        m_spin = std::fmod(m_spin + dt, 1.0f);
    } else {
        m_spin = 0.0f;
    }
}

void UINodeItemChest::draw(f::Matrix4& matrix, const float colour[4])
{
    const float s = drawScale() * (1.0f + 0.05f * std::sin(m_spin * 6.2831853f));
    if (s <= 0.0f) {
        drawn = 0;
        return;
    }
    f::Matrix4 scaled = matrix;
    for (int i : {0, 1, 2, 4, 5, 6}) {
        scaled.m[i] *= s;
    }
    // Waiting and unlocking chests are dimmed; a highlighted one warms.
    const float shade = (!m_active && m_value >= 1.0f) || m_active ? 1.0f : 0.8f;
    const float tint[4] = {colour[0] * shade, colour[1] * shade * (m_highlight ? 0.85f : 1.0f),
                           colour[2] * shade * (m_highlight ? 0.6f : 1.0f), colour[3]};
    f::UINodeItemSprite::draw(scaled, tint);
}

}  // namespace kv
