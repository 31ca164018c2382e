/*
 * Parses numbers, splits text, and reads or copies the bytes of Strings. convertToInt takes code
 * point indexes, while split and the readers work on byte offsets, so positions must not be passed
 * from one kind to the other. The array from split and the String from createString are heap
 * objects that the caller must delete; takeOrDefault is one way to use up such a String.
 */
#include "foundation/text/LogicStringUtil.h"

#include "foundation/system/Debugger.h"
#include "foundation/text/LogicStringArray.h"
#include "foundation/text/String.h"
#include "foundation/text/StringBuilder.h"

#include <cstring>

int32_t LogicStringUtil::convertToInt(const String& text) {
    return convertToInt(text, 0, text.getCodePointLength());
}

int32_t LogicStringUtil::convertToInt(const String& text, int32_t beginIndex, int32_t endIndex) {
    // Subtracted in 64 bits so that extreme indexes cannot overflow.
    const int64_t n = static_cast<int64_t>(endIndex) - beginIndex;
    if (n <= 0) {
        Debugger::warning("LogicStringUtil::convertToInt empty String");
        return 0;
    }
    // 11 characters is the length of "-2147483648", the longest int32_t text; the limit also keeps
    // the digits array from overrunning.
    if (n >= 12) {
        Debugger::warning(String("LogicStringUtil::convertToInt too long value: ", text.substring(beginIndex, endIndex)));
        return 0;
    }
    char digits[12];
    for (int32_t i = 0; i < n; ++i) {
        const auto c = static_cast<char>(text.codePointAt(beginIndex + i) & 0xFF);
        // A minus counts only in first place with something after it, so a lone "-" is refused as
        // invalid.
        const bool sign = i == 0 && c == '-' && n >= 2;
        if (!sign && (c < '0' || c > '9')) {
            Debugger::warning(String("LogicStringUtil::convertToInt invalid value: ", text.substring(beginIndex, endIndex)));
            return 0;
        }
        digits[i] = c;
    }
    // At most 11 characters fit in 64 bits; values beyond 32 bits keep their low 32 bits.
    const bool negative = digits[0] == '-';
    int64_t value = 0;
    for (int32_t i = negative ? 1 : 0; i < n; ++i) value = value * 10 + (digits[i] - '0');
    if (negative) value = -value;
    // The casts through unsigned types do the cut to 32 bits: "4294967297" gives 1.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

namespace {

// Separator matcher: a mismatch resets the position without comparing the
// byte with the separator's first byte again.
struct SeparatorMatcher {
    const char* separator;
    int32_t length;
    int32_t position = 0;

    // Takes the bytes in order and returns true on the one that completes a separator. The
    // position is then back at 0, so one matcher can find one separator after another.
    bool endsHere(char b) {
        if (b != separator[position]) {
            position = 0;
            return false;
        }
        if (position + 1 == length) {
            position = 0;
            return true;
        }
        ++position;
        return false;
    }
};

} // namespace

// Scans twice: once to count the separators and size the array, once to cut the pieces. "a,,b"
// split at "," gives "a", "" and "b", but "a,b,," gives only "a" and "b", because empty pieces at
// the end are removed. A text of separators alone gives an empty array, while an empty text gives
// one empty String.
LogicStringArray* LogicStringUtil::split(const String& text, const String& separator) {
    const char* bytes = text.c_str();
    const int32_t length = text.getByteLength();
    const char* sep = separator.c_str();
    const int32_t sepLength = separator.getByteLength();

    int32_t count = 0;
    {
        SeparatorMatcher matcher{sep, sepLength};
        for (int32_t i = 0; i < length; ++i)
            if (matcher.endsHere(bytes[i])) ++count;
    }
    // There is one piece more than there are separators at most, so the adds below never make the
    // array grow.
    auto* array = new LogicStringArray(count + 1);
    if (length == 0) {
        array->add(String());
        return array;
    }

    SeparatorMatcher matcher{sep, sepLength};
    int32_t pieceStart = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (!matcher.endsHere(bytes[i])) continue;
        // i is at the separator's last byte. For "ab::c" and "::", i is 3 and the piece ends at 3
        // + 1 - 2 = 2.
        const int32_t pieceEnd = i + 1 - sepLength;
        const int32_t pieceLength = pieceEnd - pieceStart;
        if (pieceLength > 0) {
            const char* piece = bytes + pieceStart;
            array->add(String(piece, pieceLength, String::countCodePoints(piece, pieceLength)));
        } else {
            array->add(String());
        }
        pieceStart = i + 1;
    }
    // Text is left after the last separator, so the last piece is not empty and nothing needs
    // trimming.
    if (pieceStart < length) {
        const char* piece = bytes + pieceStart;
        const int32_t pieceLength = length - pieceStart;
        array->add(String(piece, pieceLength, String::countCodePoints(piece, pieceLength)));
        return array;
    }
    while (array->size() > 0 && array->get(array->size() - 1).getByteLength() == 0) array->remove(array->size() - 1);
    return array;
}

int32_t LogicStringUtil::getUTF16Length(const String* text) {
    return text == nullptr ? 0 : getUTF16Length(*text);
}

int32_t LogicStringUtil::getUTF16Length(const String& text) {
    const char* bytes = text.c_str();
    const int32_t length = text.getByteLength();
    int32_t units = 0;
    int32_t offset = 0;
    for (;;) {
        // decodeAt moves offset forward itself; its negative result at the end of the text is what
        // stops the loop.
        const int32_t cp = String::decodeAt(bytes, length, offset);
        if (cp < 0) break;
        // UTF-16 writes code points from 0x10000 up as a surrogate pair, so U+1F600 counts as 2.
        units += cp >= 0x10000 ? 2 : 1;
    }
    return units;
}

int32_t LogicStringUtil::readByte(const String& text, int32_t& position) {
    if (position < 0) return 32;
    if (position >= text.getByteLength()) return -1;
    // The byte is sign-extended: 0xE9 reads as -23. A 0xFF byte reads as -1, like the end of the
    // text, and only the moved position tells them apart.
    return static_cast<signed char>(text.c_str()[position++]);
}

int32_t LogicStringUtil::readCodePoint(const String& text, int32_t& position) {
    if (position < 0) return 32;
    return String::decodeAt(text.c_str(), text.getByteLength(), position);
}

const char* LogicStringUtil::getBytes(const String& text) {
    return text.c_str();
}

int32_t LogicStringUtil::getByteLength(const String& text) {
    return text.getByteLength();
}

String* LogicStringUtil::createString(const char* bytes, int32_t offset, int32_t maxBytes) {
    // Gives an empty heap String rather than null, so the caller deletes the result in either
    // case.
    if (bytes == nullptr || offset < 0) return new String();
    return new String(bytes + offset, maxBytes);
}

String* LogicStringUtil::substring(const String& text, int32_t beginOffset, int32_t endOffset) {
    return text.byteOffsetSubstring(beginOffset, endOffset);
}

void LogicStringUtil::appendBytes(StringBuilder& builder, const String& text, int32_t beginOffset, int32_t endOffset) {
    builder.byteOffsetAppend(text, beginOffset, endOffset);
}

void LogicStringUtil::takeOrDefault(String& target, String* taken, const char* fallback) {
    if (taken == nullptr) {
        target = fallback;
        return;
    }
    // Copied before the delete; taken must not be target itself, and the caller must not use it
    // afterwards.
    target = *taken;
    delete taken;
}

void LogicStringUtil::copyBytes(char* dst, int32_t dstOffset, const char* src, int32_t srcOffset, int32_t length) {
    if (dst == nullptr || src == nullptr || length <= 0) return;
    // memmove allows the two ranges to overlap, which memcpy does not.
    memmove(dst + dstOffset, src + srcOffset, static_cast<size_t>(length));
}
