/*
 * Sends or receives one stream entry: the header flag, the entry's type VInt, then its own fields.
 * On decode the factory turns the type into an object, which reads the rest.
 */
#include "protocol/wire/avatarstream/AvatarStreamEntryMessage.h"

#include "protocol/wire/avatarstream/AvatarStreamEntryFactory.h"

AvatarStreamEntryMessage::AvatarStreamEntryMessage() : QuillonMessage(0) {}

AvatarStreamEntryMessage::~AvatarStreamEntryMessage() = default;

bool AvatarStreamEntryMessage::encode()
{
    // Without an entry there is nothing the receiver could read.
    if (m_entry == nullptr) {
        return false;
    }
    QuillonMessage::encode();
    ByteStream& s = getByteStream();
    s.writeVInt(m_entry->getAvatarStreamEntryType());
    m_entry->encode(s);
    return true;
}

MessageDecodeResult AvatarStreamEntryMessage::decode()
{
    QuillonMessage::decode();
    ByteStream& s = getByteStream();
    m_entry = AvatarStreamEntryFactory::createAvatarStreamEntryByType(s.readVInt());
    if (m_entry != nullptr) {
        m_entry->decode(s);
    }
    // A type without a class gives a null entry and still Ok if the reads succeeded, so callers
    // check getEntry().
    return finishDecode();
}

void AvatarStreamEntryMessage::destruct()
{
    m_entry.reset();
    QuillonMessage::destruct();
}
