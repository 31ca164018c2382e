/*
 * Writes and reads a counted list of QuorlTVEntry records followed by a channel number. The
 * channel has no fixed offset, so decode can reach it only by reading the entries before it.
 */
#include "protocol/wire/base/WireFields.h"
#include "protocol/wire/replay/QuorlTVContentMessage.h"

QuorlTVContentMessage::QuorlTVContentMessage() : QuillonMessage(0)
{
    clearFields();
}

QuorlTVContentMessage::~QuorlTVContentMessage() = default;

bool QuorlTVContentMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    // Null is sent as -1 and empty as 0, so the receiver can tell them apart.
    s.writeVInt(m_entries.isNull() ? -1 : m_entries.size());
    for (int32_t i = 0; i < m_entries.size(); ++i) {
        encodeWireRecord(s, m_entries.get(i));
    }
    s.writeVInt(m_channel);
    return true;
}

MessageDecodeResult QuorlTVContentMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_entries.reset();
    {
        const int32_t count = s.readVInt();
        if (count >= 0) {
            // Refusing the count here keeps it from reaching makeEmpty; the list then stays reset
            // and the channel is not read.
            if (!wireCountFits(s, count, 12)) {
                return finishDecode();
            }
            m_entries.makeEmpty(count);
            // The read error is tested before each entry, so a stream that ends early stops the
            // loop instead of adding entries up to count.
            for (int32_t i = 0; i < count && !s.hasReadError(); ++i) {
                auto entry = std::make_unique<QuorlTVEntry>();
                entry->decode(s);
                m_entries.add(std::move(entry));
            }
        }
    }
    m_channel = s.readVInt();
    return finishDecode();
}

void QuorlTVContentMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void QuorlTVContentMessage::clearFields()
{
    m_entries.reset();
    m_channel = 0;
}
