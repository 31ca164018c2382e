/*
 * Writes and reads a single result number through the stream's VInt calls.
 */
#include "protocol/wire/account/FacebookAccountBoundMessage.h"

FacebookAccountBoundMessage::FacebookAccountBoundMessage() : QuillonMessage(0)
{
    clearFields();
}

FacebookAccountBoundMessage::~FacebookAccountBoundMessage() = default;

bool FacebookAccountBoundMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeVInt(m_result);
    return true;
}

MessageDecodeResult FacebookAccountBoundMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    // Has to stay readVInt() to match encode(). GoogleServiceAccountBoundMessage uses writeInt()
    // and readInt() for its result, so the two bodies are not interchangeable.
    m_result = s.readVInt();
    return finishDecode();
}

void FacebookAccountBoundMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void FacebookAccountBoundMessage::clearFields()
{
    m_result = -1;
}
