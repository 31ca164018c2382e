/*
 * Makes text fit for a JSON line and reads prices out of text. Strings are first repaired to valid
 * UTF-8 and cut to a byte limit, then quoted and escaped, so the limit applies to the text before
 * escaping and the escaped form may be longer.
 */
#include "platform/analytics/AnalyticsText.h"

#include <charconv>
#include <cmath>
#include <iterator>

#include <utf8.h>

namespace kv {

std::string analyticsCleanText(std::string_view text)
{
    std::string out;
    if (utf8::is_valid(text.begin(), text.end())) {
        out.assign(text);
    } else {
        // A replacement character takes three bytes and may stand for a single bad one, so the
        // text can grow. That is why the length is checked after the repair.
        out.reserve(text.size() + 8);
        utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(out));
    }
    if (out.size() > kAnalyticsMaxTextBytes) {
        // If a three-byte character starts one byte before the limit, out[cut] is a continuation
        // byte; cut moves back by one and the whole character is dropped.
        size_t cut = kAnalyticsMaxTextBytes;
        // Back up over continuation bytes to the start of the cut character.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0u) == 0x80u) {
            --cut;
        }
        out.resize(cut);
    }
    return out;
}

void appendAnalyticsJsonString(std::string& out, std::string_view text)
{
    static const char kHexDigits[] = "0123456789abcdef";
    const std::string clean = analyticsCleanText(text);
    out.push_back('"');
    for (const char c : clean) {
        // Plain char may be signed; without the cast, bytes from 0x80 up could be negative and be
        // taken for control characters.
        const unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (u < 0x20u || u == 0x7Fu) {
                out += "\\u00";
                out.push_back(kHexDigits[u >> 4]);
                out.push_back(kHexDigits[u & 0xFu]);
            } else {
                out.push_back(c);
            }
        }
    }
    out.push_back('"');
}

double analyticsParsePrice(std::string_view text)
{
    size_t start = 0;
    // std::from_chars accepts neither leading white space nor a plus sign, so both are skipped by
    // hand.
    while (start < text.size() && (text[start] == ' ' || (text[start] >= '\t' && text[start] <= '\r'))) {
        ++start;
    }
    if (start < text.size() && text[start] == '+') {
        ++start;
    }
    double value = 0.0;
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    // Parsing ignores the locale and stops at the first character that does not fit: " 4.99 EUR"
    // gives 4.99. Words such as "inf" and "nan" do parse, hence the finite check below.
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec != std::errc() || !std::isfinite(value)) {
        return 0.0;
    }
    return value;
}

} // namespace kv
