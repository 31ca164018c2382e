/*
 * Serializes one name after the base class step, and passes ownership of it in through setName and
 * out through takeName.
 */
#include "foundation/text/String.h"
#include "protocol/wire/social/AvatarNameCheckRequestMessage.h"

AvatarNameCheckRequestMessage::AvatarNameCheckRequestMessage() : QuillonMessage(0)
{
    clearFields();
}

AvatarNameCheckRequestMessage::~AvatarNameCheckRequestMessage() = default;

bool AvatarNameCheckRequestMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeString(m_name.get());
    return true;
}

MessageDecodeResult AvatarNameCheckRequestMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    // MAX_STRING_BYTES is the limit for the string taken from the stream; the returned pointer is
    // owned by m_name from here on.
    m_name.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    return finishDecode();
}

void AvatarNameCheckRequestMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void AvatarNameCheckRequestMessage::clearFields()
{
    m_name.reset();
}

void AvatarNameCheckRequestMessage::setName(std::unique_ptr<String> value)
{
    m_name = std::move(value);
}

std::unique_ptr<String> AvatarNameCheckRequestMessage::takeName()
{
    // Moving from a unique_ptr leaves it null, so a second call in a row returns null.
    return std::move(m_name);
}
