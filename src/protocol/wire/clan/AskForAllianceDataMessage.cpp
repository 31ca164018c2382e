/*
 * Encodes and decodes a request whose only field is the id of the clan wanted. The base part comes
 * first in both directions, so the id is read from where it was written.
 */
#include "codec/LogicLongCodec.h"
#include "protocol/wire/clan/AskForAllianceDataMessage.h"

AskForAllianceDataMessage::AskForAllianceDataMessage() : QuillonMessage(0)
{
    clearFields();
}

AskForAllianceDataMessage::~AskForAllianceDataMessage() = default;

bool AskForAllianceDataMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeLogicLong(&m_allianceId);
    return true;
}

MessageDecodeResult AskForAllianceDataMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    LogicLongCodec::decodeAsInts(&s, m_allianceId);
    return finishDecode();
}

void AskForAllianceDataMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void AskForAllianceDataMessage::clearFields()
{
    // A default LogicLong stands for no clan chosen yet; encode does not check for it.
    m_allianceId = LogicLong();
}
