#include "protocol/wire/clan/AllianceLeaveOkMessage.h"

AllianceLeaveOkMessage::AllianceLeaveOkMessage() : QuillonMessage(0)
{
    clearFields();
}

AllianceLeaveOkMessage::~AllianceLeaveOkMessage() = default;

bool AllianceLeaveOkMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    writeWireTail(s, m_commandTail);
    return true;
}

MessageDecodeResult AllianceLeaveOkMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_commandTail = readWireTail(s);
    return finishDecode();
}

void AllianceLeaveOkMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void AllianceLeaveOkMessage::clearFields()
{
    m_commandTail.reset();
}
