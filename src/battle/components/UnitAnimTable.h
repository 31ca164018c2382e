#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv {

// The unit animation table: per action set its return time and its
// actions, each a list of keyframes. The drawing side loads the real one;
// until then a small built-in table serves (sets 0..3 with 1, 2, 3 and 5
// actions).
class UnitAnimTable {
public:
    struct Key {
        float time = 0.0f;
        float position[2] = {0.0f, 0.0f};
        float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        float pair[2] = {0.0f, 0.0f};
        float scalar = 0.0f;
        float rotation2[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        float pair2[2] = {0.0f, 0.0f};
        float scalar2 = 0.0f;
    };
    struct Entry {
        float returnTime = 0.4f;
        std::vector<std::vector<Key>> actions;
    };

    static constexpr const char* DEFAULT_FILE = "/world/unitanim/anims.bin";
    static constexpr int MAX_TRACKS = 4;
    static constexpr uint32_t KEY_BYTES = 80;
    enum LoadError {
        LOAD_OK = 0,
        LOAD_MISSING,    // no such resource: the fallback table instead
        LOAD_TRUNCATED,  // a value or key runs past the end
        LOAD_COUNT,      // more than 4 tracks, or more entries or keys than the bytes left can hold
        LOAD_VALUE,      // a time, return time or key value that is not finite
        LOAD_TRAILING,   // bytes after the last entry
    };

    std::vector<Entry> entries;

    // The table file of pack slot 0. Missing: the fallback table and
    // LOAD_MISSING; refused: the table empty and the reason.
    int load(const char* fileName);
    // The same from bytes in memory (read whole or not at all).
    int read(const uint8_t* bytes, size_t size);
    // One set (return time 0.4) of one action of three keyframes: what the
    // units play when the file is missing.
    static UnitAnimTable fallback();
    // Loads the file into the process-wide table and installs it; the code
    // of load (the fallback table is installed when the file is missing).
    static int loadProcessTable(const char* fileName = DEFAULT_FILE);

    // The set by index; an empty set for an index outside the table.
    const Entry& entry(int32_t index) const;

    // The table in use (the built-in one until another is installed).
    static const UnitAnimTable& current();
    // Not owned; null puts the built-in table back.
    static void install(const UnitAnimTable* table);
    static const UnitAnimTable& builtIn();
};

} // namespace kv
