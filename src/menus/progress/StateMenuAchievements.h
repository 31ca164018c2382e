#pragma once

#include <cstdint>

#include "engine/ui/UIWidgets.h"
#include "menus/frame/MenuState.h"
#include "menus/progress/AchievementList.h"

namespace kv {

// The achievements popup (57): the player's global achievements as rows with
// their target, progress bar, reward, crowns and a claim button once a tier
// is reached. Also the achievement service of the other screens: card
// achievement rows and the claimable counts behind their badges.
class StateMenuAchievements : public MenuState, public f::UINodeItemList::Provider {
public:
    static constexpr int32_t Id = 57;
    static constexpr int32_t AchievementsRebuild = 0x8000;
    static constexpr int32_t HapticSuccess = 1;

    StateMenuAchievements();
    ~StateMenuAchievements() override;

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

    float getItemHeight(int32_t index) override;
    void drawItem(int32_t index, const f::Vector3& position, f::Size2 size, const float colour[4], bool pressed,
                  float scale) override;
    bool onTouchDown(int32_t id, float x, float y) override;
    bool onTouchUp(int32_t id, float x, float y) override;
    bool onTouchMove(int32_t id, float x, float y, float dx, float dy) override;

protected:
    void bindNodes() override;

private:
    f::UINode m_templates;
    f::UINode* m_list = nullptr;
    f::UINode* m_item = nullptr;
    f::UINode* m_claimButton = nullptr;
    float m_touch[2] = {0.0f, 0.0f};
    float m_claimScale = 1.0f;
    float m_claimTarget = 1.0f;
    int32_t m_claimPressed = -1;
    achievements::RendererAchievementProgress m_bar;
};

}  // namespace kv
