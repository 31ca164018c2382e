/*
 * Delegates the whole payload to m_account, whose encode() and decode() fix the field order, and
 * adds nothing after it.
 */
#include "protocol/wire/account/FacebookAccountAlreadyBoundMessage.h"

FacebookAccountAlreadyBoundMessage::FacebookAccountAlreadyBoundMessage() : QuillonMessage(0)
{
    clearFields();
}

FacebookAccountAlreadyBoundMessage::~FacebookAccountAlreadyBoundMessage() = default;

bool FacebookAccountAlreadyBoundMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    m_account.encode(s);
    return true;
}

MessageDecodeResult FacebookAccountAlreadyBoundMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_account.decode(s);
    return finishDecode();
}

void FacebookAccountAlreadyBoundMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void FacebookAccountAlreadyBoundMessage::clearFields()
{
    // This is an ordinary method that resets the record in place, not the end of its lifetime, so
    // m_account stays usable.
    m_account.destruct();
}
