#pragma once

#include "visual/aim/AimHooks.h"
#include "visual/aim/SlingModelSet.h"

namespace f {
class Mesh;
}

namespace kv {

// The aim drawn with the engine's vertex-colour ribbons under the current
// camera: the path ribbon, the sling models when the catalogue has them
// (else flat band strands from the pads to the posts), flat coloured tiles
// for the ghost units, the markers as frames of the battle screen's sheet
// ("UI:Menu", flat tiles of 64 x 64 while no sheet is loaded) and the hint
// and damage texts in the main font (none while it is not loaded). Needs
// the engine shaders and the 2D drawing's quad.
class GlAimPainter : public AimPainter {
public:
    GlAimPainter();
    ~GlAimPainter() override;
    GlAimPainter(const GlAimPainter&) = delete;
    GlAimPainter& operator=(const GlAimPainter&) = delete;

    void drawBand(int32_t player, const SlingPose& pose, float depth, int32_t mode, int32_t textureIndex,
                  float tint) override;
    // Ghosts and the unit in the pouch as the world draws units (its
    // shaders, materials and unit resources must exist: the game's world
    // render), instead of flat tiles.
    void setUnitPreviews(bool on) { m_unitPreviews = on; }

    void drawUnit(int32_t side, int32_t unitType, const float position[3], const float velocity[2],
                  float angle) override;
    void drawRibbon(const float* points, int32_t count, float width, bool fadeTail, const float colour[4]) override;
    void frameSize(int32_t frame, float out[2]) override;
    void drawMarker(int32_t frame, const float position[3], const float size[2], float angle,
                    const float colour[4]) override;
    void drawDecal(int32_t frame, const float position[3], const float size[2], const float colour[4]) override;
    void drawValue(int32_t value, const float position[3]) override;
    void drawHint(int32_t textId) override;

private:
    void drawSegment(float x0, float y0, float x1, float y1, float width, const float colour[4]);

    f::Mesh* m_mesh = nullptr;
    SlingModelSet m_models;
    bool m_withModels = false;
    bool m_unitPreviews = false;
};

}  // namespace kv
