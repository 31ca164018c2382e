/*
 * Carries a member id and the role to give that member, in that order on both sides. The id and
 * role are passed on unchecked, so judging whether the change is allowed is left to other code.
 */
#include "codec/LogicLongCodec.h"
#include "protocol/wire/clan/ChangeAllianceMemberRoleMessage.h"

ChangeAllianceMemberRoleMessage::ChangeAllianceMemberRoleMessage() : QuillonMessage(0)
{
    clearFields();
}

ChangeAllianceMemberRoleMessage::~ChangeAllianceMemberRoleMessage() = default;

bool ChangeAllianceMemberRoleMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeLogicLong(&m_memberId);
    s.writeVInt(m_role);
    return true;
}

MessageDecodeResult ChangeAllianceMemberRoleMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    LogicLongCodec::decodeAsInts(&s, m_memberId);
    m_role = s.readVInt();
    return finishDecode();
}

void ChangeAllianceMemberRoleMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void ChangeAllianceMemberRoleMessage::clearFields()
{
    m_memberId = LogicLong();
    // 0 is just the starting value; encode writes it like any other role.
    m_role = 0;
}
