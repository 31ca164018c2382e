#pragma once

#include <cstdint>

#include "menus/frame/MenuState.h"
#include "menus/progress/AchievementList.h"
#include "menus/progress/AchievementRows.h"

namespace kv {

// The achievements popup (57): the player's global achievements as rows with
// their target, progress bar, reward, crowns and a claim button once a tier
// is reached. Also the achievement service of the other screens: card
// achievement rows and the claimable counts behind their badges.
class StateMenuAchievements : public MenuState {
public:
    static constexpr int32_t Id = 57;
    static constexpr int32_t AchievementsRebuild = 0x8000;
    // Raised when a global achievement's claim landed on the home.
    static constexpr int32_t AchievementsClaimed = 0x10000;

    StateMenuAchievements();

    // The process-wide lists: the global achievements this menu shows and
    // the last card's.
    static AchievementList& mainList();
    static AchievementList& cardList();
    static void rebuildMainList();
    static void buildCardList(AchievementList& list, int32_t referenceId);
    // Claimable rows of the main list (rebuilt first) and of a card.
    static int32_t countClaimable();
    static int32_t countCompleted(int32_t referenceId);
    // Claims row index of the main list when it is claimable.
    static bool claim(int32_t index);

    void refreshList();

    void enter(bool resumed) override;
    void exit(bool removed) override;
    void unload() override;
    void update(float dt) override;

protected:
    void bindNodes() override;

private:
    f::UINode* m_list = nullptr;
    AchievementRows m_rows;
};

}  // namespace kv
