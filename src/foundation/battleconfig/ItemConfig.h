#pragma once

#include "foundation/text/String.h"

#include <cstdint>

namespace kv {

// One random battle item of the battle configuration.
struct ItemConfig {
    String m_name = "UNKNOWN";
    int32_t m_index = 0; // position in the file's item list
    int32_t m_probability = 50;
    int32_t m_effectValue = 100;
    int32_t m_availableAtLevel = 0;
    int32_t m_rarity = 0;
    int32_t m_reserved = 0;
};

} // namespace kv
