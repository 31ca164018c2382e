#pragma once

#include <cstdint>

// The logic layer's text: UTF-8 bytes with their byte length and code-point
// length. Up to 7 bytes live inside the object; longer texts own a heap
// buffer. One cached (byte offset, index) position makes walking by
// code-point index linear. Not thread-safe: even reads move the cursor.
class String {
public:
    static constexpr int32_t INLINE_CAPACITY = 7;

    String();
    String(const char* text);                 // copies up to the NUL; null gives the empty text
    String(const char* text, int32_t maxBytes); // at most maxBytes bytes, stopping at a NUL
    String(const char* bytes, int32_t byteCount, int32_t codePointCount); // count taken as given
    String(const String& other);
    String(String&& other) noexcept;

    // Concatenations.
    String(const String& first, const String& second);
    String(const String& first, const char* second);
    String(const char* first, const String& second);

    ~String();

    String& operator=(const String& other);
    String& operator=(String&& other) noexcept;
    String& operator=(const char* text);
    String& operator+=(const String& other);

    bool equals(const String& other) const;
    bool equalsIgnoreCase(const char* text) const;
    bool startsWith(const char* text) const;

    int32_t getByteLength() const { return m_byteLength; }
    int32_t getCodePointLength() const { return m_codePointLength; }
    bool isEmpty() const { return m_byteLength == 0; }
    // NUL-terminated bytes (inline or heap); valid until the String changes.
    const char* c_str() const { return isInline(m_byteLength) ? m_storage.bytes : m_storage.heap; }

    // 0 past the end; 0xFFFD for a malformed sequence.
    int32_t codePointAt(int32_t index) const;
    int32_t indexOf(const String& target) const;
    int32_t indexOf(const String& target, int32_t fromIndex) const;
    String substring(int32_t beginIndex, int32_t endIndex) const;
    // New heap String; the caller deletes it.
    String* byteOffsetSubstring(int32_t beginOffset, int32_t endOffset) const;
    String replace(const String& target, const String& replacement) const;
    String toLowerCase() const;
    String toUpperCase() const;

    // printf-style through a 1024-byte buffer; longer output is cut to 1023 bytes.
    static String format(const char* format, ...)
#if defined(__GNUC__) || defined(__clang__)
        __attribute__((format(printf, 1, 2)))
#endif
        ;
    static String valueOf(int32_t value);
    static String valueOf(int64_t value);
    static const String& valueOf(bool value);

    // Decimal digits of an unsigned magnitude, written backwards ending at
    // end; returns the first digit.
    static char* writeDecimalBackward(char* end, uint64_t magnitude);

    // Code points of a byte run up to maxBytes or the first NUL, counted with
    // the UTF-8 automaton (each byte after a malformed sequence counts one).
    static int32_t countCodePoints(const char* bytes, int32_t maxBytes);

    // Decodes the code point that starts at offset (fresh automaton state) and
    // moves offset past its bytes: past the rejecting byte for a malformed
    // sequence (0xFFFD), to the end when the bytes stop inside a sequence
    // (0xFFFD). Returns -1 with offset unchanged when offset is at or past the end.
    static int32_t decodeAt(const char* bytes, int32_t byteLength, int32_t& offset);

    // Whether the text lives in the object (for tests and tools).
    bool isStoredInline() const { return isInline(m_byteLength); }

private:
    friend class StringBuilder;

    static bool isInline(int32_t byteLength) { return byteLength <= INLINE_CAPACITY; }

    // Makes room for byteLength bytes plus the NUL, reusing storage of the
    // same kind when it is large enough; returns where the bytes go.
    char* prepareStorage(int32_t byteLength);
    void release();
    void assign(const char* bytes, int32_t byteLength, int32_t codePointLength);
    void assignJoined(const char* a, int32_t aLength, const char* b, int32_t bLength, int32_t codePointLength);
    char* writableBytes() { return isInline(m_byteLength) ? m_storage.bytes : m_storage.heap; }
    void resetCursor() const { m_cursorByteOffset = 0; m_cursorIndex = 0; }
    void moveCursor(int32_t byteOffset, int32_t index) const;
    // Byte offset of the code point at index (byteLength when the walk ends
    // first), walking from the cursor, which then rests there.
    int32_t byteOffsetOf(int32_t index) const;

    int32_t m_codePointLength;
    int32_t m_byteLength;
    union Storage {
        char bytes[INLINE_CAPACITY + 1];
        char* heap;
    } m_storage;
    mutable uint16_t m_cursorByteOffset;
    mutable uint16_t m_cursorIndex;
};

String operator+(const String& first, const String& second);
String operator+(const String& first, const char* second);
String operator+(const char* first, const String& second);

inline bool operator==(const String& a, const String& b) { return a.equals(b); }
