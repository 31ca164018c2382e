// The session's handling of decoded server messages while its connection
// waits for the login reply: logins accepted and refused (with redirect
// hosts), alliance and avatar streams, ranking lists, in any order and with
// any payload. Every input starts from the connection waiting for its login
// reply (session_fuzz.h: no round trip to a server); after every message it
// is in a state the session knows.
//
// Input: up to eight messages, each a type selector byte, a version byte, a
// 16-bit length (big-endian) and that many payload bytes.

#include <cstddef>
#include <cstdint>

#include "session_fuzz.h"
#include "protocol/wire/avatarstream/AvatarStreamEntryMessage.h"
#include "protocol/wire/avatarstream/AvatarStreamMessage.h"
#include "protocol/wire/clanstream/AllianceStreamMessage.h"
#include "protocol/wire/ranking/AllianceLocalRankingListMessage.h"
#include "protocol/wire/ranking/AllianceRankingListMessage.h"
#include "protocol/wire/ranking/AvatarArenaRankingListMessage.h"
#include "protocol/wire/ranking/AvatarLocalRankingListMessage.h"
#include "protocol/wire/ranking/AvatarRankingListMessage.h"
#include "protocol/wire/ranking/CountryRankingListMessage.h"
#include "protocol/wire/session/LoginFailedMessage.h"
#include "protocol/wire/session/LoginOkMessage.h"

namespace {

const int32_t kSessionFuzzTypes[] = {
    LoginOkMessage::MESSAGE_TYPE,
    LoginFailedMessage::MESSAGE_TYPE,
    AllianceStreamMessage::MESSAGE_TYPE,
    AllianceRankingListMessage::MESSAGE_TYPE,
    AllianceLocalRankingListMessage::MESSAGE_TYPE,
    AvatarRankingListMessage::MESSAGE_TYPE,
    AvatarLocalRankingListMessage::MESSAGE_TYPE,
    AvatarArenaRankingListMessage::MESSAGE_TYPE,
    CountryRankingListMessage::MESSAGE_TYPE,
    AvatarStreamMessage::MESSAGE_TYPE,
    AvatarStreamEntryMessage::MESSAGE_TYPE,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = sessionfuzz::start();
    if (!ready || size > 8192)
        return 0;
    sessionfuzz::awaitLogin();
    sessionfuzz::forEachMessage(data, size, kSessionFuzzTypes, [] {
        const int32_t state = sessionfuzz::connectionState();
        sessionfuzz::check(state == 1 || state == 2 || state == 3 || state == 6 || state == 7 || state == 8);
    });
    sessionfuzz::endInput();
    return 0;
}
