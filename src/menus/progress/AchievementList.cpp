/*
 * Turns achievement definitions and the player's recorded progress into row entries, and paints
 * such an entry onto a row node. buildList walks a category's group and has makeEntry resolve the
 * tier, target and claimable state; fillRow later reads those stored values, so a row shows the
 * state of the last build, not live progress. The crown helpers and withTarget feed fillRow, while
 * the bar renderer draws from the two numbers fillRow leaves in it.
 */
#include "menus/progress/AchievementList.h"

#include <algorithm>

#include "battle/common/BattleStats.h"
#include "foundation/data/tables/LogicAchievementData.h"
#include "foundation/data/tables/LogicAchievementEntryData.h"
#include "foundation/data/tables/LogicAchievementGroup.h"
#include "foundation/data/tables/LogicAchievementTable.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "foundation/localisation/Localization.h"
#include "engine/ui/UIWidgets.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/records/LogicAchievementProgress.h"
#include "screens/ScreenServices.h"
#include "screens/UICard.h"
#include "screens/main/MainNodes.h"

namespace kv::achievements {

namespace {

std::string grouped(int32_t value) { return Localization::getText(formatGroupedNumber(value)); }

// Channels come as 0 to 255 and are scaled to 0 to 1, while alpha is already a fraction and passes
// through.
f::Color rgb(int32_t r, int32_t g, int32_t b, float a)
{
    return f::Color{static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f, a};
}

}  // namespace

// With a current tier the reward and target fields are filled; without one they keep their zero
// defaults and completedValue carries the number for the texts. A reached tier of -1 gives a
// reached count of 0.
AchievementEntry makeEntry(const LogicAchievementData& definition, int32_t achievementId, int32_t referenceId,
                           int32_t progress, int32_t claimedTiers)
{
    AchievementEntry e;
    e.achievementId = achievementId;
    e.referenceId = referenceId;
    e.nameId = definition.m_name.c_str();
    e.descriptionId = definition.m_description.c_str();
    e.tierCount = definition.getTierCount();
    e.progress = progress;
    e.claimedTiers = claimedTiers;
    e.reachedTier = definition.getTierForValue(progress);
    e.reachedCount = e.reachedTier + 1;
    if (const LogicAchievementTierData* tier = definition.getTier(e.reachedTier, claimedTiers)) {
        e.hasCurrentTier = true;
        // Progress equal to the tier's value is enough: with a value of 50, 50 can be claimed and
        // 49 cannot.
        e.claimable = progress >= tier->m_value;
        e.rewardExp = tier->m_rewardExp;
        e.rewardGems = tier->m_rewardGems;
        e.rewardGold = tier->m_rewardGold;
        e.target = tier->m_value;
    } else {
        // More claimed tiers than the definition holds read as completed.
        const LogicAchievementTierData* last = definition.getTier(std::min(e.reachedTier, e.tierCount - 1));
        e.completedValue = last != nullptr ? last->m_value : 0;
    }
    return e;
}

void buildList(AchievementList& list, int32_t category, int32_t referenceId)
{
    ClientLogic* logic = screenServices().clientLogic();
    const LogicGameHome* home = logic != nullptr ? logic->getHome() : nullptr;
    const LogicAchievementProgress* record = home != nullptr ? home->getAchievementProgress() : nullptr;
    const LogicAchievementTable* table = LogicStaticTables::getAchievementTable();
    // Leaving before the clear keeps the rows of the last build; a category without a group,
    // checked after it, empties the list.
    if (record == nullptr || table == nullptr) return;
    const LogicAchievementGroup* group = table->getGroup(category);
    list.clear();
    if (group == nullptr) return;
    list.reserve(static_cast<size_t>(group->getDefinitionCount()));
    for (int32_t i = 0; i < group->getDefinitionCount(); ++i) {
        const LogicAchievementData* definition = group->getDefinition(i);
        if (definition == nullptr || definition->m_hidden) continue;
        // The definition's id and the reference together find the entry, and the entry's own id is
        // the one that progress and claimed tiers are looked up by.
        const LogicAchievementEntryData* entry = table->findAchievement(definition->m_id, referenceId);
        if (entry == nullptr) continue;
        list.push_back(makeEntry(*definition, entry->m_id, referenceId, record->getProgress(entry->m_id),
                                 record->getClaimedTiers(entry->m_id)));
    }
}

int32_t countClaimable(const AchievementList& list)
{
    return static_cast<int32_t>(std::count_if(list.begin(), list.end(), [](const AchievementEntry& e) { return e.claimable; }));
}

int32_t crownSet(int32_t tierCount)
{
    if (tierCount <= 1) return 1;
    return tierCount <= 3 ? 3 : 5;
}

// Fills at most one crown beyond the claimed tiers: with three tiers, two reached and none
// claimed, min(2, 0 + 1) gives one crown, and claiming the first tier brings the second. The cap
// at the set matters for more than five tiers.
int32_t filledCrowns(const AchievementEntry& entry)
{
    const int32_t set = crownSet(entry.tierCount);
    if (!entry.hasCurrentTier) return set;
    if (entry.reachedCount < 1) return 0;
    return std::min(std::min(entry.reachedCount, entry.claimedTiers + 1), set);
}

std::string withTarget(const std::string& textId, int32_t target)
{
    std::string text = Localization::getText(textId.c_str());
    const std::string number = std::to_string(target);
    // The search resumes behind the inserted number, so replaced text is not scanned again.
    for (size_t at = text.find("{0}"); at != std::string::npos; at = text.find("{0}", at + number.size())) {
        text.replace(at, 3, number);
    }
    return text;
}

void RendererAchievementProgress::render(f::UINode* node, f::Matrix4& matrix, const float colour[4])
{
    RendererCardProgress::Fill fill;
    const int32_t maximum = std::max(m_maximum, 0);
    const int32_t value = std::clamp(m_value, 0, maximum);
    // A maximum of zero counts as full, which also avoids dividing by zero; 30 of 40 gives 0.75.
    fill.share = maximum > 0 ? static_cast<float>(value) / static_cast<float>(maximum) : 1.0f;
    fill.glowing = m_value >= maximum;
    fill.colour = fill.glowing ? rgb(57, 184, 12, colour[3]) : rgb(29, 161, 205, colour[3]);
    RendererCardProgress::drawBar(node, matrix, colour[3], fill);
}

// The same row node can be refilled for different entries, so the crowns, rewards, bar, button and
// completed mark are hidden first, and then those this entry needs are turned on.
void fillRow(f::UINode* row, const AchievementEntry& entry, RendererAchievementProgress& bar)
{
    if (row == nullptr) return;
    auto find = [row](const char* name) { return row->findChild(name, false); };
    f::UINode* crowns[3] = {find("CROWNS1"), find("CROWNS3"), find("CROWNS5")};
    const int32_t set = crownSet(entry.tierCount);
    f::UINode* used = set == 1 ? crowns[0] : set == 3 ? crowns[1] : crowns[2];
    for (f::UINode* c : crowns) mainnodes::show(c, false);
    mainnodes::show(used, true);
    for (const char* name : {"REWARDS", "EXP", "EXP_ICON", "GEMS", "GEM_ICON", "REWARDS_TXT", "PROGRESS_TXT",
                             "PROGRESSBG", "PROGRESS", "BUT_CLAIM", "COMPLETED"}) {
        mainnodes::show(find(name), false);
    }
    const int32_t filled = filledCrowns(entry);
    for (int32_t i = 0; i < set && used != nullptr; ++i) {
        const std::string name = "CROWN_" + std::to_string(i);
        // A crown that is missing or is not an item sprite casts to null and is skipped.
        if (auto* crown = dynamic_cast<f::UINodeItemSprite*>(used->findChild(name.c_str(), false))) {
            crown->frame = i < filled ? CrownFilled : CrownEmpty;
        }
    }
    const int32_t target = targetOf(entry);
    mainnodes::setText(find("NAME"), withTarget(entry.nameId, target));
    mainnodes::setText(find("DESCRIPTION"), withTarget(entry.descriptionId, target));
    // A completed row stops here with its bar hidden, so the bar object keeps whatever numbers it
    // held before.
    if (!entry.hasCurrentTier) {
        mainnodes::show(find("COMPLETED"), true);
        return;
    }
    for (const char* name : {"REWARDS", "REWARDS_TXT", "EXP", "EXP_ICON", "GEMS", "GEM_ICON", "PROGRESS_TXT",
                             "PROGRESSBG", "PROGRESS"}) {
        mainnodes::show(find(name), true);
    }
    mainnodes::setText(find("EXP"), grouped(entry.rewardExp));
    mainnodes::setText(find("GEMS"), grouped(entry.rewardGems));
    // Progress beyond the target is cut: 57 towards 50 reads "50 / 50" and fills the bar exactly.
    const int32_t shown = std::min(entry.progress, target);
    mainnodes::setText(find("PROGRESS_TXT"), grouped(shown) + " / " + grouped(target));
    bar.m_value = shown;
    bar.m_maximum = target;
    // The node gets the bar's address, so the bar has to live as long as the row draws with it.
    if (f::UINode* progress = find("PROGRESS")) progress->setCustomRenderer(&bar);
    if (entry.claimable) {
        // The claim button replaces the reward caption; the experience and gem amounts stay
        // visible.
        mainnodes::show(find("BUT_CLAIM"), true);
        mainnodes::show(find("REWARDS_TXT"), false);
    }
}

}  // namespace kv::achievements
