#pragma once

#include <cstdint>
#include <memory>

#include "codec/LogicList.h"
#include "protocol/wire/base/WireList.h"
#include "protocol/wire/clanstream/DonationRecord.h"
#include "protocol/wire/clanstream/StreamEntry.h"

class String;

// A card request of the clan stream with the donations it has received.
class DonateStreamEntry : public StreamEntry {
public:
    static constexpr int32_t ENTRY_TYPE = 1;

    DonateStreamEntry();
    ~DonateStreamEntry() override;

    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
    int32_t getStreamEntryType() const override { return ENTRY_TYPE; }
    void destruct() override;

    // Donate capacity of every donated card together.
    int32_t getDonatedCapacity() const;
    // Cards the donator gave; 0 when it gave none.
    int32_t getDonationCount(const LogicLong& donatorId) const;
    // Records the donation (a spell id of -1 only creates the donator's
    // record) and returns the card's donate capacity.
    int32_t addDonation(const LogicLong& donatorId, int32_t spellId);
    // Removes the donator's last donation of the spell id; false when the
    // donator is absent.
    bool removeDonation(const LogicLong& donatorId, int32_t spellId);

    int32_t getRequestValue() const { return m_requestValue; }
    void setRequestValue(int32_t value) { m_requestValue = value; }
    const WireList<DonationRecord>& getDonations() const { return m_donations; }
    WireList<DonationRecord>& getDonations() { return m_donations; }
    LogicList<int32_t>& getRequestedCards() { return m_requestedCards; }
    const LogicList<int32_t>& getRequestedCards() const { return m_requestedCards; }
    const String* getRequestMessage() const { return m_requestMessage.get(); }
    void setRequestMessage(std::unique_ptr<String> value);

private:
    void clearFields();
    DonationRecord* findDonator(const LogicLong& donatorId) const;

    int32_t m_requestValue;
    WireList<DonationRecord> m_donations;
    LogicList<int32_t> m_requestedCards;
    std::unique_ptr<String> m_requestMessage;
};
