/*
 * Writes and reads the base entry followed by two VInts, the card count and the spell data id, in
 * that order.
 */
#include "codec/ByteStream.h"
#include "protocol/wire/avatarstream/DonationReceivedStreamEntry.h"

DonationReceivedStreamEntry::DonationReceivedStreamEntry()
{
    clearFields();
}

DonationReceivedStreamEntry::~DonationReceivedStreamEntry() = default;

void DonationReceivedStreamEntry::encode(ChecksumEncoder& encoder) const
{
    AvatarStreamEntry::encode(encoder);
    encoder.writeVInt(m_cardCount);
    encoder.writeVInt(m_spellDataId);
}

void DonationReceivedStreamEntry::decode(ByteStream& stream)
{
    AvatarStreamEntry::decode(stream);
    m_cardCount = stream.readVInt();
    m_spellDataId = stream.readVInt();
}

void DonationReceivedStreamEntry::destruct()
{
    clearFields();
    AvatarStreamEntry::destruct();
}

void DonationReceivedStreamEntry::clearFields()
{
    m_cardCount = 0;
    // Starts at -1, so an entry that was never filled differs from one with data id 0.
    m_spellDataId = -1;
}
