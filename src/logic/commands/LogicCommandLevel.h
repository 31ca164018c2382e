#pragma once

#include <cstdint>

class LogicRealtimeListener;

// What the command manager needs of the session's logic level, which lives
// above the rules: the current logic tick, the level it executes on (or
// null) and the update flag it raises while home commands run.
class LogicCommandLevel {
public:
    LogicCommandLevel() = default;
    virtual ~LogicCommandLevel() = default;
    LogicCommandLevel(const LogicCommandLevel&) = delete;
    LogicCommandLevel& operator=(const LogicCommandLevel&) = delete;

    virtual int32_t getLogicTick() const = 0;
    virtual LogicRealtimeListener* getRealtimeListener() const = 0;
    virtual int32_t getUpdateFlag() const = 0;
    virtual void setUpdateFlag(int32_t flag) = 0;
};
