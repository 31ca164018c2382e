/*
 * Serialises a force flag, three owned strings and three byte fields, and reads them back in the
 * same order. Strings go through the stream's own calls, byte fields through writeWireBytes() and
 * readWireBytes(). The constructor and destruct() share clearFields(), so both set the same
 * defaults.
 */
#include "foundation/text/String.h"
#include "protocol/wire/account/BindGamecenterAccountMessage.h"

BindGamecenterAccountMessage::BindGamecenterAccountMessage() : QuillonMessage(0)
{
    clearFields();
}

BindGamecenterAccountMessage::~BindGamecenterAccountMessage() = default;

bool BindGamecenterAccountMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeBoolean(m_force);
    s.writeString(m_playerId.get());
    s.writeString(m_publicKeyUrl.get());
    s.writeString(m_bundleId.get());
    writeWireBytes(s, m_signature);
    writeWireBytes(s, m_salt);
    writeWireBytes(s, m_timestamp);
    return true;
}

MessageDecodeResult BindGamecenterAccountMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_force = s.readBoolean();
    m_playerId.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_publicKeyUrl.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_bundleId.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    // The three byte fields have the same type and follow one another, so swapping two of these
    // reads would still compile and put one field's bytes into another.
    m_signature = readWireBytes(s, 1000);
    m_salt = readWireBytes(s, 1000);
    m_timestamp = readWireBytes(s, 1000);
    return finishDecode();
}

void BindGamecenterAccountMessage::destruct()
{
    // Own fields are cleared before the base is torn down, the reverse of the order of
    // construction.
    clearFields();
    QuillonMessage::destruct();
}

void BindGamecenterAccountMessage::clearFields()
{
    m_force = false;
    m_playerId.reset();
    m_publicKeyUrl.reset();
    m_bundleId.reset();
    m_signature.reset();
    m_salt.reset();
    m_timestamp.reset();
}

void BindGamecenterAccountMessage::setPlayerId(std::unique_ptr<String> value)
{
    m_playerId = std::move(value);
}

std::unique_ptr<String> BindGamecenterAccountMessage::takePlayerId()
{
    // Moving out of a unique_ptr leaves it null, so a second take returns null and a later
    // encode() passes null to writeString().
    return std::move(m_playerId);
}

void BindGamecenterAccountMessage::setPublicKeyUrl(std::unique_ptr<String> value)
{
    m_publicKeyUrl = std::move(value);
}

std::unique_ptr<String> BindGamecenterAccountMessage::takePublicKeyUrl()
{
    return std::move(m_publicKeyUrl);
}

void BindGamecenterAccountMessage::setBundleId(std::unique_ptr<String> value)
{
    m_bundleId = std::move(value);
}

std::unique_ptr<String> BindGamecenterAccountMessage::takeBundleId()
{
    return std::move(m_bundleId);
}
