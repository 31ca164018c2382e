#include "protocol/wire/session/OwnHomeDataMessage.h"

OwnHomeDataMessage::OwnHomeDataMessage() : QuillonMessage(0)
{
    clearFields();
}

OwnHomeDataMessage::~OwnHomeDataMessage() = default;

bool OwnHomeDataMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    writeWireTail(s, m_homeTail);
    return true;
}

MessageDecodeResult OwnHomeDataMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_homeTail = readWireTail(s);
    return finishDecode();
}

void OwnHomeDataMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void OwnHomeDataMessage::clearFields()
{
    m_homeTail.reset();
}
