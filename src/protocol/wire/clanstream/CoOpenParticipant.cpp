/*
 * Converts one participant to and from its place in the list of a CoOpenStreamEntry. The id, name,
 * two numbers and value list follow each other without markers, so both directions must keep the
 * same order. Construction and destruct go through clearFields.
 */
#include "foundation/text/String.h"
#include "codec/ByteStream.h"
#include "codec/LogicLongCodec.h"
#include "protocol/wire/clanstream/CoOpenParticipant.h"

CoOpenParticipant::CoOpenParticipant()
{
    clearFields();
}

CoOpenParticipant::~CoOpenParticipant() = default;
// The move operations are defaulted here, where String is complete, because they may have to
// destroy the owned name.
CoOpenParticipant::CoOpenParticipant(CoOpenParticipant&&) noexcept = default;
CoOpenParticipant& CoOpenParticipant::operator=(CoOpenParticipant&&) noexcept = default;

void CoOpenParticipant::encode(ChecksumEncoder& encoder) const
{
    encoder.writeLogicLong(&m_avatarId);
    encoder.writeString(m_name.get());
    encoder.writeVInt(m_value);
    encoder.writeVInt(m_secondValue);
    LogicList<int32_t>::encode(&encoder, &m_values);
}

void CoOpenParticipant::decode(ByteStream& stream)
{
    // Reads the id as two plain ints, the counterpart of writeLogicLong above.
    LogicLongCodec::decodeAsInts(&stream, m_avatarId);
    m_name.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_value = stream.readVInt();
    m_secondValue = stream.readVInt();
    // The list reader appends, so values from an earlier decode must go first.
    m_values.clear();
    LogicList<int32_t>::decode(&stream, &m_values);
}

void CoOpenParticipant::destruct()
{
    clearFields();
}

void CoOpenParticipant::clearFields()
{
    m_avatarId = LogicLong();
    m_name.reset();
    m_value = 0;
    // The second number defaults to -1, while the first defaults to 0.
    m_secondValue = -1;
    m_values.clear();
}

void CoOpenParticipant::setName(std::unique_ptr<String> value)
{
    m_name = std::move(value);
}

std::unique_ptr<String> CoOpenParticipant::takeName()
{
    return std::move(m_name);
}
