#pragma once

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

    std::vector<Entry> entries;

    // The set by index; an empty set for an index outside the table.
    const Entry& entry(int32_t index) const;

    // The table in use (the built-in one until another is installed).
    static const UnitAnimTable& current();
    // Not owned; null puts the built-in table back.
    static void install(const UnitAnimTable* table);
    static const UnitAnimTable& builtIn();
};

} // namespace kv
