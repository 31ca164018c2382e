/*
 * Holds two process-wide lists, donations received and friendly challenges, which a count
 * announcement empties and later entries refill. Both sit in one function-local static, built on
 * first use. Donations merge by sender, while a repeated challenge overwrites its earlier record
 * in place. The records() accessors return references to the live lists, so a later add, remove or
 * clear changes what their holder sees.
 */
#include "online/web/AvatarStreamStores.h"
#include "online/web/Inbox.h"

#include <algorithm>

#include "online/services/Avatar.h"
#include "online/web/WebProfile.h"

namespace kv {
namespace {

struct AvatarStreamStoreGlobals {
    std::vector<ReceivedDonation> donations;
    std::vector<FriendEntry> challenges;
};

AvatarStreamStoreGlobals& streamStores()
{
    static AvatarStreamStoreGlobals globals;
    return globals;
}

template <class Record>
void announceStreamRecords(std::vector<Record>& list, int32_t count)
{
    // A zero or negative count leaves the old list standing instead of emptying it.
    if (count <= 0)
        return;
    list.clear();
    // The count sizes the reservation and nothing else: 5000 reserves room for 1000, and a 1001st
    // record still goes in by growing the vector.
    list.reserve(static_cast<size_t>(std::min(count, MAX_ANNOUNCED_STREAM_RECORDS)));
}

std::string streamText(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

} // namespace

namespace ReceivedDonations {

void announce(int32_t count)
{
    // Tested here as well as in the helper, so that a count which empties nothing leaves the
    // change bits alone too.
    if (count <= 0)
        return;
    announceStreamRecords(streamStores().donations, count);
    webProfile().flags &= ~CHANGE_BITS;
}

void add(const th::Avatar::StreamHeaderRecord* entry, const th::Avatar::DonationRecord* data)
{
    if (entry == nullptr || data == nullptr || entry->secondFlag == 0 || data->spellId < 0 || data->count <= 0)
        return;
    const int64_t senderId = th::joinWords(entry->senderHigh, entry->senderLow);
    for (ReceivedDonation& record : streamStores().donations) {
        if (record.senderId == senderId) {
            // A sender with 2 cards who gives 3 more ends at 5, and the change bits are not raised
            // again.
            record.count += data->count;
            return;
        }
    }
    ReceivedDonation record;
    record.entryId = th::joinWords(entry->idHigh, entry->idLow);
    record.senderId = senderId;
    record.senderName = streamText(entry->senderName);
    record.spellId = data->spellId;
    record.count = data->count;
    streamStores().donations.push_back(std::move(record));
    webProfile().flags |= CHANGE_BITS;
}

const std::vector<ReceivedDonation>& records() { return streamStores().donations; }

} // namespace ReceivedDonations

namespace FriendlyChallengeList {

void announce(int32_t count) { announceStreamRecords(streamStores().challenges, count); }

bool addOrUpdate(const th::Avatar::StreamHeaderRecord* entry, const th::Avatar::ChallengeRecord* data)
{
    if (entry == nullptr || data == nullptr)
        return false;
    FriendEntry record;
    record.entryId = th::joinWords(entry->idHigh, entry->idLow);
    record.friendId = th::joinWords(entry->senderHigh, entry->senderLow);
    record.name = streamText(entry->senderName);
    record.value = data->valueF;
    // A null message leaves info empty, and on a repeat that blanks the stored text as well.
    if (data->message != nullptr)
        record.info = data->message;
    for (FriendEntry& existing : streamStores().challenges) {
        // Both ids must match here, whereas remove goes by the entry id alone and takes the first
        // match.
        if (existing.entryId == record.entryId && existing.friendId == record.friendId) {
            existing.name = record.name;
            existing.value = record.value;
            existing.info = record.info;
            return false;
        }
    }
    streamStores().challenges.push_back(std::move(record));
    return true;
}

bool remove(int64_t entryId)
{
    auto& list = streamStores().challenges;
    auto it = std::find_if(list.begin(), list.end(), [entryId](const FriendEntry& e) { return e.entryId == entryId; });
    if (it == list.end())
        return false;
    // Skipped when the match is already last, as it would be moved onto itself.
    if (it != list.end() - 1)
        *it = std::move(list.back());
    list.pop_back();
    return true;
}

const std::vector<FriendEntry>& records() { return streamStores().challenges; }

} // namespace FriendlyChallengeList

void clearSocialLists()
{
    streamStores().donations = {};
    streamStores().challenges = {};
    Inbox::clear();
}

} // namespace kv
