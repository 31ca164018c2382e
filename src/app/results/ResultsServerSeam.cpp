/*
 * Passes the server's battle result and battle rewards on to the current results state. The seam
 * object checks a message's type at run time before using it. Rewards go through
 * resultsBattleRewardsAdded, which takes direct calls too, so a missing chest becomes type -1 in
 * one place.
 */
#include "app/results/ResultsServerSeam.h"

#include "app/results/StateGameResults.h"
#include "logic/chests/LogicChest.h"
#include "logic/commands/server/LogicAddBattleRewardsCommand.h"
#include "protocol/wire/home/BattleResultMessage.h"

namespace kv {

namespace {

class ResultsFromServer final : public AppServerDispatcher::ResultsSeam {
public:
    void onBattleResult(QuillonMessage& message) override
    {
        auto* result = dynamic_cast<BattleResultMessage*>(&message);
        if (result != nullptr && resultsState() != nullptr) {
            resultsState()->setBattleResult(*result);
        }
    }
    void onBattleRewards(const LogicCommand* rewards, const LogicChest* chest) override
    {
        resultsBattleRewardsAdded(rewards, chest);
    }
};

}  // namespace

AppServerDispatcher::ResultsSeam& resultsServerSeam()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static ResultsFromServer seam;
    return seam;
}

void resultsBattleRewardsAdded(const LogicCommand* command, const LogicChest* chest)
{
    const auto* data = dynamic_cast<const LogicAddBattleRewardsCommand*>(command);
    if (data != nullptr && resultsState() != nullptr) {
        resultsState()->setBattleData(*data, chest != nullptr ? chest->getType() : -1);
    }
}

}  // namespace kv
