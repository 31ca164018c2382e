/*
 * Serialises values into a growable buffer and parses them back through one shared offset. A typed
 * write first passes its value to ChecksumEncoder, then reserves room, stores the bytes and raises
 * the written end; a read takes its bytes through one bounds check that flags a sticky error when
 * data runs out. Booleans are packed through the bit index, which other typed values reset, so
 * reads must follow the order and types of the writes. To read back what was written, rewind with
 * resetOffset() first.
 */
#include "codec/ByteStream.h"
#include "codec/LogicLongCodec.h"

#include <cstring>
#include <limits>

#include "foundation/system/Debugger.h"
#include "foundation/util/LogicLong.h"
#include "foundation/text/String.h"

// A capacity of zero or less allocates nothing; the buffer stays null until the first write
// reserves room.
ByteStream::ByteStream(int32_t capacity)
    : m_offset(0),
      m_length(0),
      m_bitIndex(0),
      m_buffer(nullptr),
      m_capacity(0),
      m_stringFilter(nullptr),
      m_writtenEnd(0),
      m_readError(false),
      m_writeError(false)
{
    if (capacity > 0) {
        m_buffer = new uint8_t[static_cast<size_t>(capacity)]();
        m_capacity = capacity;
    }
}

// The length marks how far reads may go, while the written end stays 0 because nothing has been
// written yet.
ByteStream::ByteStream(const uint8_t* data, int32_t length) : ByteStream(0)
{
    if (data != nullptr && length > 0) {
        m_buffer = new uint8_t[static_cast<size_t>(length)];
        std::memcpy(m_buffer, data, static_cast<size_t>(length));
        m_capacity = length;
        m_length = length;
    }
}

ByteStream::~ByteStream()
{
    delete[] m_buffer;
    if (m_stringFilter != nullptr) {
        m_stringFilter->release();
    }
}

// Pointers are nulled after being freed, so the destructor can still run afterwards without
// freeing them twice.
void ByteStream::destruct()
{
    ChecksumEncoder::destruct();
    delete[] m_buffer;
    m_buffer = nullptr;
    if (m_stringFilter != nullptr) {
        m_stringFilter->release();
        m_stringFilter = nullptr;
    }
    m_offset = 0;
    m_length = 0;
    m_bitIndex = 0;
    m_capacity = 0;
    m_writtenEnd = 0;
    m_readError = false;
    m_writeError = false;
}

bool ByteStream::isChecksumOnly() const
{
    return false;
}

bool ByteStream::isByteStream() const
{
    return true;
}

// ---- buffer management ----------------------------------------------------

void ByteStream::ensureCapacity(int32_t n)
{
    if (n > 0) {
        reserve(n);
    }
}

// Example of normal growth: capacity 10, offset 8 and n 4 need 12 bytes, so the new capacity is 10
// + 4 + 100 = 114. With capacity 0 and an offset of 500, the first sum gives only 104, so 504 +
// 100 = 604 is used instead.
bool ByteStream::reserve(int64_t n)
{
    const int64_t needed = static_cast<int64_t>(m_offset) + n;
    if (needed <= m_capacity) {
        return true;
    }
    // Normal growth leaves 100 bytes of slack; an offset moved past the
    // buffer still gets room for the bytes in between.
    int64_t capacity = static_cast<int64_t>(m_capacity) + n + 100;
    if (capacity < needed) {
        capacity = needed + 100;
    }
    // The sums are done in 64 bits so that they cannot wrap before this test. On refusal the
    // buffer and offset stay as they were, and the caller must skip its store.
    if (capacity > std::numeric_limits<int32_t>::max()) {
        m_writeError = true;
        return false;
    }
    auto* buffer = new uint8_t[static_cast<size_t>(capacity)];
    const int32_t keep = m_offset < m_capacity ? m_offset : m_capacity;
    if (keep > 0) {
        std::memcpy(buffer, m_buffer, static_cast<size_t>(keep));
    }
    // Bytes not yet written read as zeros, never as stale memory.
    std::memset(buffer + keep, 0, static_cast<size_t>(capacity - keep));
    delete[] m_buffer;
    m_buffer = buffer;
    m_capacity = static_cast<int32_t>(capacity);
    return true;
}

// The written end only rises here, so rewinding and overwriting a few early bytes does not shorten
// the readable data.
void ByteStream::advanceWritten()
{
    if (m_offset > m_writtenEnd) {
        m_writtenEnd = m_offset;
    }
}

void ByteStream::setByteArray(uint8_t* bytes, int32_t length)
{
    // Handing back the buffer already held must not free it, since it is about to be kept.
    if (bytes != m_buffer) {
        delete[] m_buffer;
    }
    m_buffer = bytes;
    m_capacity = bytes != nullptr && length > 0 ? length : 0;
    m_length = m_capacity;
    m_offset = 0;
    m_bitIndex = 0;
    m_writtenEnd = 0;
    m_readError = false;
}

uint8_t* ByteStream::releaseByteArray()
{
    uint8_t* bytes = m_buffer;
    m_buffer = nullptr;
    m_capacity = 0;
    m_length = 0;
    m_writtenEnd = 0;
    return bytes;
}

int32_t ByteStream::getLength() const
{
    const int32_t end = m_length > m_writtenEnd ? m_length : m_writtenEnd;
    return m_offset > end ? m_offset : end;
}

// An offset beyond the buffer is clamped, so the result is at most one past the last byte and must
// not be read through without checking getBytesLeft().
const uint8_t* ByteStream::getDataPointer() const
{
    if (m_buffer == nullptr) {
        return nullptr;
    }
    return m_buffer + (m_offset < m_capacity ? m_offset : m_capacity);
}

// A negative offset becomes 0 and a bit index outside 0..7 becomes 0. An offset past the buffer is
// accepted: a later write grows to reach it, and a later read fails.
void ByteStream::setOffset(int32_t offset, int32_t bitIndex)
{
    m_offset = offset > 0 ? offset : 0;
    m_bitIndex = bitIndex >= 0 && bitIndex < 8 ? bitIndex : 0;
}

void ByteStream::resetOffset()
{
    m_offset = 0;
    m_bitIndex = 0;
}

void ByteStream::setStringFilter(StringFilter* filter)
{
    if (m_stringFilter != nullptr && m_stringFilter != filter) {
        m_stringFilter->release();
    }
    m_stringFilter = filter;
}

// ---- writes -----------------------------------------------------------------

void ByteStream::writeIntToByteArray(int32_t value)
{
    // Ends any shared boolean byte, so the next boolean opens a fresh one.
    m_bitIndex = 0;
    if (!reserve(4)) {
        return;
    }
    const auto bits = static_cast<uint32_t>(value);
    uint8_t* out = m_buffer + m_offset;
    out[0] = static_cast<uint8_t>(bits >> 24);
    out[1] = static_cast<uint8_t>(bits >> 16);
    out[2] = static_cast<uint8_t>(bits >> 8);
    out[3] = static_cast<uint8_t>(bits);
    m_offset += 4;
    advanceWritten();
}

// Packs up to eight booleans into one byte, lowest bit first. The first one stores a zero byte and
// moves the offset past it, so later ones set their bit at m_offset - 1. Writing true, false, true
// gives 0x05; after the eighth the index wraps to 0 and the next boolean starts a new byte.
void ByteStream::writeBoolean(bool value)
{
    ChecksumEncoder::writeBoolean(value);
    // A bit index left over from setOffset() may point at no stored byte.
    if (m_bitIndex != 0 && (m_offset <= 0 || m_offset > m_capacity)) {
        m_bitIndex = 0;
    }
    if (m_bitIndex == 0) {
        if (!reserve(1)) {
            return;
        }
        m_buffer[m_offset++] = 0;
        advanceWritten();
    }
    if (value) {
        m_buffer[m_offset - 1] = static_cast<uint8_t>(m_buffer[m_offset - 1] | (1u << m_bitIndex));
    }
    m_bitIndex = (m_bitIndex + 1) & 7;
}

void ByteStream::writeInt(int32_t value)
{
    ChecksumEncoder::writeInt(value);
    writeIntToByteArray(value);
}

void ByteStream::writeByte(int32_t value)
{
    ChecksumEncoder::writeByte(value);
    m_bitIndex = 0;
    if (reserve(1)) {
        m_buffer[m_offset++] = static_cast<uint8_t>(value);
        advanceWritten();
    }
}

// Keeps the low 16 bits. -2 is stored as FF FE, which readInt16() returns as -2 and
// readUnsignedShort() as 65534.
void ByteStream::writeShort(int32_t value)
{
    ChecksumEncoder::writeShort(value);
    m_bitIndex = 0;
    if (reserve(2)) {
        m_buffer[m_offset] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> 8);
        m_buffer[m_offset + 1] = static_cast<uint8_t>(value);
        m_offset += 2;
        advanceWritten();
    }
}

// Keeps the low 24 bits, so only -8388608..8388607 survives the round trip through readInt24().
void ByteStream::writeInt24(int32_t value)
{
    ChecksumEncoder::writeInt24(value);
    m_bitIndex = 0;
    if (reserve(3)) {
        const auto bits = static_cast<uint32_t>(value);
        m_buffer[m_offset] = static_cast<uint8_t>(bits >> 16);
        m_buffer[m_offset + 1] = static_cast<uint8_t>(bits >> 8);
        m_buffer[m_offset + 2] = static_cast<uint8_t>(bits);
        m_offset += 3;
        advanceWritten();
    }
}

// Stores 1 to 5 bytes: 6 value bits in the first, 7 in each of the next three and 4 in the last,
// with bit 7 of the first four saying that another byte follows. 64 needs two bytes, 80 01; -1
// fits in one, 7F.
void ByteStream::writeVInt(int32_t value)
{
    ChecksumEncoder::writeVInt(value);
    m_bitIndex = 0;
    // Reserves the longest form up front, so the stores below need no further checks; the offset
    // advances only by the bytes used.
    if (!reserve(5)) {
        return;
    }
    // The sign travels in bit 6 of the first byte; the groups are plain
    // two's-complement bits, so a negative value's groups are mostly ones.
    int32_t count;
    if (value >= 0) {
        count = value < 64 ? 1 : value < 8192 ? 2 : value < 1048576 ? 3 : value < 134217728 ? 4 : 5;
    } else {
        // The one-byte range stops at -63, so -64 takes two bytes, C0 7F. The other negative
        // limits also stop one short of the power of two.
        count = value >= -63 ? 1 : value >= -8191 ? 2 : value >= -1048575 ? 3 : value >= -134217727 ? 4 : 5;
    }
    const auto bits = static_cast<uint32_t>(value);
    uint8_t* out = m_buffer + m_offset;
    out[0] = static_cast<uint8_t>((bits & 0x3Fu) | (value < 0 ? 0x40u : 0u) | (count > 1 ? 0x80u : 0u));
    for (int32_t i = 1; i < count; ++i) {
        if (i == 4) {
            // Only bits 27 to 30 are left for the fifth byte. Bit 31 is the sign, which the first
            // byte already carries.
            out[4] = static_cast<uint8_t>((bits >> 27) & 0x0Fu);
        } else {
            const uint32_t group = (bits >> (6 + 7 * (i - 1))) & 0x7Fu;
            out[i] = static_cast<uint8_t>(group | (i + 1 < count ? 0x80u : 0u));
        }
    }
    m_offset += count;
    advanceWritten();
}

// The high word goes first. The halves use the write without a checksum step, so the value enters
// the checksum once, as a long.
void ByteStream::writeLong(int64_t value)
{
    ChecksumEncoder::writeLong(value);
    const auto bits = static_cast<uint64_t>(value);
    writeIntToByteArray(static_cast<int32_t>(static_cast<uint32_t>(bits >> 32)));
    writeIntToByteArray(static_cast<int32_t>(static_cast<uint32_t>(bits)));
}

void ByteStream::writeBytes(const uint8_t* bytes, int32_t length)
{
    ChecksumEncoder::writeBytes(bytes, length);
    if (bytes == nullptr || length < 0) {
        // A prefix of -1 stands for a null array and keeps it distinct from an empty one, whose
        // prefix is 0.
        writeIntToByteArray(-1);
        return;
    }
    m_bitIndex = 0;
    // Prefix and content are reserved together, so a refused write does not leave a prefix without
    // its bytes. Widening first keeps length + 4 from overflowing.
    if (!reserve(static_cast<int64_t>(length) + 4)) {
        return;
    }
    writeIntToByteArray(length);
    if (length > 0) {
        std::memcpy(m_buffer + m_offset, bytes, static_cast<size_t>(length));
    }
    m_offset += length;
    advanceWritten();
}

void ByteStream::writeRawBytes(const uint8_t* bytes, int32_t length)
{
    // Same checksum step as a byte array; the bit index is kept.
    ChecksumEncoder::writeBytes(bytes, length);
    if (bytes == nullptr || length <= 0) {
        return;
    }
    if (!reserve(length)) {
        return;
    }
    std::memcpy(m_buffer + m_offset, bytes, static_cast<size_t>(length));
    m_offset += length;
    advanceWritten();
}

// Shared tail of the string writes; the caller has already done the checksum step. An overlong
// text is replaced by the prefix -1, which readString() returns as null but readStringReference()
// flags as an error.
void ByteStream::writeStringBytes(const String& value)
{
    const int32_t length = value.getByteLength();
    if (length > MAX_STRING_BYTES) {
        Debugger::warning(String::format("ByteStream::writeString invalid string length %d", length));
        writeIntToByteArray(-1);
        return;
    }
    m_bitIndex = 0;
    if (!reserve(static_cast<int64_t>(length) + 4)) {
        return;
    }
    writeIntToByteArray(length);
    if (length > 0) {
        std::memcpy(m_buffer + m_offset, value.c_str(), static_cast<size_t>(length));
    }
    m_offset += length;
    advanceWritten();
}

void ByteStream::writeString(const String* value)
{
    ChecksumEncoder::writeString(value);
    if (value == nullptr) {
        writeIntToByteArray(-1);
        return;
    }
    writeStringBytes(*value);
}

void ByteStream::writeStringReference(const String& value)
{
    ChecksumEncoder::writeStringReference(value);
    writeStringBytes(value);
}

// The mapped text goes through writeString(), so checksum and buffer both see the result of the
// filter. Null is not offered to the filter.
void ByteStream::writeFilteredString(const String* value)
{
    if (m_stringFilter != nullptr && value != nullptr) {
        const String mapped = m_stringFilter->map(*value);
        writeString(&mapped);
        return;
    }
    writeString(value);
}

void ByteStream::writeFilteredStringReference(const String& value)
{
    if (m_stringFilter != nullptr) {
        const String mapped = m_stringFilter->map(value);
        writeStringReference(mapped);
        return;
    }
    writeStringReference(value);
}

// ---- reads ------------------------------------------------------------------

int32_t ByteStream::readableEnd() const
{
    const int32_t end = m_length > m_writtenEnd ? m_length : m_writtenEnd;
    // Capped at the capacity, so the limit never lies outside the allocated buffer.
    return end < m_capacity ? end : m_capacity;
}

int32_t ByteStream::getBytesLeft() const
{
    const int32_t left = readableEnd() - m_offset;
    return left > 0 ? left : 0;
}

// Moving to the end makes later reads of one or more bytes fail too, instead of picking up values
// from the middle of a broken field. An offset already past the end stays put.
void ByteStream::failRead()
{
    m_readError = true;
    const int32_t end = readableEnd();
    if (m_offset < end) {
        m_offset = end;
    }
}

const uint8_t* ByteStream::take(int32_t n)
{
    // Compares against the remaining count rather than adding n to the offset, which could
    // overflow for a huge length. Callers must rule out negative n first.
    if (m_offset < 0 || n > readableEnd() - m_offset) {
        failRead();
        return nullptr;
    }
    if (n == 0) {
        // An empty read still needs a non-null result, because null means failure and the buffer
        // itself may be null.
        static const uint8_t nothing = 0;
        return &nothing;
    }
    const uint8_t* at = m_buffer + m_offset;
    m_offset += n;
    return at;
}

// Reports success separately from the value, so the string reads can tell a real length of 0 from
// missing data.
bool ByteStream::readPrefix(int32_t* value)
{
    m_bitIndex = 0;
    const uint8_t* in = take(4);
    if (in == nullptr) {
        *value = 0;
        return false;
    }
    const uint32_t bits = (static_cast<uint32_t>(in[0]) << 24) | (static_cast<uint32_t>(in[1]) << 16) |
                          (static_cast<uint32_t>(in[2]) << 8) | static_cast<uint32_t>(in[3]);
    *value = static_cast<int32_t>(bits);
    return true;
}

int32_t ByteStream::readIntFromByteArray()
{
    int32_t value;
    readPrefix(&value);
    return value;
}

// Mirrors writeBoolean(): index 0 takes a new byte, and later calls test the byte just behind the
// offset. 0x05 yields true, false, true.
bool ByteStream::readBoolean()
{
    if (m_bitIndex == 0) {
        if (take(1) == nullptr) {
            return false;
        }
    } else if (m_offset <= 0 || m_offset > readableEnd()) {
        // A bit index from setOffset() with no byte behind the offset.
        failRead();
        m_bitIndex = 0;
        return false;
    }
    const bool value = ((m_buffer[m_offset - 1] >> m_bitIndex) & 1u) != 0;
    m_bitIndex = (m_bitIndex + 1) & 7;
    return value;
}

int32_t ByteStream::readInt()
{
    return readIntFromByteArray();
}

int32_t ByteStream::readByte()
{
    m_bitIndex = 0;
    const uint8_t* in = take(1);
    // The byte is read as signed, so FF gives -1.
    return in == nullptr ? 0 : static_cast<int32_t>(static_cast<int8_t>(in[0]));
}

int32_t ByteStream::readInt8()
{
    return readByte();
}

int32_t ByteStream::readUnsignedShort()
{
    m_bitIndex = 0;
    const uint8_t* in = take(2);
    return in == nullptr ? 0 : static_cast<int32_t>((static_cast<uint32_t>(in[0]) << 8) | in[1]);
}

int32_t ByteStream::readInt16()
{
    return static_cast<int32_t>(static_cast<int16_t>(static_cast<uint16_t>(readUnsignedShort())));
}

int32_t ByteStream::readInt24()
{
    m_bitIndex = 0;
    const uint8_t* in = take(3);
    if (in == nullptr) {
        return 0;
    }
    uint32_t bits = (static_cast<uint32_t>(in[0]) << 16) | (static_cast<uint32_t>(in[1]) << 8) | in[2];
    // Bit 23 is the sign: FF FF FE reads as 0xFFFFFE and is extended to 0xFFFFFFFE, which is -2.
    if ((bits & 0x800000u) != 0) {
        bits |= 0xFF000000u;
    }
    return static_cast<int32_t>(bits);
}

// Reverses writeVInt(). For 80 01, the first byte gives 0 and asks for more, and the second adds 1
// << 6, making 64. Data that ends midway returns 0 with the read error set, not a partial number.
int32_t ByteStream::readVInt()
{
    m_bitIndex = 0;
    const uint8_t* in = take(1);
    if (in == nullptr) {
        return 0;
    }
    const uint8_t first = in[0];
    uint32_t bits = first & 0x3Fu;
    uint8_t last = first;
    int32_t count = 1;
    // Stops after five bytes even if the fifth still has its top bit set, so malformed input
    // cannot prolong the loop.
    while ((last & 0x80u) != 0 && count < 5) {
        in = take(1);
        if (in == nullptr) {
            return 0;
        }
        last = in[0];
        if (count == 4) {
            bits |= static_cast<uint32_t>(last) << 27; // only the low 5 bits survive
        } else {
            bits |= (static_cast<uint32_t>(last) & 0x7Fu) << (6 + 7 * (count - 1));
        }
        ++count;
    }
    // For C0 7F the groups give 0x1FC0, and filling from bit 13 upwards gives 0xFFFFFFC0, which is
    // -64. Five bytes need their own case because the shift would be 34, beyond the width of the
    // type.
    if ((first & 0x40u) != 0) {
        // Sign-extend from the highest bit the bytes read could carry.
        bits |= count == 5 ? 0x80000000u : ~0u << (6 + 7 * (count - 1));
    }
    return static_cast<int32_t>(bits);
}

int64_t ByteStream::readLong()
{
    m_bitIndex = 0;
    // Takes all eight bytes at once, so a truncated value gives 0 rather than half a number.
    const uint8_t* in = take(8);
    if (in == nullptr) {
        return 0;
    }
    uint64_t bits = 0;
    for (int32_t i = 0; i < 8; ++i) {
        bits = (bits << 8) | in[i];
    }
    return static_cast<int64_t>(bits);
}

// The object is returned even when the data ran out, so a non-null result does not prove a good
// read; check hasReadError().
LogicLong* ByteStream::readLogicLong()
{
    auto* id = new LogicLong();
    LogicLongCodec::decodeAsInts(this, *id);
    return id;
}

LogicLong* ByteStream::readLogicLongInto(LogicLong* id)
{
    if (id == nullptr) {
        id = new LogicLong();
    }
    LogicLongCodec::decodeAsInts(this, *id);
    return id;
}

// Call this before readBytes() and pass the result on; the length is not validated until then.
int32_t ByteStream::readBytesLength()
{
    return readIntFromByteArray();
}

// A length of -1 is a valid null and sets no error. A length of 0 returns a non-null array that
// must still be released with delete[].
uint8_t* ByteStream::readBytes(int32_t length, int32_t max)
{
    if (length == -1) {
        return nullptr;
    }
    if (length < -1) {
        Debugger::warning("Negative readBytes length encountered.");
        m_readError = true;
        return nullptr;
    }
    if (length > max) {
        Debugger::warning(String::format("readBytes too long array, max %d", max));
        m_readError = true;
        return nullptr;
    }
    // Allocate only what the data can actually fill.
    const uint8_t* in = take(length);
    if (in == nullptr) {
        return nullptr;
    }
    auto* bytes = new uint8_t[static_cast<size_t>(length)];
    if (length > 0) {
        std::memcpy(bytes, in, static_cast<size_t>(length));
    }
    return bytes;
}

// Null can mean a written null, a refused length or missing data; only the first leaves the read
// error unset. A refused length leaves the offset just after the prefix, while missing data moves
// it to the end.
String* ByteStream::readString(int32_t max)
{
    int32_t length;
    if (!readPrefix(&length) || length == -1) {
        return nullptr;
    }
    if (length < -1) {
        Debugger::warning("Negative String length encountered.");
        m_readError = true;
        return nullptr;
    }
    if (length > max) {
        Debugger::warning(String::format("Too long String encountered, length %d, max %d ", length, max));
        m_readError = true;
        return nullptr;
    }
    const uint8_t* in = take(length);
    if (in == nullptr) {
        return nullptr;
    }
    // Text ends at the first NUL; the offset still moves past every byte.
    return new String(reinterpret_cast<const char*>(in), length);
}

// Follows the same steps as readString(); the id serves only to name the field in the warnings.
String* ByteStream::readStringWithId(const String& id, int32_t max)
{
    int32_t length;
    if (!readPrefix(&length) || length == -1) {
        return nullptr;
    }
    if (length < -1) {
        Debugger::warning(String::format("Negative String length encountered. ID: %s", id.c_str()));
        m_readError = true;
        return nullptr;
    }
    if (length > max) {
        Debugger::warning(
            String::format("Too long String encountered, length %d, max %d. ID: %s", length, max, id.c_str()));
        m_readError = true;
        return nullptr;
    }
    const uint8_t* in = take(length);
    if (in == nullptr) {
        return nullptr;
    }
    return new String(reinterpret_cast<const char*>(in), length);
}

String ByteStream::readStringReference(int32_t max)
{
    int32_t length;
    if (!readPrefix(&length)) {
        return String();
    }
    // Unlike readString(), -1 counts as an error here, because a reference has no null form. A
    // field written as a null string must therefore be read with readString().
    if (length < 0) {
        Debugger::warning("Negative String reference length encountered.");
        m_readError = true;
        return String();
    }
    if (length > max) {
        Debugger::warning(String::format("Too long String reference encountered, max %d ", max));
        m_readError = true;
        return String();
    }
    const uint8_t* in = take(length);
    if (in == nullptr) {
        return String();
    }
    return String(reinterpret_cast<const char*>(in), length);
}
