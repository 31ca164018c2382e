#pragma once

#include <string>
#include <vector>

// Appends to tokens the pieces of text between any of the delimiter
// characters; empty pieces are dropped when skipEmpty is set. An empty text
// or delimiter set gives the whole text as one piece.
void tokenizeString(const std::string& text, std::vector<std::string>& tokens, const std::string& delimiters,
                    bool skipEmpty);
