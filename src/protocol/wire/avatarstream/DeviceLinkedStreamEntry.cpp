/*
 * Passes encoding, decoding and clearing on to the base entry, as this kind has no fields of its
 * own.
 */
#include "codec/ByteStream.h"
#include "protocol/wire/avatarstream/DeviceLinkedStreamEntry.h"

DeviceLinkedStreamEntry::DeviceLinkedStreamEntry()
{
    clearFields();
}

DeviceLinkedStreamEntry::~DeviceLinkedStreamEntry() = default;

void DeviceLinkedStreamEntry::encode(ChecksumEncoder& encoder) const
{
    AvatarStreamEntry::encode(encoder);
}

void DeviceLinkedStreamEntry::decode(ByteStream& stream)
{
    AvatarStreamEntry::decode(stream);
}

void DeviceLinkedStreamEntry::destruct()
{
    clearFields();
    AvatarStreamEntry::destruct();
}

// Empty because the class adds no fields to reset.
void DeviceLinkedStreamEntry::clearFields()
{

}
