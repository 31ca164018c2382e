/*
 * Handles what messages share: the header flag, the payload stream and the decode result.
 * decodePayload() fills the stream and calls the virtual decode(), where derived classes can read
 * the flag through this base before their own fields.
 */
#include "protocol/wire/base/QuillonMessage.h"

const char* describeDecodeResult(MessageDecodeResult result)
{
    switch (result) {
    case MessageDecodeResult::Ok: return "ok";
    case MessageDecodeResult::ReadError: return "payload truncated or malformed";
    case MessageDecodeResult::BadValue: return "value not accepted";
    }
    // Reached only by a value outside the enum, such as one cast from an integer.
    return "unknown";
}

QuillonMessage::QuillonMessage(int32_t messageVersion)
    : m_messageVersion(messageVersion), m_stream(0), m_headerFlag(true)
{
}

QuillonMessage::~QuillonMessage() = default;

bool QuillonMessage::encode()
{
    m_stream.writeBoolean(m_headerFlag);
    return true;
}

MessageDecodeResult QuillonMessage::decode()
{
    m_headerFlag = m_stream.readBoolean();
    // Derived messages can ignore this early result if they call finishDecode() after their own
    // reads.
    return finishDecode();
}

void QuillonMessage::destruct()
{
    m_stream.destruct();
    m_messageVersion = 0;
    m_headerFlag = true;
}

MessageDecodeResult QuillonMessage::decodePayload(int32_t version, uint8_t* payload, int32_t length)
{
    // Set before decode(), so a derived class can depend on the version while reading.
    setMessageVersion(version);
    m_stream.setByteArray(payload, length);
    return decode();
}

MessageDecodeResult QuillonMessage::finishDecode() const
{
    return m_stream.hasReadError() ? MessageDecodeResult::ReadError : MessageDecodeResult::Ok;
}
