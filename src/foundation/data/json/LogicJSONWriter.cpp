#include "foundation/data/json/LogicJSONWriter.h"

#include "foundation/text/String.h"
#include "foundation/text/StringBuilder.h"

namespace {

// Escape text for an ASCII byte, or null when it is written as is.
const char* escapeOf(unsigned char c) {
    switch (c) {
    case '\b': return "\\b";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\f': return "\\f";
    case '\r': return "\\r";
    case '"': return "\\\"";
    case '/': return "\\/";
    case '\\': return "\\\\";
    default: return nullptr;
    }
}

} // namespace

void LogicJSONWriter::writeString(const String* text, StringBuilder& builder) {
    if (text == nullptr) {
        builder.append("null");
        return;
    }
    builder.append('"');
    const char* bytes = text->c_str();
    const int32_t length = text->getByteLength();
    // Runs of bytes that stand for themselves are copied in one piece.
    int32_t runStart = 0;
    int32_t offset = 0;
    while (offset < length) {
        const auto c = static_cast<unsigned char>(bytes[offset]);
        if (c < 0x80) {
            const char* escape = escapeOf(c);
            if (escape != nullptr) {
                builder.byteOffsetAppend(*text, runStart, offset);
                builder.append(escape);
                runStart = offset + 1;
            }
            ++offset;
            continue;
        }
        const int32_t start = offset;
        const int32_t cp = String::decodeAt(bytes, length, offset);
        // A malformed sequence is one U+FFFD; well-formed ones re-encode to the same bytes.
        const bool asIs = cp != 0xFFFD || (offset - start == 3 && static_cast<unsigned char>(bytes[start]) == 0xEF &&
                                           static_cast<unsigned char>(bytes[start + 1]) == 0xBF &&
                                           static_cast<unsigned char>(bytes[start + 2]) == 0xBD);
        if (!asIs) {
            builder.byteOffsetAppend(*text, runStart, start);
            builder.appendCodePoint(cp);
            runStart = offset;
        }
    }
    builder.byteOffsetAppend(*text, runStart, length);
    builder.append('"');
}
