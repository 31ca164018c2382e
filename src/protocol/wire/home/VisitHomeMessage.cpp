/*
 * Sends or reads one id that must be present, held as an optional so that a missing id can be told
 * from a real one.
 */
#include "codec/LogicLongCodec.h"
#include "protocol/wire/base/WireFields.h"
#include "protocol/wire/home/VisitHomeMessage.h"

VisitHomeMessage::VisitHomeMessage() : QuillonMessage(0)
{
    clearFields();
}

VisitHomeMessage::~VisitHomeMessage() = default;

bool VisitHomeMessage::encode()
{
    // The id has no presence flag: without one there is nothing to send.
    if (!m_avatarId.has_value()) {
        // Returning before the base encode leaves the stream untouched when the id is missing.
        return false;
    }
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeLogicLong(&*m_avatarId);
    return true;
}

MessageDecodeResult VisitHomeMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    LogicLong id;
    LogicLongCodec::decodeAsInts(&s, id);
    // Assigned whatever the read gave, so a filled optional does not prove success; the returned
    // result has to be checked.
    m_avatarId = id;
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
