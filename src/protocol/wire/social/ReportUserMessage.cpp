/*
 * Serializes a reason VInt followed by the id of the reported avatar.
 */
#include "codec/LogicLongCodec.h"
#include "protocol/wire/social/ReportUserMessage.h"

ReportUserMessage::ReportUserMessage() : QuillonMessage(0)
{
    clearFields();
}

ReportUserMessage::~ReportUserMessage() = default;

bool ReportUserMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeVInt(m_reason);
    // This codec call writes the id as VInts, so it must be matched by LogicLongCodec::decode and
    // not by the decodeAsInts that other messages use.
    LogicLongCodec::encode(&s, &m_reportedAvatarId);
    return true;
}

MessageDecodeResult ReportUserMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_reason = s.readVInt();
    LogicLongCodec::decode(&s, &m_reportedAvatarId);
    return finishDecode();
}

void ReportUserMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void ReportUserMessage::clearFields()
{
    m_reason = 0;
    m_reportedAvatarId = LogicLong();
}
