#pragma once

#include <string>

// New array (delete[]) holding a copy of text with its NUL; null for null.
char* duplicateCString(const char* text);

// Replaces every occurrence of from in text by to, searching on after each
// inserted text; an empty from changes nothing.
void replaceAll(std::string& text, const std::string& from, const std::string& to);
