/*
 * Carries a round trip time and an owned text, in that order, after the base class part. Decoding
 * replaces both fields, and destruct frees the text before the base class is torn down.
 */
#include "foundation/text/String.h"
#include "protocol/wire/session/ClientCapabilitiesMessage.h"

ClientCapabilitiesMessage::ClientCapabilitiesMessage() : QuillonMessage(0)
{
    clearFields();
}

ClientCapabilitiesMessage::~ClientCapabilitiesMessage() = default;

bool ClientCapabilitiesMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeVInt(m_roundTripMillis);
    // Passes null when no text was set or when it has been taken.
    s.writeString(m_capabilities.get());
    return true;
}

MessageDecodeResult ClientCapabilitiesMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_roundTripMillis = s.readVInt();
    m_capabilities.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    return finishDecode();
}

void ClientCapabilitiesMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void ClientCapabilitiesMessage::clearFields()
{
    m_roundTripMillis = 0;
    m_capabilities.reset();
}

void ClientCapabilitiesMessage::setCapabilities(std::unique_ptr<String> value)
{
    m_capabilities = std::move(value);
}

std::unique_ptr<String> ClientCapabilitiesMessage::takeCapabilities()
{
    // The caller becomes the owner and the member is left null, so encode must come before the
    // take if the text is to be sent.
    return std::move(m_capabilities);
}
