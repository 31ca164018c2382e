#pragma once

#include "foundation/system/Lockable.h"

#include <cstdint>

namespace kv {

// The bank file operations over pack slot 3 (audio.bin). The user data is
// the bank record (kv::AudioBank) whose path names the resource. All four
// hold one lock around every stream access: banks may be read from another
// thread than the one that plays.
class AudioFile {
public:
    static f::Lockable& lock();

    // Ignores name: opens the record's path; an absent or empty resource
    // answers AudioFileNotFound and leaves both outputs alone.
    static int open(const char* name, uint32_t* size, void** handle, void* userData);
    static int close(void* handle, void* userData);
    // Copies min(length, size - position) bytes and reports the count.
    static int read(void* handle, void* buffer, uint32_t length, uint32_t* bytesRead, void* userData);
    // Past the size: AudioFileEof, position kept; the size itself is fine.
    static int seek(void* handle, uint32_t position, void* userData);
};

} // namespace kv
