/*
 * Maps a command type to a new object of the matching class. LogicCommandManager::decodeCommand
 * reads the type from the stream, asks for the object here and then lets it decode its own fields;
 * a type without a row ends the decode at that point. Whether a command is allowed is not decided
 * here: server and debug types are created like the others, and decodeCommand discards those its
 * flags exclude.
 */
#include "logic/commands/LogicCommandFactory.h"

#include "logic/commands/debug/LogicDebugCommand.h"
#include "logic/commands/home/LogicBuyShopCycleItemCommand.h"
#include "logic/commands/home/LogicChallengeCommand.h"
#include "logic/commands/home/LogicKickAllianceMemberCommand.h"
#include "logic/commands/home/LogicRequestSpellsCommand.h"
#include "logic/commands/home/LogicSendAllianceMailCommand.h"
#include "logic/commands/home/LogicShareReplayCommand.h"
#include "logic/commands/home/LogicShareTvReplayCommand.h"
#include "logic/commands/home/LogicStartMatchmakeCommand.h"
#include "logic/commands/home/LogicStartSurvivalCommand.h"
#include "logic/commands/home/LogicTvReplaySeenCommand.h"
#include "logic/commands/home/LogicUpdateLastTournamentCommand.h"
#include "logic/commands/home/LogicUpgradeSpellCommand.h"
#include "logic/commands/server/LogicAddClanChestCommand.h"
#include "logic/commands/server/LogicAllianceUnitReceivedCommand.h"
#include "logic/commands/server/LogicAvatarTournamentResultCommand.h"
#include "logic/commands/server/LogicChangeAllianceRoleCommand.h"
#include "logic/commands/server/LogicChangeAvatarNameCommand.h"
#include "logic/commands/server/LogicChangeAvatarScoreCommand.h"
#include "logic/commands/server/LogicDiamondsAddedCommand.h"
#include "logic/commands/server/LogicDonateAllianceUnitCommand.h"
#include "logic/commands/server/LogicJoinAllianceCommand.h"
#include "logic/commands/server/LogicLeaveAllianceCommand.h"
#include "logic/commands/server/LogicShopItemPurchaseCommand.h"
#include "logic/commands/server/LogicShopSeedChangedCommand.h"

namespace {

// Wraps the constructor in a plain function, because the address of a constructor cannot be taken
// and stored in a table.
template <class T>
LogicCommand* createSessionCommand()
{
    return new T();
}

// Pairs the number used in the stream with the function that makes the command. Both members are
// constants, so the table needs no set-up at run time.
struct SessionCommandRow {
    int32_t type;
    LogicCommand* (*create)();
};

// The number is the first thing decodeCommand reads, so it has to mean the same class to whoever
// wrote the stream. Types between the rows, such as 209 and 213, give null. The reward commands
// 210 and 211 have their rows in the client's table instead. When KV_DEBUG_COMMANDS is off the
// debug row does not exist, and the debug type gives null even if the caller of decodeCommand
// allows debug commands.
constexpr SessionCommandRow kSessionCommandRows[] = {
    {201, &createSessionCommand<LogicChangeAvatarNameCommand>},
    {202, &createSessionCommand<LogicDiamondsAddedCommand>},
    {203, &createSessionCommand<LogicDonateAllianceUnitCommand>},
    {204, &createSessionCommand<LogicChangeAvatarScoreCommand>},
    {205, &createSessionCommand<LogicLeaveAllianceCommand>},
    {206, &createSessionCommand<LogicJoinAllianceCommand>},
    {207, &createSessionCommand<LogicChangeAllianceRoleCommand>},
    {208, &createSessionCommand<LogicAllianceUnitReceivedCommand>},
    {212, &createSessionCommand<LogicShopSeedChangedCommand>},
    {214, &createSessionCommand<LogicAvatarTournamentResultCommand>},
    {221, &createSessionCommand<LogicShopItemPurchaseCommand>},
    {276, &createSessionCommand<LogicAddClanChestCommand>},
    {504, &createSessionCommand<LogicUpgradeSpellCommand>},
    {512, &createSessionCommand<LogicRequestSpellsCommand>},
    {514, &createSessionCommand<LogicKickAllianceMemberCommand>},
    {515, &createSessionCommand<LogicShareReplayCommand>},
    {518, &createSessionCommand<LogicBuyShopCycleItemCommand>},
    {521, &createSessionCommand<LogicSendAllianceMailCommand>},
    {522, &createSessionCommand<LogicChallengeCommand>},
    {524, &createSessionCommand<LogicTvReplaySeenCommand>},
    {525, &createSessionCommand<LogicStartMatchmakeCommand>},
    {528, &createSessionCommand<LogicUpdateLastTournamentCommand>},
    {530, &createSessionCommand<LogicShareTvReplayCommand>},
    {537, &createSessionCommand<LogicStartSurvivalCommand>},
#if KV_DEBUG_COMMANDS
    // Development and test builds only: a release build cannot decode cheats.
    {LogicDebugCommand::TYPE, &createSessionCommand<LogicDebugCommand>},
#endif
};

} // namespace

// Walks the rows from the top and stops at the first match: type 504 is compared with the twelve
// server rows before its own. Type 500 matches none and ends in the null below, which callers have
// to check.
LogicCommand* LogicCommandFactory::createCommand(int32_t type)
{
    for (const SessionCommandRow& row : kSessionCommandRows) {
        if (row.type == type) {
            return row.create();
        }
    }
    return nullptr;
}
