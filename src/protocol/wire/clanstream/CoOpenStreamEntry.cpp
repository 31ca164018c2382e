/*
 * Handles a shared opening made of a text, an optional id, a list of participants and a list of
 * numbers. Decode empties both lists, checks the participant count against the payload and then
 * lets each CoOpenParticipant read itself. Encode writes the same sequence.
 */
#include "protocol/wire/clanstream/CoOpenStreamEntry.h"

#include "foundation/text/String.h"
#include "codec/ByteStream.h"
#include "codec/LogicLongCodec.h"
#include "protocol/wire/base/WireFields.h"

namespace {

// Id, null name, two VInts and an empty list.
constexpr int32_t kMinParticipantBytes = 15;

} // namespace

CoOpenStreamEntry::CoOpenStreamEntry()
{
    clearFields();
}

CoOpenStreamEntry::~CoOpenStreamEntry() = default;

void CoOpenStreamEntry::encode(ChecksumEncoder& encoder) const
{
    StreamEntry::encode(encoder);
    encoder.writeString(m_text.get());
    encoder.writeBoolean(m_secondId.has_value());
    if (m_secondId.has_value()) {
        // This id uses the VInt form, unlike the participant ids, so its reader must be
        // LogicLongCodec::decode and not decodeAsInts.
        LogicLongCodec::encode(&encoder, &*m_secondId);
    }
    encoder.writeVInt(m_participants.size());
    for (int32_t i = 0; i < m_participants.size(); ++i) {
        encodeWireRecord(encoder, m_participants.get(i));
    }
    LogicList<int32_t>::encode(&encoder, &m_values);
}

void CoOpenStreamEntry::decode(ByteStream& stream)
{
    StreamEntry::decode(stream);
    m_text.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_secondId.reset();
    if (stream.readBoolean()) {
        LogicLong id;
        LogicLongCodec::decode(&stream, &id);
        m_secondId = id;
    }
    // The lists are emptied first: the reader appends.
    m_participants.makeEmpty();
    m_values.clear();
    const int32_t count = stream.readVInt();
    // The count comes from the stream, so it is checked before it sizes the list or drives the
    // loop.
    if (!wireCountFits(stream, count, kMinParticipantBytes)) {
        return;
    }
    m_participants.makeEmpty(count);
    // Stops at the first read error, so the list may hold fewer records than the count announced.
    for (int32_t i = 0; i < count && !stream.hasReadError(); ++i) {
        auto participant = std::make_unique<CoOpenParticipant>();
        participant->decode(stream);
        m_participants.add(std::move(participant));
    }
    LogicList<int32_t>::decode(&stream, &m_values);
}

void CoOpenStreamEntry::destruct()
{
    clearFields();
    StreamEntry::destruct();
}

void CoOpenStreamEntry::clearFields()
{
    m_text.reset();
    m_secondId.reset();
    m_participants.makeEmpty();
    m_values.clear();
}

void CoOpenStreamEntry::setText(std::unique_ptr<String> value)
{
    m_text = std::move(value);
}
