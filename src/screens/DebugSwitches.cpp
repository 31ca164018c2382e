/*
 * Keeps sixteen on/off flags in one process-wide word. Index checks go through inSet, so a bit
 * outside 0 to 15 reads as off, changes nothing and gives an empty text.
 */
#include "screens/DebugSwitches.h"

namespace kv {

namespace {

uint16_t g_debugSwitches = 0;

const char* const kLabels[DebugSwitches::Count] = {
    "Gfx Cache",  "Gfx Offscreen", "Shadow Map",      "Game Logic", "Light Map", "Aabb Tree", "Physics", "Collision Shapes",
    "Wire Frame", "UI",            "",                "",           "",          "",          "",        ""};

bool inSet(int32_t bit) { return bit >= 0 && bit < DebugSwitches::Count; }

}  // namespace

uint16_t DebugSwitches::bits() { return g_debugSwitches; }

bool DebugSwitches::isOn(int32_t bit) { return inSet(bit) && (g_debugSwitches & (1u << bit)) != 0; }

void DebugSwitches::set(int32_t bit, bool on)
{
    if (!inSet(bit)) {
        return;
    }
    // Bit 9 gives the mask 512; or-ing sets that bit alone, and and-ing with the complement clears
    // it.
    const auto mask = static_cast<uint16_t>(1u << bit);
    g_debugSwitches = static_cast<uint16_t>(on ? g_debugSwitches | mask : g_debugSwitches & ~mask);
}

std::string DebugSwitches::toggle(int32_t bit)
{
    if (!inSet(bit)) {
        return {};
    }
    set(bit, !isOn(bit));
    // Read after the flip, so the suffix tells the new state.
    return std::string(kLabels[bit]) + (isOn(bit) ? " ON" : " OFF");
}

const char* DebugSwitches::label(int32_t bit) { return inSet(bit) ? kLabels[bit] : ""; }

void DebugSwitches::reset() { g_debugSwitches = 0; }

}  // namespace kv
