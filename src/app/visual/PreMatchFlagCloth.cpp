/*
 * Shows the pre-match banner as simulated cloth: build sizes it and keeps the anchor height,
 * placeIn turns a UI node into the viewport, and stepAndDraw advances the cloth and draws it
 * there.
 */
#include "app/visual/PreMatchFlagCloth.h"

namespace kv {

void PreMatchFlagCloth::build(int32_t columns, int32_t rows, float width, float height, float x, float y, int32_t)
{
    FlagCloth::Parameters parameters;
    parameters.columns = columns;
    parameters.rows = rows;
    parameters.width = width;
    parameters.height = height;
    parameters.offset[0] = x;
    parameters.offset[1] = y;
    parameters.offset[2] = 0.0f;
    parameters.pinWholeTop = true;
    m_cloth.build(parameters);
    m_anchorY = y;
}

void PreMatchFlagCloth::placeIn(const f::UINode& node, const f::Matrix4& matrix)
{
    m_viewport = FlagCloth::computeViewport(node, matrix);
}

void PreMatchFlagCloth::stepAndDraw(float x)
{
    const float anchor[3] = {x, m_anchorY, 0.0f};
    // Each call advances a fixed 1/60 s, with or without a texture.
    m_cloth.update(anchor, 1.0f / 60.0f);
    if (m_cloth.texture() == nullptr) {
        return;
    }
    m_cloth.renderInView(m_viewport, BannerDistance);
}

PreMatchCloth* makePreMatchFlagCloth() { return new PreMatchFlagCloth(); }

}  // namespace kv
