/*
 * Takes the join cost of the current survival mode in diamonds and starts the run through
 * startRun. The cost is read from the mode's data, not from the command, which carries nothing
 * beyond the base part. All refusals come before the payment, so a refused call leaves the
 * diamonds untouched.
 */
#include "logic/commands/home/LogicResetChallengeLosesCommand.h"

#include "foundation/data/tables/LogicSurvivalModeData.h"
#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/LogicHomeChangeListener.h"
#include "logic/home/records/LogicSurvivalProgress.h"
#include "codec/ByteStream.h"

LogicResetChallengeLosesCommand::LogicResetChallengeLosesCommand() = default;

LogicResetChallengeLosesCommand::~LogicResetChallengeLosesCommand() = default;

void LogicResetChallengeLosesCommand::destruct()
{
    LogicCommand::destruct();
}

int32_t LogicResetChallengeLosesCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    LogicGameHome* home = getGameHome(level);
    if (home == nullptr) {
        return 1;
    }
    LogicClientAvatar* avatar = getAvatar(level);
    if (avatar == nullptr) {
        return 2;
    }
    LogicSurvivalProgress* run = home->getSurvivalProgress();
    // A mode the rules do not know (or without a join cost) cannot be paid.
    const LogicSurvivalModeData* modeData = run->getModeData();
    // A negative cost marks a mode that cannot be joined this way, while a cost of 0 passes.
    if (modeData == nullptr || modeData->m_joinCost < 0) {
        return 4;
    }
    const int32_t cost = modeData->m_joinCost;
    if (!avatar->hasEnoughDiamonds(cost)) {
        return 3;
    }
    if (!isApplying(mode)) {
        return 0;
    }
    avatar->useDiamonds(cost);
    if (LogicAvatarChangeListener* listener = avatar->getChangeListener()) {
        // Reported before startRun, so the active id is the one the run had when it was paid for.
        listener->diamondsSpent(6, run->getActiveId(), 0, cost, 1);
    }
    run->startRun(avatar);
    return 0;
}

void LogicResetChallengeLosesCommand::encode(ChecksumEncoder& encoder) const
{
    LogicCommand::encode(encoder);
}

void LogicResetChallengeLosesCommand::decode(ByteStream& stream)
{
    LogicCommand::decode(stream);
}
