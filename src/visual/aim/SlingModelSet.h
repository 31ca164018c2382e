#pragma once

#include <cstdint>
#include <vector>

namespace f {
class ShaderI;
class Texture;
}  // namespace f

namespace kv {

class ResourceObject;
struct SlingPose;

// One side's sling drawn from five small models: the strand ("Sling_00"),
// the pouch ("Sling_01"), the two pads ("Sling_02", "Sling_03") and the
// glowing strand ("Sling_04"), with the toon look (or black in the
// silhouette look). Created at battle start, deleted at battle stop.
class SlingModelSet {
public:
    enum Part { STRAND = 0, POUCH = 1, PAD_A = 2, PAD_B = 3, GLOW = 4, PART_COUNT = 5 };
    static constexpr int32_t SHADER_PLAIN = 0;
    static constexpr int32_t SHADER_TOON = 56;
    static constexpr int32_t SHADER_GLOW = 23;

    // One model drawn: which part, its shader slot and colour, its model
    // matrix (column-major), and whether it adds light (the glow).
    struct PartDraw {
        int32_t part = STRAND;
        int32_t shader = SHADER_TOON;
        float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        float model[16] = {};
        bool additive = false;
        // The sling's toon ramp on unit 2 (the strands), else the units'
        // shared one.
        bool slingRamp = false;
    };
    // The textures: the local side's and the other side's tower sheet, the
    // sling's toon ramp.
    enum Texture { TEXTURE_OWN = 0, TEXTURE_OTHER = 1, TEXTURE_RAMP = 2, TEXTURE_COUNT = 3 };

    SlingModelSet();
    ~SlingModelSet();
    SlingModelSet(const SlingModelSet&) = delete;
    SlingModelSet& operator=(const SlingModelSet&) = delete;

    // The resource index of a part, -1 when the catalogue lacks it.
    int32_t resourceIndex(int32_t part) const { return m_parts[part]; }

    // The models one band draws, in order: pouch and pads, the plain strand
    // parts, the charged parts and their glow. Mode and tint as the
    // controller passes them; each call moves the glow's pulse on.
    static void planBand(const SlingPose& pose, float depth, int32_t mode, float tint, bool silhouette,
                         std::vector<PartDraw>& out);
    // Plans and draws one band under the current camera (parts the
    // catalogue lacks are skipped): the own (0) or other (1) side's sheet,
    // lit from above the pouch with the world light's depth.
    void drawBand(const SlingPose& pose, float depth, int32_t mode, float tint, bool silhouette, int32_t textureIndex,
                  float lightZ);
    // One part's model: uniform 0 = projection x view x model and, where
    // the shader has it, uniform 1 = the model matrix.
    static void drawPart(const ResourceObject& part, f::ShaderI* shader, const float model[16]);
    f::Texture* texture(int32_t index) const { return index >= 0 && index < TEXTURE_COUNT ? m_textures[index] : nullptr; }

private:
    int32_t m_parts[PART_COUNT] = {-1, -1, -1, -1, -1};
    f::Texture* m_textures[TEXTURE_COUNT] = {nullptr, nullptr, nullptr};
    std::vector<PartDraw> m_plan;
};

}  // namespace kv
