#pragma once

#include <cstdint>

#include "screens/ScreenStateI.h"

namespace f {
class UINode;
}

namespace kv {

class UINodeItemChest;
struct MatchSettings;

// The hub's centre tab: the chest slots with the free and crown chest
// panels (run by the chest manager), the training button and the build
// labels. It also paces the clan refresh (once after each show, at most
// every 30 s) and the social refresh (60 s after the hub is entered), and
// gives the play request the navigation bar's centre button makes.
class ScreenMain : public ScreenStateI {
public:
    static constexpr int32_t Tab = 2;
    static constexpr int32_t ClanRefreshSeconds = 30;
    static constexpr int32_t SocialRefreshSeconds = 60;
    static constexpr uint32_t TrainingSwapMs = 500;
    static constexpr int32_t BuildNumber = 11477;
    static constexpr int32_t ContentVersion = 6;
    static constexpr int32_t HintCounterStart = 1800;
    static constexpr int32_t SlotsFullTrophies = 499;

    ScreenMain();
    ~ScreenMain() override;

    void enter(bool resumed) override;
    void exit(bool) override {}
    void loadIntoParent(f::UINode* page, float scale) override;
    void unload() override;
    void update(float dt) override;
    void render() override {}
    void onBack() override {}
    void onShow(int32_t value) override;

    // The play button's battle request (the navigation bar's centre button).
    void requestBattle();
    // The clan refresh step; the social screen may set wanted and run it.
    void clanRefreshStep();
    void setClanRefreshWanted() { m_clanWanted = true; }

    // The training options record the training button starts with.
    static MatchSettings trainingOptions();
    // Whether the slots-full warning was shown (process-wide).
    static bool& slotsFullWarningShown();

    f::UINode* page() const { return m_page; }
    f::UINode* crownPanel() const { return m_crownPanel; }
    UINodeItemChest* chestWidget(int32_t index) const;
    bool clanRefreshWanted() const { return m_clanWanted; }
    uint32_t nextClanRefresh() const { return m_nextClan; }
    bool socialRefreshArmed() const { return m_socialArmed; }

private:
    void onTraining(f::UINode* sender, int32_t event, void* extra);
    void onPlay(f::UINode* sender, int32_t event, void* extra);
    void onArenaTitle(f::UINode* sender, int32_t event, void* extra);
    void updateHighlights();

    f::UINode* m_page = nullptr;
    f::UINode* m_crownPanel = nullptr;
    f::UINode* m_progress = nullptr;
    // Crown, free, second free, slots 0-3.
    UINodeItemChest* m_chests[7] = {};
    bool m_clanWanted = true;
    uint32_t m_nextClan = 0;
    bool m_socialArmed = false;
    uint32_t m_nextSocial = 0;
    uint32_t m_trainingDown = 0;
};

}  // namespace kv
