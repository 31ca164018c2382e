/*
 * Serializes a name and then a boolean flag; the name is owned by the message until takeName moves
 * it out.
 */
#include "foundation/text/String.h"
#include "protocol/wire/social/ChangeAvatarNameMessage.h"

ChangeAvatarNameMessage::ChangeAvatarNameMessage() : QuillonMessage(0)
{
    clearFields();
}

ChangeAvatarNameMessage::~ChangeAvatarNameMessage() = default;

bool ChangeAvatarNameMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeString(m_name.get());
    s.writeBoolean(m_flag);
    return true;
}

MessageDecodeResult ChangeAvatarNameMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    // This name is read with its own limit of 60 instead of the MAX_STRING_BYTES that the name
    // check messages pass.
    m_name.reset(s.readString(60));
    m_flag = s.readBoolean();
    return finishDecode();
}

void ChangeAvatarNameMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void ChangeAvatarNameMessage::clearFields()
{
    m_name.reset();
    m_flag = false;
}

void ChangeAvatarNameMessage::setName(std::unique_ptr<String> value)
{
    // The previous name is freed by the move assignment.
    m_name = std::move(value);
}

std::unique_ptr<String> ChangeAvatarNameMessage::takeName()
{
    return std::move(m_name);
}
