/*
 * Grants the reward chest of a survival run as the home's purchased chest. execute goes through
 * its refusals first, each with its own code, and touches state only when isApplying(mode) holds,
 * so a call that does not apply is a pure check. The command has no fields of its own, so encode
 * and decode handle just the base part.
 */
#include "logic/commands/home/LogicCollectChallengeChestCommand.h"

#include "foundation/data/tables/LogicSurvivalModeData.h"
#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/chests/LogicChest.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/LogicHome.h"
#include "logic/home/LogicHomeChangeListener.h"
#include "logic/home/chests/LogicClientHome.h"
#include "logic/home/records/LogicSurvivalProgress.h"
#include "codec/ByteStream.h"

LogicCollectChallengeChestCommand::LogicCollectChallengeChestCommand() = default;

LogicCollectChallengeChestCommand::~LogicCollectChallengeChestCommand() = default;

void LogicCollectChallengeChestCommand::destruct()
{
    LogicCommand::destruct();
}

int32_t LogicCollectChallengeChestCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    LogicGameHome* home = getGameHome(level);
    if (home == nullptr) {
        return 1;
    }
    if (getAvatar(level) == nullptr) {
        return 2;
    }
    LogicSurvivalProgress* run = home->getSurvivalProgress();
    // Nine wins return 3 and ten pass; the collected flag set below makes a second claim on the
    // same run return 3 too.
    if (run->getWins() < WINS_FOR_CHEST || run->isChestCollected()) {
        return 3;
    }
    LogicClientHome* chests = home->getClientHome();
    if (chests->getPurchasedChest() != nullptr) {
        return 5;
    }
    // A run whose mode the rules do not know has no chest to give.
    const LogicSurvivalModeData* modeData = run->getModeData();
    if (modeData == nullptr) {
        return 4;
    }
    if (!isApplying(mode)) {
        return 0;
    }
    // modeData was checked before the mode test, so a call that does not apply reports a missing
    // mode as well.
    chests->chestPurchasedWithoutCards(home->getChangeListener(), modeData->m_rewardChest, 9, 0, 0, 10, 12, 0);
    run->setChestCollected(true);
    home->getChangeListener()->challengeChestCollected();
    home->onChestOpened();
    return 0;
}

void LogicCollectChallengeChestCommand::encode(ChecksumEncoder& encoder) const
{
    LogicCommand::encode(encoder);
}

void LogicCollectChallengeChestCommand::decode(ByteStream& stream)
{
    LogicCommand::decode(stream);
}
