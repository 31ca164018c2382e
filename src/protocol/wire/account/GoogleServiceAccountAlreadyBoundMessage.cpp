/*
 * Hands encoding, decoding and clearing to the embedded BoundAccountRecord.
 */
#include "protocol/wire/account/GoogleServiceAccountAlreadyBoundMessage.h"

GoogleServiceAccountAlreadyBoundMessage::GoogleServiceAccountAlreadyBoundMessage() : QuillonMessage(0)
{
    // The record's own constructor has already set these defaults, so the call changes nothing in
    // a new message.
    clearFields();
}

GoogleServiceAccountAlreadyBoundMessage::~GoogleServiceAccountAlreadyBoundMessage() = default;

bool GoogleServiceAccountAlreadyBoundMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    m_account.encode(s);
    return true;
}

MessageDecodeResult GoogleServiceAccountAlreadyBoundMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    // Returns no status, so the outcome is taken from finishDecode(), which has to come after it.
    m_account.decode(s);
    return finishDecode();
}

void GoogleServiceAccountAlreadyBoundMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void GoogleServiceAccountAlreadyBoundMessage::clearFields()
{
    m_account.destruct();
}
