#pragma once

#include <cstdint>
#include <memory>

class AvatarStreamEntry;

// Creates an entry of the player's own stream from its type id.
class AvatarStreamEntryFactory {
public:
    // A new, default entry (types 1 and 2 both give a battle report that
    // keeps its type), or null for a type without a class.
    static std::unique_ptr<AvatarStreamEntry> createAvatarStreamEntryByType(int32_t type);
};
