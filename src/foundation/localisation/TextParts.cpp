/*
 * Puts caller-supplied values into text templates by plain substring replacement. Both entry
 * points share replaceEvery, but only fillTextPart tidies spaces afterwards.
 */
#include "foundation/localisation/TextParts.h"

#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"

namespace kv {

namespace {

constexpr int32_t kGainText = 1817;
constexpr int32_t kLossText = 1818;

void replaceEvery(std::string& text, const std::string& key, const std::string& value)
{
    if (key.empty()) {
        return;
    }
    // The search resumes behind the inserted value, so a value that itself contains the key is not
    // expanded again and the loop ends.
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
        text.replace(at, key.size(), value);
    }
}

} // namespace

std::string fillTextPart(std::string text, const std::string& key, const std::string& value)
{
    replaceEvery(text, key, value);
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // A space is dropped at the start or after another space, which leaves at most one
        // trailing space for the loop below.
        if (c == ' ' && (out.empty() || out.back() == ' ')) {
            continue;
        }
        out.push_back(c);
    }
    while (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out;
}

std::string signedChangeText(int64_t change, const std::string& magnitude)
{
    if (change == 0) {
        return magnitude;
    }
    std::string text = Localization::getTextByIndex(change > 0 ? kGainText : kLossText).c_str();
    if (text.find("%d") == std::string::npos) {
        // No language table: the plain sign.
        return (change > 0 ? "+" : "-") + magnitude;
    }
    replaceEvery(text, "%d", magnitude);
    return text;
}

} // namespace kv
