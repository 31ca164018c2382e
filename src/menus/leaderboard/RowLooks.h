#pragma once

// Looks that ranking rows share: the movement arrow beside the rank, the
// clan badge and the boost label.
#include <cstdint>
#include <string>

namespace f {
class UINode;
}

namespace kv::rowlooks {

constexpr int32_t BadgeCount = 24;
constexpr int32_t ArrowSteady = 399;
constexpr int32_t ArrowUp = 416;
constexpr int32_t ArrowDown = 408;
constexpr float ArrowShift = 13.0f;

// The rank's change since the previous one: the difference in up or down
// (the other hidden) and the arrow's frame and height.
void showMovement(f::UINode* up, f::UINode* down, f::UINode* arrow, int32_t rank, int32_t previousRank);

// Clan badges come from the server: only 0-23 have an icon.
inline bool badgeKnown(int32_t badge) { return badge >= 0 && badge < BadgeCount; }
inline int32_t badgeFrame(int32_t badge) { return badge; }

// A language text with its first "%s" replaced by value (the text is data,
// never a format of its own).
std::string formatted(const std::string& text, const char* value);

}  // namespace kv::rowlooks
