/*
 * Carries seven integers and one string held by value. The string sits between the build version
 * and the device type, so both the order and the plain int encoding must match in encode and
 * decode. As the string has no fixed length, the last two integers can only be found by reading it
 * first.
 */
#include "foundation/text/String.h"
#include "protocol/wire/session/ClientHelloMessage.h"

ClientHelloMessage::ClientHelloMessage() : QuillonMessage(0)
{
    clearFields();
}

ClientHelloMessage::~ClientHelloMessage() = default;

bool ClientHelloMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeInt(m_protocol);
    s.writeInt(m_keyVersion);
    s.writeInt(m_majorVersion);
    s.writeInt(m_minorVersion);
    s.writeInt(m_buildVersion);
    s.writeStringReference(m_contentHash);
    s.writeInt(m_deviceType);
    s.writeInt(m_appStore);
    return true;
}

MessageDecodeResult ClientHelloMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_protocol = s.readInt();
    m_keyVersion = s.readInt();
    m_majorVersion = s.readInt();
    m_minorVersion = s.readInt();
    m_buildVersion = s.readInt();
    // Assigns into the member, so unlike the texts held by unique_ptr elsewhere, this one has no
    // null state to check.
    m_contentHash = s.readStringReference(ChecksumEncoder::MAX_STRING_BYTES);
    m_deviceType = s.readInt();
    m_appStore = s.readInt();
    return finishDecode();
}

void ClientHelloMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void ClientHelloMessage::clearFields()
{
    m_protocol = 0;
    m_keyVersion = 0;
    m_majorVersion = 0;
    m_minorVersion = 0;
    m_buildVersion = 0;
    // A default String stands for no hash here.
    m_contentHash = String();
    m_deviceType = 0;
    m_appStore = 0;
}

void ClientHelloMessage::setContentHash(const String& value)
{
    m_contentHash = value;
}
