#pragma once

// Stand-ins for the session around the command manager: its logic level, a
// level the commands execute on (avatar and modifier, no home) and a
// manager listener that records what it is handed.

#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarModifier.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/commands/LogicCommandLevel.h"
#include "logic/commands/LogicCommandManagerListener.h"
#include "logic/commands/LogicEncodedCommand.h"
#include "codec/ByteStream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace commandtest {

// The session's logic level: a tick, a level and the update flag.
class TestCommandLevel : public LogicCommandLevel {
public:
    int32_t getLogicTick() const override { return tick; }
    LogicRealtimeListener* getRealtimeListener() const override { return level; }
    int32_t getUpdateFlag() const override { return updateFlag; }
    void setUpdateFlag(int32_t flag) override
    {
        updateFlag = flag;
        flagHistory.push_back(flag);
    }

    int32_t tick = 0;
    LogicRealtimeListener* level = nullptr;
    int32_t updateFlag = 0;
    std::vector<int32_t> flagHistory;
};

// A level of a chosen logic type with an avatar and its modifier, either of
// which can be withheld.
class AvatarLevel : public LogicRealtimeListener {
public:
    explicit AvatarLevel(int32_t logicType = LOGIC_TYPE_HOME) : m_logicType(logicType), m_modifier(&avatar) {}

    int32_t getLogicType() override { return m_logicType; }
    LogicClientAvatar* getAvatar() override { return hasAvatar ? &avatar : nullptr; }
    LogicAvatarModifier* getAvatarModifier() override { return hasModifier ? &m_modifier : nullptr; }

    void setLogicType(int32_t type) { m_logicType = type; }

    LogicClientAvatar avatar;
    bool hasAvatar = true;
    bool hasModifier = true;

private:
    int32_t m_logicType;
    LogicAvatarModifier m_modifier;
};

// Records every call; commandReceived answers from a table by type (0 when
// absent) and executed records are kept.
class RecordingCommandListener : public LogicCommandManagerListener {
public:
    ~RecordingCommandListener() override { LogicEncodedCommand::clearList(executed); }

    int32_t commandReceived(const LogicEncodedCommand* record, LogicRealtimeListener*, int32_t mode) override
    {
        calls.push_back("received " + std::to_string(record->getType()) + " mode " + std::to_string(mode) +
                        " given " + std::to_string(record->getGivenTick()));
        for (const auto& [type, code] : results) {
            if (type == record->getType()) {
                return code;
            }
        }
        return 0;
    }
    void commandExecuted(LogicEncodedCommand* record) override
    {
        calls.push_back("executed " + std::to_string(record->getType()) + " at " +
                        std::to_string(record->getExecuteTick()));
        executed.add(record);
    }
    void commandFailed(const LogicEncodedCommand* record, int32_t code) override
    {
        calls.push_back("failed " + std::to_string(record->getType()) + " code " + std::to_string(code) +
                        " sort " + std::to_string(record->getSortTick()));
    }

    std::vector<std::string> calls;
    std::vector<std::pair<int32_t, int32_t>> results;
    LogicEncodedCommand::List executed;
};

// A record of type with the given ticks and no payload.
inline LogicEncodedCommand* makeRecord(int32_t type, int32_t givenTick, int32_t executeTick)
{
    auto* record = new LogicEncodedCommand();
    record->setType(type);
    record->setGivenTick(givenTick);
    record->setExecuteTick(executeTick);
    return record;
}

// Bytes written so far by a stream.
inline std::vector<uint8_t> bytesOf(const ByteStream& stream)
{
    return std::vector<uint8_t>(stream.getByteArray(), stream.getByteArray() + stream.getLength());
}

} // namespace commandtest
