/*
 * Pays out one reward tier of a single-player challenge and moves its record forward. The
 * definition found by the challenge id supplies the tiers, and the home's challenge record
 * supplies progress, claimed count and arena. After the payout the record is updated first, then
 * the listener and finally the achievement progress are told.
 */
#include "logic/commands/home/LogicClaimChallengeRewardCommand.h"

#include "foundation/data/tables/LogicChallengeDefData.h"
#include "foundation/data/tables/LogicChallengeLevelData.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/LogicHomeChangeListener.h"
#include "logic/home/records/LogicAchievementProgress.h"
#include "logic/home/records/LogicChallengeProgress.h"
#include "codec/ByteStream.h"

LogicClaimChallengeRewardCommand::LogicClaimChallengeRewardCommand() : m_challengeId(-1) {}

LogicClaimChallengeRewardCommand::~LogicClaimChallengeRewardCommand() = default;

void LogicClaimChallengeRewardCommand::destruct()
{
    m_challengeId = -1;
    LogicCommand::destruct();
}

int32_t LogicClaimChallengeRewardCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    LogicGameHome* home = getGameHome(level);
    if (home == nullptr) {
        return 1;
    }
    if (!isHomeLevel(level)) {
        return 2;
    }
    const LogicChallengeDefData* definition = LogicStaticData::findChallengeDefinition(m_challengeId);
    // Both lookups must succeed: the challenge itself and its definition.
    if (LogicStaticData::findChallenge(m_challengeId) == nullptr || definition == nullptr) {
        return 3;
    }
    LogicChallengeProgress* record = home->getChallengeProgress();
    const int32_t claimed = record->getClaimedTiers(0);
    const int32_t reached = definition->getTierIndexForValue(record->getProgress(0));
    // claimed doubles as the index of the next tier: with 1 claimed, a reached index of 0 is
    // refused and 1 passes.
    if (reached < claimed) {
        return 4;
    }
    const LogicChallengeLevelData* tier = definition->getTier(reached, claimed);
    if (tier == nullptr) {
        return 5;
    }
    LogicClientAvatar* avatar = getAvatar(level);
    if (avatar == nullptr) {
        return 6;
    }
    // The table amounts are scaled by the arena held in the challenge record, not by the avatar's.
    // This is done before the record is changed below, and the tests for a payout look at the
    // scaled amounts.
    const int32_t exp = LogicStaticData::scaleByChestRewardMul(tier->m_rewardExp, record->getArena());
    const int32_t gold = LogicStaticData::scaleByChestRewardMul(tier->m_rewardGold, record->getArena());
    const int32_t diamonds = LogicStaticData::scaleByChestRewardMul(tier->m_rewardGems, record->getArena());
    if (!isApplying(mode)) {
        return 0;
    }
    if (exp > 0) {
        avatar->addExpPoints(34, exp, 0);
    }
    if (gold > 0) {
        avatar->receiveGold(gold, 0, 0, 34, -1, -1, -1);
    }
    if (diamonds > 0) {
        avatar->addDiamonds(diamonds, 34);
    }
    // The claim is counted before a pending challenge may start, so that step sees the finished
    // record.
    record->addClaimedTiers(0, 1);
    record->addTries(1);
    record->startPendingChallenge(home);
    // claimed still holds the count from before the increase, which is the index of the tier just
    // paid.
    home->getChangeListener()->challengeRewardClaimed(m_challengeId, claimed);
    home->getAchievementProgress()->onChallengeRewardClaimed(home);
    return 0;
}

void LogicClaimChallengeRewardCommand::encode(ChecksumEncoder& encoder) const
{
    encoder.writeVInt(m_challengeId);
    LogicCommand::encode(encoder);
}

void LogicClaimChallengeRewardCommand::decode(ByteStream& stream)
{
    m_challengeId = stream.readVInt();
    LogicCommand::decode(stream);
}
