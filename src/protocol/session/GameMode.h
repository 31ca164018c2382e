#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "logic/commands/LogicCommandLevel.h"

class ByteStream;
class ChecksumEncoder;
class LogicCommandManager;
class LogicRealtimeListener;

namespace Zenthar {

// The session's turn clock and battle checkpoints: the logic tick, the command
// manager that runs commands at their ticks, the realtime listener that ticks
// the current logic, and in a battle the heartbeat pacing, the checksum
// checkpoints, the revert point and the out-of-sync state.
class GameMode : public LogicCommandLevel {
public:
    static constexpr int32_t CHECKPOINT_INTERVAL = 15;
    static constexpr int32_t MAX_TICK_LEAD = 29;
    static constexpr int32_t OUT_OF_SYNC_TOLERANCE = 90;
    static constexpr int32_t MAX_SERVER_CHECKPOINTS = 210;
    static constexpr int32_t CLIENT_CHECKPOINT_CAPACITY = 18000;
    static constexpr int32_t REVERT_WINDOW = 900;
    static constexpr int32_t BATTLE_TICK_MILLIS = 16;
    static constexpr int32_t STATE_MARKER_START = 11;
    static constexpr int32_t STATE_MARKER_END = 12;

    GameMode();
    ~GameMode() override;
    GameMode(const GameMode&) = delete;
    GameMode& operator=(const GameMode&) = delete;

    int32_t getLogicTick() const override { return m_tick; }
    LogicRealtimeListener* getRealtimeListener() const override { return m_listener; }
    int32_t getUpdateFlag() const override { return m_stepFlag; }
    void setUpdateFlag(int32_t flag) override { m_stepFlag = static_cast<uint8_t>(flag); }

    // Owned; replaces (and deletes) the previous owned one and becomes the
    // listener the turns drive.
    void setRealtimeListener(std::unique_ptr<LogicRealtimeListener> listener);
    // The game's own listener (not owned; null: none, the turns stop); the
    // owned one stays alive for a later switch back.
    void useRealtimeListener(LogicRealtimeListener* listener) { m_listener = listener; }
    LogicRealtimeListener* getOwnedRealtimeListener() const { return m_ownedListener.get(); }
    LogicCommandManager& getCommandManager() { return *m_commandManager; }
    // The listener's checksum, or the default without a listener.
    int32_t getChecksum() const;
    int32_t getLogicType() const;

    // Tick and target back to 0, heartbeat time to now. Checkpoints and the
    // revert state are the battle's and are cleared by clearBattleState.
    void resetClock();
    // Forgets max tick, every checkpoint, the revert state and the
    // out-of-sync state: a new battle starts from nothing old.
    void clearBattleState();

    // One logic tick: due commands, then the listener's tick.
    void stepTick();
    // Frame time scaled towards the target tick.
    float scaleFrameTime(float dt) const;
    int32_t countBattleTicks(float accumulator) const;
    // Runs the battle ticks the accumulator holds; returns how many.
    int32_t stepBattle(float accumulator);
    void stepBattleTick();
    void setOutOfSync(bool on);
    // Out of sync even when already waiting: the state is asked for again.
    void requireFullState();
    void onHeartbeatTiming(int32_t serverTick, bool full);
    void recordHeartbeat(int32_t serverTick, int32_t checksum, std::vector<uint8_t> stateBytes);
    // Restores the revert point for a command due at dueTick; false when the
    // saved point is missing or out of range (reported).
    bool revertFor(int32_t dueTick, int32_t serverTick);

    // The state record: tick, checksum, markers, the listener's state and,
    // when asked, the queued commands.
    void writeState(ChecksumEncoder& encoder, bool withCommands);
    // False when the record is short, the listener's part fails or (full)
    // its checksum does not match what it restores to.
    bool readState(ByteStream& stream, bool full);

    int32_t getTick() const { return m_tick; }
    int32_t getMaxTick() const { return m_maxTick; }
    int32_t getTargetTick() const { return m_targetTick; }
    int32_t getTicksAhead() const { return m_ticksAhead; }
    bool isSectorStateRequested() const { return m_sectorStateRequested; }
    void clearSectorStateRequest() { m_sectorStateRequested = false; }
    bool isWaitingForFullUpdate() const { return m_fullUpdateWait; }
    int32_t getRevertTick() const { return m_revertTick; }
    // The latest tick at which both sides' checksums agreed (or whose full
    // state was read): the server is past it, so no state of it is older.
    int32_t getConfirmedTick() const { return m_confirmedTick; }
    bool hasRevertState() const { return m_revertState != nullptr; }
    int32_t getServerCheckpointCount() const { return static_cast<int32_t>(m_serverCheckpoints.size()); }
    int32_t getClientCheckpointCount() const { return static_cast<int32_t>(m_clientCheckpointTicks.size()); }

private:
    struct ServerCheckpoint {
        int32_t tick;
        int32_t checksum;
        std::vector<uint8_t> state;
    };

    void pushStepFlag(uint8_t value);
    void popStepFlag();
    void writeStateHead(ChecksumEncoder& encoder);

    int32_t m_tick;
    int32_t m_maxTick;
    int64_t m_heartbeatTime;
    int32_t m_targetTick;
    int32_t m_ticksAhead;
    uint8_t m_stepFlag;
    bool m_sectorStateRequested;
    bool m_fullUpdateWait;
    std::unique_ptr<LogicRealtimeListener> m_ownedListener;
    LogicRealtimeListener* m_listener;
    std::unique_ptr<LogicCommandManager> m_commandManager;
    std::vector<uint8_t> m_stepFlagStack;
    std::vector<ServerCheckpoint> m_serverCheckpoints;
    std::vector<int32_t> m_clientCheckpointTicks;
    std::vector<int32_t> m_clientCheckpointChecksums;
    int32_t m_revertTick;
    int32_t m_confirmedTick = 0;
    std::unique_ptr<ByteStream> m_revertState;
};

} // namespace Zenthar
