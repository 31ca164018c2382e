/*
 * Declares a stream entry that adds a card count and a spell data id to the base entry.
 */
#pragma once

#include <cstdint>

#include "protocol/wire/avatarstream/AvatarStreamEntry.h"

class ByteStream;
class ChecksumEncoder;

// Cards the player received as a donation.
class DonationReceivedStreamEntry : public AvatarStreamEntry {
public:
    static constexpr int32_t ENTRY_TYPE = 7;

    DonationReceivedStreamEntry();
    ~DonationReceivedStreamEntry() override;

    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
    int32_t getAvatarStreamEntryType() const override { return ENTRY_TYPE; }
    void destruct() override;

    int32_t getCardCount() const { return m_cardCount; }
    void setCardCount(int32_t value) { m_cardCount = value; }
    int32_t getSpellDataId() const { return m_spellDataId; }
    void setSpellDataId(int32_t value) { m_spellDataId = value; }

private:
    // Sets both fields to their defaults; the constructor needs it because they have no
    // initializers.
    void clearFields();

    int32_t m_cardCount;
    // Is -1 until it is decoded or set, and again after destruct().
    int32_t m_spellDataId;
};
