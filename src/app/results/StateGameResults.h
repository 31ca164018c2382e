#pragma once

#include <cstdint>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/state/StateI.h"
#include "screens/battle/Emojis.h"
#include "screens/battle/MatchFlagBanner.h"
#include "screens/UICard.h"

class BattleResultMessage;
class LogicAddBattleRewardsCommand;

namespace f {
class UINode;
}

namespace kv {

class Match;
class RendererFlagResults;
class UINodeItemChest;

// One deck card's trophy change of a battle.
struct ResultsCardChange {
    int32_t unitType = 0;
    int32_t change = 0;
};

// What the battle's end hands over: gold, the two-against-two bonus and,
// when the battle data carries them, the cards' trophy changes.
struct ResultsRewards {
    static constexpr size_t MaxCards = 8;
    int32_t gold = 0;
    int32_t bonus = 0;
    bool hasCardChanges = false;
    std::vector<ResultsCardChange> cards;  // only the first eight are read
};

// The server's (or the local battle's) scores.
struct ResultsScores {
    int32_t ownCrowns = 0;
    int32_t opponentCrowns = 0;
    int32_t accountHigh = 0;
    int32_t accountLow = 0;
    int32_t score = 0;
    int32_t lastTick = 0;
    // The trophy changes the banners show: the player's and the others'.
    int32_t ownChange = 0;
    int32_t otherChange = 0;
};

// State 28: the end of a battle. For its first 4 s the battle screen keeps
// running underneath; then the crowns and the winner, the gold, the chest,
// the deck cards' trophy changes, the two-against-two bonus and the button
// that leaves through the loading state.
class StateGameResults : public f::StateI {
public:
    static constexpr int32_t Id = 28;
    static constexpr int32_t LoadingId = 29;
    static constexpr int32_t BattleScreenId = 45;
    static constexpr int32_t CardInfoId = 1;
    static constexpr int32_t TutorialBubbleId = 33;
    static constexpr float UnderlayTime = 4.0f;
    static constexpr int32_t DeckCards = 8;
    static constexpr int32_t DonePhase = 10;

    StateGameResults();
    ~StateGameResults() override;

    void load() override;
    void unload() override;
    void enter(bool resumed) override;
    void exit(bool removed) override;
    void update(float dt) override;
    void render() override;
    void onBack() override {}
    void touchDown(int32_t id, int32_t x, int32_t y, float pressure) override;
    void touchUp(int32_t id, int32_t x, int32_t y) override;
    void touchMove(int32_t id, int32_t x, int32_t y, int32_t dx, int32_t dy, float pressure) override;

    // Negative chest type: no chest.
    void setRewards(const ResultsRewards& rewards, int32_t chestType);
    // The battle's reward record (the avatar listener's, or a local battle's
    // carrier) and its chest type: what the home can hold is shown, the rest
    // (an unknown chest, a card past the card table, a card twice, a ninth
    // card) is refused and reported; a second record of the same battle is
    // refused whole. The results never credit anything themselves.
    void setBattleData(const LogicAddBattleRewardsCommand& data, int32_t chestType);
    // What the last records refused, one line each.
    const std::vector<std::string>& refusedRewards() const { return m_refused; }
    void setBattleResult(const ResultsScores& scores);
    // The server's message: crowns outside 0..3 are clamped.
    void setBattleResult(const BattleResultMessage& message);
    // The local player's banner record (the trophy tip reads its team bonus).
    void setBannerRecord(uint32_t record) { m_bannerRecord = record; }
    // The trophy tip: what a click on "trophyinfo" opens once the crowns show.
    void showTrophyInfo();
    // What the continue button does.
    void onContinue();
    // A tap the UI did not take.
    void skip();

    // Read by tests.
    int32_t phase() const { return m_phase; }
    float time() const { return m_time; }
    bool hasRewards() const { return m_hasRewards; }
    // A battle's reward record was taken (the server's may come first).
    bool hasBattleData() const { return m_hasBattleData; }
    bool hasScores() const { return m_hasScores; }
    bool ready() const { return m_ready; }
    int32_t ownCrowns() const { return m_ownCrowns; }
    const ResultsScores& scores() const { return m_scores; }
    int32_t opponentCrowns() const { return m_opponentCrowns; }
    // Six marks: own 0..2, then the opponent's.
    bool crownShown(int32_t i) const { return i >= 0 && i < 6 && m_crownProgress[i] > 0.0f; }
    int32_t winnerShown() const { return m_winnerSide; }
    const std::vector<int32_t>& phaseTrail() const { return m_trail; }
    const ResultsRewards& rewards() const { return m_rewards; }
    int32_t chestType() const { return m_chestType; }
    // The won chest's widget in "CHEST" (null before the chest phase).
    UINodeItemChest* chestWidget() const { return m_chestWidget; }
    f::UINode* node(const char* name) const;
    f::UINode* root() const { return m_root; }
    // The open tip's tooltip id (0: none).
    int32_t tooltip() const;
    const RendererFlagResults& bannerRenderer(int32_t side) const { return *m_bannerRenderers[side & 1]; }
    const MatchFlagBanner& flagBanner() const { return m_flagBanner; }
    f::TextureOffscreen* bannerTexture(int32_t side) const { return m_bannerTextures[side & 1]; }

private:
    void startPhase(int32_t phase);
    int32_t nextPhase(int32_t phase);
    bool tutorialEnd();
    bool stepCrowns(float t, float r, bool all);
    void showWinner(bool withSound);
    bool stepGold(float r, bool all);
    bool stepChest(float r, bool all);
    void showChest(bool withSound);
    bool stepDeck(float t);
    bool stepDeckPop(float t, bool all);
    bool stepBonus(float r);
    void stepButton(float t);
    void buildDeckRow();
    void fillOpponentInfo();
    void clearValues();
    void trophyIcon(f::UINode* card, int32_t value, bool withColour);
    Match* match() const;
    bool tutorialStep() const;
    void onOkClick(f::UINode* sender, int32_t event, void* extra);
    void onCardClick(f::UINode* sender, int32_t event, void* extra);
    void onTrophyInfoClick(f::UINode* sender, int32_t event, void* extra);

    f::UINode* m_root = nullptr;
    f::UINode* m_pack[2] = {nullptr, nullptr};
    std::unique_ptr<RendererFlagResults> m_bannerRenderers[2];
    MatchFlagBanner m_flagBanner;
    f::TextureOffscreen* m_bannerTextures[2] = {nullptr, nullptr};
    float m_packRest[2] = {0.0f, 0.0f};
    f::UINode* m_cardNodes[DeckCards] = {};
    int32_t m_cardUnits[DeckCards] = {};
    RendererCardProgress m_cardBars[DeckCards];  // drawn on each card's "PROGRESS"
    float m_cardScaleSeen[DeckCards] = {};
    int32_t m_deckCount = 0;
    int32_t m_ownCrowns = 0;
    int32_t m_opponentCrowns = 0;
    bool m_crownsToShow[6] = {};
    float m_crownProgress[6] = {};
    float m_winnerProgress = 0.0f;
    int32_t m_winnerSide = -1;
    ResultsScores m_scores;
    ResultsRewards m_rewards;
    int32_t m_chestType = -1;
    UINodeItemChest* m_chestWidget = nullptr;  // owned by "CHEST"
    float m_goldProgress = 0.0f;
    float m_chestProgress = 0.0f;
    float m_bonusProgress = 0.0f;
    bool m_goldShown = false;
    bool m_chestShown = false;
    bool m_deckShown = false;
    bool m_tutorialHookRan = false;
    bool m_tutorialLost = false;
    float m_time = 0.0f;
    Emojis m_emojis;
    int32_t m_phase = 0;
    float m_phaseStart = 0.0f;
    bool m_ready = false;
    bool m_hasRewards = false;
    bool m_hasScores = false;
    bool m_hasBattleData = false;
    std::vector<std::string> m_refused;
    bool m_opponentBannerIn = false;
    bool m_ownBannerIn = false;
    float m_bannerTimer = 0.0f;
    std::vector<int32_t> m_trail;
    int32_t m_tooltip = 0;
    void closeTooltip();
    void openTooltip(f::UINode* anchor, const std::string& text, int32_t side, float offsetX, float offsetY);
    uint32_t m_bannerRecord = 0;
};

// The state instance once the registry created it (else null).
StateGameResults* resultsState();

// Whether a big chest (types 4, 6, 7) was revealed since the last call: the
// hub's next update asks the platform's rating prompt. Clears the flag.
bool takeResultsRatingEvent();

// The battle's end: the results go over the battle screen (once) with the
// rewards (a negative chest type: none), and a local battle's own scores
// follow at once.
// data: the battle's reward record when the end knows it (a local battle's
// carrier), else null; trophies: a local battle's trophy changes and new
// total (its crowns and tick come from the battle), else null.
void showResultsForBattle(Match* match, int32_t chestType = -1, const LogicAddBattleRewardsCommand* data = nullptr,
                          const ResultsScores* trophies = nullptr);

// The tutorial battles' result hook (default: the battle tutorial's closing
// hint; null restores it): the step and whether it was won.
using ResultsTutorialHook = void (*)(int32_t step, bool won);
void setResultsTutorialHook(ResultsTutorialHook hook);

// Swaps the stand-ins of state 28 (the results) and 33 (the tutorial bubble).
void registerResultsStates();

}  // namespace kv
