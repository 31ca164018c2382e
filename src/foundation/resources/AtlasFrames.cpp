/*
 * Loads a table of fixed-size frame records and finds frames by the hash of their name. load fills
 * a new table on the side and swaps it in at the end, so a failure at any step leaves the old one
 * usable. The records that findFrameRecord and getFrame return lie inside the table, so those
 * pointers die with the next successful load or allocate.
 */
#include "foundation/resources/AtlasFrames.h"

#include "foundation/util/MurmurHash2.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/resources/ResourceStream.h"

#include <cstring>
#include <memory>

namespace f {
namespace Ui {

namespace {

uint32_t readU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

float readFloat(const uint8_t* p)
{
    const uint32_t bits = readU32(p);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

} // namespace

AtlasFrames::AtlasFrames()
    : m_frames(nullptr)
    , m_count(0)
{
}

AtlasFrames::~AtlasFrames()
{
    delete[] m_frames;
}

void AtlasFrames::allocate(uint32_t count)
{
    delete[] m_frames;
    // The trailing parentheses zero the records; without them the fields would be indeterminate.
    m_frames = count > 0 ? new Frame[count]() : nullptr;
    m_count = count;
}

bool AtlasFrames::load(const char* path)
{
    ResourceStream stream = ResourcePack::openResource(path, ResourcePack::SlotData);
    if (stream.isEmpty()) {
        return false;
    }
    // Sized for a whole record and used first for the 4-byte count.
    uint8_t raw[RECORD_SIZE];
    if (stream.read(raw, 4) != 4) {
        return false;
    }
    const uint32_t count = readU32(raw);
    // The count must match the bytes that follow; a larger one would size
    // the table from a hostile word.
    const uint32_t left = stream.getSize() - stream.getPosition();
    // Dividing avoids count * 28, which could wrap in 32 bits. With 60 bytes left, 2 records pass
    // and 3 fail.
    if (count > left / RECORD_SIZE) {
        return false;
    }
    std::unique_ptr<Frame[]> frames(count > 0 ? new Frame[count]() : nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        if (stream.read(raw, RECORD_SIZE) != RECORD_SIZE) {
            return false;
        }
        Frame& frame = frames[i];
        for (int k = 0; k < 4; ++k) {
            // The rectangle fills bytes 0 to 15, then come width at 16, height at 20 and the hash
            // at 24.
            frame.rect[k] = readFloat(raw + 4 * k);
        }
        frame.width = readFloat(raw + 16);
        frame.height = readFloat(raw + 20);
        frame.nameHash = readU32(raw + 24);
    }
    // Past this point nothing can fail, so the old table is freed only now.
    delete[] m_frames;
    m_frames = frames.release();
    m_count = count;
    return true;
}

int32_t AtlasFrames::findFrame(const char* name) const
{
    const uint32_t hash = murmurHash2(name);
    for (uint32_t i = 0; i < m_count; ++i) {
        // Only hashes are compared, so two names with the same hash find the same frame, the
        // earlier one.
        if (m_frames[i].nameHash == hash) {
            return static_cast<int32_t>(i);
        }
    }
    // 0 is also the index of a real frame, so the result alone does not tell a miss from a match
    // on the first.
    return 0;
}

const AtlasFrames::Frame* AtlasFrames::findFrameRecord(const char* name) const
{
    // The count is tested first because findFrame returns 0 for an empty table too, where no
    // record 0 exists.
    return m_count > 0 ? &m_frames[findFrame(name)] : nullptr;
}

const AtlasFrames::Frame* AtlasFrames::getFrame(int32_t i) const
{
    return i >= 0 && static_cast<uint32_t>(i) < m_count ? &m_frames[i] : nullptr;
}

} // namespace Ui
} // namespace f
