#include "protocol/wire/home/VisitedHomeDataMessage.h"

VisitedHomeDataMessage::VisitedHomeDataMessage() : QuillonMessage(0)
{
    clearFields();
}

VisitedHomeDataMessage::~VisitedHomeDataMessage() = default;

bool VisitedHomeDataMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeVInt(m_value);
    writeWireTail(s, m_homeTail);
    return true;
}

MessageDecodeResult VisitedHomeDataMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_value = s.readVInt();
    m_homeTail = readWireTail(s);
    return finishDecode();
}

void VisitedHomeDataMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void VisitedHomeDataMessage::clearFields()
{
    m_value = 0;
    m_homeTail.reset();
}
