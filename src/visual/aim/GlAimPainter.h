#pragma once

#include "visual/aim/AimHooks.h"
#include "visual/aim/SlingModelSet.h"

namespace f {
class Mesh;
}

namespace kv {

// The aim drawn with the engine's vertex-colour ribbons under the current
// camera: the path ribbon, the sling models when the catalogue has them
// (else flat band strands from the pads to the posts),
// and flat coloured tiles for the ghost units and the sheet's markers
// (the sheet's pictures are the battle screen's; each marker frame gets
// its own tint here). Needs the engine shaders.
class GlAimPainter : public AimPainter {
public:
    GlAimPainter();
    ~GlAimPainter() override;
    GlAimPainter(const GlAimPainter&) = delete;
    GlAimPainter& operator=(const GlAimPainter&) = delete;

    void drawBand(int32_t player, const SlingPose& pose, float depth, int32_t mode, int32_t textureIndex,
                  float tint) override;
    void drawUnit(int32_t side, int32_t unitType, const float position[3], const float velocity[2],
                  float angle) override;
    void drawRibbon(const float* points, int32_t count, float width, bool fadeTail, const float colour[4]) override;
    void drawMarker(int32_t frame, const float position[3], float scale, float angle, const float colour[4]) override;
    void drawDecal(int32_t frame, const float position[3], float scale, const float colour[4]) override;

private:
    void drawSegment(float x0, float y0, float x1, float y1, float width, const float colour[4]);

    f::Mesh* m_mesh = nullptr;
    SlingModelSet m_models;
    bool m_withModels = false;
};

}  // namespace kv
