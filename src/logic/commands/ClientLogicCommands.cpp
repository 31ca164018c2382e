/*
 * Creates commands by type from a small constant table and decodes raw payloads into them.
 * decodeCommand relies on createCommand for the object and returns it only after a successful
 * checked decode; otherwise the result is null and nothing is left to free.
 */
#include "logic/commands/ClientLogicCommands.h"

#include "logic/commands/home/LogicCompleteChallengeHomeCommand.h"
#include "logic/commands/home/LogicUpgradeSpellCommand.h"
#include "logic/commands/server/LogicAddBattleRewardsCommand.h"
#include "logic/commands/server/LogicClaimRewardCommand.h"
#include "protocol/codec/ByteStream.h"

namespace {

template <class T>
LogicCommand* createClientCommand()
{
    return new T();
}

struct ClientCommandRow {
    int32_t type;
    LogicCommand* (*create)();
};

// Type 504 matches the third row, while 501 runs past the end and gives null. Types must be
// unique, since the first match wins.
constexpr ClientCommandRow kClientCommandRows[] = {
    {210, &createClientCommand<LogicClaimRewardCommand>},
    {211, &createClientCommand<LogicAddBattleRewardsCommand>},
    {504, &createClientCommand<LogicUpgradeSpellCommand>},
    {550, &createClientCommand<LogicCompleteChallengeHomeCommand>},
};

} // namespace

namespace kv::ClientLogic {

LogicCommand* createCommand(int32_t type)
{
    for (const ClientCommandRow& row : kClientCommandRows) {
        if (row.type == type) {
            return row.create();
        }
    }
    return nullptr;
}

LogicCommand* decodeCommand(int32_t type, const uint8_t* payload, int32_t length)
{
    LogicCommand* command = createCommand(type);
    if (command == nullptr) {
        return nullptr;
    }
    ByteStream stream(payload, length);
    // The failed command is destructed first so that a subclass can free the fields it had already
    // read.
    if (!command->decodeChecked(stream)) {
        command->destruct();
        delete command;
        return nullptr;
    }
    return command;
}

} // namespace kv::ClientLogic
