#pragma once

#include <cstdint>

class LogicEncodedCommand;
class LogicRealtimeListener;

// What the command manager does with a record it runs. This default decodes
// the record with the session's factory and executes it; the session's
// command storage replaces it and keeps executed records for the next turn.
class LogicCommandManagerListener {
public:
    LogicCommandManagerListener() = default;
    virtual ~LogicCommandManagerListener();
    LogicCommandManagerListener(const LogicCommandManagerListener&) = delete;
    LogicCommandManagerListener& operator=(const LogicCommandManagerListener&) = delete;

    virtual void destruct();
    // Executes the record's command on level with mode; the record stays the
    // caller's. 1 for an unknown type or a payload that does not decode.
    virtual int32_t commandReceived(const LogicEncodedCommand* record, LogicRealtimeListener* level, int32_t mode);
    // Takes over a record whose command executed; released here.
    virtual void commandExecuted(LogicEncodedCommand* record);
    // A record that failed with code (or was refused in the level's state,
    // LogicCommandManager::REFUSED_BY_STATE) before it is released, so the
    // session can ask for a full update. Nothing here.
    virtual void commandFailed(const LogicEncodedCommand* record, int32_t code);
};
