/*
 * Carries a link code, a pass token, a device name and an account id through the byte stream, in
 * that order. The strings are held by value and use the StringReference calls, so there is no null
 * case and no ownership to hand over.
 */
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/text/String.h"
#include "codec/LogicLongCodec.h"
#include "protocol/wire/account/LogicDeviceLinkConfirmYesMessage.h"

LogicDeviceLinkConfirmYesMessage::LogicDeviceLinkConfirmYesMessage() : QuillonMessage(0)
{
    clearFields();
}

LogicDeviceLinkConfirmYesMessage::~LogicDeviceLinkConfirmYesMessage() = default;

bool LogicDeviceLinkConfirmYesMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeStringReference(m_linkCode);
    s.writeStringReference(m_passToken);
    s.writeStringReference(m_deviceName);
    s.writeLogicLong(&m_accountId);
    return true;
}

MessageDecodeResult LogicDeviceLinkConfirmYesMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    // The code's length argument is fetched from LogicStaticData on each decode, while the other
    // two strings use MAX_STRING_BYTES.
    m_linkCode = s.readStringReference(LogicStaticData::getDeviceLinkCodeLength());
    m_passToken = s.readStringReference(ChecksumEncoder::MAX_STRING_BYTES);
    m_deviceName = s.readStringReference(ChecksumEncoder::MAX_STRING_BYTES);
    // Comes last, as in encode(), and reads into m_accountId in place.
    LogicLongCodec::decodeAsInts(&s, m_accountId);
    return finishDecode();
}

void LogicDeviceLinkConfirmYesMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void LogicDeviceLinkConfirmYesMessage::clearFields()
{
    // Assigning default values drops the old texts, the pass token among them, before the base is
    // torn down.
    m_linkCode = String();
    m_passToken = String();
    m_deviceName = String();
    m_accountId = LogicLong();
}

void LogicDeviceLinkConfirmYesMessage::setLinkCode(const String& value)
{
    m_linkCode = value;
}

void LogicDeviceLinkConfirmYesMessage::setPassToken(const String& value)
{
    m_passToken = value;
}

void LogicDeviceLinkConfirmYesMessage::setDeviceName(const String& value)
{
    m_deviceName = value;
}
