#pragma once

#include <cstdint>

#include "codec/ChecksumEncoder.h"

// Growable big-endian byte buffer with the checksum of ChecksumEncoder and the
// matching reads. One offset serves both writing and reading; booleans share
// a byte until any other value is written or read.
//
// Reads never leave the readable data (the received length, or what was
// written so far). A read that runs out of data, or meets a length prefix
// that cannot be honoured, sets a sticky read error, returns zero / null /
// the empty text and leaves the offset in a defined place; decoders check
// hasReadError() once at the end.
class ByteStream : public ChecksumEncoder {
public:
    // Optional text mapping applied by the filtered string writes.
    class StringFilter {
    public:
        virtual String map(const String& text) = 0;
        // Disposes of the filter; the stream calls it when it lets go.
        virtual void release() = 0;

    protected:
        virtual ~StringFilter() = default;
    };

    explicit ByteStream(int32_t capacity);
    ByteStream(const uint8_t* data, int32_t length); // copies the data
    // Frees what destruct() would, so a forgotten destruct() does not leak.
    ~ByteStream() override;

    void destruct() override;
    bool isChecksumOnly() const override;

    void writeStringReference(const String& value) override;
    void writeFilteredStringReference(const String& value) override;
    void writeFilteredString(const String* value) override;
    void writeString(const String* value) override;
    void writeBoolean(bool value) override;
    void writeInt(int32_t value) override;
    void writeInt24(int32_t value) override;
    void writeBytes(const uint8_t* bytes, int32_t length) override;
    void writeByte(int32_t value) override;
    void writeShort(int32_t value) override;
    void writeVInt(int32_t value) override;
    void writeLong(int64_t value) override;
    bool isByteStream() const override;

    // Never null: a bad length gives the empty text.
    virtual String readStringReference(int32_t max);
    // New String owned by the caller, or null.
    virtual String* readString(int32_t max);
    virtual String* readStringWithId(const String& id, int32_t max);
    virtual bool readBoolean();
    virtual int32_t readInt();
    virtual int32_t readInt8();
    virtual int32_t readInt16();
    virtual int32_t readInt24();
    virtual int32_t readVInt();
    virtual int64_t readLong();
    // New id owned by the caller.
    virtual LogicLong* readLogicLong();
    // Fills id (a new one when null) and returns it.
    virtual LogicLong* readLogicLongInto(LogicLong* id);
    // No length prefix; keeps the bit index. Null writes nothing.
    virtual void writeRawBytes(const uint8_t* bytes, int32_t length);
    virtual int32_t readBytesLength();
    // New array (delete[]) of length bytes, or null for -1, a bad length or
    // missing data. Keeps the bit index.
    virtual uint8_t* readBytes(int32_t length, int32_t max);
    virtual int32_t readByte();
    virtual int32_t readUnsignedShort();

    // Takes ownership of an array made with new[]; the old buffer is freed.
    void setByteArray(uint8_t* bytes, int32_t length);
    // Hands the buffer (new[]) to the caller and forgets it with its length.
    uint8_t* releaseByteArray();
    uint8_t* getByteArray() const { return m_buffer; }
    const uint8_t* getDataPointer() const;
    // The received length or the furthest byte written, and at least the
    // offset: a stream rewound with resetOffset() keeps what was written.
    int32_t getLength() const;
    int32_t getOffset() const { return m_offset; }
    int32_t getCapacity() const { return m_capacity; }
    int32_t getBitIndex() const { return m_bitIndex; }
    void setOffset(int32_t offset, int32_t bitIndex);
    void resetOffset();
    // No byte left to read (the end that getBytesLeft() counts to).
    bool isAtEnd() const { return getBytesLeft() == 0; }
    void ensureCapacity(int32_t n);

    // Length prefixes: 4 bytes big-endian, no checksum step.
    void writeIntToByteArray(int32_t value);
    int32_t readIntFromByteArray();

    // Bytes that reads can still take from the offset.
    int32_t getBytesLeft() const;
    // Set when a read ran out of data or met a length it refused; cleared
    // only by clearReadError(), setByteArray() and destruct().
    bool hasReadError() const { return m_readError; }
    void clearReadError() { m_readError = false; }
    // For decoders that find a value they cannot accept.
    void setReadError() { m_readError = true; }
    // Set when a write could not be stored (the buffer would pass 2 GiB).
    bool hasWriteError() const { return m_writeError; }

    // Takes ownership; the previous filter is released.
    void setStringFilter(StringFilter* filter);
    StringFilter* getStringFilter() const { return m_stringFilter; }

private:
    int32_t readableEnd() const;
    // Room for n more bytes at the offset; false when it cannot be had.
    bool reserve(int64_t n);
    void advanceWritten();
    // Start of n readable bytes at the offset, or null after flagging the error
    // (the offset then moves to the end of the readable data).
    const uint8_t* take(int32_t n);
    void failRead();
    // Reads a 4-byte prefix; false (value 0) when the data ends first.
    bool readPrefix(int32_t* value);
    void writeStringBytes(const String& value);

    int32_t m_offset;
    int32_t m_length;
    int32_t m_bitIndex;
    uint8_t* m_buffer;
    int32_t m_capacity;
    StringFilter* m_stringFilter;
    // Highest offset a write has reached, so a written stream can be read
    // back after resetOffset().
    int32_t m_writtenEnd;
    bool m_readError;
    bool m_writeError;
};
