#pragma once

#include <cstdint>

#include "codec/ByteStream.h"

// Why a received payload was refused; Ok when it decoded. A refused message
// is dropped by its receiver, never dispatched.
enum class MessageDecodeResult : int32_t {
    Ok = 0,
    // A read ran out of payload, or met a length or count that the payload
    // cannot hold or that is over its field's maximum.
    ReadError = 1,
    // A value the message cannot accept (for example a command type that the
    // field does not allow).
    BadValue = 2,
};

// Short text of a result, for logs.
const char* describeDecodeResult(MessageDecodeResult result);

// Base of every message exchanged with the game server. The message owns a
// ByteStream holding its encoded payload; the frame header (type, length,
// version) travels outside it. A payload starts with a bit-packed header
// flag unless the class says otherwise.
class QuillonMessage {
public:
    explicit QuillonMessage(int32_t messageVersion);
    virtual ~QuillonMessage();
    QuillonMessage(const QuillonMessage&) = delete;
    QuillonMessage& operator=(const QuillonMessage&) = delete;

    // Writes the payload into the message's stream. False when the message
    // cannot be encoded (a required value is missing); the stream then holds
    // nothing that should be sent.
    virtual bool encode();
    // Reads the payload from the message's stream.
    virtual MessageDecodeResult decode();
    virtual int32_t getServiceNodeType() const = 0;
    virtual int32_t getMessageType() const = 0;
    // Frees the payload and every owned field and restores the defaults, so
    // the object can be reused (version 0, header flag true).
    virtual void destruct();

    ByteStream& getByteStream() { return m_stream; }
    const ByteStream& getByteStream() const { return m_stream; }
    // Payload size after encoding.
    int32_t getEncodingLength() const { return m_stream.getLength(); }
    int32_t getMessageVersion() const { return m_messageVersion; }
    void setMessageVersion(int32_t version) { m_messageVersion = version; }
    bool getHeaderFlag() const { return m_headerFlag; }
    void setHeaderFlag(bool flag) { m_headerFlag = flag; }

    // Hands the received payload to the stream (which takes the new[] array)
    // and decodes it; the receiving path of every transport.
    MessageDecodeResult decodePayload(int32_t version, uint8_t* payload, int32_t length);

protected:
    // The result of a decode that read everything it wanted: ReadError when
    // any read of the stream failed.
    MessageDecodeResult finishDecode() const;

private:
    int32_t m_messageVersion;
    ByteStream m_stream;
    bool m_headerFlag;
};
