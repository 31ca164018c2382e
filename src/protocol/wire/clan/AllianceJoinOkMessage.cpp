#include "protocol/wire/clan/AllianceJoinOkMessage.h"

AllianceJoinOkMessage::AllianceJoinOkMessage() : QuillonMessage(0)
{
    clearFields();
}

AllianceJoinOkMessage::~AllianceJoinOkMessage() = default;

bool AllianceJoinOkMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    writeWireTail(s, m_commandTail);
    return true;
}

MessageDecodeResult AllianceJoinOkMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_commandTail = readWireTail(s);
    return finishDecode();
}

void AllianceJoinOkMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void AllianceJoinOkMessage::clearFields()
{
    m_commandTail.reset();
}
