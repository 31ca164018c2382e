/*
 * Serializes a list kind, an int count and that many FriendListEntry records, with -1 standing for
 * a null list.
 */
#include "protocol/wire/base/WireFields.h"
#include "protocol/wire/social/FriendListMessage.h"

FriendListMessage::FriendListMessage() : QuillonMessage(0)
{
    clearFields();
}

FriendListMessage::~FriendListMessage() = default;

bool FriendListMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeInt(m_listKind);
    s.writeInt(m_entries.isNull() ? -1 : m_entries.size());
    for (int32_t i = 0; i < m_entries.size(); ++i) {
        encodeWireRecord(s, m_entries.get(i));
    }
    return true;
}

MessageDecodeResult FriendListMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_listKind = s.readInt();
    m_entries.reset();
    {
        const int32_t count = s.readInt();
        // A negative count leaves the list null, while 0 goes on to makeEmpty and gives an empty
        // list, so the two states survive a round trip.
        if (count >= 0) {
            // Counted at 40 bytes an entry, 100 entries stand for 4000 bytes; a refused count
            // returns before room is made.
            if (!wireCountFits(s, count, 40)) {
                return finishDecode();
            }
            m_entries.makeEmpty(count);
            for (int32_t i = 0; i < count && !s.hasReadError(); ++i) {
                auto entry = std::make_unique<FriendListEntry>();
                entry->decode(s);
                m_entries.add(std::move(entry));
            }
        }
    }
    return finishDecode();
}

void FriendListMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void FriendListMessage::clearFields()
{
    m_listKind = 0;
    m_entries.reset();
}
