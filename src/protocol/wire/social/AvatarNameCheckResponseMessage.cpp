/*
 * Serializes the verdict on a name as an invalid flag, an error code and the name itself, read
 * back in the order they were written.
 */
#include "foundation/text/String.h"
#include "protocol/wire/social/AvatarNameCheckResponseMessage.h"

AvatarNameCheckResponseMessage::AvatarNameCheckResponseMessage() : QuillonMessage(0)
{
    clearFields();
}

AvatarNameCheckResponseMessage::~AvatarNameCheckResponseMessage() = default;

bool AvatarNameCheckResponseMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeBoolean(m_invalid);
    // Written with writeInt and read with readInt, unlike the VInt error code of
    // AvatarNameChangeFailedMessage; the two calls must change together.
    s.writeInt(m_errorCode);
    s.writeString(m_name.get());
    return true;
}

MessageDecodeResult AvatarNameCheckResponseMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_invalid = s.readBoolean();
    m_errorCode = s.readInt();
    m_name.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    return finishDecode();
}

void AvatarNameCheckResponseMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void AvatarNameCheckResponseMessage::clearFields()
{
    m_invalid = false;
    m_errorCode = 0;
    m_name.reset();
}

void AvatarNameCheckResponseMessage::setName(std::unique_ptr<String> value)
{
    // Frees the name held before, and a null value clears it.
    m_name = std::move(value);
}

std::unique_ptr<String> AvatarNameCheckResponseMessage::takeName()
{
    return std::move(m_name);
}
