#pragma once

#include <cstdint>

namespace kv {

class ResourceObject;

// Reads the chunks of a ".res" model file into a resource object. Chunks
// have no lengths, so every count is checked against the bytes left before
// anything is sized from it; the first chunk that does not fit ends the
// reading and everything read before it stays.
//
// Layout (little-endian; a tag is its four characters as a number, so the
// file holds them reversed): VERS u32; IDNT two {u32 length, bytes}, the
// second the model name; INFO three u32; COLS / COLX outline lists; FILL,
// MESH, COLM, SKIN mesh blocks (HEAD, INDX, PNTC sub-chunks, ended by the
// first other word); BONE the bone tree of the preceding SKIN.
class ModelReader {
public:
    static constexpr uint32_t TAG_VERS = 0x56455253; // 'VERS'
    static constexpr uint32_t TAG_IDNT = 0x49444E54;
    static constexpr uint32_t TAG_INFO = 0x494E464F;
    static constexpr uint32_t TAG_COLS = 0x434F4C53;
    static constexpr uint32_t TAG_COLX = 0x434F4C58;
    static constexpr uint32_t TAG_FILL = 0x46494C4C;
    static constexpr uint32_t TAG_MESH = 0x4D455348;
    static constexpr uint32_t TAG_COLM = 0x434F4C4D;
    static constexpr uint32_t TAG_SKIN = 0x534B494E;
    static constexpr uint32_t TAG_BONE = 0x424F4E45;
    static constexpr uint32_t TAG_HEAD = 0x48454144;
    static constexpr uint32_t TAG_INDX = 0x494E4458;
    static constexpr uint32_t TAG_PNTC = 0x504E5443;
    // Deepest bone nesting read; real skeletons are a few levels deep.
    static constexpr int32_t MAX_BONE_DEPTH = 64;

    enum class Parts {
        Everything,
        // The native fallback's form: VERS, IDNT, INFO, COLS and COLX only.
        OutlinesOnly,
        // The meshes and skin again after they were released: the outlines,
        // name and info words read the first time stay untouched, as other
        // threads' battles may be reading them.
        DrawingOnly,
    };
    // The chunks of those parts into object; false when a chunk was cut short.
    static bool read(ResourceObject& object, const uint8_t* bytes, uint32_t size, const char* path, Parts parts);
};

} // namespace kv
