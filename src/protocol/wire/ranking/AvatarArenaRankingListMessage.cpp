/*
 * Sends and receives a nullable list of avatar rows as a VInt count followed by the rows, where -1
 * stands for a null list. decode() drops the old rows first, checks the count, then builds the
 * rows one by one until the count is met or the stream reports a read error.
 */
#include "protocol/wire/base/WireFields.h"
#include "protocol/wire/ranking/AvatarArenaRankingListMessage.h"

AvatarArenaRankingListMessage::AvatarArenaRankingListMessage() : QuillonMessage(0)
{
    clearFields();
}

AvatarArenaRankingListMessage::~AvatarArenaRankingListMessage() = default;

bool AvatarArenaRankingListMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeVInt(m_entries.isNull() ? -1 : m_entries.size());
    for (int32_t i = 0; i < m_entries.size(); ++i) {
        encodeWireRecord(s, m_entries.get(i));
    }
    return true;
}

MessageDecodeResult AvatarArenaRankingListMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_entries.reset();
    {
        const int32_t count = s.readVInt();
        if (count >= 0) {
            // The count comes from the stream, so it has to pass this check before makeEmpty()
            // uses it to set up the list.
            if (!wireCountFits(s, count, 48)) {
                return finishDecode();
            }
            m_entries.makeEmpty(count);
            for (int32_t i = 0; i < count && !s.hasReadError(); ++i) {
                auto entry = std::make_unique<AvatarRankingEntry>();
                entry->decode(s);
                m_entries.add(std::move(entry));
            }
        }
    }
    return finishDecode();
}

void AvatarArenaRankingListMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void AvatarArenaRankingListMessage::clearFields()
{
    m_entries.reset();
}
