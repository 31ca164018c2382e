#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/UINode.h"

class LogicAchievementData;

namespace kv {

// One achievement row: what the list and the claim need of an achievement
// and the player's progress on it.
struct AchievementEntry {
    int32_t achievementId = 0;  // the progress index the claim names
    int32_t referenceId = -1;
    std::string nameId;
    std::string descriptionId;
    int32_t tierCount = 0;
    int32_t progress = 0;
    int32_t claimedTiers = 0;
    int32_t reachedTier = -1;
    int32_t reachedCount = 0;
    bool hasCurrentTier = false;
    bool claimable = false;
    int32_t rewardExp = 0;
    int32_t rewardGems = 0;
    int32_t rewardGold = 0;
    int32_t target = 0;
    // Without a current tier: the value of the last reached tier.
    int32_t completedValue = 0;
};

using AchievementList = std::vector<AchievementEntry>;

namespace achievements {

constexpr int32_t CategoryUnit = 0;
constexpr int32_t CategoryGlobal = 1;
constexpr int32_t CrownEmpty = 192;
constexpr int32_t CrownFilled = 193;

// The row of one definition for the given progress word's values.
AchievementEntry makeEntry(const LogicAchievementData& definition, int32_t achievementId, int32_t referenceId,
                           int32_t progress, int32_t claimedTiers);
// Fills list with the visible achievements of a category for a reference
// (-1: global); a missing home, record or table leaves it as it was.
void buildList(AchievementList& list, int32_t category, int32_t referenceId);
int32_t countClaimable(const AchievementList& list);
// The crown set a row uses: 1, 3 or 5 (other tier counts take the next
// larger set, more than five the set of five).
int32_t crownSet(int32_t tierCount);
// How many crowns show filled.
int32_t filledCrowns(const AchievementEntry& entry);
// The row's target (the current tier's value, else the completed value).
inline int32_t targetOf(const AchievementEntry& entry)
{
    return entry.hasCurrentTier ? entry.target : entry.completedValue;
}
// A localised text with every "{0}" replaced by the number.
std::string withTarget(const std::string& textId, int32_t target);

// The bar of an achievement row: blue towards the target, green and
// glowing once reached.
class RendererAchievementProgress : public f::UINodeCustomRenderer {
public:
    void render(f::UINode* node, f::Matrix4& matrix, const float colour[4]) override;
    int32_t m_value = 0;
    int32_t m_maximum = 0;
};

// Fills a row node from an entry; its "PROGRESS" draws with bar.
void fillRow(f::UINode* row, const AchievementEntry& entry, RendererAchievementProgress& bar);

}  // namespace achievements

}  // namespace kv
