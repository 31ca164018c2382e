/*
 * Wraps one stream entry of varying class: the type number goes first, and the receiver uses it to
 * create the right object before reading its fields.
 */
#include "protocol/wire/clanstream/AllianceStreamEntryMessage.h"

#include "protocol/wire/clanstream/StreamEntryFactory.h"

AllianceStreamEntryMessage::AllianceStreamEntryMessage() : QuillonMessage(0) {}

AllianceStreamEntryMessage::~AllianceStreamEntryMessage() = default;

bool AllianceStreamEntryMessage::encode()
{
    // Without an entry there is nothing the receiver could read.
    if (m_entry == nullptr) {
        // Leaves before the base class encode, so nothing has been written when false is returned.
        return false;
    }
    QuillonMessage::encode();
    ByteStream& s = getByteStream();
    s.writeVInt(m_entry->getStreamEntryType());
    m_entry->encode(s);
    return true;
}

MessageDecodeResult AllianceStreamEntryMessage::decode()
{
    QuillonMessage::decode();
    ByteStream& s = getByteStream();
    // The assignment deletes an entry left from an earlier decode, even when the new type yields
    // null.
    m_entry = StreamEntryFactory::createStreamEntryByType(s.readVInt());
    if (m_entry != nullptr) {
        m_entry->decode(s);
    }
    return finishDecode();
}

void AllianceStreamEntryMessage::destruct()
{
    m_entry.reset();
    QuillonMessage::destruct();
}
