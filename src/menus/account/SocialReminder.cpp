/*
 * Decides whether a social reminder should be shown and which reward goes with it. The stored
 * state can settle the answer at once; otherwise the achievement's progress, its claimed tiers and
 * the avatar's battle count on the current home decide. It only reads, so updating the stored
 * state is left to the caller.
 */
#include "menus/account/SocialReminder.h"

#include <algorithm>

#include "foundation/data/tables/LogicAchievementData.h"
#include "foundation/data/tables/LogicAchievementTable.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/records/LogicAchievementProgress.h"
#include "screens/ScreenServices.h"

namespace kv {

ReminderResult getSocialReminderCode(int32_t kind, int32_t stored, bool force, int32_t minimumBattles)
{
    ReminderResult result;
    if (stored == reminders::Done) {
        result.code = 4;
        return result;
    }
    // Acted (3) is not stopped here: after the player pressed the action, the achievement's
    // progress decides again.
    if (stored == reminders::Shown && !force) {
        result.code = 2;
        return result;
    }
    ClientLogic* logic = screenServices().clientLogic();
    LogicGameHome* home = logic != nullptr ? logic->getHome() : nullptr;
    const LogicAchievementTable* table = LogicStaticTables::getAchievementTable();
    int32_t progress = 0;
    int32_t claimed = 0;
    // Without a home, a table or an entry, progress and claimed stay 0, which reads below as not
    // started: a forced check then still gives code 1, with no gems to claim.
    if (home != nullptr && table != nullptr) {
        const LogicAchievementEntryData* entry = table->findAchievement(kind, -1);
        const LogicAchievementData* definition =
            entry != nullptr ? table->findDefinition(entry->m_achievementId) : nullptr;
        if (definition != nullptr && home->getAchievementProgress() != nullptr) {
            const LogicAchievementProgress& record = *home->getAchievementProgress();
            progress = record.getProgress(entry->m_id);
            claimed = record.getClaimedTiers(entry->m_id);
            const LogicAchievementTierData* tier = definition->getTier(definition->getTierForValue(progress), claimed);
            result.claim.gems = tier != nullptr ? tier->m_rewardGems : 0;
            result.claim.achievement = entry->m_id;
        }
    }
    int32_t battles = 0;
    if (const LogicClientAvatar* avatar = home != nullptr ? home->getAvatar() : nullptr) {
        // The larger figure counts: 10 recorded battles against 7 wins and 5 losses give 12.
        battles = std::max(avatar->getBattleCount(), avatar->getBattleWinCount() + avatar->getBattleLoseCount());
    }
    // Code 0 remains, for example, for an unforced check with no progress and 3 battles of a
    // minimum of 5.
    if (progress == 0 && claimed == 0 && (force || battles >= minimumBattles)) {
        result.code = 1;
    } else if (claimed == 0 && progress > 0) {
        result.code = 3;
    } else if (claimed > 0 && progress > 0) {
        result.code = 4;
    }
    return result;
}

}  // namespace kv
