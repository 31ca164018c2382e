/*
 * Stores a card request with its donations, moves it to and from the stream, and keeps the
 * donation books. Each donator has a DonationRecord that findDonator looks up by id, and the
 * counting, adding and removing methods build on that lookup. addDonation creates a record only
 * when the lookup fails, which keeps one record per donator.
 */
#include "protocol/wire/clanstream/DonateStreamEntry.h"

#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/text/String.h"
#include "codec/ByteStream.h"
#include "protocol/wire/base/WireFields.h"

namespace {

// Donator id and an empty list: at least eight bytes and a count.
constexpr int32_t kMinDonationBytes = 9;

} // namespace

DonateStreamEntry::DonateStreamEntry()
{
    clearFields();
}

DonateStreamEntry::~DonateStreamEntry() = default;

void DonateStreamEntry::encode(ChecksumEncoder& encoder) const
{
    StreamEntry::encode(encoder);
    encoder.writeInt(m_requestValue);
    // Both the request value and this count are plain ints, not VInts, and decode reads them with
    // readInt.
    encoder.writeInt(m_donations.size());
    for (int32_t i = 0; i < m_donations.size(); ++i) {
        encodeWireRecord(encoder, m_donations.get(i));
    }
    LogicList<int32_t>::encode(&encoder, &m_requestedCards);
    // A flag tells whether a message follows, so a null message costs no string at all.
    encoder.writeBoolean(m_requestMessage != nullptr);
    if (m_requestMessage != nullptr) {
        encoder.writeString(m_requestMessage.get());
    }
}

void DonateStreamEntry::decode(ByteStream& stream)
{
    StreamEntry::decode(stream);
    m_requestValue = stream.readInt();
    m_donations.makeEmpty();
    const int32_t count = stream.readInt();
    // Rejects a count that the payload cannot hold before any record is created.
    if (!wireCountFits(stream, count, kMinDonationBytes)) {
        return;
    }
    m_donations.makeEmpty(count);
    for (int32_t i = 0; i < count && !stream.hasReadError(); ++i) {
        auto donation = std::make_unique<DonationRecord>();
        donation->decode(stream);
        m_donations.add(std::move(donation));
    }
    m_requestedCards.clear();
    LogicList<int32_t>::decode(&stream, &m_requestedCards);
    // Dropped before the flag is read, so a request without a message does not keep an old one.
    m_requestMessage.reset();
    if (stream.readBoolean()) {
        m_requestMessage.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    }
}

void DonateStreamEntry::destruct()
{
    clearFields();
    StreamEntry::destruct();
}

void DonateStreamEntry::clearFields()
{
    m_requestValue = 0;
    m_donations.makeEmpty();
    m_requestedCards.clear();
    m_requestMessage.reset();
}

void DonateStreamEntry::setRequestMessage(std::unique_ptr<String> value)
{
    m_requestMessage = std::move(value);
}

// Linear search that compares ids by their 64-bit value. The pointer still belongs to the list,
// and null means the donator has no record.
DonationRecord* DonateStreamEntry::findDonator(const LogicLong& donatorId) const
{
    for (int32_t i = 0; i < m_donations.size(); ++i) {
        DonationRecord* donation = m_donations.get(i);
        if (donation != nullptr && donation->getDonatorId().toInt64() == donatorId.toInt64()) {
            return donation;
        }
    }
    return nullptr;
}

int32_t DonateStreamEntry::getDonatedCapacity() const
{
    int32_t total = 0;
    for (int32_t i = 0; i < m_donations.size(); ++i) {
        const DonationRecord* donation = m_donations.get(i);
        // The null test sits in the loop condition, so an empty slot adds nothing. Two copies of a
        // card count twice.
        for (int32_t j = 0; donation != nullptr && j < donation->getSpellIds().size(); ++j) {
            total += LogicStaticData::getUnitDonateCapacity(donation->getSpellIds().get(j));
        }
    }
    return total;
}

int32_t DonateStreamEntry::getDonationCount(const LogicLong& donatorId) const
{
    const DonationRecord* donation = findDonator(donatorId);
    return donation != nullptr ? donation->getSpellIds().size() : 0;
}

int32_t DonateStreamEntry::addDonation(const LogicLong& donatorId, int32_t spellId)
{
    DonationRecord* donation = findDonator(donatorId);
    if (donation == nullptr) {
        m_donations.add(std::make_unique<DonationRecord>(donatorId));
        // The new record was appended, so it is the last element.
        donation = m_donations.get(m_donations.size() - 1);
    }
    // With -1 a new donator gets a record with no cards, and getDonationCount then returns 0.
    if (spellId != -1) {
        donation->getSpellIds().add(spellId);
    }
    return LogicStaticData::getUnitDonateCapacity(spellId);
}

bool DonateStreamEntry::removeDonation(const LogicLong& donatorId, int32_t spellId)
{
    DonationRecord* donation = findDonator(donatorId);
    if (donation == nullptr) {
        return false;
    }
    LogicList<int32_t>& ids = donation->getSpellIds();
    // Searches from the end to find the latest donation of the card; last ends at -1 when there is
    // none. With ids 4, 7, 4, 9 and spell 4 it stops at index 2.
    int32_t last = ids.size() - 1;
    while (last >= 0 && ids.get(last) != spellId) {
        --last;
    }
    if (last >= 0) {
        // Rebuilds the list without that one position, so the order of the rest is kept: 4, 7, 4,
        // 9 becomes 4, 7, 9.
        LogicList<int32_t> kept;
        for (int32_t i = 0; i < ids.size(); ++i) {
            if (i != last) {
                kept.add(ids.get(i));
            }
        }
        ids = kept;
    }
    // Reached even when the card was not found. The record also stays when its list becomes empty.
    return true;
}
