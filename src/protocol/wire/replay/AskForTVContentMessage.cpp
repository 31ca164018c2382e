/*
 * Carries one channel number as a VInt after the base class part.
 */
#include "protocol/wire/replay/AskForTVContentMessage.h"

AskForTVContentMessage::AskForTVContentMessage() : QuillonMessage(0)
{
    clearFields();
}

AskForTVContentMessage::~AskForTVContentMessage() = default;

bool AskForTVContentMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeVInt(m_channel);
    return true;
}

MessageDecodeResult AskForTVContentMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    // Must stay a VInt read to match encode(); the ranking requests send their list kind with
    // writeInt() instead.
    m_channel = s.readVInt();
    return finishDecode();
}

void AskForTVContentMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void AskForTVContentMessage::clearFields()
{
    m_channel = 0;
}
