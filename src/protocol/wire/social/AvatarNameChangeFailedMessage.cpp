/*
 * Serializes a VInt error code and then a text, and keeps the text in a unique_ptr that setText
 * replaces and takeText hands out.
 */
#include "foundation/text/String.h"
#include "protocol/wire/social/AvatarNameChangeFailedMessage.h"

AvatarNameChangeFailedMessage::AvatarNameChangeFailedMessage() : QuillonMessage(0)
{
    clearFields();
}

// Defaulted here, where String is a complete type, because the unique_ptr must be able to delete
// it.
AvatarNameChangeFailedMessage::~AvatarNameChangeFailedMessage() = default;

bool AvatarNameChangeFailedMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeVInt(m_errorCode);
    s.writeString(m_text.get());
    return true;
}

MessageDecodeResult AvatarNameChangeFailedMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_errorCode = s.readVInt();
    // reset takes ownership of the string that readString returns and frees the previous text.
    m_text.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    return finishDecode();
}

void AvatarNameChangeFailedMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void AvatarNameChangeFailedMessage::clearFields()
{
    m_errorCode = 0;
    m_text.reset();
}

void AvatarNameChangeFailedMessage::setText(std::unique_ptr<String> value)
{
    m_text = std::move(value);
}

std::unique_ptr<String> AvatarNameChangeFailedMessage::takeText()
{
    return std::move(m_text);
}
