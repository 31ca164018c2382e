/*
 * Transfers a whole list of stream entries through the shared typed entry helpers, after the base
 * class part.
 */
#include "protocol/wire/clanstream/AllianceStreamMessage.h"

#include "protocol/wire/base/TypedEntryList.h"
#include "protocol/wire/clanstream/StreamEntryFactory.h"

AllianceStreamMessage::AllianceStreamMessage() : QuillonMessage(0) {}

AllianceStreamMessage::~AllianceStreamMessage() = default;

bool AllianceStreamMessage::encode()
{
    QuillonMessage::encode();
    // The lambda tells the helper which type number belongs to an entry.
    encodeTypedEntries(getByteStream(), m_entries, [](const StreamEntry& entry) { return entry.getStreamEntryType(); });
    return true;
}

MessageDecodeResult AllianceStreamMessage::decode()
{
    QuillonMessage::decode();
    // Takes the same factory as AllianceStreamEntryMessage, so both messages know the same entry
    // types.
    decodeTypedEntries(getByteStream(), m_entries, &StreamEntryFactory::createStreamEntryByType, "Corrupted AllianceStreamMessage");
    return finishDecode();
}

void AllianceStreamMessage::destruct()
{
    m_entries.reset();
    QuillonMessage::destruct();
}
