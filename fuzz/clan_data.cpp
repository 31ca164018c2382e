// The clan records the clan screens read (the shown and own clan, the clan
// stream and the clan list) fed from hostile clan messages through the
// session's receive path and the game's own receivers. After every message
// the records hold what the screens may draw: counts never negative, every
// member found by its id, the list inside its ceiling; sorting keeps every
// member and orders them by trophies.
//
// Input: up to eight messages (session_fuzz.h), after a login.

#include <cstddef>
#include <cstdint>
#include <set>

#include "app_session_fuzz.h"
#include "online/services/ActivityLog.h"
#include "online/social/ClanData.h"
#include "online/social/ClanStream.h"
#include "protocol/wire/clan/AllianceCrownChestRefreshMessage.h"
#include "protocol/wire/clan/AllianceDataMessage.h"
#include "protocol/wire/clan/AllianceFullEntryUpdateMessage.h"
#include "protocol/wire/clan/AllianceListMessage.h"
#include "protocol/wire/clan/AllianceMemberMessage.h"
#include "protocol/wire/clan/AllianceMemberRemovedMessage.h"
#include "protocol/wire/clan/ChangeAllianceMemberRoleOkMessage.h"
#include "protocol/wire/clan/JoinableAllianceListMessage.h"
#include "protocol/wire/clanstream/AllianceStreamEntryMessage.h"
#include "protocol/wire/clanstream/AllianceStreamEntryRemovedMessage.h"
#include "protocol/wire/clanstream/AllianceStreamMessage.h"

namespace {

const int32_t kClanFuzzTypes[] = {
    AllianceDataMessage::MESSAGE_TYPE,
    AllianceMemberMessage::MESSAGE_TYPE,
    ChangeAllianceMemberRoleOkMessage::MESSAGE_TYPE,
    AllianceMemberRemovedMessage::MESSAGE_TYPE,
    AllianceFullEntryUpdateMessage::MESSAGE_TYPE,
    AllianceStreamMessage::MESSAGE_TYPE,
    AllianceStreamEntryMessage::MESSAGE_TYPE,
    AllianceStreamEntryRemovedMessage::MESSAGE_TYPE,
    AllianceCrownChestRefreshMessage::MESSAGE_TYPE,
    AllianceListMessage::MESSAGE_TYPE,
    JoinableAllianceListMessage::MESSAGE_TYPE,
};

void checkClanRecords()
{
    using sessionfuzz::check;
    for (kv::ClanData* record : {&kv::shownClanData(), &kv::ownClanData()}) {
        check(record->memberCount >= 0);
        for (const auto& member : record->members) {
            check(member != nullptr);
            check(record->findMember(member->id) != nullptr);
        }
    }
    check(kv::ownClanData().members.empty());
    check(static_cast<int32_t>(kv::clanList().size()) <= kv::MAX_ANNOUNCED_ENTRIES);
    for (const auto& message : kv::socialMessages())
        check(message != nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!sessionfuzz::startWithGameReceivers() || size > 16384)
        return 0;
    sessionfuzz::logIn();
    sessionfuzz::forEachMessage(data, size, kClanFuzzTypes, checkClanRecords);
    // The clan screen's order: every member kept, by descending trophies.
    kv::ClanData& shown = kv::shownClanData();
    const size_t members = shown.members.size();
    kv::sortClanMembers();
    sessionfuzz::check(shown.members.size() == members);
    for (size_t i = 1; i < members; ++i)
        sessionfuzz::check(shown.members[i - 1]->trophies >= shown.members[i]->trophies);
    // Nothing of one input stays for the next (the replay lists grow with
    // every battle report and would be searched and sorted whole).
    kv::AppOnline::clearSessionStores();
    th::ActivityLog::clearLists();
    sessionfuzz::endInput();
    kv::resetClanRecords();
    sessionfuzz::check(kv::socialMessages().empty() && kv::shownClanData().members.empty());
    return 0;
}
