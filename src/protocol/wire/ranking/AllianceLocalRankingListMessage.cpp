/*
 * Carries a nullable list of clan rows as a count followed by the rows. The count uses writeInt()
 * and readInt(), while AllianceRankingListMessage uses a VInt, so the two payloads differ.
 */
#include "protocol/wire/base/WireFields.h"
#include "protocol/wire/ranking/AllianceLocalRankingListMessage.h"

AllianceLocalRankingListMessage::AllianceLocalRankingListMessage() : QuillonMessage(0)
{
    clearFields();
}

AllianceLocalRankingListMessage::~AllianceLocalRankingListMessage() = default;

bool AllianceLocalRankingListMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    // Null is sent as -1 and an empty list as 0; three rows send 3 and then the rows.
    s.writeInt(m_entries.isNull() ? -1 : m_entries.size());
    for (int32_t i = 0; i < m_entries.size(); ++i) {
        encodeWireRecord(s, m_entries.get(i));
    }
    return true;
}

MessageDecodeResult AllianceLocalRankingListMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    // Drops rows from an earlier decode, and is also the final state when the count is negative.
    m_entries.reset();
    {
        const int32_t count = s.readInt();
        if (count >= 0) {
            // A rejected count ends decoding before makeEmpty() is called with it.
            if (!wireCountFits(s, count, 3)) {
                return finishDecode();
            }
            m_entries.makeEmpty(count);
            // Stops at the first read error, so the list can hold fewer rows than count.
            for (int32_t i = 0; i < count && !s.hasReadError(); ++i) {
                auto entry = std::make_unique<AllianceRankingEntry>();
                entry->decode(s);
                m_entries.add(std::move(entry));
            }
        }
    }
    return finishDecode();
}

void AllianceLocalRankingListMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void AllianceLocalRankingListMessage::clearFields()
{
    m_entries.reset();
}
