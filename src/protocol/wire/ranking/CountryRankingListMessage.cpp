/*
 * Moves the country rows and a timer value between the message and its stream. The rows travel as
 * a VInt count and that many records, and the timer follows them, so it is read only once the
 * count has passed its check or was negative.
 */
#include "protocol/wire/base/WireFields.h"
#include "protocol/wire/ranking/CountryRankingListMessage.h"

CountryRankingListMessage::CountryRankingListMessage() : QuillonMessage(0)
{
    clearFields();
}

CountryRankingListMessage::~CountryRankingListMessage() = default;

bool CountryRankingListMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    // Null and empty lists differ on the wire: a null list is sent as -1, an empty one as 0.
    s.writeVInt(m_entries.isNull() ? -1 : m_entries.size());
    for (int32_t i = 0; i < m_entries.size(); ++i) {
        encodeWireRecord(s, m_entries.get(i));
    }
    s.writeInt(m_timerSeconds);
    return true;
}

MessageDecodeResult CountryRankingListMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_entries.reset();
    {
        const int32_t count = s.readVInt();
        if (count >= 0) {
            if (!wireCountFits(s, count, 4)) {
                return finishDecode();
            }
            // A count of 0 still gets here and gives an empty list, while a negative count skips
            // the block and leaves the list as reset() made it.
            m_entries.makeEmpty(count);
            for (int32_t i = 0; i < count && !s.hasReadError(); ++i) {
                auto entry = std::make_unique<CountryRankingEntry>();
                entry->decode(s);
                m_entries.add(std::move(entry));
            }
        }
    }
    m_timerSeconds = s.readInt();
    return finishDecode();
}

void CountryRankingListMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void CountryRankingListMessage::clearFields()
{
    m_entries.reset();
    m_timerSeconds = 0;
}
