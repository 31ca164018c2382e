#pragma once

#include <cstdint>

class ByteStream;
class ChecksumEncoder;
class LogicAvatarModifier;
class LogicClientAvatar;

// Base of every logic level the realtime layer drives (the home, a battle,
// the session's callback). The virtual operations keep this order. The link
// to another level is not owned.
class LogicRealtimeListener {
public:
    static constexpr int32_t DEFAULT_CHECKSUM = 12345678;
    static constexpr int32_t LOGIC_TYPE_HOME = 1;
    static constexpr int32_t LOGIC_TYPE_BATTLE = 2;

    LogicRealtimeListener();
    LogicRealtimeListener(const LogicRealtimeListener&) = delete;
    LogicRealtimeListener& operator=(const LogicRealtimeListener&) = delete;
    virtual ~LogicRealtimeListener() = 0;

    // Drops the link; the linked level stays alive.
    virtual void destruct();
    virtual void tick();
    virtual int32_t getChecksum();
    virtual int32_t getLogicType();
    // Writes nothing here; answers 0.
    virtual int32_t writeState(ChecksumEncoder& encoder, LogicClientAvatar* avatar);
    virtual void readState(ByteStream& stream, bool live);
    virtual void setAvatar(LogicClientAvatar* avatar);
    virtual LogicClientAvatar* getAvatar();
    virtual void setRealtimeListener(LogicRealtimeListener* listener);
    virtual LogicRealtimeListener* getRealtimeListener();
    virtual LogicAvatarModifier* getAvatarModifier() = 0;
    virtual void refreshCollectionStats();
    virtual void fastForward(int32_t seconds, int32_t timestamp);

protected:
    LogicRealtimeListener* m_pRealtimeListener;
};
