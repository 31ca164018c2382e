// Each home command's execute on a played-in home (the apply mode, as the
// command manager runs it at its tick): fresh homes per batch, the executes
// alone timed (time per batch of 32, items per second per command); the
// counter "code" is the command's answer (0 done, else the refusal path that
// was timed).
#include "RulesBenchSupport.h"
#include "support/RecordingAvatarChangeListener.h"
#include "support/ScriptedHome.h"

#include "foundation/data/tables/LogicStaticData.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/cards/LogicSpell.h"
#include "logic/chests/LogicChest.h"
#include "logic/client/ClientLogic.h"
#include "logic/commands/LogicCommandFactory.h"
#include "logic/commands/debug/LogicDebugCommand.h"
#include "logic/commands/home/LogicBuyChestCommand.h"
#include "logic/commands/home/LogicBuyResourcesCommand.h"
#include "logic/commands/home/LogicBuyShopCycleItemCommand.h"
#include "logic/commands/home/LogicClaimAchievementRewardCommand.h"
#include "logic/commands/home/LogicCollectBattleChestCommand.h"
#include "logic/commands/home/LogicCompleteChallengeHomeCommand.h"
#include "logic/commands/home/LogicSelectDeckCommand.h"
#include "logic/commands/home/LogicSocialButtonPressedCommand.h"
#include "logic/commands/home/LogicSpeedUpBattleChestCommand.h"
#include "logic/commands/home/LogicSwapSpellsCommand.h"
#include "logic/commands/home/LogicUnlockBattleChestCommand.h"
#include "logic/commands/home/LogicUpgradeSpellCommand.h"
#include "logic/commands/home/LogicVisitStoryHomeCommand.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/chests/LogicClientHome.h"
#include "logic/shop/LogicShop.h"
#include "logic/shop/LogicShopCycle.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// One home of a batch with its avatar. The avatar comes first so that it outlives the home that
// points to it; reset() must run before the home is used, as both pointers start out null.
struct BenchCommandHome {
    std::unique_ptr<LogicClientAvatar> avatar;
    std::unique_ptr<LogicGameHome> home;

    void reset()
    {
        // The old home goes before its avatar is replaced, since it still holds a raw pointer to
        // that avatar.
        home.reset();
        avatar.reset(LogicClientAvatar::createNewAvatar());
        avatar->setChangeListener(new RecordingAvatarChangeListener());
        home = std::make_unique<LogicGameHome>();
        home->setAvatar(avatar.get());
        hometest::scriptHome(*home, *avatar);
        // Set after the script has run, so that its own spending cannot lower these amounts and
        // the buying and upgrading commands find gold, diamonds and cards to draw on.
        avatar->setCommodityCount(0, LogicAvatar::GOLD, 100000);
        avatar->setDiamonds(10000);
        home->getSpellByData(0)->setCount(40);
        // Executed while the home is being prepared, so the shop is already reseeded when
        // makeBenchCommand reads an item from its cycle for type 518.
        LogicDebugCommand day(LogicDebugCommand::ACTION_CHANGE_SHOP_SEED);
        day.execute(home.get(), LogicCommand::MODE_EXECUTE);
    }
    int32_t chestId(int32_t slot) const
    {
        const LogicChest* chest = home->getClientHome()->getChestSlot(slot);
        // An empty slot gives -1, which is then passed on as the chest id, and the command's
        // answer shows how it was taken.
        return chest != nullptr ? chest->getId() : -1;
    }
};

// The command of type with values that fit the scripted home.
LogicCommand* makeBenchCommand(int32_t type, const BenchCommandHome& bench)
{
    // Tries the general factory first and the client's own second; null means that neither knows
    // the type. The caller owns the result and has to call destruct() before deleting it.
    LogicCommand* command = LogicCommandFactory::createCommand(type);
    if (command == nullptr) {
        command = kv::ClientLogic::createCommand(type);
    }
    if (command == nullptr) {
        return nullptr;
    }
    // Each cast relies on the type number belonging to exactly that class, and nothing checks it
    // at run time. A new case must name the class that the factories create for its number.
    switch (type) {
    case 500:
        static_cast<LogicSwapSpellsCommand*>(command)->setDeckSlots(0, 1);
        break;
    case 501:
        static_cast<LogicSelectDeckCommand*>(command)->setDeckIndex(1);
        break;
    case 502:
        static_cast<LogicUnlockBattleChestCommand*>(command)->setChestId(bench.chestId(0));
        break;
    case 503:
        // Slot 2 serves both this command and the speed-up of type 505. They do not compete for
        // the chest, because each home receives a single command.
        static_cast<LogicCollectBattleChestCommand*>(command)->setChestId(bench.chestId(2));
        break;
    case 504:
        static_cast<LogicUpgradeSpellCommand*>(command)->setSpell(0);
        break;
    case 505: {
        auto* speedUp = static_cast<LogicSpeedUpBattleChestCommand*>(command);
        speedUp->setChestId(bench.chestId(2));
        speedUp->setOpen(true);
        break;
    }
    case 507:
        static_cast<LogicBuyResourcesCommand*>(command)->setGold(500);
        break;
    case 516: {
        auto* chest = static_cast<LogicBuyChestCommand*>(command);
        chest->setChestId(4);
        // Read from the avatar so that the arena agrees with the home the command will run on.
        chest->setArena(bench.avatar->getArena());
        break;
    }
    case 518: {
        const LogicShopCycle* cycle = bench.home->getShop()->getCycle();
        // With an empty cycle the command keeps the item it was created with and is still
        // executed.
        if (cycle->getItemCount() > 0) {
            static_cast<LogicBuyShopCycleItemCommand*>(command)->setItem(*cycle->getItem(0));
        }
        break;
    }
    case 523:
        static_cast<LogicClaimAchievementRewardCommand*>(command)->setEntryId(7);
        break;
    case 549:
        static_cast<LogicSocialButtonPressedCommand*>(command)->setButton(1);
        break;
    case 550:
        static_cast<LogicCompleteChallengeHomeCommand*>(command)->setChallenge(1, 2);
        break;
    case 553:
        static_cast<LogicVisitStoryHomeCommand*>(command)->setStoryId(2);
        break;
    default:
        // Types without a case run with the values their constructor gave them, so the "code"
        // counter matters most for these: it tells whether a refusal was timed.
        break;
    }
    return command;
}

// Homes prepared per timed batch, so the pause around the preparation costs
// little against the executes.
constexpr int32_t kBenchHomes = 32;

void BM_HomeCommandExecute(benchmark::State& state)
{
    if (!rulesbench::loadSampleRules(state)) {
        return;
    }
    const int32_t type = static_cast<int32_t>(state.range(0));
    // An execute can change its home, so every command gets a home of its own and all of them are
    // rebuilt before each batch.
    std::vector<BenchCommandHome> homes(kBenchHomes);
    std::vector<LogicCommand*> commands(kBenchHomes, nullptr);
    int32_t code = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int32_t i = 0; i < kBenchHomes; ++i) {
            homes[i].reset();
            commands[i] = makeBenchCommand(type, homes[i]);
        }
        // All commands in the batch have the same type, so checking the first one is enough.
        if (commands[0] == nullptr) {
            state.SkipWithError("no such command");
            break;
        }
        state.ResumeTiming();
        for (int32_t i = 0; i < kBenchHomes; ++i) {
            // Overwritten by every execute: the counter ends up with the answer of the last home
            // in the last batch.
            code = commands[i]->execute(homes[i].home.get(), LogicCommand::MODE_EXECUTE);
        }
        state.PauseTiming();
        // Taken by reference so that the null assigned below reaches the vector and no deleted
        // pointer stays in it.
        for (LogicCommand*& command : commands) {
            command->destruct();
            delete command;
            command = nullptr;
        }
        // The timer has to be running again when the iteration ends, because the next one begins
        // by pausing it.
        state.ResumeTiming();
    }
    // An iteration is a batch, so 20 iterations count as 20 * 32 = 640 commands.
    state.SetItemsProcessed(state.iterations() * kBenchHomes);
    state.counters["code"] = code;
    // Destroys the homes and avatars while the rules are still loaded.
    homes.clear();
    LogicStaticData::unload();
}

// Registers one run for each type from 500 to 599 that either factory can create. It is called
// while the benchmarks are being registered, before any rules are loaded, so creating a command
// must not depend on them. A type of 600 or more needs a wider range here.
void homeCommandTypes(benchmark::internal::Benchmark* benchmark)
{
    for (int32_t type = 500; type < 600; ++type) {
        LogicCommand* command = LogicCommandFactory::createCommand(type);
        if (command == nullptr) {
            command = kv::ClientLogic::createCommand(type);
        }
        if (command != nullptr) {
            benchmark->Arg(type);
            command->destruct();
            delete command;
        }
    }
}
// The iteration count is fixed because preparing 32 homes is not timed: a count chosen from the
// short timed part could call for a great many slow batches.
BENCHMARK(BM_HomeCommandExecute)->Apply(homeCommandTypes)->Iterations(20)->Unit(benchmark::kMicrosecond);

} // namespace
