// The battle screen's life cycle, per-frame update and drawing; the touch
// path and the card hand are in FightInput.cpp.
#include "app/fight/StateProtoFootball.h"
#include "engine/ui/UIGameHooks.h"

#include "screens/ToastQueue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/core/AppServices.h"
#include "app/fight/FightNodes.h"
#include "app/fight/FightSling.h"
#include "app/states/StateRegistry.h"
#include "app/fight/FightSound.h"
#include "app/results/StateGameResults.h"
#include "app/tutorial/BattleTutorialSteps.h"
#include "app/tutorial/BattleTutorialTips.h"
#include "app/tutorial/ChallengeIntroPanel.h"
#include "app/tutorial/StateGameTutorialBubble.h"
#include "battle/common/BattleStats.h"
#include "battle/match/Challenge.h"
#include "battle/match/Match.h"
#include "battle/runner/BattleRunner.h"
#include "battle/world/GameWorld.h"
#include "logic/client/ClientLogic.h"
#include "platform/analytics/Analytics.h"
#include "visual/world/VisualListener.h"
#include "platform/device/DeviceProfile.h"
#include "platform/services/Platform.h"
#include "platform/shell/AppInterface.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/data/tables/LogicChallengeData.h"
#include "foundation/data/tables/LogicChallengeTable.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "foundation/localisation/Localization.h"
#include "foundation/system/Time.h"
#include "foundation/text/String.h"
#include "visual/render/WorldRender.h"
#include "visual/world/CameraController.h"
#include "visual/aim/LaunchPreviews.h"
#include "protocol/session/MessageManager.h"
#include "protocol/session/Session.h"
#include "menus/hub/StateMain.h"
#include "visual/world/BattleViewState.h"
#include "visual/world/BattleWorld.h"

namespace kv {

using namespace fightui;

namespace {

// Set by the constructor and cleared by the destructor only while it still names that instance, so
// destroying an old screen after a new one was built leaves the new one registered. battleScreen()
// hands it out and is null when no screen exists.
StateProtoFootball* g_battleScreen = nullptr;
// Put in place from outside through setFightClientLogic() and not owned here. Null is a normal
// value, and each use in this file checks for it.
ClientLogic* g_fightClientLogic = nullptr;

// All five are loaded beneath the one root in load(), and their nodes are then looked up by name
// from there.
const char* const kFightLayouts[] = {"/ui/proto/football.txt", "/ui/proto/towers.txt", "/ui/proto/debug.txt",
                                     "/ui/game/emojis.txt", "/ui/proto/deck.txt"};

std::string fightText(int32_t index) { return Localization::getTextByIndex(index).c_str(); }

void fightSound(int32_t index, float parameter = 1.0f) { playFightSound(index, parameter); }

f::StateI* createFightScreen(int32_t, const char*) { return new StateProtoFootball(); }

void fightRaiseHub(uint32_t bits) { appServices().raiseHubRefresh(bits); }

void fightDestroyBattle()
{
    if (g_fightClientLogic != nullptr) {
        g_fightClientLogic->destroyBattle();
    }
}

constexpr const char* kManaGlowTexture = "/gfx/manabar_glow.png";
constexpr const char* kEventGradientTexture = "/gfx/ui/eventbggradient.png";
constexpr int32_t kFightTexturePack = 2;

// A sprite drawn through a mask texture: flag 0x800 scrolls it over the
// sprite, 0x2000 cuts the sprite where the mask falls below the cutoff.
void setMaskTexture(f::UINode* node, f::Texture* texture)
{
    // dynamic_cast yields null for a null node as well as for a node of another kind, so callers
    // may pass nodes that a layout left unbound. A null texture takes the mask off again.
    if (auto* sprite = dynamic_cast<f::UINodeItemSprite*>(node)) {
        sprite->maskTexture = texture;
    }
}

// The event gradient runs from light at the left end to dark at the right:
// the part of the bar up to the fill shows.
void setGradientFill(f::UINode* node, float fill)
{
    if (auto* sprite = dynamic_cast<f::UINodeItemSprite*>(node)) {
        // The cutoff is the fill turned round: a fill of 0.25 gives 0.75. Clamping keeps it within
        // 0 to 1, even when a countdown has run past its end or a meter past its goal.
        sprite->cutoff = 1.0f - std::clamp(fill, 0.0f, 1.0f);
    }
}

// The challenge table's entry: its localised name and its colour class
// (its type); false without a table or such an entry.
bool challengeTableEntry(int32_t index, std::string& name, int32_t& colourClass)
{
    // Only the first challenge set is consulted. On failure both outputs are left as they were,
    // which is why the callers start them at an empty name and class 0 and may ignore the return
    // value.
    const LogicChallengeTable* table =
        LogicStaticTables::getChallengeSetCount() > 0 ? LogicStaticTables::getChallengeSet(0) : nullptr;
    const LogicChallengeData* entry = table != nullptr ? table->getChallenge(index) : nullptr;
    if (entry == nullptr) {
        return false;
    }
    name = Localization::getText(entry->m_name.c_str());
    colourClass = entry->m_type;
    return true;
}

// Without a client logic (headless local battles) the tutorial counts as done.
bool fightTutorialComplete() { return g_fightClientLogic == nullptr || g_fightClientLogic->isTutorialComplete(); }

}  // namespace

// The modes' view of the screen.
class StateProtoFootball::ModeSide : public ModeScreen {
public:
    explicit ModeSide(StateProtoFootball& screen) : m_screen(screen) {}
    void refreshCardSlots() override { m_screen.refreshCardSlots(); }
    void cancelCardSelection() override { m_screen.cancelCardSelection(); }
    bool isAiming() const override { return fightSling().m_active; }
    float progressPulse() const override { return m_screen.m_eventPulse; }
    // selectedCard() is asked only while a slot is chosen; the modes see -1 for no selection.
    int32_t selectedCard() const override { return m_screen.m_selectedSlot < 0 ? -1 : m_screen.selectedCard(); }
    void hideTurnMarkers() override { m_screen.m_hud.hideScoreBases(); }
    void hidePlayerMarker(int playerIndex) override { m_screen.m_hud.hideHealthBar(playerIndex); }
    // The challenge intro panel (app/tutorial).
    void showIntro(int keptCards, const std::string& title, const std::string& text, const std::string& subtext,
                   const float colour[4], float seconds) override
    {
        // The match is looked up on each call rather than kept, because this object lives as long
        // as the screen while matches come and go. Without one the call does nothing.
        if (Match* m = m_screen.match()) {
            challengeIntroPanel().show(*m, keptCards, title, text, subtext, colour, seconds);
        }
    }
    void hideIntroCards() override { challengeIntroPanel().hide(); }
    void updateIntro(float dt) override
    {
        if (Match* m = m_screen.match()) {
            challengeIntroPanel().update(*m, dt);
        }
    }
    void finishIntro() override
    {
        if (Match* m = m_screen.match()) {
            challengeIntroPanel().finish(*m);
        }
    }
    void speedUpIntro(float factor) override { challengeIntroPanel().setSpeed(factor); }
    void showEmoji(int playerIndex, int emoji) override { showBattleEmoji(playerIndex, emoji); }
    bool isIntroDone() const override { return challengeIntroPanel().isDone(); }
    // Tutorial hints (state 33 over the screen).
    void showBubble(int kind, int value) override
    {
        // The bubble receives its content first, then its state goes on the stack above the
        // battle.
        StateGameTutorialBubble::show(kind, value);
        f::StateMachine::push(StateGameTutorialBubble::Id, 1);
    }
    void dismissBubble() override { StateGameTutorialBubble::dismissIfOpen(); }
    // A search through the whole stack, so the bubble counts as open even with another state above
    // it.
    bool isBubbleOpen() const override { return f::StateMachine::findInStack(StateGameTutorialBubble::Id) >= 0; }
    void showCardTapHints(bool shown) override { StateGameTutorialBubble::setCardTapHints(shown); }
    // The opponent's speech bubble says the lesson's line.
    void showHintText(int textIndex) override { showIngameHintText(textIndex); }
    // Tutorial tips (app/tutorial).
    void loadTutorialLayouts(const char* const* files, int count) override
    {
        battleTutorialTips().loadLayouts(files, count);
    }
    void clearTutorialLayouts() override { battleTutorialTips().clear(); }
    void showToast(const std::string& text, int style, const float colour[4], float seconds, float fade) override
    {
        ToastQueue::show(style, text, {}, -1, {colour[0], colour[1], colour[2], colour[3]}, 0, 0, seconds, fade);
    }
    int32_t showTip(const Tip& tip) override { return battleTutorialTips().show(tip); }
    void moveTip(int32_t handle, const float world[3]) override { battleTutorialTips().move(handle, world); }
    void dismissTip(int32_t handle) override { battleTutorialTips().dismiss(handle); }
    bool tipExists(int32_t handle) const override { return battleTutorialTips().exists(handle); }

private:
    StateProtoFootball& m_screen;
};

// Forwards the battle's ready, ended and overtime events to the screen.
class StateProtoFootball::Listener : public GameWorldListener {
public:
    explicit Listener(StateProtoFootball& screen) : m_screen(screen) {}
    void onBattleReady() override { m_screen.onBattleReady(); }
    void onBattleEnded(Match* match) override
    {
        // The screen marks the end first, which starts the timer that later slides the HUD away;
        // the results for the match follow.
        m_screen.onBattleEnded();
        showResultsForBattle(match);
    }
    void onOvertime() override { m_screen.onOvertime(); }
    void onTutorialEvent(int profile, int thinkCount) override { runBattleTutorialStep(profile, thinkCount); }

private:
    StateProtoFootball& m_screen;
};

// Both helpers merely store the reference while the screen is still being built. The screen owns
// them and deletes them in its destructor, after the match has let go of them.
StateProtoFootball::StateProtoFootball() : m_modeSide(new ModeSide(*this)), m_listener(new Listener(*this))
{
    g_battleScreen = this;
}

StateProtoFootball::~StateProtoFootball()
{
    if (g_battleScreen == this) {
        g_battleScreen = nullptr;
    }
    // The runner's tick hook calls this screen: it must not outlive it
    // (a screen destroyed without leaving, as at shutdown, kept it).
    battleRunner().setTickHook(nullptr);
    // The match may outlive this screen, so its pointers to the two helpers must go before they
    // are deleted below. Each is cleared only if it is still ours, since another screen may have
    // installed its own meanwhile.
    if (Match* m = match()) {
        if (&m->modeScreen() == m_modeSide) {
            m->setModeScreen(nullptr);
        }
        if (&m->listener() == m_listener) {
            m->setListener(nullptr);
        }
    }
    if (m_root != nullptr) {
        f::UINode::deleteTree(m_root);
        m_root = nullptr;
    }
    delete m_modeSide;
    delete m_listener;
}

ModeScreen& StateProtoFootball::modeScreen() { return *m_modeSide; }
GameWorldListener& StateProtoFootball::battleListener() { return *m_listener; }

// Asks the runner each time and keeps no copy, so a replaced battle is seen at once. The result
// can be null, and a pointer taken before a call that may swap the battle has to be fetched again.
Match* StateProtoFootball::match() const { return battleRunner().currentMatch(); }

f::UINode* StateProtoFootball::node(const char* name) const { return find(m_root, name); }

bool StateProtoFootball::manaBarSpan(float& left, float& y, float& width) const
{
    if (m_manaFull == nullptr) {
        return false;
    }
    // The fill moves the node; the bar itself stays where it was laid out.
    const f::Vector3 p = m_manaFull->getWorldPosition();
    // Takes back the shift that updateManaBar() gave the node. With a layout centre of 100, a bar
    // width of 200 and a fill of 50, the node sits at 25, a shift of -75, so 75 is added to its
    // world position to find the bar's true centre.
    const float centre = p.x - (m_manaFull->x - m_manaFullX);
    left = centre - m_manaBarWidth * 0.5f;
    y = p.y;
    width = m_manaBarWidth;
    return true;
}

void StateProtoFootball::load()
{
    // The root survives unload(), which only empties it, so a second load() reuses it and sets its
    // geometry again from the current screen size.
    if (m_root == nullptr) {
        m_root = f::UINode::create(0);
        setRootNode(m_root);
    }
    const f::ScreenMetrics& screen = f::g_screenMetrics;
    m_root->nameHash = f::UINode::ROOT_HASH;
    m_root->x = screen.uiWidth * 0.5f;
    // The root is centred on the interface area and as large as it, so the layouts' children are
    // placed relative to the middle of the screen.
    m_root->y = screen.uiHeight * 0.5f;
    m_root->w = screen.uiWidth;
    m_root->h = screen.uiHeight;
    m_root->rotation = 0.0f;
    m_root->z = 0.0f;
    for (const char* file : kFightLayouts) {
        std::string error;
        // A missing or broken layout leaves its nodes unbound; every use is checked.
        f::UILayoutLoader::loadFile(file, m_root, true, &error);
    }
    for (const char* name : {"BUTTON_MAGIC", "BUTTON_SYNC", "BUTTON_BACK", "REPLAY_INFO"}) {
        show(node(name), false);
    }
    m_scoreBase = node("SCOREBASE");
    m_scoreText = node("SCORE");
    m_countdown = node("COUNTDOWN");
    m_timeLeft = node("TIMELEFT");
    const float bottomInset = f::DeviceProfile::safeAreaBottom;
    const float sideInset = std::max(f::DeviceProfile::safeAreaLeft, f::DeviceProfile::safeAreaRight);
    if (f::UINode* speed = find(node("REPLAY"), "SPEED")) {
        speed->setListener(new f::UIFunctor<StateProtoFootball>(this, &StateProtoFootball::onSpeedClick));
        speed->flags |= f::UINode::Touchable;
        // Y grows downwards here, so subtracting the inset lifts the button off the bottom edge.
        speed->y -= bottomInset;
    }
    m_emojis.load(m_root, Emojis::Battle);
    // In a replay (or a battle without an opponent) the emoji button leaves.
    m_emojis.setLeaveAction([this] { onEmojiButtonClick(nullptr, f::UIFunctorBase::Up, nullptr); });
    m_manaFull = node("MANABAR_FULL");
    m_manaGlow = node("MANABAR_GLOW");
    setFlag(m_manaFull, 0x4000, true);
    setFlag(m_manaGlow, 0x4000, true);
    if (m_manaGlow != nullptr) {
        m_glowPosition[0] = m_manaGlow->x;
        m_glowPosition[1] = m_manaGlow->y;
    }
    // Width and position are taken now, while the node still has its laid-out values;
    // updateManaBar() overwrites both with the current fill and computes from these copies.
    m_manaBarWidth = m_manaFull != nullptr ? m_manaFull->w : 0.0f;
    // The bar holds ten mana slots, so one slot takes a tenth of it: 30 units on a bar 300 wide.
    m_manaUnitWidth = 0.1f * m_manaBarWidth;
    m_manaFullX = m_manaFull != nullptr ? m_manaFull->x : 0.0f;
    m_manaCount = node("MANACOUNT");
    m_tmManaCount = node("TM_MANACOUNT");
    m_manaBottle = node("MANABOTTLE");
    m_tmManaBottle = node("TM_MANABOTTLE");
    m_manaConsume = node("MANACONSUME");
    show(m_manaConsume, false);
    m_cardName = node("CARD_NAME");
    m_cardNameUnit = -1;
    show(m_cardName, false);
    m_consumeX = m_manaConsume != nullptr ? m_manaConsume->x : 0.0f;
    m_consumeWidth = m_manaConsume != nullptr ? m_manaConsume->w : 0.0f;
    m_event = node("EVENT");
    m_eventProgressNode = find(m_event, "PROGRESS");
    m_eventType = find(m_event, "TYPE");
    m_eventName = find(m_event, "NAME");
    m_landNode = node("LAND_NODE");
    show(m_landNode, false);
    m_hud.bind(m_root, bottomInset);
    m_deck = node("DECK");
    // The hand keeps clear of rounded corners and the home indicator (the
    // platform's insets carry their factors: sides 1.2, bottom 0.9).
    for (f::UINode* deck : {m_deck, node("TEAMMATE_DECK")}) {
        if (deck != nullptr) {
            deck->x += sideInset;
            deck->y -= bottomInset;
        }
    }
    // Both edges are measured after the hand was moved by the insets, because they read world
    // positions. The right one is the strip from the hand's left side to the screen's edge: with a
    // width of 1000 and a hand 160 wide centred at 900 it is 1000 - 820 = 180.
    // frameFieldBesideHud() keeps the field out of these strips.
    m_hudRightEdge = m_deck != nullptr ? screen.uiWidth - (m_deck->getWorldPosition().x - 0.5f * m_deck->w) : 0.0f;
    m_hudTopEdge = m_scoreBase != nullptr ? m_scoreBase->getWorldPosition().y + 0.5f * m_scoreBase->h : 0.0f;
    m_teammateDeck = node("TEAMMATE_DECK");
    f::UINode* info = node("TM_INFO");
    m_tmNode = find(info, "TM_NODE");
    m_tmName = find(info, "TM_NAME");
    m_tmIcon = find(info, "TM_ICON");
    m_tmClan = find(info, "TM_CLAN");
    f::UINode* cards = node("TM_CARDS");
    // Each teammate card has three nodes, stored in the order background, card, selection frame.
    // The frames start hidden.
    for (int i = 0; i < 4; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "TM_CARD_BG%d", i);
        m_teammateCards[i][0] = find(cards, name);
        std::snprintf(name, sizeof name, "TM_CARD%d", i);
        m_teammateCards[i][1] = find(cards, name);
        std::snprintf(name, sizeof name, "SELECTION%d", i);
        m_teammateCards[i][2] = find(cards, name);
        show(m_teammateCards[i][2], false);
    }
}

void StateProtoFootball::unload()
{
    m_hud.unload();
    if (m_root != nullptr) {
        m_root->removeAllChildren(true, true);
    }
    // The slots refer to nodes of the tree just emptied, so they go back to their blank state;
    // enter() binds them again.
    for (CardSlot& s : m_slots) {
        s = CardSlot{};
    }
}

void StateProtoFootball::enter(bool resumed)
{
    Analytics::logActivateState("Battle");
    // When the screen comes back from beneath another state, the battle is still going on. All the
    // resets below would wipe its hand, timers and queued plays, so they are left to a fresh
    // entry.
    if (resumed) {
        return;
    }
    m_waitingForCard = false;
    fightSling().startBattle();
    fightRaiseHub(0x40000u);
    // No dimming while the battle runs (the results let it dim again).
    f::Platform::setIdleTimerDisabled(true);
    bindSlots();
    m_selectedSlot = -1;
    // The hand, the teammate's hand and the score panel stay hidden until onBattleStarted()
    // reveals them after the pre-match.
    show(m_deck, false);
    show(m_teammateDeck, false);
    Match* m = match();
    show(node("REPLAY"), m != nullptr && m->mode == 3);
    onReplaySpeedText();
    show(m_scoreBase, false);
    setText(m_timeLeft, fightText(564));
    m_highlightedSlot = -1;
    m_eventSoundArmed = true;
    m_eventProgress = m_eventPulse = m_eventPulsePrev = m_eventPulsePrev2 = m_eventFraction = 0.0f;
    m_hasEventPanel = false;
    m_hud.reset();
    m_endTimer = 0.0f;
    m_ended = m_hudHidden = m_revealed = false;
    // The counters hold what was last shown, so starting at 0 makes the first non-zero mana amount
    // write its text, bounce the bottle and play a sound.
    m_shownManaSlots = 0;
    m_shownTeammateManaSlots = 0;
    m_lastCountdownNumber = -1;
    m_pendingPlays.clear();
    // Registers how each panel enters and leaves; the slides themselves are started later with
    // play(). exit() takes the same four nodes out again.
    if (f::UIAnimList* list = uiAnimList()) {
        list->add(m_deck, f::UIAnimList::SlideBottom, true, 0.0f);
        list->add(m_scoreBase, f::UIAnimList::SlideTop, true, 0.0f);
        list->add(m_event, f::UIAnimList::Fade, true, 0.0f);
        list->add(m_teammateDeck, f::UIAnimList::SlideBottom, true, 0.0f);
    }
    // Drops whatever an earlier entry may still hold before acquiring, so the two texture members
    // never stand for more than one acquisition each.
    releaseTextures();
    m_glowTexture = f::GfxCache::acquireTexture(kManaGlowTexture, kFightTexturePack, false, true);
    m_eventTexture = f::GfxCache::acquireTexture(kEventGradientTexture, kFightTexturePack, true, true);
    setMaskTexture(m_manaFull, m_glowTexture);
    setMaskTexture(m_eventProgressNode, m_eventTexture);
    setFlag(m_eventProgressNode, 0x2000, true);
    m_glowPhase = 0.0f;
    for (int i = 0; i < 4; ++i) {
        show(m_slots[i].background, false);
        // Staggers the four cards' phases: 0, -0.7, -1.4 and -2.1 from the first to the last.
        m_slots[i].phase = -0.7f * static_cast<float>(i);
    }
    // A match may already exist at this point or arrive later; onBattleReady() sets the mode
    // screen again for the one that is then current.
    if (m != nullptr) {
        m->setModeScreen(m_modeSide);
    }
    // The hook captures this screen, so both exit() and the destructor have to clear it.
    battleRunner().setTickHook([this](int32_t) { processBattleTick(); });
    m_emojis.enter();
    m_emojis.refreshButtonIcon();
    fightRaiseHub(0x20000u);
    StateMain::unloadProgressTextures();
}

void StateProtoFootball::exit(bool removed)
{
    // Being covered by another state only hides the countdown and the end mask at the bottom.
    // Everything else is taken down just when the screen really leaves the stack.
    if (removed) {
        m_emojis.exit();
        Match* m = match();
        if (m != nullptr && (m->mode == 2 || m->mode == 3)) {
            fightDestroyBattle();
        }
        if (m != nullptr) {
            if (&m->modeScreen() == m_modeSide) {
                m->setModeScreen(nullptr);
            }
            if (&m->listener() == m_listener) {
                m->setListener(nullptr);
            }
        }
        // The hook goes before the runner is stopped, so stopping cannot call back into a screen
        // that is leaving.
        battleRunner().setTickHook(nullptr);
        battleRunner().stop();
        m_pendingPlays.clear();
        if (f::UIAnimList* list = uiAnimList()) {
            for (f::UINode* n : {m_event, m_deck, m_scoreBase, m_teammateDeck}) {
                list->remove(n, true);
            }
        }
        m_hud.leave();
        releaseTextures();
    }
    show(m_countdown, false);
    m_showMatchEndMask = false;
}

void StateProtoFootball::releaseTextures()
{
    // The sprites let go of the masks before the textures are released, otherwise they would go on
    // pointing at them. The members are set to null afterwards, so calling this twice releases
    // nothing twice.
    setMaskTexture(m_manaFull, nullptr);
    setMaskTexture(m_eventProgressNode, nullptr);
    for (f::Texture** texture : {&m_glowTexture, &m_eventTexture}) {
        if (*texture != nullptr) {
            f::GfxCache::releaseTexture(*texture);
            *texture = nullptr;
        }
    }
}

void StateProtoFootball::onBattleReady()
{
    Match* m = match();
    if (m == nullptr) {
        return;
    }
    m->setModeScreen(m_modeSide);
    // The pre-match covers this screen (it is not updated then): frame the
    // field beside the HUD before the camera flies in.
    frameFieldBesideHud(*m);
    updateCardSlots(true);
    // With flat levels the HUD is told to write its level texts as equalised. Four players use the
    // two-against-two variant of those texts.
    const bool equalised = m->settings.flatLevels != 0;
    if (m->settings.playerCount == 4) {
        m_hud.updateLevelTexts2v2(*m, equalised);
    } else {
        m_hud.updateLevelTexts(*m, equalised);
    }
    updateObjectiveIcon();
    show(m_eventName, true);
    char number[32];
    // Levels are stored from zero and shown from one, so level 2 reads as 3. The number is put in
    // by text replacement rather than by using the translated text as a printf format; a
    // translation without the placeholder gets the number appended after a space.
    std::snprintf(number, sizeof number, "%d", m->level + 1);
    std::string format = fightText(1706);
    const size_t at = format.find("%d");
    setText(find(m_landNode, "LAND_NUMBER"), at == std::string::npos ? format + " " + number
                                                                      : format.replace(at, 2, number));
    setText(find(m_landNode, "LAND_TITLE"), LogicStaticData::getArenaName(m->level).c_str());
    const int32_t profile = m->getAiProfile();
    // The arena title appears when there is no AI profile, or in mode 2 once the tutorial is
    // complete. onBattleStarted() hides it again.
    show(m_landNode, profile == -1 || (m->mode == 2 && fightTutorialComplete()));
    const bool panel = m->challenge != nullptr && m->challenge->hasObjectivePanel(profile);
    // Remembered for updateEventProgress(), which may slide the panel in or out only in battles
    // that have one.
    m_hasEventPanel = panel;
    show(m_event, panel);
    if (panel) {
        if (f::UIAnimList* list = uiAnimList()) {
            list->play(m_event, true, 0.0f);
        }
    }
    // A full state read during play loads the level again: the hand and the
    // HUD come back at once instead of waiting for a pre-match that is over.
    if (m_revealed) {
        onBattleStarted(false);
    }
}

void StateProtoFootball::updateObjectiveIcon()
{
    // Indexed by the challenge type. A type outside 0 to 15, or no match at all, falls back to
    // frame 221, which several types in the table use as well.
    static const int32_t kIcons[16] = {230, 221, 224, 223, 225, 235, 221, 226, 234, 221, 229, 228, 227, 221, 231, 233};
    Match* m = match();
    const int32_t kind = m != nullptr ? m->challengeType : -1;
    setFrame(m_eventType, kind >= 0 && kind < 16 ? kIcons[kind] : 221);
    setFlag(m_eventType, 0x400, true);
    std::string name;
    int32_t colourClass = 0;
    // Only the colour class is needed here. If the table has no such entry it stays 0, giving
    // frame 139 and the first colour.
    challengeTableEntry(kind, name, colourClass);
    setFrame(m_eventProgressNode, colourClass == 0 ? 139 : colourClass == 1 ? 137 : 138);
    const RarityDarkColour c = rarityDarkColour(colourClass);
    setColour(m_eventProgressNode, c.r, c.g, c.b, 1.0f);
    setFlag(m_eventProgressNode, 0x2000, true);
}

StateProtoFootball::RarityDarkColour StateProtoFootball::rarityDarkColour(int32_t colourClass)
{
    static const float kRarityDark[4][3] = {{29, 161, 205}, {195, 92, 30}, {185, 99, 255}, {103, 152, 0}};
    // Classes 0 to 2 have their own row and anything else takes the fourth. The rows are in 0 to
    // 255 and are scaled for the nodes: class 1 becomes about 0.76, 0.36, 0.12.
    const float* c = kRarityDark[colourClass >= 0 && colourClass < 3 ? colourClass : 3];
    return RarityDarkColour{c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f};
}

void StateProtoFootball::showEventIntro(int32_t eventIndex, bool withName, int32_t tick, int32_t duration)
{
    if (withName) {
        std::string name;
        int32_t colourClass = 0;
        challengeTableEntry(eventIndex, name, colourClass);
        setText(m_eventName, name);
        const RarityDarkColour c = rarityDarkColour(colourClass);
        setColour(m_eventName, c.r, c.g, c.b, 1.0f);
    }
    const int32_t left = duration - tick;
    // The bar stays full until the last 20 ticks and then drains evenly: with 10 ticks left it
    // stands at 0.5. Past the end the value turns negative, which setGradientFill() clamps to an
    // empty bar.
    m_eventProgress = left < 20 ? static_cast<float>(left) * 0.05f : 1.0f;
    setGradientFill(m_eventProgressNode, m_eventProgress);
    setAdditive(m_eventProgressNode, 0.0f);
    setAdditive(m_eventType, 0.0f);
    setFlag(m_eventProgressNode, 0x2000, true);
    if (f::UIAnimList* list = uiAnimList()) {
        // Direction 1 is the panel's slid-out state. Playing only from there keeps repeated calls
        // from starting the entrance over and over.
        if (m_event != nullptr && list->getDirection(m_event) == 1) {
            list->play(m_event, true, 0.0f);
        }
    }
}

void StateProtoFootball::onBattleStarted(bool withAnimation)
{
    // Reveals the battle interface: at the start after the pre-match, or straight from
    // onBattleReady() without animation when a running battle was loaded again. Plays still queued
    // from before are dropped.
    Match* m = match();
    if (m == nullptr) {
        return;
    }
    const bool replay = m->mode == 3;
    show(m_deck, !replay);
    // The emoji button shows the leave icon where it is the leave button.
    m_emojis.setButtonVisible(true);
    m_emojis.animateButton(true, true);
    m_emojis.refreshButtonIcon();
    frameFieldBesideHud(*m);
    hideSelectionFrames();
    m_pendingPlays.clear();
    show(m_scoreBase, m->hasTimeLimit());
    // The challenge can hold the HUD's entrance back while its own introduction runs; without a
    // challenge there is no delay.
    const float delay = m->challenge != nullptr ? m->challenge->getHudIntroTime() : 0.0f;
    m_hud.start(*m, battleViewState().mirrored, withAnimation, delay);
    if (f::UIAnimList* list = uiAnimList()) {
        list->play(m_deck, true, 0.0f);
        list->play(m_scoreBase, true, 0.0f);
        if (m->settings.playerCount == 4) {
            show(m_teammateDeck, !replay);
            list->play(m_teammateDeck, true, 0.0f);
        }
    }
    if (m->settings.playerCount == 4 && m->localPlayer >= 0) {
        // Partners sit two places apart among the four seats, and the mask wraps round: seat 1
        // pairs with 3, and seat 3 gives 5 & 3 = 1. A negative local seat has no partner and is
        // excluded above.
        const MatchPlayer& mate = m->players[(m->localPlayer + 2) & 3];
        setText(m_tmName, mate.display.name);
        char level[16];
        std::snprintf(level, sizeof level, "%d", mate.level + 1);
        setText(find(m_tmIcon, "TM_LEVEL"), level);
        setText(m_tmClan, mate.display.clanName.empty() ? fightText(757) : mate.display.clanName);
    }
    show(m_eventName, false);
    show(m_landNode, false);
    // From here on a reload of the state reveals the HUD at once, and a resized window moves the
    // health bars.
    m_revealed = true;
}

void StateProtoFootball::onBattleEnded()
{
    // Only starts the clock. updateHud() counts it up and slides the interface out after three
    // seconds.
    m_ended = true;
    m_endTimer = 0.0f;
}

void StateProtoFootball::onOvertime()
{
    // render() draws the pulsing border as long as this is set. exit() clears it, as does
    // updateHud() when it finds a match that is created or counting down.
    m_showMatchEndMask = true;
    m_maskPhase = 0.0f;
    setText(m_timeLeft, fightText(611));
}

void StateProtoFootball::fillAiBattleResult(int32_t out[2])
{
    // The challenge turns each side's crowns into its result (own side first).
    const int32_t own = IngameHud::ownCrowns;
    const int32_t other = IngameHud::opponentCrowns;
    Match* m = match();
    // Without a match or a local seat, seat 0 stands in for the own side.
    const int32_t local = m != nullptr && m->localPlayer >= 0 ? m->localPlayer : 0;
    if (m == nullptr || m->challenge == nullptr) {
        out[0] = own;
        out[1] = other;
        return;
    }
    out[0] = m->challenge->adjustResultScore(local, own, other);
    // The opponent's result is computed from the opponent's point of view, with the two scores
    // swapped. Flipping the lowest bit of the seat gives a seat on the other side: 0 becomes 1,
    // and 1 becomes 0.
    out[1] = m->challenge->adjustResultScore(local ^ 1, other, own);
}

void StateProtoFootball::processBattleTick()
{
    // Reached from the runner's tick hook and, in modes other than 2 and 3, once a frame from
    // update(). Queued plays are handled only while the match runs or waits for its final server
    // tick; in other states they stay queued.
    Match* m = match();
    if (m == nullptr) {
        return;
    }
    if (m->mode == 2) {
        // The local battle's own queue: the built-in opponent's and the
        // player's drops, before the next step.
        m->events.deliver(*m, m->tick);
    }
    if (m->state == Match::RUNNING || m->state == Match::SERVER_RESULT) {
        processPendingPlays();
    }
}

void StateProtoFootball::update(float dt)
{
    Match* m = match();
    if (m == nullptr) {
        return;
    }
    if (f::UIAnimList* list = uiAnimList()) {
        list->update(dt);
    }
    m_emojis.update(Emojis::Battle, dt);
    if (m->mode == 2 || m->mode == 3) {
        // Fast replay repeats whole runner updates with the same frame time instead of stretching
        // it: at speed 4 the runner is updated four times per frame.
        for (int32_t i = 0; i < m->speed; ++i) {
            battleRunner().update(dt);
        }
    } else {
        // A full state the session read since the last frame (a reconnect):
        // the snapped camera, the field's clip values, the report.
        kv::catchUpBattle();
        // Catching up may have put another battle in place, so the pointer from the top of the
        // method is fetched again and checked.
        m = match();
        if (m == nullptr) {
            return;
        }
        processBattleTick();
        fightSling().sendPendingPreview(m->tick);
        if (m->state == Match::SERVER_RESULT) {
            // This update may itself finish the match; if it does not, reaching the server's end
            // tick does. The signal plays on the pass that leaves SERVER_RESULT, and since later
            // frames find FINISHED they do not come in here again.
            m->update(0.0f);
            if (m->state != Match::FINISHED && m->tick >= m->serverEndTick) {
                // The server's last tick is reached: the battle ends here.
                m->endMatch();
            }
            if (m->state == Match::FINISHED) {
                endSignal();
            }
        }
        // The session steps this battle; the camera, particles and banners
        // still follow the frame.
        kv::updateBattleEffects(dt);
    }
    // The battle was stepped above and may have changed or gone, so everything below works on a
    // freshly fetched match.
    m = match();
    if (m == nullptr) {
        return;
    }
    frameFieldBesideHud(*m);
    updateHud(dt);
    battleTutorialTips().update(dt);
    // The sling's colours follow whether the selected card can be paid.
    setAimAffordability(getSelectedCardAffordability());
    // Own launches show late by the connection's lag (offline modes ignore it).
    if (const Zenthar::MessageManager* manager = Zenthar::getMessageManager()) {
        // The round trip is measured in seconds and the previews take milliseconds: 0.08 becomes
        // 80.
        setLaunchPreviewPing(static_cast<int32_t>(manager->getRoundTripTime() * 1000.0f));
    }
    // While this flag is set, the selection is offered to the sling again on each frame.
    if (m_waitingForCard) {
        applySelectionToSling();
    }
}

void StateProtoFootball::endSignal() { fightSound(34); }

void StateProtoFootball::frameFieldBesideHud(const Match& m)
{
    const f::ScreenMetrics& screen = f::g_screenMetrics;
    // The HUD edges are in interface units and are divided by the interface scale before they go
    // to the view: an edge of 180 at scale 2 becomes 90. A scale not yet set counts as 1, which
    // avoids dividing by zero.
    const float scale = screen.uiScale > 0.0f ? screen.uiScale : 1.0f;
    // A replay shows no hand.
    const float right = m.mode == 3 ? 0.0f : m_hudRightEdge / scale;
    setBattleViewInsets(0.0f, m_hudTopEdge / scale, right, 0.0f);
    // A window of a new shape frames the field anew: the health bars follow.
    const bool resized = screen.pixelWidth != m_framedSize[0] || screen.pixelHeight != m_framedSize[1];
    // The new size is stored even before the HUD is revealed, so a change during the pre-match
    // does not count as a resize later.
    m_framedSize[0] = screen.pixelWidth;
    m_framedSize[1] = screen.pixelHeight;
    if (resized && m_revealed) {
        m_hud.followFraming();
    }
}

void StateProtoFootball::updateHud(float dt)
{
    // Relies on update() having just checked that a match exists.
    Match* m = match();
    if (m->state == Match::CREATED || m->state == Match::COUNTDOWN) {
        setText(m_scoreText, "");
        show(m_countdown, false);
        m_showMatchEndMask = false;
        // This runs on every frame while the match is merely created. Checking the top state and a
        // transition in progress keeps it from pushing the pre-match a second time.
        if (m->state == Match::CREATED && f::StateMachine::topStateId() != PreMatchId &&
            !f::StateMachine::isTransitioning()) {
            f::StateMachine::push(PreMatchId, 1);
        }
    }
    m_hud.update(*m, dt);
    const int32_t tick = m->tick;
    const int32_t left = m->timeLimitTicks - tick;
    if (tick >= 1 && left >= 0 && m->hasTimeLimit()) {
        // Sixty ticks make a second. With a play time of 180 seconds and 60 seconds of extra mana,
        // the clock begins to blink after tick 7200.
        const int32_t extraFrom = (BattleConfig::getPlayTimeSeconds() - BattleConfig::getExtraManaTimeSeconds()) * 60;
        // Switches every 30 ticks, half a second reddish and half a second white.
        const bool blink = tick > extraFrom && (tick / 30) % 2 == 0;
        setColour(m_scoreText, 1.0f, blink ? 0.5f : 1.0f, blink ? 0.5f : 1.0f, 1.0f);
        // 659 is the last tick count that still divides down to 10, so the big number runs from 10
        // to 0, each shown for sixty ticks.
        const bool counting = left <= 659 && m->state == Match::RUNNING;
        show(m_countdown, counting);
        if (counting && m_countdown != nullptr) {
            const int32_t number = left / 60;
            if (number != m_lastCountdownNumber) {
                // A new number: it pops large and reddens as it falls.
                m_lastCountdownNumber = number;
                const float s = static_cast<float>(left) / 60.0f;
                m_countdown->scale = 3.5f;
                setColour(m_countdown, 1.0f, s * 0.1f, s * 0.1f, 1.0f);
                // The sound's parameter rises in steps as the number falls: 0 for 10 to 8, 0.1 for
                // 7 to 5, 0.2 for 4 to 1 and 0.3 for 0.
                fightSound(74, left > 479 ? 0.0f : left > 299 ? 0.1f : left > 59 ? 0.2f : 0.3f);
            }
            m_countdown->y = 210.0f;
            // Closes a fifth of the remaining distance on each frame: 3.5, 3.3, 3.14 and so on
            // towards 2.5.
            m_countdown->scale += (2.5f - m_countdown->scale) * 0.2f;
            setText(m_countdown, std::to_string(number));
        }
        if (m_scoreText != nullptr) {
            m_scoreText->y = 16.0f;
            m_scoreText->scale = 1.0f;
        }
        // Ticks become milliseconds, multiplying first so that the whole-number division loses
        // little: 5400 ticks are 90000 ms.
        setText(m_scoreText, f::Time::formatMinutesSeconds(static_cast<uint32_t>(left) * 1000u / 60u));
    }
    updateManaBar(dt);
    updateCostBar();
    updateCardFlyIn(dt);
    if (m_ended) {
        m_endTimer += dt;
        if (m_endTimer >= 3.0f && !m_hudHidden) {
            // Makes the slide-out happen once per battle, and also tells updateEventProgress() not
            // to bring the event panel back.
            m_hudHidden = true;
            if (f::UIAnimList* list = uiAnimList()) {
                list->play(m_deck, false, 0.0f);
                list->play(m_scoreBase, false, 0.0f);
                list->play(m_event, false, 0.0f);
                if (m->settings.playerCount == 4) {
                    list->play(m_teammateDeck, false, 0.0f);
                }
            }
            m_hud.hide();
        }
    }
}

void StateProtoFootball::updateManaBar(float dt)
{
    Match* m = match();
    const int32_t unit = MatchPlayer::manaSlot();
    const MatchPlayer* own = getLocalMatchPlayer();
    const int32_t mana = own != nullptr ? std::max(own->mana, 0) : 0;
    // Whole slots only; the remainder shows in the bar's width. A unit of zero gives no slots
    // instead of a division by zero.
    const int32_t slots = unit > 0 ? mana / unit : 0;
    // Text, sound and bounce follow a change in whole slots in either direction, so spending mana
    // triggers them just as gaining it does.
    if (slots != m_shownManaSlots) {
        m_shownManaSlots = slots;
        fightSound(slots == 10 ? 122 : 123);
        setText(m_manaCount, std::to_string(slots));
        if (m_manaBottle != nullptr) {
            m_manaBottle->startScaleAnimation(2, 13, 0, 0.1f, 0.5f, 1.2f, 1.0f, 0.0f);
        }
    }
    if (m_manaFull != nullptr) {
        // Whole slots plus the started one. With a unit of 100, mana 350 and 30 per slot this is
        // 15 + 90 = 105, and the cap keeps it within the bar. On a bar 300 wide the node then
        // moves left by 97.5, half the missing width, which keeps the left edge in place.
        const float fill = unit > 0 ? (m_manaUnitWidth / static_cast<float>(unit)) *
                                              static_cast<float>(mana - slots * unit) +
                                          m_manaUnitWidth * static_cast<float>(slots)
                                    : 0.0f;
        m_manaFillWidth = std::min(fill, m_manaBarWidth);
        // The bar grows to the right from its left edge.
        m_manaFull->w = m_manaFillWidth;
        m_manaFull->x = m_manaFullX - (m_manaBarWidth - m_manaFillWidth) * 0.5f;
    }
    const bool full = slots == 10;
    setFlag(m_manaFull, 0x800, full);
    if (full) {
        // One pass of the glow takes two seconds, after which the phase starts again from zero.
        m_glowPhase += dt * 0.5f;
        if (m_glowPhase > 1.0f) {
            m_glowPhase = 0.0f;
        }
        // The glow texture scrolls along the full bar.
        if (auto* bar = dynamic_cast<f::UINodeItemSprite*>(m_manaFull)) {
            bar->effectVector[0] = 1.0f - (m_glowPhase - 0.52f);
            bar->effectVector[1] = 0.0f;
            std::fill(bar->effectColour, bar->effectColour + 4, 1.0f);
        }
    }
    show(m_manaGlow, full);
    for (int i = 0; i < 4; ++i) {
        f::UINode* bg = m_slots[i].background;
        if (bg == nullptr || handCard(i) == -1) {
            continue;
        }
        // At full mana the cards sway slightly, each offset by its index so that they do not move
        // as one. Otherwise the tilt shrinks by a tenth per frame until they are upright. Empty
        // slots were skipped above.
        bg->rotation = full ? std::sin(static_cast<float>(m->tick) * 0.2f + static_cast<float>(i)) * 0.023f
                            : bg->rotation * 0.9f;
    }
    // The teammate's bottle follows the same rule with its own remembered count, but changes
    // without a sound.
    if (m->settings.playerCount == 4 && m->localPlayer >= 0) {
        const int32_t mateMana = std::max(m->players[(m->localPlayer + 2) & 3].mana, 0);
        const int32_t mateSlots = unit > 0 ? mateMana / unit : 0;
        if (mateSlots != m_shownTeammateManaSlots) {
            m_shownTeammateManaSlots = mateSlots;
            setText(m_tmManaCount, std::to_string(mateSlots));
            if (m_tmManaBottle != nullptr) {
                m_tmManaBottle->startScaleAnimation(2, 13, 0, 0.1f, 0.5f, 1.2f, 1.0f, 0.0f);
            }
        }
    }
}

void StateProtoFootball::updateEventProgress()
{
    Match* m = match();
    if (m == nullptr) {
        return;
    }
    // The objective's counter and goal: the battle's item meter.
    const int32_t a = m->meterProgress;
    const int32_t b = m->meterThreshold;
    float f = b != 0 ? static_cast<float>(a) / static_cast<float>(b) : 0.0f;
    // Any progress at all shows at least 2 percent, so the first step towards a large goal is
    // still visible.
    if (f > 0.0f && f < 0.02f) {
        f = 0.02f;
    }
    // Any change of the fraction, upwards or downwards, starts a pulse at 1; it then fades by 8
    // percent per call until it reaches 0.01.
    if (a != Match::METER_OFF && f != m_eventFraction && m_eventSoundArmed) {
        m_eventPulse = 1.0f;
        fightSound(63);
    }
    m_eventFraction = f;
    if (m_eventPulse > 0.01f) {
        m_eventPulse *= 0.92f;
    }
    if (a != Match::METER_SPENT && a != Match::METER_OFF && a >= b) {
        // Full: the panel beats until the item is given, a sound at each beat.
        const float d = static_cast<float>(static_cast<int64_t>(a) - b);
        // d is how far the counter has gone past the goal, subtracted in 64 bits to avoid
        // overflow. At d = 0 the pulse is 0, and it peaks near 13.5. The divisor shrinks as d
        // grows, so the beats come faster and faster.
        m_eventPulse = 0.5f + 0.5f * std::sin(3.14159265f * d / (13.5f - 0.00015212964f * d * d) - 1.5707964f);
        // Falling now, but not falling one step earlier: the peak has just passed. That gives one
        // sound per beat, and it is why two earlier pulse values are kept.
        if (m_eventPulse < m_eventPulsePrev && m_eventPulsePrev >= m_eventPulsePrev2) {
            fightSound(64);
        }
    }
    m_eventPulsePrev2 = m_eventPulsePrev;
    m_eventPulsePrev = m_eventPulse;
    if (m_event != nullptr) {
        // Squaring softens the weak end of the pulse: 0.5 enlarges the panel by 5 percent, 1 by 20
        // percent.
        m_event->scale = 1.0f + 0.2f * m_eventPulse * m_eventPulse;
    }
    setAdditive(m_eventType, m_eventPulse);
    setAdditive(m_eventProgressNode, m_eventPulse);
    setFlag(m_eventProgressNode, 0x2000, true);
    // An unfinished meter stops at 97 percent, so a fraction of 0.99 cannot be mistaken for a full
    // bar.
    setGradientFill(m_eventProgressNode, f >= 1.0f ? f : std::min(f, 0.97f));
    // Only a battle whose challenge has the panel shows it, and not again
    // once the interface slid out at the end.
    if (f::UIAnimList* list = uiAnimList(); list != nullptr && m_event != nullptr && m_hasEventPanel && !m_hudHidden) {
        const bool done = a == Match::METER_SPENT;
        const bool shown = list->getDirection(m_event) != 1;
        // The two are equal only when the panel is out of step: spent but still showing, or
        // unspent but slid out. The slide is started just then, not on every call.
        if (done == shown) {
            list->play(m_event, !done, 0.0f);
        }
    }
}

void StateProtoFootball::render()
{
    Match* m = match();
    // Drawn from back to front: the world, the overlays on units, the screen flash, the interface
    // tree and the end mask last. Without a match the world renderer gets null and the interface
    // is still drawn.
    renderBattleWorld(m != nullptr ? m->world : nullptr);
    if (m != nullptr) {
        m_hud.drawUnitOverlays(*m);
    }
    if (m_root == nullptr) {
        return;
    }
    f::Draw2D::begin(13, f::g_screenMetrics.uiScale);
    drawScreenFlash();
    f::UINode::render(m_root, f::Matrix4::identity(), 1.0f, 1.0f, 1.0f, 1.0f);
    if (m_showMatchEndMask) {
        // The phase advances with real frame time, so a pulse takes about 0.63 seconds at any
        // frame rate, and the opacity swings between 0.3 and 1.
        m_maskPhase += 10.0f * f::frameDeltaTime;
        drawMatchEndMask(0.3f + 0.7f * (0.5f + 0.5f * std::sin(m_maskPhase)));
    }
    f::Draw2D::end();
}

void StateProtoFootball::drawMatchEndMask(float alpha)
{
    const f::Ui::Grid9Def* grid = f::Ui::findGrid9("Matchendmask");
    if (grid == nullptr) {
        return;
    }
    const f::ScreenMetrics& screen = f::g_screenMetrics;
    // A pulsing border along the screen edges: the centre piece stays out.
    if (f::g_gfxState != nullptr) {
        f::g_gfxState->setBlendMode(2);
    }
    f::Draw2D::drawNineGrid(grid->texture, f::Vector3{screen.uiWidth * 0.5f, screen.uiHeight * 0.5f, 0.0f},
                            f::Size2{screen.uiWidth, screen.uiHeight}, *grid, f::Color{1.0f, 1.0f, 1.0f, alpha}, 1);
    if (f::g_gfxState != nullptr) {
        // Goes back to blend mode 1, so that whatever is drawn next does not inherit the border's
        // mode.
        f::g_gfxState->setBlendMode(1);
    }
}

void StateProtoFootball::onSpeedClick(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) {
        onReplaySpeed();
    }
}

// The emoji button becomes the leave button in modes 2 and 3 unless an AI profile is set. A
// scripted opponent therefore keeps it from leaving the battle.
bool StateProtoFootball::leaveButtonShown(const Match& m) { return (m.mode == 2 || m.mode == 3) && m.getAiProfile() < 0; }

void StateProtoFootball::onEmojiButtonClick(f::UINode*, int32_t event, void*)
{
    const Match* m = match();
    // The top-state check ignores the button while another state lies over the battle, so a
    // covered screen cannot be left by it.
    if (event == f::UIFunctorBase::Up && m != nullptr && leaveButtonShown(*m) && f::StateMachine::topState() == this) {
        onLeaveClicked();
    }
}

void StateProtoFootball::onBack()
{
    const Match* m = match();
    // The back action leaves a replay only; in every other mode it does nothing.
    if (m != nullptr && m->mode == 3 && f::StateMachine::topState() == this) {
        onLeaveClicked();
    }
}

void StateProtoFootball::onReplaySpeed()
{
    Match* m = match();
    if (m == nullptr) {
        return;
    }
    // Steps through 1, 2, 4 and back to 1. Any other value is left as it is. update() uses the
    // result as the number of runner updates per frame.
    m->speed = m->speed == 4 ? 1 : m->speed == 2 ? 4 : m->speed == 1 ? 2 : m->speed;
    onReplaySpeedText();
}

void StateProtoFootball::onReplaySpeedText()
{
    Match* m = match();
    setText(find(find(node("REPLAY"), "SPEED"), "TEXT"), "x" + std::to_string(m != nullptr ? m->speed : 1));
}

StateProtoFootball* battleScreen() { return g_battleScreen; }

void setFightClientLogic(ClientLogic* logic) { g_fightClientLogic = logic; }
ClientLogic* fightClientLogic() { return g_fightClientLogic; }

void registerFightStates()
{
    // Registers the factory under the screen's id and gives the HUD its overlay drawer, which is
    // set on the class and so is shared by every instance.
    setStateFactory(StateProtoFootball::Id, createFightScreen);
    IngameHud::setOverlayDrawer(&drawHudUnitOverlays);
}

}  // namespace kv
