/*
 * Stores text as UTF-8 bytes, inside the object or in a heap buffer, and addresses it by
 * code-point index. Copied and joined text goes through assignJoined, which picks the storage,
 * copes with input from the String's own buffer and resets the cursor; moves take over the storage
 * instead. A table-driven automaton is behind countCodePoints and decodeAt, and the index-based
 * reads walk with decodeAt from a cached position, the cursor. m_byteLength decides whether the
 * storage union holds bytes or a pointer, so length and storage have to change together.
 */
#include "foundation/text/String.h"

#include "foundation/system/Debugger.h"
#include "foundation/text/StringBuilder.h"

#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// UTF-8 validating automaton: byte classes and a transition table over the
// states below (numbered 0..8, the table holds state * 12 so that the
// accept and reject states read 0 and 12).
enum Utf8State : uint8_t {
    kAccept = 0,
    kReject = 1,
    kNeed1 = 2,     // one continuation byte left
    kNeed2 = 3,     // two continuation bytes left
    kAfterE0 = 4,   // A0..BF, then one more
    kAfterED = 5,   // 80..9F, then one more (no surrogates)
    kNeed3 = 6,     // three continuation bytes left (F1..F3)
    kAfterF0 = 7,   // 90..BF, then two more
    kAfterF4 = 8,   // 80..8F, then two more (nothing above U+10FFFF)
    kStateCount = 9
};

enum ByteClass : uint8_t {
    kAscii,
    kCont80, // 80..8F
    kCont90, // 90..9F
    kContA0, // A0..BF
    kLead2,  // C2..DF
    kLeadE0,
    kLead3,  // E1..EC, EE, EF
    kLeadED,
    kLeadF0,
    kLead4,  // F1..F3
    kLeadF4,
    kInvalid, // C0, C1, F5..FF
    kClassCount
};

// The tests run upwards and each relies on those before it: E0 and ED have to be picked out before
// b < 0xF0 would take them as kLead3. C0 and C1 are invalid because they could start only overlong
// forms of ASCII.
constexpr uint8_t classOf(int b) {
    if (b < 0x80) return kAscii;
    if (b < 0x90) return kCont80;
    if (b < 0xA0) return kCont90;
    if (b < 0xC0) return kContA0;
    if (b < 0xC2) return kInvalid;
    if (b < 0xE0) return kLead2;
    if (b == 0xE0) return kLeadE0;
    if (b == 0xED) return kLeadED;
    if (b < 0xF0) return kLead3;
    if (b == 0xF0) return kLeadF0;
    if (b < 0xF4) return kLead4;
    if (b == 0xF4) return kLeadF4;
    return kInvalid;
}

// Returns the plain state number; makeTables does the scaling. The kAfter states check the
// narrower range of the second byte and then join the ordinary countdown. kReject falls to the
// default, so it leads only to itself.
constexpr uint8_t nextState(int state, int cls) {
    const bool cont = cls == kCont80 || cls == kCont90 || cls == kContA0;
    switch (state) {
    case kAccept:
        switch (cls) {
        case kAscii: return kAccept;
        case kLead2: return kNeed1;
        case kLeadE0: return kAfterE0;
        case kLead3: return kNeed2;
        case kLeadED: return kAfterED;
        case kLeadF0: return kAfterF0;
        case kLead4: return kNeed3;
        case kLeadF4: return kAfterF4;
        default: return kReject;
        }
    case kNeed1: return cont ? kAccept : kReject;
    case kNeed2: return cont ? kNeed1 : kReject;
    case kNeed3: return cont ? kNeed2 : kReject;
    case kAfterE0: return cls == kContA0 ? kNeed1 : kReject;
    case kAfterED: return cls == kCont80 || cls == kCont90 ? kNeed1 : kReject;
    case kAfterF0: return cls == kCont90 || cls == kContA0 ? kNeed2 : kReject;
    case kAfterF4: return cls == kCont80 ? kNeed2 : kReject;
    default: return kReject;
    }
}

struct Utf8Tables {
    uint8_t byteClass[256];
    uint8_t transition[kStateCount * 12]; // [state * 12 + class] -> next state * 12
};

// Evaluated at compile time to fill kUtf8. The largest scaled state is 8 * 12 = 96, which fits in
// a uint8_t; added states or columns must keep that product below 256.
constexpr Utf8Tables makeTables() {
    Utf8Tables t{};
    for (int b = 0; b < 256; ++b) t.byteClass[b] = classOf(b);
    for (int s = 0; s < kStateCount; ++s)
        for (int c = 0; c < 12; ++c)
            t.transition[s * 12 + c] = static_cast<uint8_t>(c < kClassCount ? nextState(s, c) * 12 : kReject * 12);
    return t;
}

constexpr Utf8Tables kUtf8 = makeTables();
constexpr uint32_t kAcceptState = 0;
constexpr uint32_t kRejectState = 12;

// The state is already a row offset, so adding the class gives the table index without a
// multiplication. For E2 82 AC the state goes 0, 36, 24, 0: two bytes left, one left, accepted.
inline uint32_t step(uint32_t state, uint8_t byte) {
    return kUtf8.transition[state + kUtf8.byteClass[byte]];
}

constexpr int32_t kReplacement = 0xFFFD;
constexpr int32_t kMaxLength = INT32_MAX - 1; // leaves room for the NUL

int32_t boundedLength(const char* text) {
    if (text == nullptr) return 0;
    const size_t n = strlen(text);
    return n > static_cast<size_t>(kMaxLength) ? kMaxLength : static_cast<int32_t>(n);
}

int32_t boundedLength(const char* text, int32_t maxBytes) {
    if (text == nullptr || maxBytes <= 0) return 0;
    const void* nul = memchr(text, 0, static_cast<size_t>(maxBytes));
    return nul ? static_cast<int32_t>(static_cast<const char*>(nul) - text) : maxBytes;
}

// Tests the half-open ranges [p, p + n) and [begin, begin + size). The addresses are compared as
// integers because the order of pointers into unrelated objects is unspecified. With n = 0 nothing
// overlaps, which also covers a null p.
bool overlaps(const char* p, int32_t n, const char* begin, int32_t size) {
    const auto a = reinterpret_cast<uintptr_t>(p);
    const auto b = reinterpret_cast<uintptr_t>(begin);
    return n > 0 && a < b + static_cast<uintptr_t>(size) && b < a + static_cast<uintptr_t>(n);
}

} // namespace

// The do loop runs at least once, so 0 gives one digit. 307 is written as 7, then 0, then 3, each
// in front of the last. No NUL is added, and the largest uint64_t needs 20 bytes before end.
char* String::writeDecimalBackward(char* end, uint64_t magnitude) {
    do {
        *--end = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    return end;
}

int32_t String::countCodePoints(const char* bytes, int32_t maxBytes) {
    if (bytes == nullptr) return 0;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes);
    uint32_t state = kAcceptState;
    int32_t count = 0;
    for (int32_t i = 0; i < maxBytes && p[i] != 0; ++i) {
        state = step(state, p[i]);
        // A code point is counted at the byte that completes it, so a sequence cut off at the end
        // adds nothing. The reject state is never left: C3 41 42 counts 2, one for 41 and one for
        // 42.
        if (state == kAcceptState || state == kRejectState) ++count;
    }
    return count;
}

int32_t String::decodeAt(const char* bytes, int32_t byteLength, int32_t& offset) {
    if (offset < 0 || offset >= byteLength) return -1;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes);
    const uint8_t lead = p[offset];
    if (lead < 0x80) {
        ++offset;
        return lead;
    }
    uint32_t state = step(kAcceptState, lead);
    int32_t i = offset + 1;
    // A byte that cannot start a sequence, such as a lone continuation byte, is consumed by
    // itself, so a caller's loop still moves on.
    if (state == kRejectState) {
        offset = i;
        return kReplacement;
    }
    // Payload bits of the lead byte: 5, 4 or 3 for two-, three- and four-byte forms.
    int32_t value = lead & (lead >= 0xF0 ? 0x07 : lead >= 0xE0 ? 0x0F : 0x1F);
    while (i < byteLength) {
        const uint8_t b = p[i++];
        state = step(state, b);
        if (state == kRejectState) {
            offset = i;
            return kReplacement;
        }
        // Each continuation byte adds its low six bits: C3 A9 starts with 3 and becomes (3 << 6) |
        // 0x29 = 0xE9.
        value = (value << 6) | (b & 0x3F);
        if (state == kAcceptState) {
            offset = i;
            return value;
        }
    }
    offset = byteLength;
    return kReplacement;
}

String::String() : m_codePointLength(0), m_byteLength(0), m_storage{}, m_cursorByteOffset(0), m_cursorIndex(0) {}

String::String(const char* text) : String() {
    const int32_t n = boundedLength(text);
    assign(text, n, countCodePoints(text, n));
}

String::String(const char* text, int32_t maxBytes) : String() {
    const int32_t n = boundedLength(text, maxBytes);
    assign(text, n, countCodePoints(text, n));
}

String::String(const char* bytes, int32_t byteCount, int32_t codePointCount) : String() {
    if (bytes == nullptr || byteCount <= 0) return;
    if (byteCount > kMaxLength) byteCount = kMaxLength;
    // assignJoined reads a negative count as a request to count, so it is raised to 0 here and no
    // scan takes place.
    assign(bytes, byteCount, codePointCount < 0 ? 0 : codePointCount);
}

String::String(const String& other) : String() {
    assign(other.c_str(), other.m_byteLength, other.m_codePointLength);
}

// Takes over the inline bytes or the heap pointer as they are, and the cursor with them, since the
// text is the same. The source must end with length 0, or its destructor would delete the same
// buffer.
String::String(String&& other) noexcept
    : m_codePointLength(other.m_codePointLength), m_byteLength(other.m_byteLength), m_storage(other.m_storage),
      m_cursorByteOffset(other.m_cursorByteOffset), m_cursorIndex(other.m_cursorIndex) {
    other.m_codePointLength = 0;
    other.m_byteLength = 0;
    other.m_storage = Storage{};
    other.resetCursor();
}

String::String(const String& first, const String& second) : String() {
    assignJoined(first.c_str(), first.m_byteLength, second.c_str(), second.m_byteLength,
                 first.m_codePointLength + second.m_codePointLength);
}

String::String(const String& first, const char* second) : String() {
    const int32_t n = boundedLength(second);
    assignJoined(first.c_str(), first.m_byteLength, second, n, -1);
}

String::String(const char* first, const String& second) : String() {
    const int32_t n = boundedLength(first);
    assignJoined(first, n, second.c_str(), second.m_byteLength, -1);
}

String::~String() {
    // This has to come before the length is cleared: release reads m_byteLength to tell a heap
    // pointer from inline bytes.
    release();
    m_codePointLength = 0;
    m_byteLength = 0;
    m_storage.heap = nullptr;
    resetCursor();
}

String& String::operator=(const String& other) {
    if (this != &other) assign(other.c_str(), other.m_byteLength, other.m_codePointLength);
    return *this;
}

String& String::operator=(String&& other) noexcept {
    // Moving onto itself has to be skipped, because release would delete the very buffer about to
    // be taken over.
    if (this != &other) {
        release();
        m_codePointLength = other.m_codePointLength;
        m_byteLength = other.m_byteLength;
        m_storage = other.m_storage;
        resetCursor();
        other.m_codePointLength = 0;
        other.m_byteLength = 0;
        other.m_storage = Storage{};
        other.resetCursor();
    }
    return *this;
}

String& String::operator=(const char* text) {
    if (text == nullptr) {
        release();
        m_codePointLength = 0;
        m_byteLength = 0;
        m_storage = Storage{};
        resetCursor();
        return *this;
    }
    const int32_t n = boundedLength(text);
    assign(text, n, countCodePoints(text, n));
    return *this;
}

String& String::operator+=(const String& other) {
    const uint16_t cursorOffset = m_cursorByteOffset;
    const uint16_t cursorIndex = m_cursorIndex;
    assignJoined(c_str(), m_byteLength, other.c_str(), other.m_byteLength,
                 m_codePointLength + other.m_codePointLength);
    // Appending leaves every earlier position where it was.
    m_cursorByteOffset = cursorOffset;
    m_cursorIndex = cursorIndex;
    return *this;
}

// Frees a heap buffer but leaves m_byteLength as it was, so the caller must set both length and
// storage before the String is read again.
void String::release() {
    if (!isInline(m_byteLength)) {
        delete[] m_storage.heap;
        m_storage.heap = nullptr;
    }
}

// Copies bytes in (they may lie inside this String's own storage), reusing the
// storage when it is of the same kind and large enough.
void String::assign(const char* bytes, int32_t byteLength, int32_t codePointLength) {
    assignJoined(bytes, byteLength, nullptr, 0, codePointLength);
}

// Sets the String to a then b. A negative codePointLength means: count them.
void String::assignJoined(const char* a, int32_t aLength, const char* b, int32_t bLength, int32_t codePointLength) {
    if (aLength < 0 || a == nullptr) aLength = 0;
    if (bLength < 0 || b == nullptr) bLength = 0;
    const int64_t total = static_cast<int64_t>(aLength) + bLength;
    if (total > kMaxLength) {
        Debugger::error("String: text too long");
        // Both pieces are dropped when the sum is too long, which leaves an empty String and not a
        // shortened one.
        aLength = 0;
        bLength = 0;
        codePointLength = 0;
    }
    const int32_t length = aLength + bLength;
    // No capacity is stored, so the current length is all that is known of the heap buffer's size.
    // Shrinking from 20 to 10 bytes reuses the buffer, but growing back to 15 allocates, because
    // only 10 are known to fit.
    const bool reuse = m_byteLength >= length && isInline(m_byteLength) == isInline(length);
    char* own = writableBytes();
    const int32_t ownSize = m_byteLength + 1;
    const bool aliased = overlaps(a, aLength, own, ownSize) || overlaps(b, bLength, own, ownSize);

    if (reuse && !aliased) {
        if (aLength > 0) memcpy(own, a, static_cast<size_t>(aLength));
        if (bLength > 0) memcpy(own + aLength, b, static_cast<size_t>(bLength));
        own[length] = 0;
    } else if (isInline(length)) {
        // The sources may lie in the storage that is about to be released or overwritten, so the
        // text is first put together in a local array. The array is zeroed, which supplies the NUL
        // for any length up to 7.
        char joined[INLINE_CAPACITY + 1] = {};
        if (aLength > 0) memcpy(joined, a, static_cast<size_t>(aLength));
        if (bLength > 0) memcpy(joined + aLength, b, static_cast<size_t>(bLength));
        release();
        memcpy(m_storage.bytes, joined, sizeof joined);
    } else {
        // The new buffer is filled before release for the same reason. If the allocation throws,
        // the String has not been touched.
        char* buffer = new char[static_cast<size_t>(length) + 1];
        if (aLength > 0) memcpy(buffer, a, static_cast<size_t>(aLength));
        if (bLength > 0) memcpy(buffer + aLength, b, static_cast<size_t>(bLength));
        buffer[length] = 0;
        release();
        m_storage.heap = buffer;
    }
    // The length is stored after release, which needs the old one, and before c_str() in the next
    // step, which needs the new one.
    m_byteLength = length;
    m_codePointLength = codePointLength >= 0 ? codePointLength : countCodePoints(c_str(), length);
    resetCursor();
}

bool String::equals(const String& other) const {
    return m_byteLength == other.m_byteLength && memcmp(c_str(), other.c_str(), static_cast<size_t>(m_byteLength)) == 0;
}

bool String::equalsIgnoreCase(const char* text) const {
    // strcasecmp folds single bytes by the current locale and stops at the first NUL; in the C
    // locale only ASCII letters match across case.
    return text != nullptr && strcasecmp(c_str(), text) == 0;
}

bool String::startsWith(const char* text) const {
    if (text == nullptr) return false;
    const size_t n = strlen(text);
    return static_cast<size_t>(m_byteLength) >= n && memcmp(c_str(), text, n) == 0;
}

// The cursor fields have 16 bits. A position beyond 65535 is not stored and the earlier one stays,
// which is still a valid place to start but makes later walks longer.
void String::moveCursor(int32_t byteOffset, int32_t index) const {
    if (byteOffset >= 0 && byteOffset < 65536 && index >= 0 && index < 65536) {
        m_cursorByteOffset = static_cast<uint16_t>(byteOffset);
        m_cursorIndex = static_cast<uint16_t>(index);
    }
}

int32_t String::byteOffsetOf(int32_t index) const {
    if (index < m_cursorIndex) resetCursor();
    int32_t offset = m_cursorByteOffset;
    int32_t j = m_cursorIndex;
    const char* bytes = c_str();
    while (j < index && offset < m_byteLength) {
        decodeAt(bytes, m_byteLength, offset);
        ++j;
    }
    moveCursor(offset, j);
    return offset;
}

int32_t String::codePointAt(int32_t index) const {
    if (index < 0) return 0;
    if (index < m_cursorIndex) resetCursor();
    int32_t offset = m_cursorByteOffset;
    int32_t j = m_cursorIndex;
    const char* bytes = c_str();
    for (;;) {
        const int32_t start = offset;
        const int32_t cp = decodeAt(bytes, m_byteLength, offset);
        if (cp < 0) return 0;
        if (j == index) {
            // The cursor rests on the start of the code point just read, so reading the same index
            // again takes one decode and the next index two.
            moveCursor(start, j);
            return cp;
        }
        ++j;
    }
}

int32_t String::indexOf(const String& target) const {
    return indexOf(target, 0);
}

int32_t String::indexOf(const String& target, int32_t fromIndex) const {
    // The scan begins at the cursor, which therefore must not lie beyond fromIndex; code points
    // between the two are decoded only to be stepped over.
    if (fromIndex < m_cursorIndex) resetCursor();
    if (m_codePointLength < fromIndex) return -1;
    if (target.m_byteLength == 0) return fromIndex;

    const int32_t targetLength = target.m_codePointLength;
    const int32_t first = target.codePointAt(0);
    int32_t expected = first;
    int32_t matched = 0;
    int32_t result = -1;
    int32_t offset = m_cursorByteOffset;
    int32_t j = m_cursorIndex;
    const char* bytes = c_str();
    for (;; ++j) {
        const int32_t start = offset;
        const int32_t h = decodeAt(bytes, m_byteLength, offset);
        if (h < 0) break;
        if (j < fromIndex || h != expected) {
            if (matched > 0 && h == first) {
                // Restart here without going back; the expected code point stays.
                result = j;
                matched = 1;
            } else if (matched > 0) {
                expected = first;
                matched = 0;
            }
        } else {
            if (matched == 0) result = j;
            ++matched;
            if (matched >= targetLength) {
                // The cursor rests on the last matched code point, so a search that goes on behind
                // the match, as in replace, need not start over. Looking for "nan" in "banana"
                // returns 2 and leaves the cursor at index 4.
                moveCursor(start, j);
                return result;
            }
            expected = target.codePointAt(matched);
        }
    }
    return -1;
}

String String::substring(int32_t beginIndex, int32_t endIndex) const {
    if (beginIndex < 0 || beginIndex > m_codePointLength) {
        Debugger::error(format("String::substring invalid beginIndex %d/%d", beginIndex, m_codePointLength));
        return String();
    }
    if (beginIndex == m_codePointLength) return String();
    if (endIndex > m_codePointLength) endIndex = m_codePointLength;
    if (endIndex <= beginIndex) return String();

    // The begin offset is found first so that the second walk can go on from the cursor. In the
    // bytes 68 C3 A9 6C 6C 6F, indexes 1 and 3 give offsets 1 and 4: three bytes, two code points.
    const int32_t beginOffset = byteOffsetOf(beginIndex);
    const int32_t endOffset = byteOffsetOf(endIndex);
    return String(c_str() + beginOffset, endOffset - beginOffset, endIndex - beginIndex);
}

// Every path returns a new String, the error path too. The offsets are used as given, even inside
// a sequence, and the code points of the piece are counted afresh.
String* String::byteOffsetSubstring(int32_t beginOffset, int32_t endOffset) const {
    if (beginOffset < 0 || beginOffset > m_byteLength) {
        Debugger::error(format("String::byteOffsetSubstring invalid beginOffset %d/%d", beginOffset, m_byteLength));
        return new String();
    }
    if (endOffset > m_byteLength) endOffset = m_byteLength;
    if (beginOffset == m_byteLength || endOffset <= beginOffset) return new String();
    const char* bytes = c_str() + beginOffset;
    const int32_t n = endOffset - beginOffset;
    return new String(bytes, n, countCodePoints(bytes, n));
}

String String::replace(const String& target, const String& replacement) const {
    // Leaves room for one replacement that is longer than the target; further ones make the
    // builder grow. A 100-byte text with a 2-byte target and a 5-byte replacement starts at 105.
    // The sum stays in 64 bits until it has been limited.
    int64_t capacity = static_cast<int64_t>(m_byteLength) + 2;
    if (replacement.m_byteLength > target.m_byteLength) capacity += replacement.m_byteLength - target.m_byteLength;
    if (capacity < 16) capacity = 16;
    if (capacity > kMaxLength) capacity = kMaxLength;
    StringBuilder builder(static_cast<int32_t>(capacity));

    // An empty target puts the replacement before the text and after each code point: "ab" with
    // "-" gives "-a-b-".
    const bool emptyTarget = target.m_byteLength == 0;
    // A target of only a truncated sequence counts no code points; still step
    // past each match so that the loop ends.
    const int32_t step = emptyTarget || target.m_codePointLength < 1 ? 1 : target.m_codePointLength;
    // Appends the code points [begin, end) as StringBuilder::append does, but
    // finds their offsets with a walker of its own: the ranges only move
    // forward, so the whole replace stays linear while indexOf keeps the cursor.
    int32_t walkOffset = 0;
    int32_t walkIndex = 0;
    auto offsetOf = [&](int32_t index) {
        if (index < walkIndex) walkOffset = walkIndex = 0;
        for (; walkIndex < index && walkOffset < m_byteLength; ++walkIndex) decodeAt(c_str(), m_byteLength, walkOffset);
        return walkOffset;
    };
    auto appendRange = [&](int32_t begin, int32_t end) {
        if (begin < 0 || begin > m_codePointLength) {
            Debugger::error(format("StringBuilder::append invalid start %d/%d", begin, m_codePointLength));
            return;
        }
        if (end > m_codePointLength) end = m_codePointLength;
        if (begin == m_codePointLength || end <= begin) return;
        const int32_t beginOffset = offsetOf(begin);
        builder.byteOffsetAppend(*this, beginOffset, offsetOf(end));
    };

    if (emptyTarget) builder.append(replacement);
    int32_t e = 0;
    for (;;) {
        const int32_t g = indexOf(target, e);
        // For an empty target indexOf returns e itself, even at the end, so the comparison with
        // the length is what ends the loop.
        if (g == -1 || e == m_codePointLength) break;
        appendRange(e, emptyTarget ? g + 1 : g);
        builder.append(replacement);
        // The search goes on behind the match, so matches do not overlap: "aaa" with "aa" replaced
        // by "b" gives "ba".
        e = g + step;
    }
    appendRange(e, m_codePointLength);
    const char* bytes = builder.getBytes();
    const int32_t n = builder.getByteLength();
    return String(bytes, n, countCodePoints(bytes, n));
}

// Each byte is replaced by one byte, so the copy can be changed in place at the same length. In
// the C locale only A to Z change, and the bytes of longer sequences stay as they are.
String String::toLowerCase() const {
    String copy(*this);
    char* bytes = copy.writableBytes();
    for (int32_t i = 0; i < copy.m_byteLength; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b != 127) bytes[i] = static_cast<char>(tolower(b));
    }
    return copy;
}

String String::toUpperCase() const {
    String copy(*this);
    char* bytes = copy.writableBytes();
    for (int32_t i = 0; i < copy.m_byteLength; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b != 127) bytes[i] = static_cast<char>(toupper(b));
    }
    return copy;
}

String String::format(const char* format, ...) {
    char buffer[1024];
    buffer[0] = 0;
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        const int written = vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        if (written < 0) buffer[0] = 0;
    }
    buffer[sizeof buffer - 1] = 0;
    return String(buffer);
}

String String::valueOf(int32_t value) {
    // Negating INT32_MIN would overflow, so it has to be handled before the general case.
    if (value == INT32_MIN) return String("-2147483648");
    char text[16];
    char* end = text + sizeof text;
    char* p = String::writeDecimalBackward(end, static_cast<uint64_t>(value < 0 ? -value : value));
    if (value < 0) *--p = '-';
    const auto n = static_cast<int32_t>(end - p);
    // The digits have no NUL after them, so the length is passed; as they are ASCII, it is also
    // the code-point count. For -42 the sign follows 2 and 4, and n is 3.
    return String(p, n, n);
}

String String::valueOf(int64_t value) {
    if (value == INT64_MIN) return String("-9223372036854775808");
    char text[24];
    char* end = text + sizeof text;
    char* p = String::writeDecimalBackward(end, static_cast<uint64_t>(value < 0 ? -value : value));
    if (value < 0) *--p = '-';
    const auto n = static_cast<int32_t>(end - p);
    return String(p, n, n);
}

// The two Strings are built on the first call and shared by all callers, cursor included.
const String& String::valueOf(bool value) {
    static const String kTrue("true");
    static const String kFalse("false");
    return value ? kTrue : kFalse;
}

String operator+(const String& first, const String& second) {
    return String(first, second);
}

String operator+(const String& first, const char* second) {
    return String(first, second);
}

String operator+(const char* first, const String& second) {
    return String(first, second);
}
