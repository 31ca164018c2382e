/*
 * Carries a single string, the link code. The base class step comes first in both encode and
 * decode, and the code follows as the only field. Construction and destruct both empty it through
 * clearFields.
 */
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/text/String.h"
#include "protocol/wire/account/LogicDeviceLinkEnterCodeMessage.h"

LogicDeviceLinkEnterCodeMessage::LogicDeviceLinkEnterCodeMessage() : QuillonMessage(0)
{
    clearFields();
}

LogicDeviceLinkEnterCodeMessage::~LogicDeviceLinkEnterCodeMessage() = default;

bool LogicDeviceLinkEnterCodeMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeStringReference(m_linkCode);
    return true;
}

MessageDecodeResult LogicDeviceLinkEnterCodeMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    // The limit passed here is the link code length from LogicStaticData, not the general string
    // cap used for free text, so the accepted size follows that setting.
    m_linkCode = s.readStringReference(LogicStaticData::getDeviceLinkCodeLength());
    return finishDecode();
}

void LogicDeviceLinkEnterCodeMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void LogicDeviceLinkEnterCodeMessage::clearFields()
{
    m_linkCode = String();
}

void LogicDeviceLinkEnterCodeMessage::setLinkCode(const String& value)
{
    m_linkCode = value;
}
