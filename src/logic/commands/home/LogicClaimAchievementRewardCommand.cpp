/*
 * Pays out one reward tier of an achievement. The entry id leads through the static table to an
 * entry and from there to the definition with its tiers, while the home's progress record says how
 * far the player is and how many tiers were claimed. execute compares the two, pays experience,
 * gold and gems, then raises the claimed count by one and tells the home's listener.
 */
#include "logic/commands/home/LogicClaimAchievementRewardCommand.h"

#include "foundation/data/tables/LogicAchievementData.h"
#include "foundation/data/tables/LogicAchievementEntryData.h"
#include "foundation/data/tables/LogicAchievementTable.h"
#include "foundation/data/tables/LogicAchievementTierData.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/LogicHomeChangeListener.h"
#include "logic/home/records/LogicAchievementProgress.h"
#include "codec/ByteStream.h"

LogicClaimAchievementRewardCommand::LogicClaimAchievementRewardCommand() : m_entryId(-1), m_reference(-1) {}

LogicClaimAchievementRewardCommand::~LogicClaimAchievementRewardCommand() = default;

void LogicClaimAchievementRewardCommand::destruct()
{
    m_entryId = -1;
    m_reference = -1;
    LogicCommand::destruct();
}

int32_t LogicClaimAchievementRewardCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    LogicGameHome* home = getGameHome(level);
    if (home == nullptr) {
        return 1;
    }
    if (!isHomeLevel(level)) {
        return 2;
    }
    const LogicAchievementTable* table = LogicStaticTables::getAchievementTable();
    const LogicAchievementEntryData* entry = table != nullptr ? table->findEntryById(m_entryId) : nullptr;
    // A non-null entry implies a non-null table, so one test of definition below covers a missing
    // table, entry or definition.
    const LogicAchievementData* definition = entry != nullptr ? table->findDefinition(entry->m_achievementId) : nullptr;
    if (definition == nullptr) {
        return 3;
    }
    LogicAchievementProgress* record = home->getAchievementProgress();
    const int32_t claimed = record->getClaimedTiers(m_entryId);
    const int32_t reached = LogicStaticData::getAchievementTierForValue(*definition, record->getProgress(m_entryId));
    // claimed is a count and so also the index of the next tier. With 2 claimed, a reached value
    // of 1 is refused and 2 passes; with 4 reached, the check passes three times, at 2, 3 and 4.
    if (reached < claimed) {
        return 4;
    }
    const LogicAchievementTierData* tier = LogicStaticData::getAchievementTier(*definition, reached, claimed);
    if (tier == nullptr) {
        return 5;
    }
    LogicClientAvatar* avatar = getAvatar(level);
    if (avatar == nullptr) {
        return 6;
    }
    // All refusals lie above this line, so a run that does not apply gives the same answer without
    // paying.
    if (!isApplying(mode)) {
        return 0;
    }
    if (tier->m_rewardExp > 0) {
        avatar->addExpPoints(16, tier->m_rewardExp, 0);
    }
    if (tier->m_rewardGold > 0) {
        avatar->addGold(tier->m_rewardGold, 16, true);
    }
    if (tier->m_rewardGems > 0) {
        avatar->addDiamonds(tier->m_rewardGems, 16);
    }
    // Each run claims a single tier. The count must rise with the payout, or the same tier could
    // be paid again.
    record->addClaimedTiers(m_entryId, 1);
    // Uses the count read before the increase: with 2 tiers claimed before, the listener hears 2
    // while the record now says 3.
    home->getChangeListener()->achievementRewardClaimed(m_entryId, claimed, m_reference);
    return 0;
}

void LogicClaimAchievementRewardCommand::encode(ChecksumEncoder& encoder) const
{
    encoder.writeVInt(m_entryId);
    encoder.writeVInt(m_reference);
    LogicCommand::encode(encoder);
}

void LogicClaimAchievementRewardCommand::decode(ByteStream& stream)
{
    m_entryId = stream.readVInt();
    m_reference = stream.readVInt();
    LogicCommand::decode(stream);
}
