/*
 * Writes and reads a counted list of InboxListEntry records, keeping a null list distinct from an
 * empty one.
 */
#include "protocol/wire/base/WireFields.h"
#include "protocol/wire/replay/InboxListMessage.h"

InboxListMessage::InboxListMessage() : QuillonMessage(0)
{
    clearFields();
}

InboxListMessage::~InboxListMessage() = default;

bool InboxListMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    // A null list goes out as -1 and an empty one as 0. On the way in, decode leaves the list
    // reset for a negative count.
    s.writeInt(m_entries.isNull() ? -1 : m_entries.size());
    for (int32_t i = 0; i < m_entries.size(); ++i) {
        encodeWireRecord(s, m_entries.get(i));
    }
    return true;
}

MessageDecodeResult InboxListMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_entries.reset();
    {
        const int32_t count = s.readInt();
        if (count >= 0) {
            // The count is checked before makeEmpty uses it, so a refused count leaves the list
            // reset.
            if (!wireCountFits(s, count, 32)) {
                return finishDecode();
            }
            m_entries.makeEmpty(count);
            // An entry that hits a read error is still added before the loop stops: with a count
            // of 5 and an error in the third entry, the list ends with three.
            for (int32_t i = 0; i < count && !s.hasReadError(); ++i) {
                auto entry = std::make_unique<InboxListEntry>();
                entry->decode(s);
                m_entries.add(std::move(entry));
            }
        }
    }
    return finishDecode();
}

void InboxListMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void InboxListMessage::clearFields()
{
    m_entries.reset();
}
