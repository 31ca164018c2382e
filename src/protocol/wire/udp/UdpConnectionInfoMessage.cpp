/*
 * Moves a port, host, session id and nonce through the byte stream. encode and decode handle the
 * four fields in the same order, straight after the base class's part, so a change to one side
 * must be made on the other too.
 */
#include "foundation/text/String.h"
#include "protocol/wire/udp/UdpConnectionInfoMessage.h"

UdpConnectionInfoMessage::UdpConnectionInfoMessage() : QuillonMessage(0)
{
    // Gives m_serverPort its first value, as the member has no initialiser.
    clearFields();
}

UdpConnectionInfoMessage::~UdpConnectionInfoMessage() = default;

bool UdpConnectionInfoMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeVInt(m_serverPort);
    s.writeString(m_serverHost.get());
    writeWireBytes(s, m_sessionId);
    s.writeStringReference(m_nonce);
    return true;
}

MessageDecodeResult UdpConnectionInfoMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_serverPort = s.readVInt();
    // The message takes ownership of the string read, and reset frees a host kept from an earlier
    // decode.
    m_serverHost.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_sessionId = readWireBytes(s, ChecksumEncoder::MAX_STRING_BYTES);
    m_nonce = s.readStringReference(ChecksumEncoder::MAX_STRING_BYTES);
    return finishDecode();
}

void UdpConnectionInfoMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void UdpConnectionInfoMessage::clearFields()
{
    m_serverPort = 0;
    m_serverHost.reset();
    m_sessionId.reset();
    m_nonce = String();
}

void UdpConnectionInfoMessage::setServerHost(std::unique_ptr<String> value)
{
    m_serverHost = std::move(value);
}

std::unique_ptr<String> UdpConnectionInfoMessage::takeServerHost()
{
    // Leaves the member null, so a second take gives null until a host is set or decoded again.
    return std::move(m_serverHost);
}

void UdpConnectionInfoMessage::setNonce(const String& value)
{
    m_nonce = value;
}
