#pragma once

#include "foundation/models/Animation.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

// The skeletal clips of one figure, read from an animation set file of
// pack slot 0, with the names of its (at most 16) bones. A file is taken
// whole or not at all: a refused one leaves the set empty and says why.
class AnimationSet {
public:
    static constexpr int BONES = 16;
    static constexpr int OPTION_MIRROR = 0x1;
    static constexpr uint32_t KEY_BYTES = 33;

    enum Error {
        ERROR_NONE = 0,
        ERROR_MISSING,    // no such resource (or it could not be read)
        ERROR_TRUNCATED,  // a value, string or list runs past the end
        ERROR_COUNT,      // a negative count, or more than the bytes left can hold
        ERROR_VALUE,      // a time, length, rotation or translation that is not finite, or a negative length
        ERROR_TRAILING,   // bytes after the last clip
    };
    static const char* describeError(int error);

    AnimationSet();
    ~AnimationSet();
    AnimationSet(const AnimationSet&) = delete;
    AnimationSet& operator=(const AnimationSet&) = delete;

    // "Bone0".."Bone15".
    void resetBoneNames();
    // 1 when the resource was read whole into the set (after clearing it);
    // 0 otherwise, the set empty and lastError() saying why.
    int load(const char* fileName, int options);
    // The same from bytes in memory; the error code.
    int read(const uint8_t* bytes, size_t size, int options);
    void clear();

    int count() const { return static_cast<int>(m_animations.size()); }
    // Null outside the set.
    const Animation* animation(int index) const;
    const std::string& boneName(int index) const;
    int lastError() const { return m_error; }

private:
    std::vector<std::unique_ptr<Animation>> m_animations;
    std::string m_boneNames[BONES];
    int m_error = ERROR_NONE;
};

} // namespace kv
