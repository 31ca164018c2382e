/*
 * Keeps the player's inbox messages and counters in one process-wide record. Each add function
 * copies a server record into a new InboxMessage, and addInboxMessage() trims the list, stores the
 * message and tells the listener. The counters and marks live in the same record but are reset by
 * different functions, so resetting one group leaves the others as they were. Nothing here takes a
 * lock, so calls have to stay on one thread.
 */
#include "online/web/Inbox.h"

#include "online/services/Avatar.h"

namespace kv {
namespace {

struct InboxGlobals {
    std::vector<std::unique_ptr<InboxMessage>> messages;
    InboxListener* listener = nullptr;
    int32_t unreadCount = 0;
    bool unreadCountKnown = false;
    int32_t nextLocalId = 0;
    int32_t commodityCounter = 0;
    bool rewardRefreshPending = false;
};

InboxGlobals& inboxGlobals()
{
    static InboxGlobals globals;
    return globals;
}

std::string inboxText(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

// The header gives an age, not a date, so the time is worked out from now: with now 1000 and an
// age of 60 seconds it is 940. Fields a kind does not fill keep their defaults, such as value -1.
std::unique_ptr<InboxMessage> makeInboxMessage(const th::Avatar::StreamHeaderRecord& entry, int32_t kind, int32_t now)
{
    auto message = std::make_unique<InboxMessage>();
    message->kind = kind;
    message->time = now - entry.ageSeconds;
    message->senderId = th::joinWords(entry.senderHigh, entry.senderLow);
    message->messageId = th::joinWords(entry.idHigh, entry.idLow);
    return message;
}

// At 200 messages the erase keeps the last 199, and the new one makes 200 again. raw is taken up
// front because the move empties message. The listener is called once the list owns the message,
// and its pointer is good only until that message is trimmed or cleared.
void addInboxMessage(std::unique_ptr<InboxMessage> message)
{
    InboxMessage* raw = message.get();
    auto& messages = inboxGlobals().messages;
    // A server that never stops sending must not grow the client without
    // bound: the oldest message goes first.
    if (messages.size() >= static_cast<size_t>(Inbox::MAX_MESSAGES))
        messages.erase(messages.begin(), messages.end() - (Inbox::MAX_MESSAGES - 1));
    messages.push_back(std::move(message));
    if (InboxListener* listener = inboxGlobals().listener)
        listener->onInboxMessage(raw, raw->kind);
}

} // namespace

InboxMessage::~InboxMessage() = default;
InboxListener::~InboxListener() = default;

namespace Inbox {

void addKickOut(const th::Avatar::StreamHeaderRecord* entry, const th::Avatar::KickOutRecord* data, int32_t now)
{
    if (entry == nullptr || data == nullptr)
        return;
    auto message = makeInboxMessage(*entry, 0, now);
    message->senderName = inboxText(entry->senderName);
    message->text = inboxText(data->message);
    message->detail = inboxText(data->clanName);
    message->value = data->badge;
    addInboxMessage(std::move(message));
}

void addClanMail(const th::Avatar::StreamHeaderRecord* entry, const th::Avatar::ClanMailRecord* data, int32_t now)
{
    if (entry == nullptr || data == nullptr)
        return;
    auto message = makeInboxMessage(*entry, 1, now);
    message->senderName = inboxText(entry->senderName);
    message->text = inboxText(data->mailText);
    message->extra = inboxText(data->secondText);
    message->detail = inboxText(data->clanName);
    message->value = data->badge;
    addInboxMessage(std::move(message));
}

void addAdminMessage(const th::Avatar::StreamHeaderRecord* entry, const th::Avatar::AdminMessageRecord* data,
                     int32_t now)
{
    if (entry == nullptr || data == nullptr)
        return;
    auto message = makeInboxMessage(*entry, 2, now);
    message->text = inboxText(data->title);
    addInboxMessage(std::move(message));
}

const std::vector<std::unique_ptr<InboxMessage>>& messages() { return inboxGlobals().messages; }
// No stream header comes with a list item, so time is simply now, the sender and message ids stay
// 0, and localId numbers the item instead.
void addListItem(const th::Avatar::InboxItemRecord* item, int32_t now)
{
    if (item == nullptr)
        return;
    auto message = std::make_unique<InboxMessage>();
    message->kind = 2;
    message->time = now;
    message->localId = inboxGlobals().nextLocalId++;
    message->text = inboxText(item->text);
    message->extra = inboxText(item->extra);
    addInboxMessage(std::move(message));
}

void setUnreadCount(int32_t count)
{
    inboxGlobals().unreadCount = count;
    inboxGlobals().unreadCountKnown = true;
}

int32_t unreadCount() { return inboxGlobals().unreadCount; }

void addToCommodityCounter(int32_t amount) { inboxGlobals().commodityCounter += amount; }
int32_t commodityCounter() { return inboxGlobals().commodityCounter; }

// Leaves unreadCountKnown alone, so a count that came in earlier still passes as known, now with
// the value 0.
void resetCounters()
{
    inboxGlobals().unreadCount = 0;
    inboxGlobals().commodityCounter = 0;
}
void resetRewardRecord()
{
    resetCounters();
    inboxGlobals().rewardRefreshPending = true;
}

void clearRewardRecord()
{
    resetCounters();
    inboxGlobals().rewardRefreshPending = false;
}

bool isRewardRefreshPending() { return inboxGlobals().rewardRefreshPending; }

// Reads and clears the mark in one step: after one resetRewardRecord() the first call gives true
// and the next false.
bool takeRewardRefresh()
{
    const bool pending = inboxGlobals().rewardRefreshPending;
    inboxGlobals().rewardRefreshPending = false;
    return pending;
}

bool isUnreadCountKnown() { return inboxGlobals().unreadCountKnown; }

// The commodity counter, the refresh mark and the listener are kept. Message pointers handed to
// the listener earlier are dead after this.
void clear()
{
    inboxGlobals().messages.clear();
    inboxGlobals().nextLocalId = 0;
    inboxGlobals().unreadCount = 0;
    inboxGlobals().unreadCountKnown = false;
}

} // namespace Inbox

void setInboxListener(InboxListener* listener) { inboxGlobals().listener = listener; }

} // namespace kv
