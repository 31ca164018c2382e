#pragma once

#include "foundation/util/LogicLong.h"

#include <cstdint>

class ByteStream;
class ChecksumEncoder;
class LogicAvatarChangeListener;
class LogicClientAvatar;
class LogicGameHome;
class LogicHome;
class LogicJSONObject;
class LogicRealtimeListener;

// Base of every command: its type, the issuing account, execute on a logic
// level, the byte-stream form and the JSON form. A command holds no tick: the
// tick lives in the LogicEncodedCommand record that carries it.
//
// Type ranges: 1 and 2 battle commands, 200..499 server commands, 500..599
// home commands, 1000 and above the debug command.
class LogicCommand {
public:
    // Mode bits of execute: only the apply bit changes state.
    static constexpr int32_t MODE_CHECK = 1;
    static constexpr int32_t MODE_APPLY_BIT = 2;
    static constexpr int32_t MODE_BATTLE = 2;
    static constexpr int32_t MODE_EXECUTE = 3;

    LogicCommand();
    virtual ~LogicCommand();
    LogicCommand(const LogicCommand&) = delete;
    LogicCommand& operator=(const LogicCommand&) = delete;

    // Back to the construction values; subclasses reset their own fields
    // (freeing what they own) and then call the base.
    virtual void destruct();
    virtual int32_t getCommandValue() const;
    // 0 or the command's failure code; a failed command changes nothing.
    virtual int32_t execute(LogicRealtimeListener* level, int32_t mode);
    virtual int32_t getCommandType() const = 0;
    virtual void encode(ChecksumEncoder& encoder) const;
    virtual void decode(ByteStream& stream);
    virtual int32_t getGoldCost(LogicRealtimeListener* level) const;
    virtual int32_t getDiamondCost(LogicRealtimeListener* level) const;
    // New object (caller owns) starting with "idHi" and "idLo".
    virtual LogicJSONObject* saveToJSON() const;
    // Fills what it finds; a missing executor half is reported and kept.
    virtual void loadFromJSON(const LogicJSONObject* object);
    virtual bool isCommandEnabled() const;

    static bool isApplying(int32_t mode) { return (mode & MODE_APPLY_BIT) != 0; }
    static bool isServerType(int32_t type) { return type >= 200 && type <= 499; }
    static bool isHomeType(int32_t type) { return type >= 500 && type <= 599; }
    static bool isDebugType(int32_t type) { return type >= 1000; }

    // decode, then the invalid flag when the stream met an error. True when
    // the command is usable.
    bool decodeChecked(ByteStream& stream);

    bool isInvalid() const { return m_invalid; }
    void setInvalid() { m_invalid = true; }
    void setExecutorAccountId(const LogicLong& id) { m_executorAccountId = id; }
    const LogicLong& getExecutorAccountId() const { return m_executorAccountId; }

protected:
    // The home the level acts on, or null.
    static LogicHome* getHome(LogicRealtimeListener* level);
    // The same when it is the client's game home, or null.
    static LogicGameHome* getGameHome(LogicRealtimeListener* level);
    // The level's avatar and its change listener, or null.
    static LogicClientAvatar* getAvatar(LogicRealtimeListener* level);
    static LogicAvatarChangeListener* getAvatarListener(LogicRealtimeListener* level);
    // Whether the level runs the home logic (type 1).
    static bool isHomeLevel(LogicRealtimeListener* level);

    bool m_invalid;
    LogicLong m_executorAccountId;
};
