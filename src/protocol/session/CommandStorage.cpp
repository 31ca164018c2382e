#include "protocol/session/CommandStorage.h"

#include <iterator>
#include <utility>

#include "foundation/text/String.h"
#include "logic/commands/LogicCommand.h"
#include "logic/commands/LogicCommandFactory.h"
#include "logic/commands/LogicEncodedCommand.h"
#include "codec/ByteStream.h"
#include "protocol/session/SessionCallbacks.h"
#include "protocol/session/SessionServices.h"

namespace Zenthar {

CommandStorage::CommandStorage() = default;

CommandStorage::~CommandStorage() = default;

void CommandStorage::destruct()
{
    m_commands.clear();
    LogicCommandManagerListener::destruct();
}

int32_t CommandStorage::commandReceived(const LogicEncodedCommand* record, LogicRealtimeListener* level, int32_t mode)
{
    return record != nullptr ? executeEncodedCommand(*record, level, mode) : 1;
}

void CommandStorage::commandExecuted(LogicEncodedCommand* record)
{
    if (record != nullptr)
        m_commands.emplace_back(record);
}

CommandList CommandStorage::takeCommands()
{
    return std::exchange(m_commands, CommandList());
}

void CommandStorage::restoreCommands(CommandList commands)
{
    commands.insert(commands.end(), std::make_move_iterator(m_commands.begin()),
                    std::make_move_iterator(m_commands.end()));
    m_commands = std::move(commands);
}

int32_t executeEncodedCommand(const LogicEncodedCommand& command, LogicRealtimeListener* level, int32_t flags)
{
    if (LogicCommand* created = LogicCommandFactory::createCommand(command.getType())) {
        std::unique_ptr<LogicCommand> logic(created);
        ByteStream stream(command.getPayload(), command.getPayloadLength());
        if (!logic->decodeChecked(stream)) {
            logic->destruct();
            logText(SessionLogLevel::Warning,
                    String::format("Command %d refused: its payload does not decode", command.getType()));
            return 1;
        }
        logic->setExecutorAccountId(command.getExecutor());
        const int32_t result = logic->execute(level, flags);
        logic->destruct();
        return result;
    }
    const ServerCommandCallback& callback = getCallbacks().serverCommand;
    if (callback) {
        ServerCommandRecord record;
        record.type = command.getType();
        record.payload = command.getPayload();
        record.length = command.getPayloadLength();
        record.issueTick = command.getGivenTick();
        record.executeTick = command.getExecuteTick();
        return callback(record, flags);
    }
    logText(SessionLogLevel::Print, String::format("Command ID %d not handled", command.getType()));
    return 1;
}

} // namespace Zenthar
