/*
 * Carries three integers after the part that the base class writes. Nothing in the payload labels
 * them, so encode and decode must keep the same order, and the constructor and destruct share
 * clearFields to zero them.
 */
#include "protocol/wire/session/OutOfSyncMessage.h"

OutOfSyncMessage::OutOfSyncMessage() : QuillonMessage(0)
{
    clearFields();
}

OutOfSyncMessage::~OutOfSyncMessage() = default;

bool OutOfSyncMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeVInt(m_value1);
    s.writeVInt(m_value2);
    s.writeVInt(m_value3);
    return true;
}

MessageDecodeResult OutOfSyncMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_value1 = s.readVInt();
    m_value2 = s.readVInt();
    m_value3 = s.readVInt();
    return finishDecode();
}

void OutOfSyncMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void OutOfSyncMessage::clearFields()
{
    m_value1 = 0;
    m_value2 = 0;
    m_value3 = 0;
}
