/*
 * Carries a nullable list of clan rows as a VInt count followed by the rows, each handled by
 * AllianceRankingEntry.
 */
#include "protocol/wire/base/WireFields.h"
#include "protocol/wire/ranking/AllianceRankingListMessage.h"

AllianceRankingListMessage::AllianceRankingListMessage() : QuillonMessage(0)
{
    clearFields();
}

AllianceRankingListMessage::~AllianceRankingListMessage() = default;

bool AllianceRankingListMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    // The -1 lets the reader tell a null list from an empty one, which sends 0.
    s.writeVInt(m_entries.isNull() ? -1 : m_entries.size());
    for (int32_t i = 0; i < m_entries.size(); ++i) {
        encodeWireRecord(s, m_entries.get(i));
    }
    return true;
}

MessageDecodeResult AllianceRankingListMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_entries.reset();
    {
        const int32_t count = s.readVInt();
        // A negative count leaves the list reset; 0 goes on to makeEmpty(0) and adds no rows.
        if (count >= 0) {
            // Checked before any row is allocated, since the count comes from the stream.
            if (!wireCountFits(s, count, 3)) {
                return finishDecode();
            }
            m_entries.makeEmpty(count);
            for (int32_t i = 0; i < count && !s.hasReadError(); ++i) {
                auto entry = std::make_unique<AllianceRankingEntry>();
                entry->decode(s);
                // The list takes ownership of the row; the loop condition then checks whether
                // reading it failed.
                m_entries.add(std::move(entry));
            }
        }
    }
    return finishDecode();
}

void AllianceRankingListMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void AllianceRankingListMessage::clearFields()
{
    m_entries.reset();
}
