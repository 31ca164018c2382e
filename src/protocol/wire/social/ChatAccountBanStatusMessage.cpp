/*
 * Serializes a single status VInt and nothing else, without the base class encode and decode
 * steps.
 */
#include "protocol/wire/social/ChatAccountBanStatusMessage.h"

ChatAccountBanStatusMessage::ChatAccountBanStatusMessage() : QuillonMessage(0)
{
    clearFields();
}

ChatAccountBanStatusMessage::~ChatAccountBanStatusMessage() = default;

bool ChatAccountBanStatusMessage::encode()
{
    ByteStream& s = getByteStream();
    s.writeVInt(m_status);
    return true;
}

MessageDecodeResult ChatAccountBanStatusMessage::decode()
{
    ByteStream& s = getByteStream();
    // No QuillonMessage::decode call comes first because encode makes no matching call; adding it
    // on one side alone would misalign the status.
    m_status = s.readVInt();
    return finishDecode();
}

void ChatAccountBanStatusMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void ChatAccountBanStatusMessage::clearFields()
{
    m_status = 0;
}
