/*
 * Turns a sequence of typed writes into one running 32-bit number and keeps no bytes. The writers
 * reduce a value, or the length of a string or array, to an integer plus a small constant and pass
 * it to fold(), which rotates the checksum left by one bit before adding, so the order of writes
 * counts. A LogicLong goes out to LogicLongCodec and comes back here as two writeInt calls.
 */
#include "codec/ChecksumEncoder.h"
#include "codec/LogicLongCodec.h"

#include "foundation/system/Debugger.h"
#include "foundation/util/LogicLong.h"
#include "foundation/text/LogicStringUtil.h"
#include "foundation/text/String.h"

ChecksumEncoder::ChecksumEncoder() : m_checksumEnabled(true), m_checksum(0), m_savedChecksum(0) {}

ChecksumEncoder::~ChecksumEncoder() = default;

void ChecksumEncoder::destruct()
{
    m_checksumEnabled = true;
    m_checksum = 0;
    m_savedChecksum = 0;
}

bool ChecksumEncoder::isChecksumOnly() const
{
    return true;
}

void ChecksumEncoder::writeStringReference(const String& value)
{
    fold(static_cast<uint32_t>(LogicStringUtil::getUTF16Length(value)) + 38u);
}

void ChecksumEncoder::writeFilteredStringReference(const String& value)
{
    writeStringReference(value);
}

void ChecksumEncoder::writeFilteredString(const String* value)
{
    writeString(value);
}

void ChecksumEncoder::writeString(const String* value)
{
    // Only the length counts, so two strings of equal length fold alike. Null gives 27 and an
    // empty string 28, which keeps them apart.
    fold(value == nullptr ? 27u : static_cast<uint32_t>(LogicStringUtil::getUTF16Length(*value)) + 28u);
}

void ChecksumEncoder::writeBoolean(bool value)
{
    fold(value ? 13u : 7u);
}

void ChecksumEncoder::writeInt(int32_t value)
{
    fold(static_cast<uint32_t>(value) + 9u);
}

void ChecksumEncoder::writeInt8(int32_t value)
{
    Debugger::doAssert(value >= -128 && value <= 127, "ChecksumEncoder::writeInt8 value out of range");
    writeByte(value);
}

void ChecksumEncoder::writeInt16(int32_t value)
{
    Debugger::doAssert(value >= -32768 && value <= 32767, "ChecksumEncoder::writeInt16 value out of range");
    writeShort(value);
}

void ChecksumEncoder::writeInt24(int32_t value)
{
    Debugger::doAssert(value >= -8388608 && value <= 8388607, "ChecksumEncoder::writeInt24 value out of range");
    // The mask drops the sign extension: -1 becomes 0xFFFFFF and folds as 16777236.
    fold((static_cast<uint32_t>(value) & 0xFFFFFFu) + 21u);
}

void ChecksumEncoder::writeBytes(const uint8_t* bytes, int32_t length)
{
    // A negative length cannot describe an array; it travels as null.
    fold(bytes == nullptr || length < 0 ? 37u : static_cast<uint32_t>(length) + 38u);
}

void ChecksumEncoder::writeByte(int32_t value)
{
    fold((static_cast<uint32_t>(value) & 0xFFu) + 11u);
}

void ChecksumEncoder::writeShort(int32_t value)
{
    fold((static_cast<uint32_t>(value) & 0xFFFFu) + 19u);
}

void ChecksumEncoder::writeVInt(int32_t value)
{
    fold(static_cast<uint32_t>(value) + 33u);
}

void ChecksumEncoder::writeLong(int64_t value)
{
    const auto bits = static_cast<uint64_t>(value);
    // High half first. For the value 1 on a fresh checksum the folds add 67 and then 92, giving 67
    // * 2 + 92 = 226.
    fold(static_cast<uint32_t>(bits >> 32) + 67u);
    fold(static_cast<uint32_t>(bits) + 91u);
}

void ChecksumEncoder::writeLogicLong(const LogicLong* value)
{
    if (value == nullptr) {
        const LogicLong none;
        LogicLongCodec::encodeAsInts(this, none);
        return;
    }
    LogicLongCodec::encodeAsInts(this, *value);
}

bool ChecksumEncoder::isByteStream() const
{
    return false;
}

void ChecksumEncoder::enableCheckSum(bool on)
{
    // fold() does not look at the flag, so m_checksum goes on changing while off; the saved copy
    // is what counts. Only a real change of state copies, so switching off twice keeps the first
    // saved value.
    if (m_checksumEnabled && !on) {
        m_savedChecksum = m_checksum;
    } else if (!m_checksumEnabled && on) {
        m_checksum = m_savedChecksum;
    }
    m_checksumEnabled = on;
}

int32_t ChecksumEncoder::getCheckSum() const
{
    return static_cast<int32_t>(m_checksumEnabled ? m_checksum : m_savedChecksum);
}

void ChecksumEncoder::resetCheckSum()
{
    m_checksum = 0;
}
