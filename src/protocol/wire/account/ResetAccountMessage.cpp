/*
 * Carries one variable-length integer after the base class step. The writeVInt in encode and the
 * readVInt in decode must stay paired, because a fixed-width call on one side would not match the
 * other.
 */
#include "protocol/wire/account/ResetAccountMessage.h"

ResetAccountMessage::ResetAccountMessage() : QuillonMessage(0)
{
    clearFields();
}

ResetAccountMessage::~ResetAccountMessage() = default;

bool ResetAccountMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeVInt(m_value);
    return true;
}

MessageDecodeResult ResetAccountMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_value = s.readVInt();
    return finishDecode();
}

void ResetAccountMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void ResetAccountMessage::clearFields()
{
    m_value = 0;
}
