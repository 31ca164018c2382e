/*
 * Carries a flag and an error code, written and read in that order after the base class step.
 * Nothing on the wire names the fields, so swapping two lines in only one direction would misread
 * both.
 */
#include "protocol/wire/account/LogicDeviceLinkErrorMessage.h"

LogicDeviceLinkErrorMessage::LogicDeviceLinkErrorMessage() : QuillonMessage(0)
{
    clearFields();
}

LogicDeviceLinkErrorMessage::~LogicDeviceLinkErrorMessage() = default;

bool LogicDeviceLinkErrorMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeBoolean(m_flag);
    s.writeInt(m_errorCode);
    return true;
}

MessageDecodeResult LogicDeviceLinkErrorMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_flag = s.readBoolean();
    m_errorCode = s.readInt();
    return finishDecode();
}

void LogicDeviceLinkErrorMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void LogicDeviceLinkErrorMessage::clearFields()
{
    // Also run by the constructor, which gives these plain members their first defined values.
    m_flag = false;
    m_errorCode = 0;
}
