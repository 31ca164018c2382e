#pragma once

#include <cstdint>

class String;
class StringBuilder;
class LogicStringArray;

// Static helpers that the logic layer applies to String.
class LogicStringUtil {
public:
    // Decimal text of at most 11 characters with an optional leading "-";
    // anything else gives 0 (with a silent warning).
    static int32_t convertToInt(const String& text);
    static int32_t convertToInt(const String& text, int32_t beginIndex, int32_t endIndex);

    // New heap array of the pieces between separators; the caller deletes it.
    static LogicStringArray* split(const String& text, const String& separator);

    // UTF-16 units of the text; a null String gives 0.
    static int32_t getUTF16Length(const String* text);
    static int32_t getUTF16Length(const String& text);

    // Signed byte at position and position + 1; 32 for a negative position,
    // -1 at or past the end (position unchanged).
    static int32_t readByte(const String& text, int32_t& position);
    // Code point at position, position moved past it; 0xFFFD for malformed
    // bytes; 32 for a negative position; -1 at or past the end.
    static int32_t readCodePoint(const String& text, int32_t& position);

    static const char* getBytes(const String& text);
    static int32_t getByteLength(const String& text);
    // New heap String of at most maxBytes bytes from bytes + offset, stopping at a NUL.
    static String* createString(const char* bytes, int32_t offset, int32_t maxBytes);
    // New heap String of the bytes [beginOffset, endOffset).
    static String* substring(const String& text, int32_t beginOffset, int32_t endOffset);
    static void appendBytes(StringBuilder& builder, const String& text, int32_t beginOffset, int32_t endOffset);
    // Moves a heap String into target (deleting it), or assigns fallback when it is null.
    static void takeOrDefault(String& target, String* taken, const char* fallback);
    static void copyBytes(char* dst, int32_t dstOffset, const char* src, int32_t srcOffset, int32_t length);
};
