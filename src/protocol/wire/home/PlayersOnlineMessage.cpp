/*
 * Carries a single variable-length int, with -1 as the value of a message that was not filled in.
 * Construction and destruct both go back to it.
 */
#include "protocol/wire/home/PlayersOnlineMessage.h"

PlayersOnlineMessage::PlayersOnlineMessage() : QuillonMessage(0)
{
    clearFields();
}

PlayersOnlineMessage::~PlayersOnlineMessage() = default;

bool PlayersOnlineMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeVInt(m_playersOnline);
    return true;
}

MessageDecodeResult PlayersOnlineMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_playersOnline = s.readVInt();
    return finishDecode();
}

void PlayersOnlineMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void PlayersOnlineMessage::clearFields()
{
    // With -1 as the unset value, a count of 0 stays distinguishable; encode does not check for it
    // and would send -1 as it is.
    m_playersOnline = -1;
}
