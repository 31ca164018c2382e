/*
 * Stores and transfers a stream entry that names an alliance by id, name and badge and may carry
 * one more id. The base entry's fields are handled first, and the rest follows in the same order
 * in encode and decode. The name is owned by the entry and can be moved out.
 */
#include "foundation/text/String.h"
#include "codec/ByteStream.h"
#include "codec/LogicLongCodec.h"
#include "protocol/wire/avatarstream/AllianceInvitationAvatarStreamEntry.h"
#include "protocol/wire/base/WireFields.h"

AllianceInvitationAvatarStreamEntry::AllianceInvitationAvatarStreamEntry()
{
    clearFields();
}

AllianceInvitationAvatarStreamEntry::~AllianceInvitationAvatarStreamEntry() = default;

void AllianceInvitationAvatarStreamEntry::encode(ChecksumEncoder& encoder) const
{
    AvatarStreamEntry::encode(encoder);
    encoder.writeLogicLong(&m_allianceId);
    encoder.writeString(m_allianceName.get());
    encoder.writeInt(m_allianceBadge);
    // Paired with readOptionalLogicLong in decode; a plain id call on either side would break the
    // match.
    writeOptionalLogicLong(encoder, m_optionalId);
}

void AllianceInvitationAvatarStreamEntry::decode(ByteStream& stream)
{
    AvatarStreamEntry::decode(stream);
    LogicLongCodec::decodeAsInts(&stream, m_allianceId);
    m_allianceName.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_allianceBadge = stream.readInt();
    m_optionalId = readOptionalLogicLong(stream);
}

void AllianceInvitationAvatarStreamEntry::destruct()
{
    clearFields();
    AvatarStreamEntry::destruct();
}

void AllianceInvitationAvatarStreamEntry::clearFields()
{
    m_allianceId = LogicLong();
    m_allianceName.reset();
    // The badge starts at -1 rather than 0, so an unfilled entry differs from one whose badge is
    // 0.
    m_allianceBadge = -1;
    m_optionalId.reset();
}

void AllianceInvitationAvatarStreamEntry::setAllianceName(std::unique_ptr<String> value)
{
    m_allianceName = std::move(value);
}

std::unique_ptr<String> AllianceInvitationAvatarStreamEntry::takeAllianceName()
{
    return std::move(m_allianceName);
}
