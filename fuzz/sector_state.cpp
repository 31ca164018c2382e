// The battle's outside inputs to the turn synchronisation: sector states and
// heartbeats from arbitrary bytes, interleaved with battle ticks. A state
// that does not read leaves the battle waiting for another; nothing crashes,
// and the restore never reads past what it was given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "logic/LogicRealtimeListener.h"
#include "codec/ByteStream.h"
#include "protocol/session/GameMode.h"
#include "protocol/session/RealtimeCb.h"
#include "protocol/session/Session.h"
#include "protocol/session/SessionCallbacks.h"
#include "protocol/session/SessionServices.h"
#include "protocol/session/SessionTurnSync.h"
#include "protocol/transport/RawMessage.h"
#include "protocol/wire/session/SectorHeartbeatMessage.h"

namespace {

// A battle whose state is a VInt tick and an int word.
class FuzzSectorBattle : public LogicRealtimeListener {
public:
    void tick() override { word = word * 31 + 7; }
    int32_t getChecksum() override { return static_cast<int32_t>(word); }
    int32_t getLogicType() override { return LOGIC_TYPE_BATTLE; }
    int32_t writeState(ChecksumEncoder& encoder, LogicClientAvatar*) override
    {
        encoder.writeInt(static_cast<int32_t>(word));
        return 1;
    }
    LogicAvatarModifier* getAvatarModifier() override { return nullptr; }
    uint32_t word = 1;
};

void fuzzSectorCheck(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    Zenthar::SessionTurnSync sync;
    Zenthar::SessionServices services;
    services.turnSync = &sync;
    Zenthar::setServices(services);
    sync.setTcpSender([](RawMessage* raw) {
        delete raw;
        return true;
    });
    FuzzSectorBattle battle;
    Zenthar::setBattle(&battle);
    Zenthar::setLogicTickCallback([&] { battle.tick(); });
    Zenthar::setChecksumCallback([&] { return battle.getChecksum(); });
    Zenthar::setRestoreStateCallback([&](const uint8_t* bytes, int32_t count, int32_t) {
        if (count < 4)
            return count == 0 ? -1 : count + 1; // an over-count the session must refuse
        uint32_t word = 0;
        std::memcpy(&word, bytes, 4);
        battle.word = word;
        return 4;
    });
    sync.onSessionInit();
    Zenthar::setState(Zenthar::RUN_STATE_RUNNING);
    Zenthar::setRealtimeMode(2);

    // Records separated by 0xFF 0xFE; the first byte of each picks its use.
    size_t start = 0;
    while (start < size) {
        size_t end = start;
        while (end + 1 < size && !(data[end] == 0xFF && data[end + 1] == 0xFE))
            ++end;
        if (end + 1 >= size)
            end = size;
        if (end > start) {
            const uint8_t kind = data[start];
            const uint8_t* body = data + start + 1;
            const auto length = static_cast<int32_t>(end - start - 1);
            if ((kind & 3) == 0) {
                sync.onSectorState(body, length);
            } else if ((kind & 3) == 1) {
                SectorHeartbeatMessage heartbeat;
                auto* copy = new uint8_t[static_cast<size_t>(length) + 1];
                if (length > 0)
                    std::memcpy(copy, body, static_cast<size_t>(length));
                if (heartbeat.decodePayload(0, copy, length) == MessageDecodeResult::Ok)
                    sync.onHeartbeat(heartbeat);
                heartbeat.destruct();
            } else {
                sync.update(static_cast<float>(kind) / 256.0f);
            }
        }
        start = end + 2;
    }
    Zenthar::GameMode* game = sync.getGameMode();
    fuzzSectorCheck(game->getTick() >= 0);
    fuzzSectorCheck(game->getServerCheckpointCount() <= Zenthar::GameMode::MAX_SERVER_CHECKPOINTS);

    sync.onSessionStop();
    Zenthar::setState(Zenthar::RUN_STATE_NONE);
    Zenthar::setRealtimeMode(1);
    Zenthar::setBattle(nullptr);
    Zenthar::clearCallbacks();
    Zenthar::setServices(Zenthar::SessionServices());
    return 0;
}
