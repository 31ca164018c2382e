/*
 * Carries a link code together with a second text, three integers, a pass token and an account id.
 * The layout is purely positional: decode must read the fields in exactly the order encode writes
 * them, after the base class step. clearFields gives a new or destructed message the same default
 * state.
 */
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/text/String.h"
#include "codec/LogicLongCodec.h"
#include "protocol/wire/account/LogicDeviceLinkResponseMessage.h"

LogicDeviceLinkResponseMessage::LogicDeviceLinkResponseMessage() : QuillonMessage(0)
{
    clearFields();
}

LogicDeviceLinkResponseMessage::~LogicDeviceLinkResponseMessage() = default;

bool LogicDeviceLinkResponseMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeStringReference(m_linkCode);
    s.writeStringReference(m_secondText);
    s.writeInt(m_valueA);
    s.writeInt(m_valueB);
    s.writeInt(m_result);
    s.writeStringReference(m_passToken);
    s.writeLogicLong(&m_accountId);
    return true;
}

MessageDecodeResult LogicDeviceLinkResponseMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    // The link code has its own limit from LogicStaticData, while the two other strings use the
    // general cap.
    m_linkCode = s.readStringReference(LogicStaticData::getDeviceLinkCodeLength());
    m_secondText = s.readStringReference(ChecksumEncoder::MAX_STRING_BYTES);
    // Three integers in a row have the same wire form, so a swapped pair would still decode
    // without an error and only the values would be wrong.
    m_valueA = s.readInt();
    m_valueB = s.readInt();
    m_result = s.readInt();
    m_passToken = s.readStringReference(ChecksumEncoder::MAX_STRING_BYTES);
    LogicLongCodec::decodeAsInts(&s, m_accountId);
    return finishDecode();
}

void LogicDeviceLinkResponseMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void LogicDeviceLinkResponseMessage::clearFields()
{
    // Each field needs a line here, since the constructor sets none of them itself.
    m_linkCode = String();
    m_secondText = String();
    m_valueA = 0;
    m_valueB = 0;
    m_result = 0;
    m_passToken = String();
    m_accountId = LogicLong();
}

void LogicDeviceLinkResponseMessage::setLinkCode(const String& value)
{
    m_linkCode = value;
}

void LogicDeviceLinkResponseMessage::setSecondText(const String& value)
{
    m_secondText = value;
}

void LogicDeviceLinkResponseMessage::setPassToken(const String& value)
{
    m_passToken = value;
}
