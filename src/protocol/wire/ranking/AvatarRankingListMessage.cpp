/*
 * Carries a nullable list of avatar rows, then two ints, of which only the second is kept, as the
 * timer seconds. A failed count check ends decode() before those ints are read.
 */
#include "protocol/wire/base/WireFields.h"
#include "protocol/wire/ranking/AvatarRankingListMessage.h"

AvatarRankingListMessage::AvatarRankingListMessage() : QuillonMessage(0)
{
    clearFields();
}

AvatarRankingListMessage::~AvatarRankingListMessage() = default;

bool AvatarRankingListMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeVInt(m_entries.isNull() ? -1 : m_entries.size());
    for (int32_t i = 0; i < m_entries.size(); ++i) {
        encodeWireRecord(s, m_entries.get(i));
    }
    // The server's value in this place is not kept: always -1.
    s.writeInt(-1);
    s.writeInt(m_timerSeconds);
    return true;
}

MessageDecodeResult AvatarRankingListMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_entries.reset();
    {
        const int32_t count = s.readVInt();
        if (count >= 0) {
            if (!wireCountFits(s, count, 48)) {
                return finishDecode();
            }
            m_entries.makeEmpty(count);
            // The error test runs before each row, so the row being read when the stream fails is
            // still added: with a count of 3 and a failure in the second row, the list ends with
            // 2.
            for (int32_t i = 0; i < count && !s.hasReadError(); ++i) {
                auto entry = std::make_unique<AvatarRankingEntry>();
                entry->decode(s);
                m_entries.add(std::move(entry));
            }
        }
    }
    // Read only to move past this int; without the call the timer would take its value.
    s.readInt();
    m_timerSeconds = s.readInt();
    return finishDecode();
}

void AvatarRankingListMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void AvatarRankingListMessage::clearFields()
{
    m_entries.reset();
    m_timerSeconds = 0;
}
