#include "app/results/RendererFlagResults.h"

#include <algorithm>

namespace kv {

void RendererFlagResults::build()
{
    FlagCloth::Parameters parameters;
    parameters.offset[0] = BannerOut[m_side];
    parameters.offset[1] = BannerY;
    m_cloth.build(parameters);
    m_x = BannerOut[m_side];
}

void RendererFlagResults::setSlide(bool enabled, bool in, float seconds)
{
    m_enabled = enabled;
    m_in = in;
    m_seconds = seconds;
}

float RendererFlagResults::slideX(int32_t side, bool in, float seconds)
{
    const float out = BannerOut[side & 1];
    const float inner = BannerIn[side & 1];
    const float direction = inner > out ? 1.0f : -1.0f;
    const float travelled = SlideSpeed * std::max(seconds, 0.0f);
    const float x = in ? out + direction * travelled : inner - direction * travelled;
    return std::clamp(x, std::min(out, inner), std::max(out, inner));
}

void RendererFlagResults::render(f::UINode* node, f::Matrix4& matrix, const float*)
{
    // Banners only (ids 0 and 1); the state slides the packs.
    if (!m_enabled || node == nullptr || node->userValue > 1) {
        return;
    }
    // The timer restarts for the other banner: one at the end of its slide
    // in stays there.
    if (!(m_in && m_x == BannerIn[m_side])) {
        m_x = slideX(m_side, m_in, m_seconds);
    }
    const float anchor[3] = {m_x, BannerY, 0.0f};
    m_cloth.update(anchor, 1.0f / 60.0f);
    if (m_cloth.texture() != nullptr) {
        m_cloth.renderInView(FlagCloth::computeViewport(*node, matrix), BannerDistance);
    }
}

}  // namespace kv
