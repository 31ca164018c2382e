#pragma once

#include <cstdint>
#include <string>

namespace f {
class UINode;
}

namespace kv::bars {

constexpr int32_t ClickSound = 168;

void setHidden(f::UINode* node, bool hidden);
// Text and text-area nodes; others are left alone.
void setText(f::UINode* node, const std::string& text);
// The badge pulse of a button (node flag 0x80 while it runs).
void pulse(f::UINode* node);

}  // namespace kv::bars
