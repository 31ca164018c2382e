/*
 * Writes and reads a stream entry that adds an event kind, a target id and a target name to the
 * fields of StreamEntry. The base fields go first in both directions. The entry does not write its
 * own type, which the enclosing message has to send.
 */
#include "foundation/text/String.h"
#include "codec/ByteStream.h"
#include "codec/LogicLongCodec.h"
#include "protocol/wire/clanstream/AllianceEventStreamEntry.h"

AllianceEventStreamEntry::AllianceEventStreamEntry()
{
    clearFields();
}

AllianceEventStreamEntry::~AllianceEventStreamEntry() = default;

void AllianceEventStreamEntry::encode(ChecksumEncoder& encoder) const
{
    StreamEntry::encode(encoder);
    encoder.writeVInt(m_eventKind);
    // Uses the encode and decode pair of LogicLongCodec, so a change to one side must be made to
    // the other as well.
    LogicLongCodec::encode(&encoder, &m_targetAvatarId);
    encoder.writeString(m_targetName.get());
}

void AllianceEventStreamEntry::decode(ByteStream& stream)
{
    StreamEntry::decode(stream);
    m_eventKind = stream.readVInt();
    LogicLongCodec::decode(&stream, &m_targetAvatarId);
    m_targetName.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
}

void AllianceEventStreamEntry::destruct()
{
    clearFields();
    StreamEntry::destruct();
}

void AllianceEventStreamEntry::clearFields()
{
    m_eventKind = 0;
    m_targetAvatarId = LogicLong();
    m_targetName.reset();
}

void AllianceEventStreamEntry::setTargetName(std::unique_ptr<String> value)
{
    // The name held before is deleted here, so pointers from getTargetName become invalid.
    m_targetName = std::move(value);
}

std::unique_ptr<String> AllianceEventStreamEntry::takeTargetName()
{
    return std::move(m_targetName);
}
