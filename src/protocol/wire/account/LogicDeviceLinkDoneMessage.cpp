/*
 * Carries a pass token and an account id in one message. Both encode and decode run the base class
 * step first and then handle the token before the id, so a change to one must be mirrored in the
 * other. The constructor and destruct share clearFields, which returns both fields to default
 * values.
 */
#include "foundation/text/String.h"
#include "codec/LogicLongCodec.h"
#include "protocol/wire/account/LogicDeviceLinkDoneMessage.h"

LogicDeviceLinkDoneMessage::LogicDeviceLinkDoneMessage() : QuillonMessage(0)
{
    clearFields();
}

LogicDeviceLinkDoneMessage::~LogicDeviceLinkDoneMessage() = default;

bool LogicDeviceLinkDoneMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeStringReference(m_passToken);
    s.writeLogicLong(&m_accountId);
    return true;
}

MessageDecodeResult LogicDeviceLinkDoneMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    // The token has no length limit of its own here, so the general string cap applies.
    m_passToken = s.readStringReference(ChecksumEncoder::MAX_STRING_BYTES);
    LogicLongCodec::decodeAsInts(&s, m_accountId);
    return finishDecode();
}

void LogicDeviceLinkDoneMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void LogicDeviceLinkDoneMessage::clearFields()
{
    m_passToken = String();
    m_accountId = LogicLong();
}

void LogicDeviceLinkDoneMessage::setPassToken(const String& value)
{
    m_passToken = value;
}
