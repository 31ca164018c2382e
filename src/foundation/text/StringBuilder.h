#pragma once

#include <cstdint>

class String;

// Growable NUL-terminated byte buffer from which Strings are assembled.
class StringBuilder {
public:
    static constexpr int32_t DEFAULT_CAPACITY = 128;
    static constexpr int32_t MIN_CAPACITY = 16;

    StringBuilder();
    explicit StringBuilder(int32_t capacity); // at least 16
    StringBuilder(const StringBuilder& other);
    StringBuilder& operator=(const StringBuilder& other);
    ~StringBuilder();

    void append(const String& text);
    void append(const char* text); // up to the NUL; null appends nothing
    void append(char c);
    void append(int32_t value); // decimal, as String::valueOf
    void append(int64_t value); // decimal, as String::valueOf
    // Code points [beginIndex, endIndex) of text.
    void append(const String& text, int32_t beginIndex, int32_t endIndex);
    // Bytes [beginOffset, endOffset) of text.
    void byteOffsetAppend(const String& text, int32_t beginOffset, int32_t endOffset);
    // UTF-8 encoding of cp; 0, negatives and values above 0x10FFFF append nothing.
    void appendCodePoint(int32_t cp);

    // New heap String of the built bytes; the caller deletes it.
    String* toString() const;

    // Bytes in use without the terminating NUL.
    int32_t getByteLength() const { return m_length - 1; }
    int32_t getCapacity() const { return m_capacity; }
    const char* getBytes() const { return m_buffer; }

private:
    void appendBytes(const char* bytes, int32_t count);
    // Moves the content to a buffer of newCapacity bytes (keeps the old one
    // alive for the caller when keepOld is given).
    void reallocate(int64_t newCapacity, char** keepOld);

    int32_t m_length;   // bytes in use including the NUL
    int32_t m_capacity; // size of m_buffer
    char* m_buffer;
};
