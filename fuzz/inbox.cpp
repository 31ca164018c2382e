// The inbox the inbox screen reads, fed from hostile avatar stream and inbox
// messages through the session's receive path and the game's own
// receivers. After every message the inbox stays inside its ceiling, every
// message is of a kind the screen draws, and the server's list items keep
// their local numbers in arrival order.
//
// Input: up to eight messages (session_fuzz.h), after a login.

#include <cstddef>
#include <cstdint>

#include "app_session_fuzz.h"
#include "online/services/ActivityLog.h"
#include "online/web/Inbox.h"
#include "protocol/wire/avatarstream/AvatarStreamEntryMessage.h"
#include "protocol/wire/avatarstream/AvatarStreamEntryRemovedMessage.h"
#include "protocol/wire/avatarstream/AvatarStreamMessage.h"
#include "protocol/wire/replay/InboxCountMessage.h"
#include "protocol/wire/replay/InboxListMessage.h"

namespace {

const int32_t kInboxFuzzTypes[] = {
    AvatarStreamMessage::MESSAGE_TYPE,
    AvatarStreamEntryMessage::MESSAGE_TYPE,
    AvatarStreamEntryRemovedMessage::MESSAGE_TYPE,
    InboxListMessage::MESSAGE_TYPE,
    InboxCountMessage::MESSAGE_TYPE,
};

void checkInbox()
{
    using sessionfuzz::check;
    const auto& messages = kv::Inbox::messages();
    check(messages.size() <= static_cast<size_t>(kv::Inbox::MAX_MESSAGES));
    int32_t lastLocal = -1;
    for (const auto& message : messages) {
        check(message != nullptr && message->kind >= 0 && message->kind <= 2);
        if (message->localId > 0) {
            check(message->localId > lastLocal);
            lastLocal = message->localId;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!sessionfuzz::startWithGameReceivers() || size > 16384)
        return 0;
    sessionfuzz::logIn();
    sessionfuzz::forEachMessage(data, size, kInboxFuzzTypes, checkInbox);
    // Nothing of one input stays for the next (the replay lists grow with
    // every battle report and would be searched and sorted whole).
    kv::AppOnline::clearSessionStores();
    th::ActivityLog::clearLists();
    sessionfuzz::endInput();
    kv::Inbox::clear();
    sessionfuzz::check(kv::Inbox::messages().empty());
    return 0;
}
