#pragma once

#include "logic/commands/LogicEncodedCommand.h"

#include <cstdint>

class ByteStream;
class ChecksumEncoder;
class LogicCommand;
class LogicCommandLevel;
class LogicCommandManagerListener;
class LogicRealtimeListener;

// The queue of encoded commands of one logic level. At home a record runs at
// its execute tick; in a battle exactly BATTLE_DELAY ticks after the tick at
// which it was given, so both players' commands land on the same tick.
class LogicCommandManager {
public:
    static constexpr int32_t BATTLE_DELAY = 30;
    // Code handed to the listener for a record the level's state refuses.
    static constexpr int32_t REFUSED_BY_STATE = -1;

    // level is not owned (null allowed: nothing then executes).
    explicit LogicCommandManager(LogicCommandLevel* level);
    ~LogicCommandManager();
    LogicCommandManager(const LogicCommandManager&) = delete;
    LogicCommandManager& operator=(const LogicCommandManager&) = delete;

    // Releases every queued record and the listener.
    void destruct();
    // Takes ownership; the current listener is destructed and deleted.
    void setListener(LogicCommandManagerListener* listener);
    LogicCommandManagerListener* getListener() const { return m_listener; }

    // Takes ownership of record. A scheduled record waits for its tick; an
    // unscheduled one (a relayed battle command) gets tick as its sortTick, is
    // checked once and the queue is re-sorted by sortTick.
    void addCommand(LogicEncodedCommand* record, int32_t tick);
    // Runs the due records; once per logic tick.
    void executeCommands();
    // Whether a command of type may execute in the level's current state.
    bool checkCommandState(int32_t type) const;

    // The queue in wire form: a vint count, then each record.
    void encodeCommands(ChecksumEncoder& encoder) const;
    // Replaces the queue with the records read (none run). False on a bad
    // count or record; the queue is then empty.
    bool decodeCommands(ByteStream& stream);

    int32_t getCommandCount() const { return m_commands.size(); }
    const LogicEncodedCommand* getCommand(int32_t index) const { return m_commands.get(index); }

    // Nested form: the type as a vint, then the command's encode.
    static void encodeCommand(ChecksumEncoder& encoder, const LogicCommand& command);
    // New command (caller owns), or null for an unknown or refused type (only
    // the type consumed) or a body that does not decode.
    static LogicCommand* decodeCommand(ByteStream& stream, bool allowDebug, bool allowServer);

private:
    void executeBattleCommands(int32_t tick, LogicRealtimeListener* level);
    void executeHomeCommands(int32_t tick, LogicRealtimeListener* level);
    void sortBySortTick();

    LogicEncodedCommand::List m_commands;
    LogicCommandManagerListener* m_listener;
    LogicCommandLevel* m_level;
};
