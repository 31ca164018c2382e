/*
 * Moves an account id and a flag between the fields and the message's byte stream, with encode()
 * and decode() walking them in the same order.
 */
#include "codec/LogicLongCodec.h"
#include "protocol/wire/account/AccountSwitchedMessage.h"

AccountSwitchedMessage::AccountSwitchedMessage() : QuillonMessage(0)
{
    clearFields();
}

AccountSwitchedMessage::~AccountSwitchedMessage() = default;

bool AccountSwitchedMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeLogicLong(&m_accountId);
    s.writeBoolean(m_flag);
    return true;
}

MessageDecodeResult AccountSwitchedMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    // Pairs with writeLogicLong() in encode(); it has to consume the same layout, or the flag
    // after it is read from the wrong place.
    LogicLongCodec::decodeAsInts(&s, m_accountId);
    m_flag = s.readBoolean();
    return finishDecode();
}

void AccountSwitchedMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void AccountSwitchedMessage::clearFields()
{
    m_accountId = LogicLong();
    m_flag = false;
}
