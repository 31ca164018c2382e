#include "protocol/wire/clan/AllianceMemberMessage.h"

AllianceMemberMessage::AllianceMemberMessage() : QuillonMessage(0)
{
    clearFields();
}

AllianceMemberMessage::~AllianceMemberMessage() = default;

bool AllianceMemberMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    writeWireTail(s, m_memberTail);
    return true;
}

MessageDecodeResult AllianceMemberMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_memberTail = readWireTail(s);
    return finishDecode();
}

void AllianceMemberMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void AllianceMemberMessage::clearFields()
{
    m_memberTail.reset();
}
