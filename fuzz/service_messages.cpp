// Hostile feature messages through the client services into the game's
// stores: the first byte picks the message type, the rest is its payload.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "online/services/ActivityLog.h"
#include "online/services/Alliance.h"
#include "online/services/Avatar.h"
#include "online/services/Binding.h"
#include "online/services/ClientServiceHandlers.h"
#include "online/services/LeaderBoard.h"
#include "online/social/ClanStream.h"
#include "online/social/SocialData.h"
#include "online/web/AvatarStreamStores.h"
#include "protocol/wire/avatarstream/AvatarStreamEntryMessage.h"
#include "protocol/wire/clan/AllianceDataMessage.h"
#include "protocol/wire/clan/AllianceListMessage.h"
#include "protocol/wire/clanstream/AllianceStreamEntryMessage.h"
#include "protocol/wire/matchmaking/FriendlyChallengeFailedMessage.h"
#include "protocol/wire/replay/HomeBattleReplayDataMessage.h"
#include "protocol/wire/social/FriendListMessage.h"

namespace {

// Maps any selector byte to one of the seven message types: the remainder is always 0 to 6, and 6
// is the one that reaches the default. Byte 13, for example, gives 13 % 7 = 6 and an
// AvatarStreamEntryMessage. A new type needs both a case and a larger divisor, and changing the
// divisor or the order changes what existing inputs mean.
std::unique_ptr<QuillonMessage> makeFuzzedServiceMessage(uint8_t selector)
{
    switch (selector % 7) {
    case 0: return std::make_unique<AllianceListMessage>();
    case 1: return std::make_unique<AllianceDataMessage>();
    case 2: return std::make_unique<AllianceStreamEntryMessage>();
    case 3: return std::make_unique<FriendListMessage>();
    case 4: return std::make_unique<FriendlyChallengeFailedMessage>();
    case 5: return std::make_unique<HomeBattleReplayDataMessage>();
    default: return std::make_unique<AvatarStreamEntryMessage>();
    }
}

// Connects the services' callbacks to the stores that keep what they deliver. The callbacks are
// process-wide, so the entry point runs this once rather than for each input.
void installFuzzReceivers()
{
    th::Alliance::setCallbacks(kv::onClanStreamData, kv::onClanStreamDirect);
    kv::registerSocialCallbacks();
    th::ActivityLog::registerReplayPlayback();
    th::Avatar::setCallbacks(
        [](int32_t code, const void* record, const void* second) {
            // The pointers arrive untyped, and the code alone says what the second one points to,
            // so each cast must stay under the test for its own code.
            const auto* header = static_cast<const th::Avatar::StreamHeaderRecord*>(record);
            if (code == th::Avatar::DATA_DONATION)
                kv::ReceivedDonations::add(header, static_cast<const th::Avatar::DonationRecord*>(second));
            if (code == th::Avatar::DATA_CHALLENGE)
                kv::FriendlyChallengeList::addOrUpdate(header, static_cast<const th::Avatar::ChallengeRecord*>(second));
        },
        [](int32_t code, int32_t a, int32_t) {
            if (code == 2)
                kv::ReceivedDonations::announce(a);
            if (code == 3)
                kv::FriendlyChallengeList::announce(a);
        });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The comma expression runs the installation while the static is initialised, which happens on
    // the first input only.
    static const bool installed = (installFuzzReceivers(), true);
    (void)installed;
    if (size < 1 || size > (1u << 20))
        return 0;
    std::unique_ptr<QuillonMessage> message = makeFuzzedServiceMessage(data[0]);
    const int32_t length = static_cast<int32_t>(size - 1);
    // The payload gets a heap block of exactly its own length, so a memory checker can notice a
    // read even one byte past it. A one-byte input has no payload and passes null with length 0.
    uint8_t* payload = nullptr;
    if (length > 0) {
        payload = new uint8_t[static_cast<size_t>(length)];
        std::memcpy(payload, data + 1, static_cast<size_t>(length));
    }
    th::ClientServiceHandlers handlers;
    // Only a message that decoded reaches the handlers; a refused one goes straight to the cleanup
    // below.
    if (message->decodePayload(0, payload, length) == MessageDecodeResult::Ok) {
        handlers.onServiceMessage(*message);
        kv::SocialData::refresh();
    }
    // Both outcomes pass through this cleanup. The stores outlive the call, so without it entries
    // from one input would still be there for the next.
    message->destruct();
    kv::clearClanData();
    kv::clearSocialLists();
    kv::SocialData::clear();
    th::ActivityLog::resetReplayPlayback();
    return 0;
}
