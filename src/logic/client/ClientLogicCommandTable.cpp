/*
 * Builds a command object from its numeric type and, when there is a payload, fills it from the
 * raw bytes. createCommand searches a constant table that pairs each type with a creating
 * function; decodeCommand calls it and then runs the command's own checked decode over the bytes.
 * The caller ends up with either a decoded command that it must destruct and delete, or null.
 * Nothing is remembered between calls.
 */
#include "logic/client/ClientLogic.h"

#include "logic/commands/battle/LogicDoEventCommand.h"
#include "logic/commands/battle/LogicDoSpellCommand.h"
#include "logic/commands/home/LogicBoostChestCommand.h"
#include "logic/commands/home/LogicBuyChestCommand.h"
#include "logic/commands/home/LogicBuyResourcePackCommand.h"
#include "logic/commands/home/LogicBuyResourcesCommand.h"
#include "logic/commands/home/LogicBuyShopCycleItemCommand.h"
#include "logic/commands/home/LogicClaimAchievementRewardCommand.h"
#include "logic/commands/home/LogicClaimChallengeRewardCommand.h"
#include "logic/commands/home/LogicCollectBattleChestCommand.h"
#include "logic/commands/home/LogicCollectChallengeChestCommand.h"
#include "logic/commands/home/LogicCollectClanChestCommand.h"
#include "logic/commands/home/LogicCollectFreeChestCommand.h"
#include "logic/commands/home/LogicCollectMultiWinChestCommand.h"
#include "logic/commands/home/LogicCollectProgressChestCommand.h"
#include "logic/commands/home/LogicCollectSeasonChestCommand.h"
#include "logic/commands/home/LogicCompleteChallengeHomeCommand.h"
#include "logic/commands/home/LogicCompleteTutorialHomeCommand.h"
#include "logic/commands/home/LogicResetChallengeLosesCommand.h"
#include "logic/commands/home/LogicSelectDeckCommand.h"
#include "logic/commands/home/LogicShopOpenedCommand.h"
#include "logic/commands/home/LogicSkipTutorialCommand.h"
#include "logic/commands/home/LogicSocialButtonPressedCommand.h"
#include "logic/commands/home/LogicSpeedUpBattleChestCommand.h"
#include "logic/commands/home/LogicSpellPageOpenedCommand.h"
#include "logic/commands/home/LogicSwapSpellsCommand.h"
#include "logic/commands/home/LogicUnlockBattleChestCommand.h"
#include "logic/commands/home/LogicUpdateLastSeenClanCrownChestCommand.h"
#include "logic/commands/home/LogicUpgradeSpellCommand.h"
#include "logic/commands/home/LogicVisitStoryHomeCommand.h"
#include "logic/commands/server/LogicAddBattleRewardsCommand.h"
#include "logic/commands/server/LogicClaimRewardCommand.h"
#include "codec/ByteStream.h"

namespace {

// Gives each command class a creating function with the same signature, so that one table can hold
// them all. T needs a default constructor and must derive from LogicCommand.
template <class T>
LogicCommand* createClientCommand()
{
    return new T();
}

// Holds a function and not a ready object, so the table can be constexpr and each lookup yields a
// fresh command.
struct ClientCommandRow {
    int32_t type;
    LogicCommand* (*create)();
};

// The search takes the first match, so a type must appear once: a second row with the same number
// would never be reached. Gaps are types without a command here; 508, for example, gives null.
// Types 504 and 518 also have rows in LogicCommandFactory, so a change to how those two commands
// are read or written affects both ways of creating them.
constexpr ClientCommandRow kClientCommandRows[] = {
    {1, &createClientCommand<LogicDoSpellCommand>},
    {2, &createClientCommand<LogicDoEventCommand>},
    {210, &createClientCommand<LogicClaimRewardCommand>},
    {211, &createClientCommand<LogicAddBattleRewardsCommand>},
    {500, &createClientCommand<LogicSwapSpellsCommand>},
    {501, &createClientCommand<LogicSelectDeckCommand>},
    {502, &createClientCommand<LogicUnlockBattleChestCommand>},
    {503, &createClientCommand<LogicCollectBattleChestCommand>},
    {504, &createClientCommand<LogicUpgradeSpellCommand>},
    {505, &createClientCommand<LogicSpeedUpBattleChestCommand>},
    {506, &createClientCommand<LogicCompleteTutorialHomeCommand>},
    {507, &createClientCommand<LogicBuyResourcesCommand>},
    {509, &createClientCommand<LogicCollectFreeChestCommand>},
    {511, &createClientCommand<LogicCollectMultiWinChestCommand>},
    {513, &createClientCommand<LogicSpellPageOpenedCommand>},
    {516, &createClientCommand<LogicBuyChestCommand>},
    {517, &createClientCommand<LogicBuyResourcePackCommand>},
    {518, &createClientCommand<LogicBuyShopCycleItemCommand>},
    {520, &createClientCommand<LogicShopOpenedCommand>},
    {523, &createClientCommand<LogicClaimAchievementRewardCommand>},
    {547, &createClientCommand<LogicSkipTutorialCommand>},
    {548, &createClientCommand<LogicCollectProgressChestCommand>},
    {549, &createClientCommand<LogicSocialButtonPressedCommand>},
    {550, &createClientCommand<LogicCompleteChallengeHomeCommand>},
    {551, &createClientCommand<LogicClaimChallengeRewardCommand>},
    {552, &createClientCommand<LogicCollectChallengeChestCommand>},
    {553, &createClientCommand<LogicVisitStoryHomeCommand>},
    {554, &createClientCommand<LogicUpdateLastSeenClanCrownChestCommand>},
    {555, &createClientCommand<LogicCollectClanChestCommand>},
    {556, &createClientCommand<LogicCollectSeasonChestCommand>},
    {557, &createClientCommand<LogicBoostChestCommand>},
    {558, &createClientCommand<LogicResetChallengeLosesCommand>},
};

} // namespace

namespace kv {

// The game's table: the battle commands, the two reward server commands and
// the home commands the player issues.
LogicCommand* ClientLogic::createCommand(int32_t type)
{
    // The order of the rows does not affect the result as long as the types are unique; ascending
    // order just makes gaps and duplicates easy to spot.
    for (const ClientCommandRow& row : kClientCommandRows) {
        if (row.type == type) {
            return row.create();
        }
    }
    return nullptr;
}

// Type 504 with a well-formed payload creates a LogicUpgradeSpellCommand, reads its fields and
// returns it. An unknown type stops before a stream is even set up. The payload is only read here
// and is not freed on any path.
LogicCommand* ClientLogic::decodeCommand(int32_t type, const uint8_t* payload, int32_t length)
{
    LogicCommand* command = createCommand(type);
    if (command == nullptr) {
        return nullptr;
    }
    ByteStream stream(payload, length);
    // A command that fails may already have read some of its fields. destruct comes before delete
    // because that is where subclasses free what they own; the base destructor does no such work.
    // The check also fails when the command has marked itself invalid without a read error.
    if (!command->decodeChecked(stream)) {
        command->destruct();
        delete command;
        return nullptr;
    }
    return command;
}

} // namespace kv
