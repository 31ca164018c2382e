/*
 * Writes and reads one donator's id followed by a counted list of spell ids. DonateStreamEntry
 * calls it for each of its donations.
 */
#include "protocol/wire/clanstream/DonationRecord.h"

#include "codec/ByteStream.h"
#include "codec/LogicLongCodec.h"
#include "protocol/wire/base/WireFields.h"

void DonationRecord::encode(ChecksumEncoder& encoder) const
{
    encoder.writeLogicLong(&m_donatorId);
    encoder.writeVInt(m_spellIds.size());
    for (int32_t i = 0; i < m_spellIds.size(); ++i) {
        encoder.writeVInt(m_spellIds.get(i));
    }
}

void DonationRecord::decode(ByteStream& stream)
{
    LogicLongCodec::decodeAsInts(&stream, m_donatorId);
    m_spellIds.clear();
    // No upper limit of its own; the payload bounds it.
    const int32_t count = stream.readVInt();
    // A VInt takes at least one byte, so 5 ids need 5 bytes or more.
    if (!wireCountFits(stream, count, 1)) {
        return;
    }
    m_spellIds.ensureCapacity(count);
    // A read error ends the loop early.
    for (int32_t i = 0; i < count && !stream.hasReadError(); ++i) {
        m_spellIds.add(stream.readVInt());
    }
}
