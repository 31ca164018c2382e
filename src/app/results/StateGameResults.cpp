// The results state: crowns and winner, rewards, deck trophy changes and the
// button back to the hub (or the replays).
#include "app/results/StateGameResults.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/core/AppServices.h"
#include "app/fight/FightNodes.h"
#include "app/fight/FightSound.h"
#include "app/fight/StateProtoFootball.h"
#include "app/flow/StateGameLoading.h"
#include "app/results/RendererFlagResults.h"
#include "app/results/TrophyInfoText.h"
#include "screens/bars/ResourceFlyIn.h"
#include "visual/menu/ChestModels.h"
#include "visual/menu/UINodeItemChest.h"
#include "app/results/TvReplaySeen.h"
#include "online/services/ReplayPlayback.h"
#include "app/server/AppServerDispatcher.h"
#include "app/states/StateRegistry.h"
#include "menus/cards/StateMenuCardInfo.h"
#include "app/tutorial/BattleTutorialSteps.h"
#include "app/tutorial/StateGameTutorialBubble.h"
#include "battle/match/Challenge.h"
#include "battle/match/Match.h"
#include "battle/runner/BattleRunner.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/localisation/Localization.h"
#include "foundation/localisation/TextParts.h"
#include "foundation/util/Easing.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellDeck.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "logic/client/ClientHelpers.h"
#include "logic/commands/server/LogicAddBattleRewardsCommand.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/records/LogicTutorialProgress.h"
#include "platform/analytics/Analytics.h"
#include "platform/input/ScriptMarks.h"
#include "platform/services/Platform.h"
#include "protocol/wire/home/BattleResultMessage.h"
#include "screens/ToolTip.h"
#include "screens/UICard.h"

namespace kv {

using namespace fightui;

namespace {

// The state built last, or null. It is a plain pointer without ownership: the constructor sets it
// and the destructor clears it, so callers check resultsState() for null.
StateGameResults* g_resultsState = nullptr;
void resultsDefaultTutorialHook(int32_t step, bool won) { onBattleTutorialResult(step, won); }
ResultsTutorialHook g_resultsTutorialHook = &resultsDefaultTutorialHook;

// load() reads these four files in this order into one root, so node() finds a name in whichever
// of them holds it.
const char* const kResultsLayouts[] = {"/ui/game/squad2.txt", "/ui/game/results.txt", "/ui/game/emojis.txt",
                                       "/ui/game/okButton.txt"};

std::string resultsText(int32_t index) { return Localization::getTextByIndex(index).c_str(); }

f::StateI* createResultsState(int32_t, const char*) { return new StateGameResults(); }

// Null without client logic. Callers cope with that: card scores read as 0, the trophy average is
// 0 and nextPhase passes over phase 7.
LogicHome* resultsHome()
{
    ClientLogic* logic = fightClientLogic();
    return logic != nullptr ? logic->getHome() : nullptr;
}

// Scale and alpha of a mark growing in: 4 -> 1 (back out), alpha linear.
void resultsGrow(f::UINode* mark, float progress)
{
    if (mark == nullptr) {
        return;
    }
    // At progress 0 or below the mark stays hidden, so the oversized start of the curve is not
    // seen before its turn comes.
    show(mark, progress > 0.0f);
    mark->scale = easingFunction(17)(progress, 4.0f, 1.0f, 0.3f);
    mark->a = easingFunction(0)(progress, 0.0f, 1.0f, 0.3f);
}

// Grows a node from a hundredth of its size to full size. Progress beyond 1 is held at 1, so a
// late call leaves the node at full size.
void resultsScaleIn(f::UINode* node, float progress)
{
    if (node != nullptr) {
        node->scale = easingFunction(17)(std::min(progress, 1.0f), 0.01f, 1.0f, 0.3f);
    }
}

// Set by a big chest's reveal; the hub takes it for the rating prompt.
bool g_resultsRatingEvent = false;

// Chest texts and sounds by type (types 1, 2 and 5 have neither).
bool resultsChestCue(int32_t type, int32_t& text, int32_t& sound)
{
    // On false, text and sound keep the caller's values; showChest then leaves the text node
    // hidden and plays nothing.
    switch (type) {
        case 0: text = 93; sound = 10; return true;
        case 3: text = 94; sound = 26; return true;
        case 4: text = 95; sound = 16; return true;
        case 6: text = 96; sound = 21; return true;
        case 7: text = 98; sound = 4; return true;
        default: return false;
    }
}

}  // namespace

StateGameResults* resultsState() { return g_resultsState; }

// Reading lowers the flag, so one reveal is reported once. clearValues does not touch it, which
// lets the event outlive the results that raised it.
bool takeResultsRatingEvent()
{
    const bool pending = g_resultsRatingEvent;
    g_resultsRatingEvent = false;
    return pending;
}
void setResultsTutorialHook(ResultsTutorialHook hook)
{
    // Null brings the default hook back rather than switching the hook off.
    g_resultsTutorialHook = hook != nullptr ? hook : &resultsDefaultTutorialHook;
}

// The banner renderers are made here and live as long as the state, because load() hands their raw
// pointers to the banner nodes.
StateGameResults::StateGameResults()
{
    g_resultsState = this;
    for (int32_t side = 0; side < 2; ++side) {
        m_bannerRenderers[side] = std::make_unique<RendererFlagResults>(side);
    }
}

StateGameResults::~StateGameResults()
{
    // A newer state may already have put itself here; the older one must not wipe that pointer on
    // its way out.
    if (g_resultsState == this) {
        g_resultsState = nullptr;
    }
    for (f::TextureOffscreen*& texture : m_bannerTextures) {
        m_flagBanner.release(texture);
    }
    // The tree is deleted in the destructor's body, while the banner renderers and card bars its
    // nodes point to still exist; members are destroyed only after the body ends.
    if (m_root != nullptr) {
        f::UINode::deleteTree(m_root);
        m_root = nullptr;
    }
}

Match* StateGameResults::match() const { return battleRunner().currentMatch(); }

f::UINode* StateGameResults::node(const char* name) const { return find(m_root, name); }

// True for a match whose aiProfile is one of the tutorial's battle steps. skip() then ignores
// taps, and stepButton picks the plain button unless the battle was won.
bool StateGameResults::tutorialStep() const
{
    const Match* m = match();
    return m != nullptr && LogicTutorialProgress::isBattleStep(m->aiProfile);
}

// Builds the node tree and binds the nodes used later. The root is made once and reused, since
// unload() empties it without deleting it; its size and centre are taken from the screen metrics
// at each load.
void StateGameResults::load()
{
    if (m_root == nullptr) {
        m_root = f::UINode::create(0);
        setRootNode(m_root);
    }
    const f::ScreenMetrics& screen = f::g_screenMetrics;
    m_root->nameHash = f::UINode::ROOT_HASH;
    m_root->x = screen.uiWidth * 0.5f;
    m_root->y = screen.uiHeight * 0.5f;
    m_root->w = screen.uiWidth;
    m_root->h = screen.uiHeight;
    for (const char* file : kResultsLayouts) {
        std::string error;
        // A missing layout leaves its nodes unbound; every use is checked.
        f::UILayoutLoader::loadFile(file, m_root, true, &error);
    }
    for (int side = 0; side < 2; ++side) {
        char name[16];
        std::snprintf(name, sizeof name, "BANNER%d", side);
        if (f::UINode* banner = node(name)) {
            // RendererFlagResults::render draws for ids 0 and 1 only, so a banner must carry its
            // side here or its cloth would not appear.
            banner->userValue = static_cast<uint64_t>(side);
            banner->setCustomRenderer(m_bannerRenderers[side].get());
        }
        std::snprintf(name, sizeof name, "PACK_0%d", side);
        m_pack[side] = node(name);
        if (m_pack[side] != nullptr) {
            // Ids 2 and 3 keep the packs apart from banners 0 and 1.
            m_pack[side]->userValue = static_cast<uint64_t>(2 + side);
        }
    }
    show(node("TEMP"), true);
    show(node("TEMP2"), false);
    m_emojis.load(m_root, Emojis::Results);
    // A replay's emoji button leaves its results.
    m_emojis.setLeaveAction([this] { onContinue(); });
    for (const char* base : {"OK_BASE", "OK_SQUAD"}) {
        // Both button holders contain a node named OK_BUTTON, so the search starts at each holder;
        // a search from the root could not tell the two apart.
        if (f::UINode* button = find(node(base), "OK_BUTTON")) {
            button->setListener(new f::UIFunctor<StateGameResults>(this, &StateGameResults::onOkClick));
            button->flags |= f::UINode::Touchable;
        }
    }
    if (f::UINode* info = node("trophyinfo")) {
        info->setListener(new f::UIFunctor<StateGameResults>(this, &StateGameResults::onTrophyInfoClick));
        info->flags |= f::UINode::Touchable;
    }
    for (int32_t i = 0; i < DeckCards; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "CARDNODE%d", i);
        m_cardNodes[i] = node(name);
        if (m_cardNodes[i] != nullptr) {
            m_cardNodes[i]->setListener(new f::UIFunctor<StateGameResults>(this, &StateGameResults::onCardClick));
            m_cardNodes[i]->flags |= f::UINode::Touchable;
        }
    }
}

// Empties the tree but keeps the root for the next load(). Pointers into the tree are reset here,
// since their nodes are gone afterwards.
void StateGameResults::unload()
{
    // Done first, while the node the tooltip is anchored to still exists.
    closeTooltip();
    if (m_root != nullptr) {
        m_root->removeAllChildren(true, true);
    }
    m_pack[0] = m_pack[1] = nullptr;
    std::fill(std::begin(m_cardNodes), std::end(m_cardNodes), nullptr);
    m_emojis.forgetParent();
}

// Prepares a fresh showing: time back to zero, packs off screen, marks and reward nodes hidden.
// The phase, scores and rewards are deliberately left as they are, because they may have been set
// before this call; clearValues resets them on exit instead.
void StateGameResults::enter(bool resumed)
{
    // Coming back from a state on top, such as the card panel, must not restart the sequence or
    // move the packs out again.
    if (resumed) {
        return;
    }
    m_time = 0.0f;
    m_trail.clear();
    // Until the banners come the bubbles stay at the leaders.
    Emojis::setBannerPhase(false);
    m_emojis.enter();
    m_emojis.refreshButtonIcon();
    Analytics::logActivateState("Results");
    // The battle kept the screen awake; the results may let it dim.
    f::Platform::setIdleTimerDisabled(false);
    const float width = f::g_screenMetrics.uiWidth;
    for (int side = 0; side < 2; ++side) {
        if (m_pack[side] == nullptr) {
            continue;
        }
        // The place from the layout has to be read before the pack is moved away, as update()
        // slides the pack back to it.
        m_packRest[side] = m_pack[side]->x;
        const f::UINode* pole = find(m_pack[side], "POLENODE");
        // Start places of the slide: with a pole 200 wide the left pack starts at -100, and on a
        // screen 1024 wide the right one starts at 1754. update() works out the same start again,
        // so the two formulas must stay equal.
        m_pack[side]->x = side == 0 ? -0.5f * (pole != nullptr ? pole->w : 0.0f) : width + 730.0f;
        for (const char* mark : {"TROPHY_00", "TROPHY_01", "TROPHY_02", "WINNER", "DRAW"}) {
            show(find(m_pack[side], mark), false);
        }
    }
    for (const char* name : {"GOLDNODE", "CHESTNODE", "NODE2V2", "OK_BASE", "OK_SQUAD"}) {
        show(node(name), false);
    }
    Match* m = match();
    // setBattleResult returns early for mode 3, before its own sound, so the sound is played here.
    if (m != nullptr && m->mode == 3) {
        // A replay: the record holds the scores.
        playFightSound(34);
        int32_t crowns[2] = {0, 0};
        if (StateProtoFootball* screen = battleScreen()) {
            screen->fillAiBattleResult(crowns);
        }
        ResultsScores scores;
        scores.ownCrowns = crowns[0];
        scores.opponentCrowns = crowns[1];
        const ReplayPlayback& replay = replayPlayback();
        // The clamp keeps both indices usable when localPlayer is -1. The other side is found by
        // flipping the lowest bit: 0 and 1 are a pair, as are 2 and 3.
        const int32_t local = std::clamp(m->localPlayer, 0, ReplayPlayback::MAX_PLAYERS - 1);
        scores.ownChange = replay.players[local].trophyChange;
        scores.otherChange = replay.players[local ^ 1].trophyChange;
        setBattleResult(scores);
        // A replay of the replay feed is marked as seen.
        int32_t entry[2];
        tvReplayEntry(entry[0], entry[1]);
        // A negative number in the pair means there is no entry to mark.
        if (entry[0] >= 0 && entry[1] >= 0) {
            scheduleTvReplaySeen(entry[0], entry[1]);
        }
    }
    if (f::UIAnimList* list = uiAnimList()) {
        // The deck row is only registered with the list here; stepDeck plays it in once the
        // rewards have been shown.
        if (f::UINode* deck = node("DECK")) {
            list->add(deck, f::UIAnimList::SlideBottom, true, 0.0f);
        }
    }
    buildDeckRow();
    const bool fourPlayers = m != nullptr && m->settings.playerCount == 4;
    show(node("OPPONENT_INFO"), !fourPlayers);
    show(node("OPPONENT_INFO4"), fourPlayers);
    // Paired with ChestModels::release in exit(), which runs after the chest widget has been
    // deleted.
    ChestModels::build();
}

// Fills the card slots from the local player's match deck. Used slots are the first ones, without
// gaps, so m_deckCount also serves as the loop limit in update, stepDeck and stepDeckPop. Without
// a match or a local player the slots are hidden and the count is 0.
void StateGameResults::buildDeckRow()
{
    const Match* m = match();
    m_deckCount = 0;
    const MatchPlayer* me = m != nullptr && m->localPlayer >= 0 ? &m->players[m->localPlayer] : nullptr;
    for (int32_t i = 0; i < DeckCards; ++i) {
        f::UINode* card = m_cardNodes[i];
        const bool used = me != nullptr && i < me->deck.count && i < MatchDeck::CARD_COUNT;
        show(card, used);
        // stepDeckPop compares against this value to notice a card growing past three quarters of
        // its size.
        m_cardScaleSeen[i] = 0.0f;
        m_cardUnits[i] = used ? me->deck.cards[i].unit : -1;
        // The player's cards toward each card's next level, drawn by the card bar.
        m_cardBars[i].m_cardId = -1;
        if (f::UINode* bar = card != nullptr ? find(card, "PROGRESS") : nullptr) {
            bar->setCustomRenderer(&m_cardBars[i]);
        }
        if (used) {
            UICard::setupCardProgress(m_cardUnits[i], m_cardBars[i]);
            ++m_deckCount;
            if (card != nullptr) {
                // The node carries its unit number shifted by 1000: unit 26 is stored as 1026.
                // stepDeck and onCardClick subtract it again, and onCardClick takes a value below
                // 1000 as no card.
                card->userValue = static_cast<uint64_t>(m_cardUnits[i] + 1000);
                card->scale = 1.0f;
                setAtlasFrame(find(card, "ART"), "UI:Cards", UICard::cardFrame(m_cardUnits[i]));
            }
        }
    }
}

// Undoes enter() when the state leaves the stack. If it is merely covered by another state,
// nothing changes, so the sequence can go on when it returns.
void StateGameResults::exit(bool removed)
{
    if (!removed) {
        return;
    }
    m_emojis.exit();
    if (f::UIAnimList* list = uiAnimList()) {
        if (f::UINode* deck = node("DECK")) {
            list->remove(deck, false);
        }
    }
    clearValues();
    closeTooltip();
    if (m_chestWidget != nullptr) {
        // This state owns the widget: it is taken out of its parent before it is deleted, so the
        // layout tree keeps no pointer to freed memory.
        m_chestWidget->clearAnimation();
        if (f::UINode* parent = m_chestWidget->getParent()) {
            parent->removeChild(m_chestWidget);
        }
        delete m_chestWidget;
        m_chestWidget = nullptr;
    }
    ChestModels::release(false);
    for (f::UINode* card : m_cardNodes) {
        if (card != nullptr) {
            // Stops a card's growth halfway and restores its size, so the next showing does not
            // begin with shrunken cards.
            card->anim.phase = 0;
            card->scale = 1.0f;
        }
    }
    m_deckCount = 0;
}

// Returns the sequence to phase 0, in which update() waits for setRewards. It also lowers
// m_hasBattleData, without which the next battle's record would be refused as a second one. The
// banner textures are not released here; the next setBattleResult or the destructor does that.
void StateGameResults::clearValues()
{
    m_ownCrowns = m_opponentCrowns = 0;
    std::fill(std::begin(m_crownsToShow), std::end(m_crownsToShow), false);
    std::fill(std::begin(m_crownProgress), std::end(m_crownProgress), 0.0f);
    m_winnerProgress = 0.0f;
    m_winnerSide = -1;
    m_scores = ResultsScores{};
    m_rewards = ResultsRewards{};
    m_chestType = -1;
    m_goldProgress = m_chestProgress = m_bonusProgress = 0.0f;
    m_goldShown = m_chestShown = m_deckShown = false;
    m_tutorialHookRan = m_tutorialLost = false;
    f::ScriptMarks::lower("results done");
    m_phase = 0;
    m_phaseStart = 0.0f;
    m_ready = m_hasRewards = m_hasScores = m_hasBattleData = false;
    m_refused.clear();
    m_ownBannerIn = m_opponentBannerIn = false;
    m_bannerTimer = 0.0f;
    m_bannerRecord = 0;
}

// Stores the rewards and starts the sequence by setting phase 1, which update() picks up once the
// underlay time is over. Scores alone do not start it. It checks only the number of cards;
// setBattleData does the finer checks before calling it.
void StateGameResults::setRewards(const ResultsRewards& rewards, int32_t chestType)
{
    m_chestType = chestType < 0 ? -1 : chestType;
    m_rewards.gold = rewards.gold;
    m_rewards.bonus = rewards.bonus;
    m_rewards.hasCardChanges = rewards.hasCardChanges;
    m_rewards.cards.clear();
    // Collects what the hub must refresh. A chest and some gold give 0x02 | 0x08 = 0x0A; card
    // changes on top of that give 0x10E. With nothing won no refresh is raised.
    uint32_t bits = chestType >= 0 ? 0x02u : 0u;
    bits |= rewards.gold != 0 ? 0x08u : 0u;
    if (rewards.hasCardChanges) {
        const size_t n = std::min(rewards.cards.size(), ResultsRewards::MaxCards);
        m_rewards.cards.assign(rewards.cards.begin(), rewards.cards.begin() + static_cast<std::ptrdiff_t>(n));
        // Without card changes the home's deck is listed with a change of 0 for each card, so
        // stepDeck still has an entry to show for it.
        bits |= 0x104u;
    } else if (LogicHome* home = resultsHome()) {
        const LogicSpellDeck* deck = home->getSpellDeck();
        for (int32_t slot = 0; deck != nullptr && slot < LogicHome::DECK_SIZE; ++slot) {
            if (const LogicSpell* spell = deck->getSpell(slot)) {
                m_rewards.cards.push_back(ResultsCardChange{spell->getDataId(), 0});
            }
        }
    }
    if (bits != 0) {
        appServices().raiseHubRefresh(bits);
    }
    m_hasRewards = true;
    m_phase = 1;
    m_phaseStart = m_time;
    // Starts the record of phases anew with the single entry 1; startPhase appends the later ones.
    m_trail.assign(1, 1);
}

// Checks a reward record before it is shown. What cannot be shown is left out and noted in
// m_refused and on stderr, while the rest of the record still goes to setRewards.
void StateGameResults::setBattleData(const LogicAddBattleRewardsCommand& data, int32_t chestType)
{
    const auto refuse = [this](std::string line) {
        std::fprintf(stderr, "results: %s\n", line.c_str());
        m_refused.push_back(std::move(line));
    };
    // The first record wins. The flag is raised before the checks, so even a record with refused
    // parts blocks a second one until clearValues runs.
    if (m_hasBattleData) {
        refuse("a second reward record for the same battle, not shown");
        return;
    }
    m_hasBattleData = true;
    ResultsRewards rewards;
    // A negative amount is shown as 0: -5 becomes 0 and the line after this notes it.
    rewards.gold = std::max(data.getGold(), 0);
    if (data.getGold() < 0) {
        refuse("negative gold " + std::to_string(data.getGold()) + ", shown as none");
    }
    for (int32_t i = 0; i < data.getSpellScoreCount(); ++i) {
        const LogicAddBattleRewardsCommand::SpellScore* entry = data.getSpellScore(i);
        if (entry == nullptr) {
            continue;
        }
        const int32_t unit = entry->dataId;
        const std::string card = "card " + std::to_string(unit) + " (" + std::to_string(entry->amount) + ")";
        const bool seen = std::any_of(rewards.cards.begin(), rewards.cards.end(),
                                      [unit](const ResultsCardChange& c) { return c.unitType == unit; });
        // The range is tested before the table lookup, so getUnit is not asked for a number
        // outside it. The order also decides which reason is noted for a card with several faults.
        if (unit < 0 || unit > LogicSpell::MAX_DATA_ID || LogicStaticData::getUnit(unit) == nullptr) {
            refuse(card + " is not in the card table, not shown");
        } else if (seen) {
            refuse(card + " comes twice, shown once");
        } else if (rewards.cards.size() >= ResultsRewards::MaxCards) {
            refuse(card + " is past the deck's eight cards, not shown");
        } else {
            rewards.cards.push_back(ResultsCardChange{unit, entry->amount});
        }
    }
    // Taken from what passed the checks: if no card did, setRewards falls back to the home's deck
    // with changes of 0.
    rewards.hasCardChanges = !rewards.cards.empty();
    if (chestType >= 0 && LogicStaticData::getChest(chestType) == nullptr) {
        refuse("chest type " + std::to_string(chestType) + " is unknown, not shown");
        // -1 means no chest, so an unknown type shows none and raises no chest refresh.
        chestType = -1;
    }
    setRewards(rewards, chestType);
}

void StateGameResults::setBattleResult(const BattleResultMessage& message)
{
    ResultsScores scores;
    scores.ownCrowns = message.getValue9();
    scores.opponentCrowns = message.getValue10();
    scores.accountHigh = message.getValue1();
    scores.accountLow = message.getValue2();
    scores.score = message.getValue4();
    scores.lastTick = message.getValue6();
    scores.ownChange = message.getValue2();
    scores.otherChange = message.getValue3();
    setBattleResult(scores);
}

// Takes the scores from the server, a replay or a local battle. It repaints the banners, clamps
// the crowns, marks which crowns stepCrowns has to grow and, for a finished match that is no
// replay, reports tutorial and challenge results.
void StateGameResults::setBattleResult(const ResultsScores& scores)
{
    m_scores = scores;
    // Both banners are painted anew onto fresh cloths.
    m_flagBanner.setup(MatchFlagBanner::Results, scores.ownChange, scores.otherChange);
    for (int32_t side = 0; side < 2; ++side) {
        // The old texture is released before its pointer is overwritten; otherwise a second result
        // would lose the first one's texture.
        m_flagBanner.release(m_bannerTextures[side]);
        m_bannerTextures[side] = m_flagBanner.renderTexture(side);
        m_bannerRenderers[side]->build();
        m_bannerRenderers[side]->setTexture(m_bannerTextures[side]);
    }
    // The six marks are indexed by these counts: nothing beyond three.
    m_ownCrowns = std::clamp(scores.ownCrowns, 0, 3);
    m_opponentCrowns = std::clamp(scores.opponentCrowns, 0, 3);
    for (int32_t i = 0; i < 3; ++i) {
        // Slots 0 to 2 belong to the player and 3 to 5 to the opponent. A result of 2-1 sets slots
        // 0, 1 and 3.
        m_crownsToShow[i] = i < m_ownCrowns;
        m_crownsToShow[3 + i] = i < m_opponentCrowns;
    }
    m_hasScores = true;
    // Must follow the crown counts above, as the opponent's crown marks are drawn from them.
    fillOpponentInfo();
    if (LogicHome* home = resultsHome()) {
        home->applyCardTrophyChanges();
    }
    Match* m = match();
    if (m == nullptr || m->mode == 3) {
        return;
    }
    if (m->state != Match::FINISHED) {
        // The battle screen finishes the battle at the server's last tick.
        m->setServerResult(std::max(scores.lastTick, 0));
        return;
    }
    ClientLogic* logic = fightClientLogic();
    if (logic != nullptr) {
        if (m->aiProfile >= 1 && m_ownCrowns > m_opponentCrowns) {
            logic->completeTutorialStep(m->aiProfile);
        }
        // Only a battle of a challenge (its id from the match's options)
        // reports it: every battle has a rules object, most no challenge.
        if (m->settings.challengeParam >= 0) {
            // 1 reports a win and 3 anything else, so a 1-1 draw also reports 3.
            logic->completeChallenge(m->settings.challengeParam, m_ownCrowns > m_opponentCrowns ? 1 : 3);
        }
    }
    playFightSound(34);
}

void StateGameResults::fillOpponentInfo()
{
    const Match* m = match();
    f::UINode* info = node("OPPONENT_INFO");
    if (m == nullptr || info == nullptr) {
        return;
    }
    // Without a local player slot 0 is assumed. The opponent's slot has the lowest bit flipped: 0
    // goes to 1 and 2 to 3; the mask keeps the index within four slots.
    const int32_t local = m->localPlayer >= 0 ? m->localPlayer : 0;
    const MatchPlayer& other = m->players[(local ^ 1) & 3];
    // As on the battle screen: the built-in opponent has no clan badge, and
    // levels show only when they are not equalised and against no script.
    const int32_t badge = m->mode == 2 ? -1 : other.display.values[0];
    const bool level = m->settings.flatLevels == 0 && m->aiProfile <= 0;
    setText(find(info, "INFO0"), other.display.name);
    f::UINode* icon = find(info, "ICON");
    show(icon, level);
    // The level stands on the opponent's badge, as on its banner.
    setFrame(icon, 245);
    // Levels are counted from zero in the match, so level 0 is written as 1.
    setText(find(icon, "LEVEL"), std::to_string(other.level + 1));
    f::UINode* clan = find(info, "INFO1");
    show(clan, badge >= 0);
    setText(clan, other.display.clanName);
    // The marks count the crowns the opponent took, none in a 0-0 game.
    for (int32_t i = 0; i < 3; ++i) {
        show(find(info, ("CROWN_" + std::to_string(i)).c_str()), i < m_opponentCrowns);
    }
}

// Drives the whole sequence. After the underlay time it hands the banner state to the renderers,
// moves packs and cards, then runs the step of the current phase; a step that reports completion
// leads through nextPhase to startPhase. One update changes the phase at most twice, from 1 to 2
// and on.
void StateGameResults::update(float dt)
{
    m_time += dt;
    // During the underlay time the battle screen is still the picture, so it gets the updates.
    // Rewards that have already come wait in phase 1.
    if (m_time < UnderlayTime) {
        if (f::StateI* battle = f::StateMachine::getState(BattleScreenId)) {
            battle->update(dt);
        }
        return;
    }
    m_emojis.update(Emojis::Results, dt);
    // The finished battle's world keeps moving behind the veil.
    if (const Match* m = match(); m != nullptr && m->state == Match::FINISHED) {
        battleRunner().update(dt);
    }
    m_bannerTimer += dt;
    // The cloths move from phase 2 on. In the update that turns phase 1 into 2 they still get the
    // disabled state, and the slide begins with the next one.
    m_bannerRenderers[0]->setSlide(m_phase >= 2, m_ownBannerIn, m_bannerTimer);
    m_bannerRenderers[1]->setSlide(m_phase >= 2, m_opponentBannerIn, m_bannerTimer);
    if (f::UIAnimList* list = uiAnimList()) {
        list->update(dt);
    }
    for (int side = 0; side < 2; ++side) {
        // The packs slide in with their banners in half a second.
        if (m_pack[side] == nullptr || !(side == 0 ? m_ownBannerIn : m_opponentBannerIn)) {
            continue;
        }
        const f::UINode* pole = find(m_pack[side], "POLENODE");
        const float from = side == 0 ? -0.5f * (pole != nullptr ? pole->w : 0.0f) : f::g_screenMetrics.uiWidth + 730.0f;
        // The share of the way covered, full after half a second. From -100 to a rest place of
        // 300, a timer of 0.25 gives k = 0.5 and x = 100.
        const float k = std::min(2.0f * m_bannerTimer, 1.0f);
        m_pack[side]->x = from + (m_packRest[side] - from) * k;
    }
    for (int32_t i = 0; i < m_deckCount; ++i) {
        if (m_cardNodes[i] != nullptr) {
            m_cardNodes[i]->updateScaleAnimation(dt);
        }
    }
    if (m_phase == 1) {
        m_ownBannerIn = m_opponentBannerIn = true;
        m_bannerTimer = 0.0f;
        // The bubbles now speak from beside the banners.
        Emojis::setBannerPhase(true);
        playFightSound(52);
        startPhase(2);
    }
    const float t = m_time - m_phaseStart;
    // Growth per update: a mark or reward driven by r goes from 0 to 1 in a quarter of a second,
    // whatever the frame rate.
    const float r = 4.0f * dt;
    bool complete = false;
    switch (m_phase) {
        case 2: complete = stepCrowns(t, r, false); break;
        case 3:
            // Leaves the winner on show for two seconds before the opponent's banner goes and
            // makes room for the rewards.
            if (t > 2.0f) {
                if (m_opponentBannerIn) {
                    m_opponentBannerIn = false;
                    m_bannerTimer = 0.0f;
                    playFightSound(53);
                }
                complete = true;
            }
            break;
        case 4:
        case 9: complete = stepGold(r, false); break;
        case 5: complete = stepChest(r, false); break;
        case 6: complete = stepDeck(t); break;
        case 7: complete = stepDeckPop(t, false); break;
        case 8: complete = stepBonus(r); break;
        // The last phase is not completed by its step; it runs on each update until the player
        // leaves.
        case DonePhase: stepButton(t); break;
        default: break;
    }
    if (complete) {
        startPhase(nextPhase(m_phase));
    }
}

// Every step measures its time from m_phaseStart, so a phase should be changed through here. The
// "results done" mark raised for the last phase is lowered again by clearValues.
void StateGameResults::startPhase(int32_t phase)
{
    m_phase = phase;
    m_phaseStart = m_time;
    m_trail.push_back(phase);
    // A scripted run taps the button once it comes.
    if (phase == DonePhase) {
        f::ScriptMarks::raise("results done");
    }
}

// Tells whether the sequence goes straight from the crowns to the button, without rewards. It also
// runs the tutorial hook and logs the result, so it must be asked once per battle; nextPhase(2) is
// where that happens.
bool StateGameResults::tutorialEnd()
{
    const Match* m = match();
    if (m == nullptr) {
        return true;
    }
    const int32_t p = m->aiProfile;
    if (LogicTutorialProgress::isBattleStep(p)) {
        // A draw counts as lost here: the hook is told false and stepButton later sees
        // m_tutorialLost.
        const bool won = m_ownCrowns > m_opponentCrowns;
        if (!won) {
            m_tutorialLost = true;
            if (!m_tutorialHookRan && g_resultsTutorialHook != nullptr) {
                // Shared with stepDeck, so the hook runs at most once until clearValues.
                m_tutorialHookRan = true;
                g_resultsTutorialHook(p, false);
            }
        }
        Analytics::logTutorialBattleResult(Analytics::tutorialStepName(p), m->tick, won ? 1 : 0);
        if (!won) {
            return true;
        }
    }
    // A challenge's battle (its index in the match's options) ends at its
    // crowns, as a battle against the computer does.
    if ((p < 0 && (m->mode == 1 || m->mode == 2)) || m->mode == 3 || m->settings.challengeParam >= 0) {
        return true;
    }
    if (p == -1) {
        // Reached only for a battle that goes on to its rewards; the modes and challenges that end
        // early have already returned.
        Analytics::logBattleResult(m_ownCrowns, m_opponentCrowns, m->tick);
    }
    return false;
}

// Chooses the phase that follows. The usual path is 2 crowns, 3 banner out, 4 gold, 5 chest, 6
// deck, 7 cards popping, then the button; four players go 2, 9 gold, 8 bonus. Not a plain lookup:
// asking for phase 2 calls tutorialEnd with its side effects.
int32_t StateGameResults::nextPhase(int32_t phase)
{
    const Match* m = match();
    const int32_t mode = m != nullptr ? m->mode : 0;
    const bool fourPlayers = m != nullptr && m->settings.playerCount == 4;
    const bool gold = m_rewards.gold > 0;
    const bool chest = m_chestType >= 0;
    // Such a win passes through gold and chest even when there is nothing in them, so the player
    // sees the gold limit or full chest text. A win with 50 gold and no chest goes 3, 4, 5, 6.
    const bool wonElsewhere = mode != 1 && mode != 2 && m_ownCrowns > m_opponentCrowns;
    switch (phase) {
        case 1: return 2;
        case 2:
            if (fourPlayers) {
                return gold ? 9 : 8;
            }
            return tutorialEnd() ? DonePhase : 3;
        case 3: return gold || wonElsewhere ? 4 : chest ? 5 : 6;
        case 4: return chest || wonElsewhere ? 5 : 6;
        case 5: return 6;
        case 6: return resultsHome() != nullptr ? 7 : DonePhase;
        // The bonus step is skipped if the team took no crown, even when a bonus was given.
        case 9: return m_ownCrowns > 0 ? 8 : DonePhase;
        default: return DonePhase;
    }
}

// Grows the crowns one after another, then the winner or draw mark. With all set it finishes
// everything in one call, which is what skip() needs. A 2-1 result takes one second of waiting,
// three crowns at a quarter second each and half a second for the winner.
bool StateGameResults::stepCrowns(float t, float r, bool all)
{
    if (!all && t <= 1.0f) {
        return false;
    }
    // From here showTrophyInfo answers, since the score is now being revealed.
    m_ready = true;
    for (int32_t i = 0; i < 6; ++i) {
        if (!m_crownsToShow[i] || m_crownProgress[i] >= 1.0f) {
            continue;
        }
        m_crownProgress[i] = all ? 1.0f : std::min(m_crownProgress[i] + r, 1.0f);
        char name[16];
        std::snprintf(name, sizeof name, "TROPHY_0%d", i % 3);
        resultsGrow(find(m_pack[i / 3], name), m_crownProgress[i]);
        if (m_crownProgress[i] >= 1.0f && !all) {
            playFightSound(141, i == 1 ? 0.1f : i == 2 ? 0.2f : 0.0f);
        }
        if (!all) {
            // One crown per update: the later ones wait until this one is full. The player's slots
            // come first, so the opponent's crowns follow.
            return false;
        }
    }
    if (m_ownCrowns == m_opponentCrowns) {
        // A draw has no winner mark to grow, so it starts at 1 and needs only the second half of
        // the step: after the first update of 0.1 the draw marks stand at 0.1.
        m_winnerProgress = std::max(m_winnerProgress, 1.0f);
    } else if (m_winnerSide < 0) {
        showWinner(true);
    }
    if (all) {
        m_winnerProgress = 2.0f;
    } else {
        m_winnerProgress += r;
    }
    if (m_winnerSide >= 0) {
        resultsGrow(find(m_pack[m_winnerSide], "WINNER"), std::min(m_winnerProgress, 1.0f));
    } else {
        // Nobody won: both placards say so, grown in the step's last part.
        for (f::UINode* pack : m_pack) {
            resultsGrow(find(pack, "DRAW"), std::min(m_winnerProgress - 1.0f, 1.0f));
        }
    }
    // The winner mark is full at 1; the way from 1 to 2 is a pause of a quarter second.
    return m_winnerProgress >= 2.0f;
}

// Call it only when the crowns differ: a draw would give side 1. Setting m_winnerSide also keeps
// stepCrowns from calling it again.
void StateGameResults::showWinner(bool withSound)
{
    m_winnerSide = m_ownCrowns > m_opponentCrowns ? 0 : 1;
    if (withSound) {
        playFightSound(m_winnerSide == 0 ? 37 : 35);
    }
}

bool StateGameResults::stepGold(float r, bool all)
{
    f::UINode* gold = node("GOLDNODE");
    // No gold can still lead here after a win; the limit text then takes the place of pile and
    // amount.
    const bool limit = m_rewards.gold < 1;
    if (!m_goldShown) {
        // The nodes are set up and the sound played on the first call only; later calls just grow
        // the pile or text.
        m_goldShown = true;
        show(gold, true);
        show(find(gold, "PILE"), !limit);
        show(find(gold, "GOLD_ICON"), !limit);
        show(find(gold, "TEXT"), !limit);
        show(find(gold, "TEXT_GOLD_LIMIT"), limit);
        if (!limit) {
            setText(find(gold, "TEXT"), "+" + std::to_string(m_rewards.gold));
            if (!all) {
                playFightSound(146);
            }
        }
    }
    m_goldProgress = all ? 1.0f : std::min(m_goldProgress + r, 1.0f);
    resultsScaleIn(find(gold, limit ? "TEXTNODE" : "PILE"), m_goldProgress);
    return m_goldProgress >= 1.0f;
}

// Sets up the chest node once, for stepChest to grow. Without a chest the full text is shown; the
// 3-D widget is made on first need and kept until exit() deletes it.
void StateGameResults::showChest(bool withSound)
{
    m_chestShown = true;
    f::UINode* chest = node("CHESTNODE");
    show(chest, true);
    show(find(chest, "TEXTNODE"), false);
    show(find(chest, "CHEST_FULL"), false);
    if (m_chestType < 0) {
        show(find(chest, "CHEST_FULL"), true);
        show(find(chest, "TEXTNODE"), true);
        setText(find(chest, "TEXT"), resultsText(562));
        if (withSound) {
            playFightSound(10);
        }
        return;
    }
    // The won chest turns in 3-D, drawn over the battle's depth.
    if (f::UINode* anchor = find(chest, "CHEST")) {
        if (m_chestWidget == nullptr) {
            m_chestWidget = UINodeItemChest::create(anchor, 8, m_chestType, 1, 0.0f);
        }
        m_chestWidget->setChestType(m_chestType);
        m_chestWidget->setProgress(false, 1.0f);
    }
    show(find(chest, "CHEST"), true);
    int32_t text = 0;
    int32_t sound = 0;
    if (resultsChestCue(m_chestType, text, sound)) {
        show(find(chest, "TEXTNODE"), true);
        setText(find(chest, "TEXT"), resultsText(text));
        if (withSound) {
            playFightSound(sound);
            // The bigger chests are worth asking for a rating (not when
            // tapped past).
            if (m_chestType == 4 || m_chestType == 6 || m_chestType == 7) {
                g_resultsRatingEvent = true;
            }
        }
    }
}

// Shows the chest on the first call and grows it over a quarter second. The node that grows
// matches showChest's choice: the text without a chest, otherwise the chest.
bool StateGameResults::stepChest(float r, bool all)
{
    if (!m_chestShown) {
        showChest(!all);
    }
    m_chestProgress = all ? 1.0f : std::min(m_chestProgress + r, 1.0f);
    f::UINode* chest = node("CHESTNODE");
    resultsScaleIn(find(chest, m_chestType < 0 ? "TEXTNODE" : "CHEST"), m_chestProgress);
    return m_chestProgress >= 1.0f;
}

// Picks the icon, and on request the text colour, by comparing a card's score with the player's
// average per owned card. In a match with aiProfile 1 the card is left as it is.
void StateGameResults::trophyIcon(f::UINode* card, int32_t value, bool withColour)
{
    const Match* m = match();
    if (m != nullptr && m->aiProfile == 1) {
        return;
    }
    int32_t average = 0;
    if (LogicHome* home = resultsHome()) {
        const int32_t owned = home->getSpellCount();
        const LogicClientAvatar* avatar = home->getAvatar();
        // Whole-number division: a score of 2500 over 30 cards gives 83. No cards or no avatar
        // gives 0, which also avoids dividing by zero.
        average = owned > 0 && avatar != nullptr ? avatar->getScore() / owned : 0;
    }
    f::UINode* icon = find(card, "TROPH_ICON");
    f::UINode* text = find(card, "TROPHIES");
    if (ClientHelpers::isWellBelowAverage(value, average)) {
        setFrame(icon, 78);
        if (withColour) {
            setColour(text, 0.25f, 1.0f, 0.0f, 1.0f);
        }
    } else if (ClientHelpers::isWellAboveAverage(value, average)) {
        setFrame(icon, 79);
        if (withColour) {
            setColour(text, 1.0f, 0.584f, 0.0f, 1.0f);
        }
    } else {
        setFrame(icon, 80);
        if (withColour) {
            setColour(text, 1.0f, 1.0f, 1.0f, 1.0f);
        }
    }
}

// Writes scores and changes onto the cards and plays the row in. After a quarter second it does
// all this in one call and reports completion, so the animations are started once.
bool StateGameResults::stepDeck(float t)
{
    const Match* m = match();
    // Ahead of the waiting time, so the tutorial hook runs on the first call of this phase.
    if (!m_tutorialHookRan && m != nullptr && LogicTutorialProgress::isBattleStep(m->aiProfile)) {
        m_tutorialHookRan = true;
        if (g_resultsTutorialHook != nullptr) {
            g_resultsTutorialHook(m->aiProfile, m_ownCrowns >= m_opponentCrowns);
        }
    }
    if (t < 0.25f) {
        return false;
    }
    LogicHome* home = resultsHome();
    for (int32_t i = 0; i < m_deckCount; ++i) {
        f::UINode* card = m_cardNodes[i];
        if (card == nullptr) {
            continue;
        }
        const int32_t unit = static_cast<int32_t>(card->userValue) - 1000;
        const LogicSpell* spell = home != nullptr ? home->getSpellByData(unit) : nullptr;
        const int32_t value = spell != nullptr ? spell->getScore() : 0;
        show(find(card, "XP_BG2"), false);
        show(find(card, "XP_BG"), true);
        f::UINode* text = find(card, "TROPHIES");
        show(text, true);
        // The score and its colour are a default; a matching entry in the rewards replaces them
        // below with the change.
        setText(text, std::to_string(value));
        trophyIcon(card, value, true);
        for (const ResultsCardChange& c : m_rewards.cards) {
            if (c.unitType != unit) {
                continue;
            }
            card->scale = 0.0f;
            // The card starts at scale 0 and update() grows it. The last argument differs per
            // slot, -1.0 for the first and -3.8 for the eighth, so the cards do not grow together.
            card->startScaleAnimation(2, 13, 0, 0.2f, 0.5f, 1.15f, 0.0f, -0.4f * static_cast<float>(i) - 1.0f);
            card->flags |= 0x80u;
            // Widened to 64 bits before abs, because the lowest 32-bit number has no positive
            // counterpart in 32 bits.
            const std::string magnitude = std::to_string(std::abs(static_cast<int64_t>(c.change)));
            if (c.change >= 1) {
                setText(text, signedChangeText(c.change, magnitude));
                setColour(text, 0.2f, 0.9f, 0.2f, 1.0f);
            } else if (c.change < 0) {
                setText(text, signedChangeText(c.change, magnitude));
                setColour(text, 0.95f, 0.2f, 0.2f, 1.0f);
            } else {
                setText(text, "0");
                setColour(text, 1.0f, 1.0f, 1.0f, 1.0f);
            }
            // A loss is added back before the comparison: a score of 95 with a change of -5 is
            // judged as 100. Without colour, so the green or red of the change stays.
            trophyIcon(card, c.change < 0 ? value - c.change : value, false);
            break;
        }
    }
    if (f::UIAnimList* list = uiAnimList()) {
        if (f::UINode* deck = node("DECK")) {
            list->play(deck, true, 0.0f);
        }
    }
    m_deckShown = true;
    return true;
}

// Waits until the cards have grown to full size, at least half a second, and may then open the
// trophy hint. With all set the growth is cut short and the cards jump to full size.
bool StateGameResults::stepDeckPop(float t, bool all)
{
    bool full = true;
    for (int32_t i = 0; i < m_deckCount; ++i) {
        f::UINode* card = m_cardNodes[i];
        if (card == nullptr) {
            continue;
        }
        if (all) {
            card->anim.phase = 0;
            card->scale = 1.0f;
        }
        const bool gains = static_cast<size_t>(i) < m_rewards.cards.size() && m_rewards.cards[i].change >= 1;
        if (card->scale > 0.75f && m_cardScaleSeen[i] <= 0.75f && gains && !all) {
            playFightSound(165);
        }
        // Keeps the largest size seen, so a card that swings back below 0.75 does not count as
        // crossing it again.
        m_cardScaleSeen[i] = std::max(m_cardScaleSeen[i], card->scale);
        full = full && card->scale >= 1.0f;
    }
    if (!all && (t < 0.5f || !full)) {
        return false;
    }
    // The trophy hint of the ladder's first battle sits on the sixth card:
    // with fewer cards there is no place for it.
    const Match* m = match();
    if (m != nullptr && m->aiProfile == 20 && m_deckCount >= 6 && m_cardNodes[5] != nullptr) {
        // The tip grows out of the card: the card draws after its neighbours.
        m_cardNodes[5]->bringToFront();
        openTooltip(find(m_cardNodes[5], "TROPHIES"), resultsText(581), 3, -36.0f, -30.0f);
    }
    return true;
}

// Shows the four-player bonus. The step is complete at once when there is none.
bool StateGameResults::stepBonus(float r)
{
    f::UINode* bonus = node("NODE2V2");
    if (m_rewards.bonus < 1) {
        return true;
    }
    // enter() hides this node, so its being hidden marks the first call; the text is set once.
    if (hidden(bonus)) {
        setText(find(find(bonus, "BONUSNODE"), "BONUS"), "+" + std::to_string(m_rewards.bonus));
        show(bonus, true);
    }
    m_bonusProgress = std::min(m_bonusProgress + r, 1.0f);
    resultsScaleIn(find(bonus, "BIGICON"), m_bonusProgress);
    return m_bonusProgress >= 1.0f;
}

// Shows one of the two button holders and grows it over a quarter second. The plain one serves
// replays, lost tutorial steps, challenges, four-player matches and a missing match, which is
// treated as mode 1.
void StateGameResults::stepButton(float t)
{
    const Match* m = match();
    const int32_t mode = m != nullptr ? m->mode : 1;
    const bool plain = m == nullptr || (m->aiProfile < 0 && mode == 2) || mode == 1 || mode == 3 ||
                       m->settings.playerCount == 4 || m_tutorialLost ||
                       (tutorialStep() && m_ownCrowns <= m_opponentCrowns) || m->settings.challengeParam >= 0;
    f::UINode* base = node("OK_BASE");
    f::UINode* squad = node("OK_SQUAD");
    show(plain ? base : squad, true);
    const float k = easingFunction(17)(std::min(4.0f * t, 1.0f), 0.0f, 1.0f, 0.3f);
    // Both holders get the size, though only the chosen one has been shown.
    for (f::UINode* n : {base, squad}) {
        if (n != nullptr) {
            n->scale = k;
        }
    }
}

// A tap finishes the current step and moves on. Phases not listed here ignore the tap, and so does
// a tutorial battle as a whole.
void StateGameResults::skip()
{
    if (tutorialStep()) {
        return;
    }
    switch (m_phase) {
        case 2: {
            const bool hadWinner = m_winnerSide >= 0;
            stepCrowns(0.0f, 0.0f, true);
            if (!hadWinner && m_ownCrowns != m_opponentCrowns && m_winnerSide < 0) {
                showWinner(true);
            }
            startPhase(nextPhase(2));
            break;
        }
        case 3:
            if (m_opponentBannerIn) {
                m_opponentBannerIn = false;
                m_bannerTimer = 0.0f;
                startPhase(nextPhase(3));
            }
            break;
        case 4:
        case 5: {
            stepGold(0.0f, true);
            int32_t next = nextPhase(m_phase);
            // From the gold a tap also finishes the chest, so one tap leads from phase 4 to the
            // deck in phase 6.
            if (m_phase == 4 && next == 5) {
                stepChest(0.0f, true);
                next = nextPhase(5);
            } else if (m_phase == 5) {
                stepChest(0.0f, true);
            }
            startPhase(next);
            break;
        }
        case 7:
            stepDeckPop(1.0f, true);
            startPhase(nextPhase(7));
            break;
        default:
            break;
    }
}

// Leaves the results for the loading state, from the OK button or a replay's emoji button.
void StateGameResults::onContinue()
{
    if (ClientLogic* logic = fightClientLogic()) {
        logic->destroyBattle();
    }
    // Read after destroyBattle, so null has to be expected; it is handled like a battle, not like
    // a replay.
    const Match* m = match();
    if (m == nullptr || m->mode != 3) {
        // The battle's gold flies in on the hub from the centre; its
        // trophies fly in when the next home shows them.
        ResourceFlyIn& fly = resourceFlyIn();
        fly.setSourceToCentre();
        if (m_rewards.gold > 0) {
            fly.add(1, m_rewards.gold, nullptr);
        }
    }
    StateGameLoading::setMode(m != nullptr && m->mode == 3 ? 3 : 1);
    // Takes out a loading state still on the stack before the new one is requested.
    f::StateMachine::removeFromStack(LoadingId, true);
    f::StateMachine::requestPush(LoadingId, 0);
}

void StateGameResults::onOkClick(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) {
        onContinue();
    }
}

void StateGameResults::onCardClick(f::UINode* sender, int32_t event, void*)
{
    // A node that buildDeckRow has not given a card stays below 1000 and is ignored.
    if (event == f::UIFunctorBase::Up && sender != nullptr && sender->userValue >= 1000) {
        // The panel shows the tapped card, not the last one prepared.
        StateMenuCardInfo::prepare(static_cast<int32_t>(sender->userValue - 1000), true);
        f::StateMachine::requestPush(CardInfoId, 1);
    }
}

void StateGameResults::onTrophyInfoClick(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) {
        showTrophyInfo();
    }
}

void StateGameResults::openTooltip(f::UINode* anchor, const std::string& text, int32_t side, float offsetX,
                                   float offsetY)
{
    // Only one tooltip id is kept, so the earlier tip has to go before its id is overwritten.
    closeTooltip();
    ToolTipParams params;
    params.side = side;
    params.offset[0] = offsetX;
    params.offset[1] = offsetY;
    params.closingMode = 2;  // the next tap closes it here, and is used up
    params.minimumTime = 0;
    m_tooltip = ToolTipManager::show(anchor, text, params);
}

void StateGameResults::closeTooltip()
{
    ToolTipManager::dismiss(m_tooltip);
    m_tooltip = 0;
}

// The manager can close a tip by itself, so the stored id is checked with it; 0 means none is
// showing.
int32_t StateGameResults::tooltip() const { return ToolTipManager::isShown(m_tooltip) ? m_tooltip : 0; }

void StateGameResults::showTrophyInfo()
{
    // Until the crowns start to appear a tap on the info does nothing; the text contains the
    // crowns.
    if (!m_ready) {
        return;
    }
    const std::string text =
        formatTrophyInfo(m_bannerRecord, m_scores.score, m_ownCrowns, m_opponentCrowns, nullptr);
    if (!text.empty()) {
        openTooltip(node("trophyinfo"), text, 4, 0.0f, 0.0f);
    }
}

void StateGameResults::touchDown(int32_t id, int32_t x, int32_t y, float pressure)
{
    // While the battle is still the picture, the results' nodes are not drawn and must not take a
    // touch.
    if (m_time < UnderlayTime) {
        return;
    }
    UIInput::touchDown(m_root, id, x, y, false, pressure);
}

void StateGameResults::touchMove(int32_t id, int32_t x, int32_t y, int32_t dx, int32_t dy, float pressure)
{
    UIInput::touchMove(id, x, y, dx, dy, pressure);
}

void StateGameResults::touchUp(int32_t id, int32_t x, int32_t y)
{
    // Passed on even during the underlay time, so a touch that began earlier can end. A touch used
    // by a node does not skip the sequence as well.
    if (UIInput::touchUp(id, x, y)) {
        return;
    }
    if (m_time >= UnderlayTime) {
        if (tooltip() != 0) {
            closeTooltip();  // a tap dismisses the tip before anything else
            return;
        }
        skip();
    }
}

// Draws the dark veil first and the nodes after it, so the veil dims the battle but not the
// results.
void StateGameResults::render()
{
    if (m_root == nullptr) {
        return;
    }
    f::Draw2D::begin(13, f::g_screenMetrics.uiScale);
    // The veil fades in during the fourth second: at 3.5 its alpha is 0.35, and from 4 on it stays
    // at 0.7.
    if (m_time > 3.0f) {
        const f::ScreenMetrics& screen = f::g_screenMetrics;
        f::Draw2D::drawRect(f::Vector3{screen.uiWidth * 0.5f, screen.uiHeight * 0.5f, 0.0f},
                            f::Size2{screen.uiWidth, screen.uiHeight},
                            f::Color{0.0f, 0.0f, 0.0f, 0.7f * std::min(m_time - 3.0f, 1.0f)});
    }
    if (m_time >= UnderlayTime) {
        f::UINode::render(m_root, f::Matrix4::identity(), 1.0f, 1.0f, 1.0f, 1.0f);
    }
    f::Draw2D::end();
}

void showResultsForBattle(Match* match, int32_t chestType, const LogicAddBattleRewardsCommand* data,
                          const ResultsScores* trophies)
{
    // Once: also when a fade toward them already runs (the connection's
    // fall-back took the battle's place first).
    if (match == nullptr || f::StateMachine::getState(StateGameResults::Id) == nullptr ||
        f::StateMachine::findInStack(StateGameResults::Id) >= 0 ||
        f::StateMachine::pendingId() == StateGameResults::Id) {
        return;
    }
    // The state is pushed before it gets its data; enter() leaves scores and rewards alone, so the
    // order does not lose them.
    f::StateMachine::push(StateGameResults::Id, 1);
    auto* results = dynamic_cast<StateGameResults*>(f::StateMachine::getState(StateGameResults::Id));
    if (results == nullptr) {
        return;  // a stand-in
    }
    if (data != nullptr) {
        results->setBattleData(*data, chestType);
    } else if (!results->hasBattleData()) {
        // The server's record, when it came first, is the battle's rewards.
        results->setRewards(ResultsRewards{}, chestType);
    }
    if (match->mode == 2) {
        // A local battle is its own server: its crowns are the result.
        int32_t scores[2] = {0, 0};
        if (StateProtoFootball* screen = battleScreen()) {
            screen->fillAiBattleResult(scores);
        }
        ResultsScores s;
        // The score and trophy changes are optional and stay at their defaults when the caller has
        // none.
        if (trophies != nullptr) {
            s.score = trophies->score;
            s.ownChange = trophies->ownChange;
            s.otherChange = trophies->otherChange;
        }
        s.ownCrowns = scores[0];
        s.opponentCrowns = scores[1];
        s.lastTick = match->tick;
        results->setBattleResult(s);
    }
}

// Must run before the results are shown: showResultsForBattle gives up if the state machine knows
// no state under this id.
void registerResultsStates()
{
    setStateFactory(StateGameResults::Id, &createResultsState);
    registerTutorialStates();
}

}  // namespace kv
