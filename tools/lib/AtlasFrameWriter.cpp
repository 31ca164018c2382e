/*
 * Builds atlas frame files by serialising each frame into a byte buffer as it is added, so build
 * only has to put the count in front. addPixels turns a pixel rectangle into texture fractions and
 * passes them to add. The image resource function is independent of that buffer.
 */
#include "tools/lib/AtlasFrameWriter.h"

#include <cstring>

#include "foundation/util/MurmurHash2.h"

namespace kv {

namespace {

void atlasWriterPutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

void atlasWriterPutFloat(std::vector<uint8_t>& out, float value)
{
    uint32_t bits;
    // Copies the bit pattern, since a numeric conversion would lose the fraction.
    std::memcpy(&bits, &value, sizeof bits);
    atlasWriterPutU32(out, bits);
}

}  // namespace

void AtlasFrameWriter::add(const std::string& name, const float corners[4], float width, float height)
{
    for (int i = 0; i < 4; ++i) {
        atlasWriterPutFloat(m_records, corners[i]);
    }
    atlasWriterPutFloat(m_records, width);
    atlasWriterPutFloat(m_records, height);
    // Only the hash of the name is stored, which closes a 28-byte record: six floats and this
    // word.
    atlasWriterPutU32(m_records, f::murmurHash2(name.c_str()));
    ++m_count;
}

void AtlasFrameWriter::addPixels(const std::string& name, int x, int y, int w, int h, int atlasWidth, int atlasHeight)
{
    const float aw = static_cast<float>(atlasWidth);
    const float ah = static_cast<float>(atlasHeight);
    // For x = 64 and w = 32 in an atlas 256 wide, u runs from 0.25 to 0.375. The atlas sides must
    // not be zero.
    const float corners[4] = {static_cast<float>(x) / aw, static_cast<float>(y) / ah, static_cast<float>(x + w) / aw,
                              static_cast<float>(y + h) / ah};
    add(name, corners, static_cast<float>(w), static_cast<float>(h));
}

std::vector<uint8_t> AtlasFrameWriter::build() const
{
    std::vector<uint8_t> out;
    atlasWriterPutU32(out, m_count);
    out.insert(out.end(), m_records.begin(), m_records.end());
    return out;
}

std::vector<uint8_t> imageResourceRgba(int width, int height, const std::vector<uint8_t>& pixels)
{
    // Sizes go low byte first: a width of 300 becomes 44, 1.
    std::vector<uint8_t> out = {static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
                                static_cast<uint8_t>(height), static_cast<uint8_t>(height >> 8), 0, 0};
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

}  // namespace kv
