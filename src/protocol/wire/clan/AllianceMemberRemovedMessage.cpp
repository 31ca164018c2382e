/*
 * Carries the id of the member who left as the only field after the base part. The constructor and
 * destruct both reset it to a default LogicLong.
 */
#include "codec/LogicLongCodec.h"
#include "protocol/wire/clan/AllianceMemberRemovedMessage.h"

AllianceMemberRemovedMessage::AllianceMemberRemovedMessage() : QuillonMessage(0)
{
    clearFields();
}

AllianceMemberRemovedMessage::~AllianceMemberRemovedMessage() = default;

bool AllianceMemberRemovedMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeLogicLong(&m_memberId);
    return true;
}

MessageDecodeResult AllianceMemberRemovedMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    // Reads into the existing member in place; this is the counterpart of writeLogicLong in
    // encode.
    LogicLongCodec::decodeAsInts(&s, m_memberId);
    return finishDecode();
}

void AllianceMemberRemovedMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void AllianceMemberRemovedMessage::clearFields()
{
    m_memberId = LogicLong();
}
