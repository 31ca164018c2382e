#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/UINode.h"
#include "engine/ui/UIWidgets.h"
#include "screens/ScreenStateI.h"

class LogicSurvivalModeData;
class LogicSurvivalProgress;

namespace kv {

class UINodeItemChest;

// The hub's challenges tab: the timed PvP challenge. Inside the event window
// the running panel shows the mode's picture, deck, losses and wins with the
// play, claim or lock; before, after and once claimed a waiting panel with
// the event's timer. It changes the run only through the claim command, the
// buy-tries popup and the hub's battle request.
class ScreenChallenges : public ScreenStateI, public f::UINodeItemList::Provider {
public:
    static constexpr int32_t Tab = 4;
    static constexpr int32_t MaxWins = 10;
    static constexpr int32_t MaxLosses = 3;
    static constexpr int32_t UnlockLevel = 4;
    static constexpr int32_t BattleCode = 5;
    static constexpr int32_t BuyTriesState = 56;
    static constexpr int32_t ShopConfirmState = 26;
    static constexpr int32_t ChestVariant = 10;
    static constexpr float LossSpeed = 4.5f;
    static constexpr float WinSpeed = 3.0f;
    enum View : int32_t { Running = 0, Waiting = 1, Finished = 2, NotBuilt = 3 };
    enum ButtonMode : int32_t { Play = 0, Locked = 1, Claim = 2 };

    ScreenChallenges();
    ~ScreenChallenges() override;

    void enter(bool resumed) override;
    void exit(bool removed) override;
    void loadIntoParent(f::UINode* page, float scale) override;
    void unload() override;
    void update(float dt) override;
    void render() override {}
    void onBack() override {}
    void onShow(int32_t value) override;
    void touchDown(int32_t, int32_t, int32_t, float) override {}
    void touchUp(int32_t, int32_t, int32_t) override {}
    void touchMove(int32_t, int32_t, int32_t, int32_t, int32_t, float) override {}

    float getItemHeight(int32_t) override { return 0.0f; }
    void drawItem(int32_t, const f::Vector3&, f::Size2, const float*, bool, float) override {}

    // A notification of the run, the experience or a collected chest.
    void flagRefresh() { m_refreshWanted = true; }

    // Pure rules, shared with the tests: the sprite frame of an event
    // picture index, the view state of a run at a server time, and a mode's
    // shown name (its "%s" taking the first deck card's name).
    static int32_t eventPictureFrame(int32_t index);
    static View viewFor(const LogicSurvivalProgress& run, int64_t now);
    static std::string modeName(const LogicSurvivalModeData& mode);

    // The buttons' actions (as a click reaches them).
    void onPlay(f::UINode* sender, int32_t event, void* extra);
    void onClaim(f::UINode* sender, int32_t event, void* extra);
    void onInfo(f::UINode* sender, int32_t event, void* extra);

    int32_t viewState() const { return m_view; }
    int32_t shownWins() const { return m_shownWins; }
    int32_t shownLosses() const { return m_shownLosses; }
    int32_t animatedLoss() const { return m_lossMark; }
    int32_t animatedWin() const { return m_winStep; }
    bool refreshWanted() const { return m_refreshWanted; }
    f::UINode* content() const { return m_content; }
    f::UINode* panel() const { return m_panel; }
    f::UINode* tooltipText() const { return m_tipText; }
    UINodeItemChest* chest() const { return m_chest; }
    float barFullWidth() const { return m_barWidth; }

private:
    const LogicSurvivalProgress* run() const;
    const LogicSurvivalModeData* mode() const;
    int32_t expLevel() const;
    void releaseChest();
    void rebuild();
    void build();
    void refresh();
    void updateChest(int32_t wins);
    void showLosses(int32_t losses);
    void showWins(int32_t wins);
    void setButtons(int32_t mode);
    void setTimer(int64_t seconds);
    void animate(float dt);
    void placeBar(float width);

    f::UINode* m_page = nullptr;
    f::UINode m_templates;
    f::UINode* m_content = nullptr;
    UINodeItemChest* m_chest = nullptr;
    int32_t m_shownLosses = 0;
    int32_t m_shownWins = 0;
    float m_progress = 0.0f;
    int32_t m_lossMark = -1;
    int32_t m_winStep = -1;
    f::UINode* m_panel = nullptr;
    f::UINode* m_losses = nullptr;
    f::UINode* m_lossSlots[MaxLosses] = {};
    f::UINode* m_checks[MaxLosses] = {};
    f::UINode* m_play = nullptr;
    f::UINode* m_lock = nullptr;
    f::UINode* m_lockText = nullptr;
    f::UINode* m_claim = nullptr;
    f::UINode* m_barGlow = nullptr;
    f::UINode* m_barBg = nullptr;
    f::UINode* m_barHeader = nullptr;
    f::UINode* m_bar = nullptr;
    f::UINode* m_barNode = nullptr;
    f::UINode* m_barValue = nullptr;
    f::UINode* m_tipBase = nullptr;
    f::UINode* m_tipText = nullptr;
    f::UINode* m_leader0 = nullptr;
    f::UINode* m_leader1 = nullptr;
    f::UINode* m_timer = nullptr;
    float m_barWidth = 0.0f;
    float m_barPos[3] = {0.0f, 0.0f, 0.0f};
    float m_tipPos[2] = {0.0f, 0.0f};
    float m_tipSize[2] = {0.0f, 0.0f};
    bool m_refreshWanted = false;
    int32_t m_view = NotBuilt;
};

}  // namespace kv
