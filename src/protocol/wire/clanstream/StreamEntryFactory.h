#pragma once

#include <cstdint>
#include <memory>

class StreamEntry;

// Creates a clan stream entry from its type id: 1-6, 10 and 11.
class StreamEntryFactory {
public:
    // A new, default entry, or null for a type without a class.
    static std::unique_ptr<StreamEntry> createStreamEntryByType(int32_t type);
};
