/*
 * Holds the fields common to all stream entries and puts them on the wire ahead of those the
 * derived kinds add. A derived encode or decode calls this one first, so a change in order or
 * number format here shifts the data of every kind. The entry type is not written here and must
 * travel separately.
 */
#include "foundation/text/String.h"
#include "codec/ByteStream.h"
#include "codec/LogicLongCodec.h"
#include "protocol/wire/avatarstream/AvatarStreamEntry.h"
#include "protocol/wire/base/WireFields.h"

AvatarStreamEntry::AvatarStreamEntry()
{
    clearFields();
}

AvatarStreamEntry::~AvatarStreamEntry() = default;

void AvatarStreamEntry::encode(ChecksumEncoder& encoder) const
{
    encoder.writeLogicLong(&m_entryId);
    // The sender id may be absent, so it goes through the optional helper, unlike the entry id,
    // which is written unconditionally.
    writeOptionalLogicLong(encoder, m_senderAvatarId);
    encoder.writeString(m_senderName.get());
    encoder.writeVInt(m_senderValue);
    encoder.writeVInt(m_ageSeconds);
    encoder.writeBoolean(m_newFlag);
    encoder.writeBoolean(m_secondFlag);
}

void AvatarStreamEntry::decode(ByteStream& stream)
{
    LogicLongCodec::decodeAsInts(&stream, m_entryId);
    m_senderAvatarId = readOptionalLogicLong(stream);
    m_senderName.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_senderValue = stream.readVInt();
    m_ageSeconds = stream.readVInt();
    m_newFlag = stream.readBoolean();
    m_secondFlag = stream.readBoolean();
}

// By default nothing is updated; the cast to void only marks the parameter as deliberately unused.
void AvatarStreamEntry::updateFrom(const AvatarStreamEntry& other)
{
    (void)other;
}

void AvatarStreamEntry::destruct()
{
    clearFields();
}

void AvatarStreamEntry::clearFields()
{
    m_entryId = LogicLong();
    m_senderAvatarId.reset();
    m_senderName.reset();
    m_senderValue = 0;
    m_ageSeconds = 0;
    m_newFlag = false;
    // Unlike the other flag, this one starts as true.
    m_secondFlag = true;
}

void AvatarStreamEntry::setSenderName(std::unique_ptr<String> value)
{
    m_senderName = std::move(value);
}

std::unique_ptr<String> AvatarStreamEntry::takeSenderName()
{
    return std::move(m_senderName);
}
