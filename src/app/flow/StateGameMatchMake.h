/*
 * The search screen as a state-machine state that also listens to the match-maker. Static calls
 * from the hub and other screens act on it without holding a pointer to it, the state overrides
 * drive it frame by frame, and match-maker answers arrive through the two listener callbacks. Tap
 * handlers, callbacks and frame updates all meet in the same members, chiefly m_status and the
 * timers. The read-only accessors expose that state without changing it.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/flow/MatchFlowRules.h"
#include "engine/ui/state/StateI.h"
#include "online/services/MatchMake.h"

namespace f {
class UINode;
}

namespace kv {

// The search screen: starts the search once its panel has shown, shows the
// deck, a waiting estimate and rotating tips, lights the team's crowns, and
// when the match is found starts the battle and gives way to the battle
// screen. Its back button cancels (once).
class StateGameMatchMake : public f::StateI, public th::MatchMake::Listener {
public:
    static constexpr int32_t Id = 30;
    static constexpr int32_t BattleScreenId = 45;
    // Has the same value as StateGamePreMatch::Id, so the two must change together.
    static constexpr int32_t PreMatchId = 31;
    static constexpr int32_t CardInfoId = 1;
    static constexpr float TipSeconds = 7.5f;
    static constexpr float FailureLeaveSeconds = 1.0f;

    // The numbers are explicit because status() hands them out as a plain int32_t. m_status starts
    // at -1, which is none of these, so a fresh screen can be told from one that is Searching (0).
    enum Status : int32_t {
        Searching = 0,
        InfoReceived = 1,
        HomeLogicStopped = 2,
        Cancelled = 3,
        Failed = 4,
        Leaving = 5,
        LeftAfterHomeStop = 6,
        FailedCode3 = 7,
        FailedCode1 = 8,
        Found = 9,
    };

    StateGameMatchMake();
    ~StateGameMatchMake() override;

    // Called by the hub: stores the mode and game type and pushes the state
    // at once.
    static void open(int32_t modeId, int32_t gameType);
    static void onTeamMateJoined();
    static void setMembersOnline(int32_t count);
    // variant 8 or 9: the clan notice that ends the search.
    static void leaveForClanNotice(int32_t variant);
    static void onEnterBackground();
    static void stopHomeLogic();
    // The battle start shared with friendly battles.
    static void onMatchFound();
    static bool homeLogicStopped();
    static bool leavingFlag();
    static int32_t requestedGameType();

    void enter(bool resumed) override;
    void exit(bool removed) override;
    void load() override;
    void unload() override;
    void update(float dt) override;
    void render() override;
    void onBack() override;
    void touchDown(int32_t id, int32_t x, int32_t y, float pressure) override;
    void touchUp(int32_t id, int32_t x, int32_t y) override;
    void touchMove(int32_t id, int32_t x, int32_t y, int32_t dx, int32_t dy, float pressure) override;

    void matchMakeDataReceived(int32_t code, QuillonMessage* message, void* extra) override;
    void matchMakeDirectCallback(int32_t code, int32_t value, int32_t extra) override;

    void leave(const std::string& text);
    void cancel();
    // Draws on m_random, m_tips and m_tipId, so a reference taken from currentTip() shows the new
    // tip afterwards. Copy the string to compare the tip before and after.
    void showNextTip();
    // The tips' generator is seeded from the time of day at load; a fixed
    // seed repeats a sequence (screenshots, tests).
    void seedTips(uint32_t seed) { m_random = seed | 1u; }

    int32_t status() const { return m_status; }
    int32_t startedFlag() const { return m_started; }
    float shownEstimate() const { return m_estimate; }
    bool estimateShown() const { return m_estimateShown; }
    int32_t maximumEstimate() const { return m_maxEstimate; }
    int32_t trophyEstimate() const { return m_trophyEstimate; }
    // The trophy estimate starts at 0, so its value alone cannot tell "none yet" from a real zero.
    // Read this flag before trusting trophyEstimate().
    bool hasTrophyEstimate() const { return m_hasTrophyEstimate; }
    const std::string& currentTip() const { return m_tipId; }
    float searchTime() const { return m_searchTime; }
    const matchflow::CrownThresholds& crowns() const { return m_thresholds; }
    int32_t crownsLit() const { return m_crownsLit; }
    f::UINode* root() const { return m_root; }
    int32_t cardWidgets() const { return static_cast<int32_t>(m_cards.size()); }
    // An index below zero or past the end gives null instead of reading outside the vector. With 8
    // widgets, 0 to 7 are valid and 8 returns null, so callers must test the result.
    f::UINode* cardWidget(int32_t i) const { return i >= 0 && i < cardWidgets() ? m_cards[static_cast<size_t>(i)] : nullptr; }

private:
    void bindNodes();
    void buildCards(f::UINode* parent, const std::vector<int32_t>& cards, bool sideBySide);
    void releaseCards();
    void lightCrown(int32_t index);
    // The three tap handlers share one signature, sender, event and extra, so that they can be
    // registered as the same kind of node callback.
    void onCardTapped(f::UINode* sender, int32_t event, void* extra);
    void onBackTapped(f::UINode* sender, int32_t event, void* extra);
    void onTrophiesTapped(f::UINode* sender, int32_t event, void* extra);
    void startBattle();
    uint32_t nextRandom();

    // The node pointers start null and stay so until the layout is bound, and a node absent from
    // the layout may leave its pointer null. Test them before use.
    f::UINode* m_root = nullptr;
    f::UINode* m_templates = nullptr;
    f::UINode* m_base = nullptr;
    f::UINode* m_deck = nullptr;
    f::UINode* m_oneVsOne = nullptr;
    f::UINode* m_twoVsTwo = nullptr;
    f::UINode* m_bubble = nullptr;
    f::UINode* m_bubbleText = nullptr;
    f::UINode* m_back = nullptr;
    f::UINode* m_icoBack = nullptr;
    f::UINode* m_icoGear = nullptr;
    f::UINode* m_estimateNode[2] = {nullptr, nullptr};
    f::UINode* m_timeNode[2] = {nullptr, nullptr};
    f::UINode* m_squadTrophies = nullptr;
    f::UINode* m_trophyIcon = nullptr;
    f::UINode* m_clanOnline = nullptr;
    f::UINode* m_crown[4] = {nullptr, nullptr, nullptr, nullptr};
    f::UINode* m_survivalBase = nullptr;
    f::UINode* m_cardsNode = nullptr;
    f::UINode* m_cardNode[8] = {};
    f::UINode* m_squadXp = nullptr;
    f::UINode* m_squad = nullptr;
    f::UINode* m_myParty = nullptr;
    f::UINode* m_totalImg = nullptr;
    f::UINode* m_totalTrophies = nullptr;
    f::UINode* m_cardTemplate = nullptr;
    std::vector<f::UINode*> m_cards;
    float m_bubbleRest[4] = {0, 0, 0, 0};

    int32_t m_started = 0;
    // Kept as int32_t and not as Status, because the starting -1 has no enumerator.
    int32_t m_status = -1;
    float m_searchTime = 0.0f;
    float m_tipTime = 0.0f;
    float m_estimate = 0.0f;
    int32_t m_maxEstimate = 30;
    int32_t m_trophyEstimate = 0;
    bool m_estimateShown = false;
    bool m_hasTrophyEstimate = false;
    float m_leaveTimer = 0.0f;
    float m_overlayAlpha = 0.0f;
    float m_pulse = 0.0f;
    bool m_crownAnim = false;
    int32_t m_crownState = 1;
    float m_crownTimer = 0.0f;
    int32_t m_crownsLit = 0;
    // Both thresholds are zero until they are filled in, so crowns() tells nothing useful on a
    // fresh object.
    matchflow::CrownThresholds m_thresholds{0.0f, 0.0f};
    // Starts odd and non-zero, the same rule that seedTips() keeps.
    uint32_t m_random = 1;
    matchflow::TipPicker m_tips;
    std::string m_tipId;
    std::vector<int32_t> m_tipCards;
};

}  // namespace kv
