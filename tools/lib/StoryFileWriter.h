#pragma once

#include <cstdint>
#include <vector>

namespace kv {

// A story scroll's file: a resource pack holding "/img.jpg" (the picture),
// "/img_alpha.jpg" (its transparency in the first channel) and
// "/img_thumb.png" (the list thumbnail).
struct StoryImages {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;    // width x height x 3
    std::vector<uint8_t> alpha;  // width x height (empty: no alpha picture)
    int32_t thumbSide = 0;
    std::vector<uint8_t> thumbRgba;  // thumbSide^2 x 4
};

// Baseline JPEG of 3 or 1 channels (empty on failure).
std::vector<uint8_t> encodeJpeg(const uint8_t* pixels, int32_t width, int32_t height, int32_t channels, int32_t quality);

// The pack's bytes.
std::vector<uint8_t> buildStoryFile(const StoryImages& images);

// The sample's painted scroll picture for an id: a sky, a sun and rolling
// hills in the id's colours, its edges fading out; the same for the same id.
StoryImages paintStoryImages(int32_t id, int32_t width, int32_t height, int32_t thumbSide);

}  // namespace kv
