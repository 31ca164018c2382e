#pragma once

#include <cstdint>
#include <vector>

namespace kv {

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
    };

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
    // catalogue lacks are skipped).
    void drawBand(const SlingPose& pose, float depth, int32_t mode, float tint, bool silhouette);

private:
    int32_t m_parts[PART_COUNT] = {-1, -1, -1, -1, -1};
    std::vector<PartDraw> m_plan;
};

}  // namespace kv
