/*
 * Collects text in a growing char array from Strings, C strings, numbers and code points, and
 * copies it out through toString. m_length counts the terminating NUL, so an empty builder has
 * length 1 and new bytes start at m_length - 1, over the old NUL. Text that would exceed the
 * int32_t limit is reported and not appended, which leaves the earlier content as it was.
 */
#include "foundation/text/StringBuilder.h"

#include "foundation/system/Debugger.h"
#include "foundation/text/String.h"

#include <cstring>

namespace {

constexpr int64_t kMaxCapacity = INT32_MAX;

} // namespace

StringBuilder::StringBuilder() : StringBuilder(DEFAULT_CAPACITY) {}

StringBuilder::StringBuilder(int32_t capacity)
    : m_length(1), m_capacity(capacity < MIN_CAPACITY ? MIN_CAPACITY : capacity), m_buffer(nullptr) {
    m_buffer = new char[static_cast<size_t>(m_capacity)];
    m_buffer[0] = 0;
}

StringBuilder::StringBuilder(const StringBuilder& other)
    : m_length(other.m_length), m_capacity(other.m_capacity), m_buffer(new char[static_cast<size_t>(other.m_capacity)]) {
    memcpy(m_buffer, other.m_buffer, static_cast<size_t>(m_length));
}

// The copy is complete before the old buffer is deleted, so an allocation that throws leaves this
// builder unchanged.
StringBuilder& StringBuilder::operator=(const StringBuilder& other) {
    if (this != &other) {
        char* buffer = new char[static_cast<size_t>(other.m_capacity)];
        memcpy(buffer, other.m_buffer, static_cast<size_t>(other.m_length));
        delete[] m_buffer;
        m_buffer = buffer;
        m_length = other.m_length;
        m_capacity = other.m_capacity;
    }
    return *this;
}

StringBuilder::~StringBuilder() {
    delete[] m_buffer;
}

// Moves the content, NUL included, to a buffer of the new size, which must hold at least m_length
// bytes. With keepOld the old buffer is handed to the caller, who then has to delete it.
void StringBuilder::reallocate(int64_t newCapacity, char** keepOld) {
    if (newCapacity > kMaxCapacity) newCapacity = kMaxCapacity;
    char* buffer = new char[static_cast<size_t>(newCapacity)];
    memcpy(buffer, m_buffer, static_cast<size_t>(m_length));
    if (keepOld != nullptr) {
        *keepOld = m_buffer;
    } else {
        delete[] m_buffer;
    }
    m_buffer = buffer;
    m_capacity = static_cast<int32_t>(newCapacity);
}

void StringBuilder::appendBytes(const char* bytes, int32_t count) {
    if (bytes == nullptr || count <= 0) return;
    if (static_cast<int64_t>(m_length) + count > kMaxCapacity) {
        Debugger::error("StringBuilder: text too long");
        return;
    }
    // The bytes may come from this builder's own buffer: free it only after copying.
    char* old = nullptr;
    // Grows even when the bytes would just fit. With capacity 16, length 11 and count 5 the test
    // is 5 >= 5, and the new capacity is (5 + 16) * 2 + 2 = 44.
    if (count >= m_capacity - m_length) reallocate((static_cast<int64_t>(count) + m_capacity) * 2 + 2, &old);
    memmove(m_buffer + m_length - 1, bytes, static_cast<size_t>(count));
    m_length += count;
    m_buffer[m_length - 1] = 0;
    // Deleting null does nothing, so this also serves the case without a new buffer.
    delete[] old;
}

void StringBuilder::append(const String& text) {
    appendBytes(text.c_str(), text.getByteLength());
}

void StringBuilder::append(const char* text) {
    if (text == nullptr) return;
    const size_t n = strlen(text);
    if (n > static_cast<size_t>(kMaxCapacity)) {
        Debugger::error("StringBuilder: text too long");
        return;
    }
    appendBytes(text, static_cast<int32_t>(n));
}

void StringBuilder::append(char c) {
    if (m_length >= kMaxCapacity) {
        Debugger::error("StringBuilder: text too long");
        return;
    }
    // Two bytes are written, at m_length - 1 and m_length, so the capacity must be greater than
    // m_length. The old buffer can go at once because c was passed by value.
    if (m_capacity - m_length <= 1) reallocate(static_cast<int64_t>(m_capacity) * 2 + 4, nullptr);
    m_buffer[m_length - 1] = c;
    m_buffer[m_length] = 0;
    ++m_length;
}

void StringBuilder::append(int32_t value) {
    append(static_cast<int64_t>(value));
}

void StringBuilder::append(int64_t value) {
    if (m_length > kMaxCapacity - 32) {
        Debugger::error("StringBuilder: text too long");
        return;
    }
    // The longest number, a sign and 19 digits, takes 20 bytes, so 32 free bytes are enough and
    // the copy needs no further check.
    if (m_capacity - m_length < 32) reallocate(static_cast<int64_t>(m_capacity) * 2 + 64, nullptr);
    char text[24];
    char* end = text + sizeof text;
    char* p;
    // The magnitude of INT64_MIN does not fit in an int64_t, so it cannot be negated like other
    // values.
    if (value == INT64_MIN) {
        static const char kMin[] = "-9223372036854775808";
        p = end - (sizeof kMin - 1);
        memcpy(p, kMin, sizeof kMin - 1);
    } else {
        p = String::writeDecimalBackward(end, static_cast<uint64_t>(value < 0 ? -value : value));
        if (value < 0) *--p = '-';
    }
    const auto n = static_cast<int32_t>(end - p);
    memcpy(m_buffer + m_length - 1, p, static_cast<size_t>(n));
    m_length += n;
    m_buffer[m_length - 1] = 0;
}

void StringBuilder::append(const String& text, int32_t beginIndex, int32_t endIndex) {
    const int32_t length = text.getCodePointLength();
    if (beginIndex < 0 || beginIndex > length) {
        Debugger::error(String::format("StringBuilder::append invalid start %d/%d", beginIndex, length));
        return;
    }
    if (endIndex > length) endIndex = length;
    if (beginIndex == length || endIndex <= beginIndex) return;
    // The begin offset is found first because byteOffsetOf leaves the text's cursor there, and the
    // walk to the end goes on from it.
    const int32_t beginOffset = text.byteOffsetOf(beginIndex);
    const int32_t endOffset = text.byteOffsetOf(endIndex);
    appendBytes(text.c_str() + beginOffset, endOffset - beginOffset);
}

void StringBuilder::byteOffsetAppend(const String& text, int32_t beginOffset, int32_t endOffset) {
    const int32_t length = text.getByteLength();
    if (beginOffset < 0 || beginOffset > length) {
        Debugger::error(String::format("StringBuilder::byteOffsetAppend invalid beginOffset %d/%d", beginOffset, length));
        return;
    }
    if (endOffset > length) endOffset = length;
    if (beginOffset == length || endOffset <= beginOffset) return;
    appendBytes(text.c_str() + beginOffset, endOffset - beginOffset);
}

// Zero is left out, since a NUL would end the text for its readers. The size of cp selects one to
// four bytes: 0x20AC is below 0x10000 and becomes E2 82 AC, from the bit groups 2, 2 and 0x2C.
void StringBuilder::appendCodePoint(int32_t cp) {
    if (cp <= 0 || cp > 0x10FFFF) return;
    if (cp < 0x80) {
        append(static_cast<char>(cp));
    } else if (cp < 0x800) {
        append(static_cast<char>(0xC0 + cp / 64));
        append(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        append(static_cast<char>(0xE0 + (cp >> 12)));
        append(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        append(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        append(static_cast<char>(0xF0 + (cp >> 18)));
        append(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        append(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        append(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// The builder keeps no code-point count, so the bytes are counted here. The caller owns the new
// String, which has its own copy of the text.
String* StringBuilder::toString() const {
    const int32_t n = m_length - 1;
    return new String(m_buffer, n, String::countCodePoints(m_buffer, n));
}
