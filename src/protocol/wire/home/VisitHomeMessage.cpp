#include "protocol/wire/base/WireFields.h"
#include "protocol/wire/home/VisitHomeMessage.h"

VisitHomeMessage::VisitHomeMessage() : QuillonMessage(0)
{
    clearFields();
}

VisitHomeMessage::~VisitHomeMessage() = default;

bool VisitHomeMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    writeOptionalLogicLong(s, m_avatarId);
    return true;
}

MessageDecodeResult VisitHomeMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_avatarId = readOptionalLogicLong(s);
    return finishDecode();
}

void VisitHomeMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void VisitHomeMessage::clearFields()
{
    m_avatarId.reset();
}
