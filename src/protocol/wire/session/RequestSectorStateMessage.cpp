/*
 * Sends a single tick after the base part and reads it back the same way. Read errors are not
 * tested here; finishDecode gives the result, so m_tick should be used only after a successful
 * decode.
 */
#include "protocol/wire/session/RequestSectorStateMessage.h"

RequestSectorStateMessage::RequestSectorStateMessage() : QuillonMessage(0)
{
    clearFields();
}

RequestSectorStateMessage::~RequestSectorStateMessage() = default;

bool RequestSectorStateMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeVInt(m_tick);
    return true;
}

MessageDecodeResult RequestSectorStateMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_tick = s.readVInt();
    return finishDecode();
}

void RequestSectorStateMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void RequestSectorStateMessage::clearFields()
{
    m_tick = 0;
}
