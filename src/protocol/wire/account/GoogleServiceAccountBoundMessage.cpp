/*
 * Writes and reads one result number, using the stream's plain Int calls.
 */
#include "protocol/wire/account/GoogleServiceAccountBoundMessage.h"

GoogleServiceAccountBoundMessage::GoogleServiceAccountBoundMessage() : QuillonMessage(0)
{
    clearFields();
}

GoogleServiceAccountBoundMessage::~GoogleServiceAccountBoundMessage() = default;

bool GoogleServiceAccountBoundMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeInt(m_result);
    return true;
}

MessageDecodeResult GoogleServiceAccountBoundMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    // Pairs with writeInt() in encode(). The Facebook and Game Center replies use the VInt calls
    // for their results, so do not share code between them without changing this.
    m_result = s.readInt();
    return finishDecode();
}

void GoogleServiceAccountBoundMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void GoogleServiceAccountBoundMessage::clearFields()
{
    m_result = -1;
}
