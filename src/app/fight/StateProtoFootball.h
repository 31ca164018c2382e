#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/fight/IngameHud.h"
#include "battle/modes/ModeScreen.h"
#include "battle/world/GameWorldListener.h"
#include "engine/ui/state/StateI.h"
#include "screens/battle/Emojis.h"

namespace f {
class Texture;
class UINode;
}

namespace kv {

class ClientLogic;
class Match;
class MatchPlayer;

// A launch waiting for mana: its cost is already reserved.
struct PendingPlay {
    int32_t unitType = 0;
    int32_t dragFixed[4] = {0, 0, 0, 0};
    // Held back while not below the current tick.
    int32_t notBefore = 0;
};

// One hand slot (0..3) or the next-card preview (4).
struct CardSlot {
    f::UINode* card = nullptr;
    f::UINode* background = nullptr;
    f::UINode* selection = nullptr;
    f::UINode* cost = nullptr;
    f::UINode* limitBackground = nullptr;
    f::UINode* limit = nullptr;
    f::UINode* timer = nullptr;
    f::UINode* tap = nullptr;
    // The card timer stand-in: the card node and the mana it waits for.
    int32_t timerMana = 0;
    float rest[2] = {-1.0f, -1.0f};
    float phase = 1.0f;
};

// The battle screen (state 45): card hand, mana bar, timer and countdown,
// objective panel, arena banner, partner panel and the HUD over the running
// battle; it steps the battle and turns touches into launches.
class StateProtoFootball : public f::StateI {
public:
    static constexpr int32_t Id = 45;
    static constexpr int32_t PreMatchId = 31;
    static constexpr int32_t ResultsId = 28;
    static constexpr int32_t NoCardFrame = 50;
    static constexpr float SelectionVolume = 0.75f;

    StateProtoFootball();
    ~StateProtoFootball() override;

    void enter(bool resumed) override;
    void exit(bool removed) override;
    void load() override;
    void unload() override;
    void update(float dt) override;
    void render() override;
    // The back key leaves a replay as its leave button does; a battle has
    // no way back.
    void onBack() override;
    void touchDown(int32_t id, int32_t x, int32_t y, float pressure) override;
    void touchUp(int32_t id, int32_t x, int32_t y) override;
    void touchMove(int32_t id, int32_t x, int32_t y, int32_t dx, int32_t dy, float pressure) override;

    // Called by the pre-match overlay, the world listener and the modes.
    void onBattleReady();
    void onBattleStarted(bool withAnimation);
    void onBattleEnded();
    void onOvertime();
    void showEventIntro(int32_t eventIndex, bool withName, int32_t tick, int32_t duration);
    void updateCardSlots(bool withTeammate);
    void refreshCardSlots() { updateCardSlots(true); }
    void updateTeammateCards();
    void setTeammateAimCard(int32_t unitType);
    void fillAiBattleResult(int32_t out[2]);
    MatchPlayer* getLocalMatchPlayer() const;
    void disarmEventSound() { m_eventSoundArmed = false; }
    void cancelCardSelection();
    // 3 nothing selected, 2 payable now, 1 almost (waits for mana), 0 not.
    int32_t getSelectedCardAffordability() const;
    // Every simulated tick while the battle runs: waiting launches whose
    // mana has come go out.
    void processPendingPlays();
    void selectCardSlot(int32_t slot);
    // An aim for a program playing the player's side, as a window of 16.16
    // field points (anchor x, y, drag x, y): the sling gets the calls a drag
    // from the anchor to the drag point gives it, and the release slings the
    // selected card with exactly that window. True when the card went out
    // or waits for its mana.
    bool slingAtGround(int32_t touchId, const int32_t window[4]);
    void onLeaveClicked();
    void onReplaySpeed();

    // Read by tests and the modes.
    int32_t selectedSlot() const { return m_selectedSlot; }
    int32_t highlightedSlot() const { return m_highlightedSlot; }
    bool waitingForCard() const { return m_waitingForCard; }
    const std::vector<PendingPlay>& pendingPlays() const { return m_pendingPlays; }
    bool showsMatchEndMask() const { return m_showMatchEndMask; }
    bool hudHidden() const { return m_hudHidden; }
    bool ended() const { return m_ended; }
    const CardSlot& slot(int32_t i) const { return m_slots[i]; }
    // The mana bar's whole length on the screen: its left end, its centre
    // height and its width (UI units); false without the bar.
    bool manaBarSpan(float& left, float& y, float& width) const;
    IngameHud& hud() { return m_hud; }
    Emojis& emojis() { return m_emojis; }
    f::UINode* root() const { return m_root; }
    f::UINode* node(const char* name) const;
    float eventPulse() const { return m_eventPulse; }
    float eventFraction() const { return m_eventFraction; }
    float glowPhase() const { return m_glowPhase; }

    // The seam the game modes see (set on the match while the screen runs).
    ModeScreen& modeScreen();
    // Forwards the match's battle-ready, ended and overtime events here.
    GameWorldListener& battleListener();

private:
    class ModeSide;
    class Listener;

    Match* match() const;
    int32_t handCard(int32_t slot) const;
    int32_t selectedCard() const;
    void deselect(bool force);
    void applySelectionToSling();
    void updateCostBar();
    void updateManaBar(float dt);
    void updateCardFlyIn(float dt);
    void updateHud(float dt);
    void frameFieldBesideHud(const Match& m);
    // The end of an aim at a ground point: the selected card slung (paid,
    // reserved or refused) and the sling freed.
    void releaseAim(bool owner, const float ground[3], const int32_t* exactWindow = nullptr);
    void updateEventProgress();
    void updateObjectiveIcon();
    void releaseTextures();
    struct RarityDarkColour {
        float r, g, b;
    };
    // The dark colour of a rarity (the challenge table's colour class).
    static RarityDarkColour rarityDarkColour(int32_t colourClass);
    void endSignal();
    void hideSelectionFrames();
    bool groundPoint(int32_t x, int32_t y, float out[3]) const;
    void launchQueued(const PendingPlay& play, int32_t tick);
    void bindSlots();
    void processBattleTick();
    void onReplaySpeedText();
    void drawMatchEndMask(float alpha);
    void onCardTap(f::UINode* sender, int32_t event, void* extra);
    void onSpeedClick(f::UINode* sender, int32_t event, void* extra);
    void onEmojiButtonClick(f::UINode* sender, int32_t event, void* extra);
    // Without a built-in opponent's profile, a local battle's or a replay's
    // emoji button is the way out.
    static bool leaveButtonShown(const Match& m);

    IngameHud m_hud;
    Emojis m_emojis;
    f::UINode* m_root = nullptr;
    f::UINode* m_deck = nullptr;
    // The HUD's resting edges in interface units from the screen's right
    // and top edges (the hand, the timer): the field is framed beside them.
    float m_hudRightEdge = 0.0f;
    float m_hudTopEdge = 0.0f;
    int32_t m_framedSize[2] = {0, 0};
    CardSlot m_slots[5];
    int32_t m_highlightedSlot = -1;
    f::UINode* m_scoreText = nullptr;
    f::UINode* m_countdown = nullptr;
    f::UINode* m_timeLeft = nullptr;
    f::UINode* m_scoreBase = nullptr;
    float m_maskPhase = 0.0f;
    bool m_showMatchEndMask = false;
    f::UINode* m_manaFull = nullptr;
    f::UINode* m_manaGlow = nullptr;
    f::UINode* m_manaCount = nullptr;
    f::UINode* m_tmManaCount = nullptr;
    f::UINode* m_manaBottle = nullptr;
    f::UINode* m_tmManaBottle = nullptr;
    f::UINode* m_manaConsume = nullptr;
    // The held card's unit named under the hand, and the unit it names.
    f::UINode* m_cardName = nullptr;
    int32_t m_cardNameUnit = -1;
    float m_manaBarWidth = 0.0f;
    float m_manaUnitWidth = 0.0f;
    float m_manaFillWidth = 0.0f;
    float m_manaFullX = 0.0f;
    float m_consumeWidth = 0.0f;
    float m_consumeX = 0.0f;
    float m_glowPhase = 0.0f;
    int32_t m_shownManaSlots = -1;
    int32_t m_shownTeammateManaSlots = -1;
    float m_glowPosition[2] = {0.0f, 0.0f};
    f::Texture* m_glowTexture = nullptr;
    f::Texture* m_eventTexture = nullptr;
    f::UINode* m_event = nullptr;
    f::UINode* m_eventProgressNode = nullptr;
    f::UINode* m_eventType = nullptr;
    f::UINode* m_eventName = nullptr;
    f::UINode* m_teammateDeck = nullptr;
    f::UINode* m_tmNode = nullptr;
    f::UINode* m_tmName = nullptr;
    f::UINode* m_tmClan = nullptr;
    f::UINode* m_tmIcon = nullptr;
    f::UINode* m_teammateCards[4][3] = {};
    f::UINode* m_landNode = nullptr;
    bool m_eventSoundArmed = true;
    float m_eventProgress = 0.0f;
    float m_eventPulse = 0.0f;
    float m_eventPulsePrev = 0.0f;
    float m_eventPulsePrev2 = 0.0f;
    // The objective's last fill (counter / goal) and whether its panel shows.
    float m_eventFraction = 0.0f;
    bool m_hasEventPanel = false;
    int32_t m_selectedSlot = -1;
    bool m_waitingForCard = false;
    std::vector<PendingPlay> m_pendingPlays;
    float m_endTimer = 0.0f;
    bool m_ended = false;
    // The battle started (the hand and HUD were revealed) since the screen entered.
    bool m_revealed = false;
    bool m_hudHidden = false;
    int32_t m_teammateAimCard = -1;
    int32_t m_lastCountdownNumber = -1;
    ModeSide* m_modeSide;
    Listener* m_listener;
};

// The screen instance (null before the registry created it).
StateProtoFootball* battleScreen();
// The client logic the screen submits launches and leaves through (not
// owned; null: none, as in headless local battles).
void setFightClientLogic(ClientLogic* logic);
ClientLogic* fightClientLogic();

// The selection sound of each unit type (0: none), by unit type.
void setFightSelectionSounds(const int32_t* sounds, int32_t count);

// Swaps the stand-in of state 45 for the battle screen.
void registerFightStates();

// Told of each battle command the screen sends, with the session tick it
// carries, just before it goes (sent), and again (not sent) when the send
// failed: a server in the same process holds its battle before the
// command's tick until it has read it.
void setBattleCommandSentHook(void (*hook)(int32_t tick, bool sent));

}  // namespace kv
