/*
 * Sends and receives a list of stream entries after the base header flag; shared list helpers
 * handle the count and the loop, and this code supplies the type getter and the factory.
 */
#include "protocol/wire/avatarstream/AvatarStreamMessage.h"

#include "protocol/wire/base/TypedEntryList.h"
#include "protocol/wire/avatarstream/AvatarStreamEntryFactory.h"

AvatarStreamMessage::AvatarStreamMessage() : QuillonMessage(0) {}

AvatarStreamMessage::~AvatarStreamMessage() = default;

bool AvatarStreamMessage::encode()
{
    QuillonMessage::encode();
    encodeTypedEntries(getByteStream(), m_entries, [](const AvatarStreamEntry& entry) { return entry.getAvatarStreamEntryType(); });
    return true;
}

MessageDecodeResult AvatarStreamMessage::decode()
{
    QuillonMessage::decode();
    // An entry type without a class logs the given note but does not by itself make the result an
    // error.
    decodeTypedEntries(getByteStream(), m_entries, &AvatarStreamEntryFactory::createAvatarStreamEntryByType, "Corrupted AvatarStreamMessage");
    return finishDecode();
}

void AvatarStreamMessage::destruct()
{
    m_entries.reset();
    QuillonMessage::destruct();
}
