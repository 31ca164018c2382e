/*
 * Stores and transfers a stream entry with two texts, an optional id and an alliance's id, name
 * and badge. The base entry's fields go first, and decode then repeats encode's order exactly. The
 * texts are owned by the entry: the setters take them over, and the take methods give them up.
 */
#include "foundation/text/String.h"
#include "codec/ByteStream.h"
#include "codec/LogicLongCodec.h"
#include "protocol/wire/avatarstream/AllianceMailAvatarStreamEntry.h"
#include "protocol/wire/base/WireFields.h"

AllianceMailAvatarStreamEntry::AllianceMailAvatarStreamEntry()
{
    clearFields();
}

AllianceMailAvatarStreamEntry::~AllianceMailAvatarStreamEntry() = default;

void AllianceMailAvatarStreamEntry::encode(ChecksumEncoder& encoder) const
{
    AvatarStreamEntry::encode(encoder);
    encoder.writeString(m_message.get());
    // The optional id sits between the two texts in this entry, not at the end, so its field order
    // cannot be shared with the other alliance entries.
    writeOptionalLogicLong(encoder, m_optionalId);
    encoder.writeString(m_secondText.get());
    encoder.writeLogicLong(&m_allianceId);
    encoder.writeString(m_allianceName.get());
    encoder.writeInt(m_allianceBadge);
}

void AllianceMailAvatarStreamEntry::decode(ByteStream& stream)
{
    AvatarStreamEntry::decode(stream);
    // Assigning through reset frees the previous text, so decoding twice into one entry does not
    // leak.
    m_message.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_optionalId = readOptionalLogicLong(stream);
    m_secondText.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    LogicLongCodec::decodeAsInts(&stream, m_allianceId);
    m_allianceName.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_allianceBadge = stream.readInt();
}

void AllianceMailAvatarStreamEntry::destruct()
{
    clearFields();
    AvatarStreamEntry::destruct();
}

void AllianceMailAvatarStreamEntry::clearFields()
{
    m_message.reset();
    // Drops the id entirely instead of setting a default one, so encode sees it as absent.
    m_optionalId.reset();
    m_secondText.reset();
    m_allianceId = LogicLong();
    m_allianceName.reset();
    m_allianceBadge = -1;
}

void AllianceMailAvatarStreamEntry::setMessage(std::unique_ptr<String> value)
{
    // Any earlier message is freed here, which makes pointers obtained from it invalid.
    m_message = std::move(value);
}

std::unique_ptr<String> AllianceMailAvatarStreamEntry::takeMessage()
{
    return std::move(m_message);
}

void AllianceMailAvatarStreamEntry::setSecondText(std::unique_ptr<String> value)
{
    m_secondText = std::move(value);
}

std::unique_ptr<String> AllianceMailAvatarStreamEntry::takeSecondText()
{
    // The entry keeps no copy, so a second call without a new text returns null.
    return std::move(m_secondText);
}

void AllianceMailAvatarStreamEntry::setAllianceName(std::unique_ptr<String> value)
{
    m_allianceName = std::move(value);
}

std::unique_ptr<String> AllianceMailAvatarStreamEntry::takeAllianceName()
{
    return std::move(m_allianceName);
}
