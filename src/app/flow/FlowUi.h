#pragma once

#include <cstdint>
#include <string>

namespace f {
class UINode;
}

namespace kv::flowui {

// A root placed at the screen centre with the screen size.
f::UINode* makeScreenRoot();
// Loads a layout into parent (texts translated); a refused file is reported
// and adds nothing.
bool loadLayout(f::UINode* parent, const char* path);
// The named node under root, or null; a missing node is reported (once per
// call, and the states bind at load, so once per layout).
f::UINode* bind(const f::UINode* root, const char* name);

// Null-safe node helpers.
void setVisible(f::UINode* node, bool visible);
bool isVisible(const f::UINode* node);
void setText(f::UINode* node, const std::string& text);
std::string textOf(const f::UINode* node);

// 2D drawing of a tree in white.
void drawTree(f::UINode* root);

// Digits in groups of three separated by spaces ("12 345").
std::string groupDigits(int64_t value);

}  // namespace kv::flowui
