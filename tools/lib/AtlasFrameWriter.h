#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

// The bytes of an atlas frame file: frame count (u32), then per frame the
// corners (left u, top v, right u, bottom v), width and height in pixels
// (floats) and the name hash (u32), little-endian.
class AtlasFrameWriter {
public:
    void add(const std::string& name, const float corners[4], float width, float height);
    // A frame at pixel rectangle (x, y, w, h) of an atlas of atlasWidth x atlasHeight.
    void addPixels(const std::string& name, int x, int y, int w, int h, int atlasWidth, int atlasHeight);
    std::vector<uint8_t> build() const;
    size_t size() const { return m_count; }

private:
    std::vector<uint8_t> m_records;
    uint32_t m_count = 0;
};

// An image resource: width, height (u16), format 0 (RGBA), flags 0, then
// the rows top-down.
std::vector<uint8_t> imageResourceRgba(int width, int height, const std::vector<uint8_t>& pixels);

}  // namespace kv
