/*
 * Turns a queued record back into a live command and runs it: the factory builds an object for the
 * record's type, the payload is decoded into it, and execute runs with the caller's mode. The
 * temporary command is destructed and freed here, while the record is released only in
 * commandExecuted.
 */
#include "logic/commands/LogicCommandManagerListener.h"

#include "logic/commands/LogicCommand.h"
#include "logic/commands/LogicCommandFactory.h"
#include "logic/commands/LogicEncodedCommand.h"
#include "codec/ByteStream.h"

#include <memory>

LogicCommandManagerListener::~LogicCommandManagerListener() = default;

void LogicCommandManagerListener::destruct() {}

int32_t LogicCommandManagerListener::commandReceived(const LogicEncodedCommand* record, LogicRealtimeListener* level,
                                                     int32_t mode)
{
    if (record == nullptr) {
        return 1;
    }
    std::unique_ptr<LogicCommand> command(LogicCommandFactory::createCommand(record->getType()));
    if (command == nullptr) {
        return 1;
    }
    ByteStream stream(record->getPayload(), record->getPayloadLength());
    if (!command->decodeChecked(stream)) {
        command->destruct();
        return 1;
    }
    // Set after the decode, so execute sees the record's account whatever the payload carried.
    command->setExecutorAccountId(record->getExecutor());
    const int32_t result = command->execute(level, mode);
    command->destruct();
    return result;
}

void LogicCommandManagerListener::commandExecuted(LogicEncodedCommand* record)
{
    delete record;
}

void LogicCommandManagerListener::commandFailed(const LogicEncodedCommand*, int32_t) {}
