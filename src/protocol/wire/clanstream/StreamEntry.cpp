/*
 * Holds the fields that clan stream entries share and moves them to and from the wire. The write
 * in encode and the read in decode form a mirrored pair with no field tags, so position alone
 * tells one value from the next. The constructor and destruct both go through clearFields, so a
 * fresh entry and a cleared one look the same.
 */
#include "foundation/text/String.h"
#include "codec/ByteStream.h"
#include "codec/LogicLongCodec.h"
#include "protocol/wire/clanstream/StreamEntry.h"

StreamEntry::StreamEntry()
{
    // The numeric and flag members have no initializers in the class, so this call gives them
    // their first defined values.
    clearFields();
}

// Defaulted here rather than in the header because destroying the unique_ptr needs the full String
// type, which is only forward-declared there.
StreamEntry::~StreamEntry() = default;

// Any change in order, type or number of these writes must be made in decode as well, or the later
// fields are read from the wrong position.
void StreamEntry::encode(ChecksumEncoder& encoder) const
{
    LogicLongCodec::encode(&encoder, &m_entryId);
    LogicLongCodec::encode(&encoder, &m_senderAvatarId);
    LogicLongCodec::encode(&encoder, &m_thirdId);
    // The encoder only borrows the name; when none is set, it is handed a null pointer.
    encoder.writeString(m_senderName.get());
    encoder.writeVInt(m_senderValueA);
    encoder.writeVInt(m_senderValueB);
    encoder.writeVInt(m_ageSeconds);
    encoder.writeBoolean(m_flagA);
    encoder.writeBoolean(m_flagB);
    encoder.writeVInt(m_valueC);
    encoder.writeBoolean(m_flagC);
}

// Overwrites all the base fields without checking for errors in between, so after a failed read
// the caller must consult the stream before using the values.
void StreamEntry::decode(ByteStream& stream)
{
    LogicLongCodec::decode(&stream, &m_entryId);
    LogicLongCodec::decode(&stream, &m_senderAvatarId);
    LogicLongCodec::decode(&stream, &m_thirdId);
    // The entry takes ownership of the string that was read, and reset frees the name held before.
    // MAX_STRING_BYTES is passed as the limit on the length.
    m_senderName.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_senderValueA = stream.readVInt();
    m_senderValueB = stream.readVInt();
    m_ageSeconds = stream.readVInt();
    m_flagA = stream.readBoolean();
    m_flagB = stream.readBoolean();
    m_valueC = stream.readVInt();
    m_flagC = stream.readBoolean();
}

void StreamEntry::destruct()
{
    clearFields();
}

// A new member must be added here too, or it stays uninitialized after construction and keeps its
// old value after destruct.
void StreamEntry::clearFields()
{
    m_entryId = LogicLong();
    m_senderAvatarId = LogicLong();
    m_thirdId = LogicLong();
    m_senderName.reset();
    m_senderValueA = 0;
    m_senderValueB = 0;
    m_ageSeconds = 0;
    m_flagA = false;
    m_flagB = false;
    m_valueC = 0;
    m_flagC = false;
}

void StreamEntry::setSenderName(std::unique_ptr<String> value)
{
    m_senderName = std::move(value);
}

std::unique_ptr<String> StreamEntry::takeSenderName()
{
    // Moving out leaves m_senderName null, so a second call returns null and an encode after it
    // passes a null name.
    return std::move(m_senderName);
}
