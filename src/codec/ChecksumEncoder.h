#pragma once

#include <cstdint>

class String;
class LogicLong;

// The write side of every serialisable object. On its own it keeps no bytes:
// each value written is folded into a running 32-bit checksum, which is how
// the logic layer fingerprints homes, avatars and battles. ByteStream derives
// from it and also stores the bytes.
class ChecksumEncoder {
public:
    // Longest string the writers put on the wire; longer ones go out as -1.
    static constexpr int32_t MAX_STRING_BYTES = 900000;

    ChecksumEncoder();
    // Release nothing of their own; owners call destruct() first.
    virtual ~ChecksumEncoder();
    ChecksumEncoder(const ChecksumEncoder&) = delete;
    ChecksumEncoder& operator=(const ChecksumEncoder&) = delete;

    // Back to a fresh state: enabled, both checksums 0.
    virtual void destruct();
    virtual bool isChecksumOnly() const;

    virtual void writeStringReference(const String& value);
    virtual void writeFilteredStringReference(const String& value);
    virtual void writeFilteredString(const String* value);
    virtual void writeString(const String* value); // null allowed
    virtual void writeBoolean(bool value);
    virtual void writeInt(int32_t value);
    // Range-checked forms of writeByte / writeShort, which they call.
    virtual void writeInt8(int32_t value);  // low 8 bits on the wire
    virtual void writeInt16(int32_t value); // low 16 bits
    virtual void writeInt24(int32_t value); // low 24 bits
    virtual void writeBytes(const uint8_t* bytes, int32_t length); // null allowed
    virtual void writeByte(int32_t value);
    virtual void writeShort(int32_t value);
    virtual void writeVInt(int32_t value);
    virtual void writeLong(int64_t value);
    // Two ints, high half first; a null id goes out as (0, 0).
    virtual void writeLogicLong(const LogicLong* value);
    virtual bool isByteStream() const;

    // Switching off keeps the checksum of the moment; switching back on
    // restores it, so whatever was written meanwhile does not count.
    void enableCheckSum(bool on);
    bool isCheckSumEnabled() const { return m_checksumEnabled; }
    int32_t getCheckSum() const;
    void resetCheckSum();

protected:
    void fold(uint32_t contribution) { m_checksum = ((m_checksum << 1) | (m_checksum >> 31)) + contribution; }

private:
    bool m_checksumEnabled;
    uint32_t m_checksum;
    uint32_t m_savedChecksum;
};
