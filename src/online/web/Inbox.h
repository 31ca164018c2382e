#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace th::Avatar {
struct StreamHeaderRecord;
struct KickOutRecord;
struct ClanMailRecord;
struct AdminMessageRecord;
struct InboxItemRecord;
}

// The inbox: clan kick-outs (kind 0), clan mail (kind 1) and administrator
// messages (kind 2) from the player's personal stream, in arrival order.
namespace kv {

class InboxMessage {
public:
    virtual ~InboxMessage();
    int64_t senderId = 0;
    int64_t messageId = 0;
    std::string text;
    std::string senderName;
    std::string detail;
    std::string extra;
    int32_t value = -1;
    int32_t time = 0;
    int32_t localId = 0;
    int32_t kind = 0;
};

class InboxListener {
public:
    virtual ~InboxListener();
    virtual void onInboxMessage(InboxMessage* message, int32_t kind) = 0;
};

namespace Inbox {
// The most messages kept; past it the oldest is dropped.
constexpr int32_t MAX_MESSAGES = 200;
// Each ignores a null record; now is the current Unix time.
void addKickOut(const th::Avatar::StreamHeaderRecord* entry, const th::Avatar::KickOutRecord* data, int32_t now);
void addClanMail(const th::Avatar::StreamHeaderRecord* entry, const th::Avatar::ClanMailRecord* data, int32_t now);
void addAdminMessage(const th::Avatar::StreamHeaderRecord* entry, const th::Avatar::AdminMessageRecord* data,
                     int32_t now);
// An item of the server's inbox list: kind 2, numbered locally from 0.
void addListItem(const th::Avatar::InboxItemRecord* item, int32_t now);
void setUnreadCount(int32_t count);
int32_t unreadCount();
// The second inbox counter: changes of the avatar's commodity 36 add to it.
void addToCommodityCounter(int32_t amount);
int32_t commodityCounter();
// Start-up: both counters back to 0.
void resetCounters();
// The reward record (both counters). Reset at start-up: zeroed and marked
// for a refresh from the server; cleared when the session is torn down.
void resetRewardRecord();
void clearRewardRecord();
bool isRewardRefreshPending();
// The refresh mark, taken once.
bool takeRewardRefresh();
bool isUnreadCountKnown();
const std::vector<std::unique_ptr<InboxMessage>>& messages();
// Deletes every message and forgets the unread count; the local numbering starts again.
void clear();
} // namespace Inbox

// Borrowed; messages that arrived before it was set are not announced.
void setInboxListener(InboxListener* listener);

} // namespace kv
