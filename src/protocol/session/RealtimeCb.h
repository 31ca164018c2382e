#pragma once

#include <cstdint>

#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarModifier.h"

namespace Zenthar {

// The level through which the session drives the game's current logic: the
// tick, checksum and restore go to the game's callbacks, the state written
// is the published battle's. As the avatar modifier of server commands it
// changes gold, diamonds and score on the avatar, and hands clan and name
// changes to the game's avatar callbacks instead.
class RealtimeCb : public LogicRealtimeListener, public LogicAvatarModifier {
public:
    RealtimeCb();
    ~RealtimeCb() override;

    void destruct() override;
    void tick() override;
    int32_t getChecksum() override;
    int32_t getLogicType() override;
    // 1 when the published battle wrote its state, 0 when none is published.
    int32_t writeState(ChecksumEncoder& encoder, LogicClientAvatar* avatar) override;
    // The stream's offset moves by what the game read; a count past the end
    // is clamped and marks the stream failed.
    void readState(ByteStream& stream, bool live) override;
    void setAvatar(LogicClientAvatar* avatar) override;
    LogicClientAvatar* getAvatar() override { return m_clientAvatar; }
    LogicAvatarModifier* getAvatarModifier() override { return this; }

    void onGoldSpent(int32_t value, int32_t gold);
    void setAlliance(LogicLong* allianceId, const String& name, int32_t badge, int32_t role) override;
    void leaveAlliance(const LogicLong* allianceId) override;
    void setName(const String& name, int32_t setByUser, int32_t state) override;

private:
    LogicClientAvatar* m_clientAvatar;
};

// The battle whose state the session writes (not owned; null when none).
void setBattle(LogicRealtimeListener* battle);
LogicRealtimeListener* getBattle();

// The session's realtime callback: null before init and after stop.
RealtimeCb* getRealtimeCb();
// The listener the turn update drives (the realtime callback unless the
// game installed another); null without a session.
LogicRealtimeListener* getRealtimeListener();
// Not owned; before init it is refused with "ERROR: GameMode not inited".
void setRealtimeListener(LogicRealtimeListener* listener);

} // namespace Zenthar
