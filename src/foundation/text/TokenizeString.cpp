/*
 * Cuts a text at each character found in a delimiter set and adds the pieces behind those already
 * in the caller's list.
 */
#include "foundation/text/TokenizeString.h"

void tokenizeString(const std::string& text, std::vector<std::string>& tokens, const std::string& delimiters,
                    bool skipEmpty)
{
    size_t start = 0;
    if (!text.empty() && !delimiters.empty()) {
        for (;;) {
            const size_t found = text.find_first_of(delimiters, start);
            if (found == std::string::npos) {
                break;
            }
            if (found > start || !skipEmpty) {
                tokens.emplace_back(text, start, found - start);
            }
            start = found + 1;
            if (start >= text.size()) {
                break;
            }
        }
    }
    // For "a,b," start ends at 4, the text's size: an empty third piece is added unless skipEmpty
    // is set.
    if (start < text.size() || !skipEmpty) {
        tokens.emplace_back(text, start < text.size() ? start : text.size());
    }
}
