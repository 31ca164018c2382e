#pragma once

#include <cstdint>
#include <string>

#include "menus/frame/MenuState.h"
#include "menus/progress/AchievementRows.h"
#include "screens/UICard.h"

namespace kv {

// Another player's deck as the player panel gives it: eight entries (unit,
// level, two more values, score, upgrade flag in bit 0), the total score and
// the card count.
struct OtherPlayerDeck {
    struct Entry {
        int32_t unit = -1;
        int32_t level = 0;
        int32_t values[2] = {0, 0};
        int32_t score = 0;
        uint8_t upgradeFlags = 0;
    };
    Entry entries[8];
    int32_t totalScore = 0;
    int32_t cardCount = 0;
};

// The card information (1): one card in detail, its statistics rows and its
// achievements; from the player's own deck it upgrades, uses and trains the
// card, from everywhere else it only shows. Callers prepare, then push 1.
class StateMenuCardInfo : public MenuState {
public:
    static constexpr int32_t Id = 1;
    static constexpr int32_t OpenSound = 167;
    static constexpr int32_t TabSound = 168;
    static constexpr int32_t BelowAverageText = 942;
    static constexpr int32_t AboveAverageText = 943;
    static constexpr int32_t UnlockText = 1789;
    static constexpr int32_t MissingCardsText = 1797;
    static constexpr int32_t UpgradeFrame = 88;
    static constexpr int32_t UpgradeGreyFrame = 89;
    // The same two looks for a layout whose button is a 9-grid.
    static constexpr const char* UpgradeGrid = "GreenButton";
    static constexpr const char* UpgradeGreyGrid = "But:GraySmall";

    // The spawned unit of the shown card (its tooltip behind the info button).
    struct SpawnedUnit {
        int32_t owner = -1;
        int32_t ownerLevel = -1;
        int32_t type = -1;
        bool present = false;
    };

    StateMenuCardInfo();
    ~StateMenuCardInfo() override;

    static StateMenuCardInfo* instance();
    static void prepare(int32_t unit, bool viewOnly);
    static void prepareLocked(int32_t unit);
    static void prepareOtherPlayer(int32_t unit, const OtherPlayerDeck& deck);
    static int32_t getUpgradeUnit();
    static int32_t fillProperties(f::UINode* container, int32_t unit, int32_t level, int32_t step, int32_t mode,
                                  float progress);
    static void close();

    void showOwnCard(int32_t unit, bool viewOnly);
    void showLockedCard(int32_t unit);
    void showOtherPlayerCard(int32_t unit, const OtherPlayerDeck& deck);

    // The statistics rows of a unit at level (to level + step): mode 0 the
    // card's, 1 the upgrade preview (changing rows only, animated by
    // progress), 2 a spawned unit's tooltip. The rows used (at most twelve).
    int32_t buildProperties(f::UINode* container, int32_t unit, int32_t level, int32_t step, int32_t mode,
                            float progress);
    // One number row: 0 unused, 1 shown, 2 shown with an increment.
    int32_t setNumberRow(int32_t n, f::UINode* container, const std::string& name, int32_t current, int32_t next,
                         bool infoButton, const int32_t* interval, float progress);
    // One worded row ("Type", "Speed", "Sling Distance" only).
    bool setTextRow(int32_t n, f::UINode* container, const std::string& name, int32_t unit);

    void enter(bool resumed) override;
    void exit(bool removed) override;
    void load() override;
    void unload() override;
    void update(float dt) override;
    void onBack() override { close(); }
    void touchUp(int32_t id, int32_t x, int32_t y) override;

    void showStatsTab();
    void showAchievementsTab();

    int32_t shownCard() const { return m_unit; }
    bool viewOnly() const;
    bool canUpgrade() const { return m_upgradePossible; }
    int32_t upgradeCost() const { return m_goldCost; }
    int32_t cardsMissing() const { return m_cardsMissing; }
    int32_t claimableAchievements() const { return m_claimable; }
    bool achievementsTabShown() const { return m_achievementsTab; }
    const SpawnedUnit& spawnedUnit() const { return m_spawned; }
    int32_t infoRow() const { return m_infoRow; }
    f::UINode* propertiesTemplate() { return &m_propsRoot; }
    // The last spawned-unit tooltip (null before one opened).
    f::UINode* lastTooltip() const { return m_tooltip; }

    // Whether the card's score is far below or above the player's average.
    static bool isWellBelowAverage(int32_t score, int32_t average);
    static bool isWellAboveAverage(int32_t score, int32_t average);

    void onUpgrade(f::UINode* sender, int32_t event, void* extra);
    void onUse(f::UINode* sender, int32_t event, void* extra);
    void onTrain(f::UINode* sender, int32_t event, void* extra);
    void onStatsTab(f::UINode* sender, int32_t event, void* extra);
    void onAchievementsTab(f::UINode* sender, int32_t event, void* extra);
    void onInfoButton(f::UINode* sender, int32_t event, void* extra);

protected:
    void bindNodes() override;
    void onOpen(bool resumed) override;

private:
    void showCommon(int32_t unit);
    void showScoreHint(int32_t score, int32_t average);
    void layoutCost(int32_t cost);
    void refreshAchievements(int32_t unit);
    void setTabStyles(bool statsActive);

    f::UINode m_propsRoot;
    f::UINode* m_base = nullptr;
    f::UINode* m_upgrade = nullptr;
    f::UINode* m_maxLevel = nullptr;
    f::UINode* m_use = nullptr;
    f::UINode* m_train = nullptr;
    f::UINode* m_xp = nullptr;
    f::UINode* m_props = nullptr;
    f::UINode* m_description = nullptr;
    f::UINode* m_tab0 = nullptr;
    f::UINode* m_tab1 = nullptr;
    f::UINode* m_memberList = nullptr;
    f::UINode* m_cardSlot = nullptr;
    f::UINode* m_cardSlot2 = nullptr;
    f::UINode* m_tooltip = nullptr;
    RendererCardProgress m_progress;
    // The shown card's achievement rows in the achievements tab.
    AchievementList m_achievementList;
    AchievementRows m_achievementRows;
    int32_t m_unit = -1;
    bool m_upgradePossible = false;
    int32_t m_upgradeUnit = -1;
    int32_t m_goldCost = 0;
    int32_t m_cardsMissing = 0;
    bool m_tabsEnabled = false;
    bool m_achievementsTab = false;
    int32_t m_claimable = 0;
    int32_t m_rarity = 0;
    int32_t m_infoRow = -1;
    SpawnedUnit m_spawned;
};

}  // namespace kv
