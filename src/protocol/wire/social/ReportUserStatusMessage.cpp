/*
 * Serializes two numbers as VInts after the base class step.
 */
#include "protocol/wire/social/ReportUserStatusMessage.h"

ReportUserStatusMessage::ReportUserStatusMessage() : QuillonMessage(0)
{
    clearFields();
}

ReportUserStatusMessage::~ReportUserStatusMessage() = default;

bool ReportUserStatusMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeVInt(m_value1);
    s.writeVInt(m_value2);
    return true;
}

MessageDecodeResult ReportUserStatusMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    // Both reads have the same type, so swapping them would decode without an error and exchange
    // the values.
    m_value1 = s.readVInt();
    m_value2 = s.readVInt();
    return finishDecode();
}

void ReportUserStatusMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void ReportUserStatusMessage::clearFields()
{
    // Gives the members their first values, as they have no initializers.
    m_value1 = 0;
    m_value2 = 0;
}
