#pragma once

#include <cstdint>
#include <string>

namespace kv {

// The application's debug display switches: sixteen bits, all off at start.
// A debug key flips one and shows its label with " ON" or " OFF".
class DebugSwitches {
public:
    static constexpr int32_t Count = 16;
    static constexpr int32_t GfxCache = 0;
    static constexpr int32_t UI = 9;  // toasts and floating numbers stay hidden

    static uint16_t bits();
    static bool isOn(int32_t bit);
    static void set(int32_t bit, bool on);
    // Flips the bit and gives the text the key shows ("UI ON"); a bit
    // outside the set changes nothing and gives an empty text.
    static std::string toggle(int32_t bit);
    // Bits 10-15 have no label (empty).
    static const char* label(int32_t bit);
    static void reset();
};

}  // namespace kv
