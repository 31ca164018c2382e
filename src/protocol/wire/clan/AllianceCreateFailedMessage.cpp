/*
 * Carries one VInt, the reason, after the base class's part.
 */
#include "protocol/wire/clan/AllianceCreateFailedMessage.h"

AllianceCreateFailedMessage::AllianceCreateFailedMessage() : QuillonMessage(0)
{
    clearFields();
}

AllianceCreateFailedMessage::~AllianceCreateFailedMessage() = default;

bool AllianceCreateFailedMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeVInt(m_reason);
    return true;
}

MessageDecodeResult AllianceCreateFailedMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    // Kept as it came, with no range check, so users of getReason must expect values they do not
    // know.
    m_reason = s.readVInt();
    return finishDecode();
}

void AllianceCreateFailedMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void AllianceCreateFailedMessage::clearFields()
{
    m_reason = 0;
}
