/*
 * Stores and transfers a stream entry with a message text, an alliance's id, name and badge, and
 * an optional further id. encode and decode run the base entry first and then mirror each other
 * field by field. The two texts are owned by the entry, and the setters and take methods move them
 * without copying.
 */
#include "foundation/text/String.h"
#include "codec/ByteStream.h"
#include "codec/LogicLongCodec.h"
#include "protocol/wire/avatarstream/AllianceKickOutStreamEntry.h"
#include "protocol/wire/base/WireFields.h"

AllianceKickOutStreamEntry::AllianceKickOutStreamEntry()
{
    clearFields();
}

AllianceKickOutStreamEntry::~AllianceKickOutStreamEntry() = default;

void AllianceKickOutStreamEntry::encode(ChecksumEncoder& encoder) const
{
    AvatarStreamEntry::encode(encoder);
    encoder.writeString(m_message.get());
    encoder.writeLogicLong(&m_allianceId);
    encoder.writeString(m_allianceName.get());
    encoder.writeInt(m_allianceBadge);
    writeOptionalLogicLong(encoder, m_optionalId);
}

void AllianceKickOutStreamEntry::decode(ByteStream& stream)
{
    AvatarStreamEntry::decode(stream);
    // The message comes before the alliance id here, so the alliance fields start only after a
    // string of varying length.
    m_message.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    LogicLongCodec::decodeAsInts(&stream, m_allianceId);
    m_allianceName.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_allianceBadge = stream.readInt();
    m_optionalId = readOptionalLogicLong(stream);
}

void AllianceKickOutStreamEntry::destruct()
{
    clearFields();
    // The base class clears the common fields, which clearFields here does not reach.
    AvatarStreamEntry::destruct();
}

void AllianceKickOutStreamEntry::clearFields()
{
    m_message.reset();
    m_allianceId = LogicLong();
    m_allianceName.reset();
    // Here too -1 marks a badge that has not been filled in, as 0 could be a real value.
    m_allianceBadge = -1;
    m_optionalId.reset();
}

void AllianceKickOutStreamEntry::setMessage(std::unique_ptr<String> value)
{
    m_message = std::move(value);
}

std::unique_ptr<String> AllianceKickOutStreamEntry::takeMessage()
{
    // The caller becomes the owner, and a following encode would pass a null message.
    return std::move(m_message);
}

void AllianceKickOutStreamEntry::setAllianceName(std::unique_ptr<String> value)
{
    m_allianceName = std::move(value);
}

std::unique_ptr<String> AllianceKickOutStreamEntry::takeAllianceName()
{
    return std::move(m_allianceName);
}
