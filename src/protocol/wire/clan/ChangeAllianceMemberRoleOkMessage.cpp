/*
 * Carries a member id and role with the same layout as ChangeAllianceMemberRoleMessage, the id
 * first and the role after it. The two classes share no code, so a change to one layout does not
 * reach the other.
 */
#include "codec/LogicLongCodec.h"
#include "protocol/wire/clan/ChangeAllianceMemberRoleOkMessage.h"

ChangeAllianceMemberRoleOkMessage::ChangeAllianceMemberRoleOkMessage() : QuillonMessage(0)
{
    clearFields();
}

ChangeAllianceMemberRoleOkMessage::~ChangeAllianceMemberRoleOkMessage() = default;

bool ChangeAllianceMemberRoleOkMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeLogicLong(&m_memberId);
    s.writeVInt(m_role);
    return true;
}

MessageDecodeResult ChangeAllianceMemberRoleOkMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    // The id must be consumed first, or the role would be read from the id's bytes.
    LogicLongCodec::decodeAsInts(&s, m_memberId);
    m_role = s.readVInt();
    return finishDecode();
}

void ChangeAllianceMemberRoleOkMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void ChangeAllianceMemberRoleOkMessage::clearFields()
{
    m_memberId = LogicLong();
    m_role = 0;
}
