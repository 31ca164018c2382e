// Hostile UTF-8 through every String walk: counting, code-point access in any
// order, search, replace, split and the byte readers must stay inside the text.
#include "foundation/text/LogicStringArray.h"
#include "foundation/text/LogicStringUtil.h"
#include "foundation/text/String.h"
#include "foundation/text/StringBuilder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

// Cuts the input into a text and a search target and runs both through the string operations,
// aborting when an index, length or position breaks its bound. Most results are measured against
// the byte length of the source text, and the code-point count taken first also bounds the builder
// steps at the end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Two bytes are the least that work: with size 1 the modulo below would divide by zero.
    if (size < 2 || size > 4096) {
        return 0;
    }
    // First byte: where the target starts; the rest: text then target.
    const size_t cut = 1 + data[0] % (size - 1);
    // With size 10 and a first byte of 12, cut is 1 + 12 % 9 = 4: the text is bytes 1 to 3 and the
    // target bytes 4 to 9. The text may be empty, the target never is.
    const auto* bytes = reinterpret_cast<const char*>(data + 1);
    const String text(bytes, static_cast<int32_t>(cut - 1));
    const String target(bytes + cut - 1, static_cast<int32_t>(size - cut));

    const int32_t n = text.getCodePointLength();
    // Starts past the last index n - 1 and walks backwards in threes, so access is neither in
    // range throughout nor sequential.
    for (int32_t i = n + 1; i >= 0; i -= 3) {
        const int32_t cp = text.codePointAt(i);
        if (cp < 0 || cp > 0x10FFFF) abort();
    }
    const int32_t at = text.indexOf(target, data[0] % 5);
    if (at >= 0 && target.getByteLength() > 0 && at >= text.getByteLength() + 1) abort();

    const String replaced = text.replace(target, String("%"));
    const String removed = replaced.replace(String("%"), String());
    if (removed.getByteLength() > replaced.getByteLength()) abort();
    const String sub = text.substring(data[0] % 7, data[0] % 7 + 4);
    if (sub.getByteLength() > text.getByteLength()) abort();
    std::unique_ptr<String> bytesSub(text.byteOffsetSubstring(data[0] % 9, data[0] % 9 + 5));
    if (bytesSub->getByteLength() > text.getByteLength()) abort();

    std::unique_ptr<LogicStringArray> parts(LogicStringUtil::split(text, target));
    int64_t total = 0;
    for (int32_t i = 0; i < parts->size(); ++i) total += parts->get(i).getByteLength();
    if (total > text.getByteLength()) abort();

    int32_t position = 0;
    int32_t previous = -1;
    // Each further read must move the position forward, or this loop might never end.
    while (LogicStringUtil::readCodePoint(text, position) >= 0) {
        if (position <= previous || position > text.getByteLength()) abort();
        previous = position;
    }
    if (LogicStringUtil::getUTF16Length(text) > 2 * text.getByteLength()) abort();
    (void)LogicStringUtil::convertToInt(text);
    (void)text.toUpperCase();

    StringBuilder builder;
    builder.append(text, data[0] % 3, n);
    for (int32_t i = 0; i < n && i < 64; ++i) builder.appendCodePoint(text.codePointAt(i));
    std::unique_ptr<String> built(builder.toString());
    if (built->getByteLength() != builder.getByteLength()) abort();
    return 0;
}
