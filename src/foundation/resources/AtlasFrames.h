#pragma once

#include <cstdint>

namespace f {
namespace Ui {

// The frame table of one UI atlas, read from its frame file in pack slot 0.
// File (little-endian, no padding): frame count (u32), then 28-byte records
// {texture rectangle: 4 floats, width, height (floats), name hash (u32)}.
class AtlasFrames {
public:
    // A frame's texture area as origin and extent.
    struct FrameUv {
        float u, v, du, dv;
    };
    struct Frame {
        float rect[4]; // corners: left u, top v, right u, bottom v
        float width;
        float height;
        uint32_t nameHash;
        // (u, v, du, dv) of the corners: what grid and sprite drawing take.
        FrameUv uv() const { return {rect[0], rect[1], rect[2] - rect[0], rect[3] - rect[1]}; }
    };
    static constexpr uint32_t RECORD_SIZE = 28;

    AtlasFrames();
    ~AtlasFrames();
    AtlasFrames(const AtlasFrames&) = delete;
    AtlasFrames& operator=(const AtlasFrames&) = delete;

    // True when the file exists in pack slot 0 and holds every record its
    // count announces; otherwise false and the table is left as it was.
    bool load(const char* path);
    // count zeroed records (the previous ones are freed).
    void allocate(uint32_t count);

    // Index of the first frame whose hash is the name's, 0 when none.
    int32_t findFrame(const char* name) const;
    // That frame; the first frame when none matches; null for an empty table.
    const Frame* findFrameRecord(const char* name) const;

    uint32_t getCount() const { return m_count; }
    // Frame i, or null outside the table.
    const Frame* getFrame(int32_t i) const;

private:
    Frame* m_frames;
    uint32_t m_count;
};

} // namespace Ui
} // namespace f
