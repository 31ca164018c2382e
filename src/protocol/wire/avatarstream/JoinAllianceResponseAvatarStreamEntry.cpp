/*
 * Writes, reads and clears a reply to a join request. After the base entry come the alliance's id,
 * name and badge, the response text, the accepted flag and an optional id, and decode() must read
 * them in exactly that order. The constructor and destruct() share one set of defaults.
 */
#include "foundation/text/String.h"
#include "codec/ByteStream.h"
#include "codec/LogicLongCodec.h"
#include "protocol/wire/avatarstream/JoinAllianceResponseAvatarStreamEntry.h"
#include "protocol/wire/base/WireFields.h"

JoinAllianceResponseAvatarStreamEntry::JoinAllianceResponseAvatarStreamEntry()
{
    clearFields();
}

JoinAllianceResponseAvatarStreamEntry::~JoinAllianceResponseAvatarStreamEntry() = default;

void JoinAllianceResponseAvatarStreamEntry::encode(ChecksumEncoder& encoder) const
{
    AvatarStreamEntry::encode(encoder);
    encoder.writeLogicLong(&m_allianceId);
    encoder.writeString(m_allianceName.get());
    // A plain int, not a VInt, so decode() must use readInt() here.
    encoder.writeInt(m_allianceBadge);
    encoder.writeString(m_responseText.get());
    encoder.writeBoolean(m_accepted);
    // Has its own helper because the id may be absent; readOptionalLogicLong() is its counterpart.
    writeOptionalLogicLong(encoder, m_optionalId);
}

void JoinAllianceResponseAvatarStreamEntry::decode(ByteStream& stream)
{
    AvatarStreamEntry::decode(stream);
    LogicLongCodec::decodeAsInts(&stream, m_allianceId);
    // A string over the limit counts as a read error, which the enclosing message reports from
    // finishDecode().
    m_allianceName.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_allianceBadge = stream.readInt();
    m_responseText.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_accepted = stream.readBoolean();
    m_optionalId = readOptionalLogicLong(stream);
}

void JoinAllianceResponseAvatarStreamEntry::destruct()
{
    clearFields();
    AvatarStreamEntry::destruct();
}

void JoinAllianceResponseAvatarStreamEntry::clearFields()
{
    m_allianceId = LogicLong();
    m_allianceName.reset();
    // Starts at -1 rather than 0, so an unset badge differs from badge 0.
    m_allianceBadge = -1;
    m_responseText.reset();
    m_accepted = false;
    m_optionalId.reset();
}

void JoinAllianceResponseAvatarStreamEntry::setAllianceName(std::unique_ptr<String> value)
{
    m_allianceName = std::move(value);
}

std::unique_ptr<String> JoinAllianceResponseAvatarStreamEntry::takeAllianceName()
{
    return std::move(m_allianceName);
}

void JoinAllianceResponseAvatarStreamEntry::setResponseText(std::unique_ptr<String> value)
{
    m_responseText = std::move(value);
}

std::unique_ptr<String> JoinAllianceResponseAvatarStreamEntry::takeResponseText()
{
    return std::move(m_responseText);
}
