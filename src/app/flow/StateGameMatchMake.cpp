/*
 * Runs the match search screen, from the request to the server up to the battle or the way back to
 * the hub. open() stores the mode and game type and pushes the state; enter() builds the view from
 * them, and update() sends the request once the panels have slid in. Server answers arrive in
 * matchMakeDirectCallback(), which sets m_status, and update() acts on that status in later
 * frames. Static entry points reach the state through g_matchMakeState and share the home-stopped
 * and leaving flags with it.
 */
#include "app/flow/StateGameMatchMake.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "app/flow/FlowServices.h"
#include "app/flow/FlowUi.h"
#include "app/save/LocalSave.h"
#include "app/states/StateRegistry.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UINode.h"
#include "engine/ui/UIWidgets.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"
#include "foundation/system/AppError.h"
#include "menus/cards/StateMenuCardInfo.h"
#include "menus/hub/StateMain.h"
#include "screens/UICard.h"

namespace kv {

namespace {

constexpr int32_t kMatchTextEstimateUnit = 1149;
constexpr int32_t kMatchTextTeamLeft = 1882;
constexpr int32_t kMatchTextClanNotice8 = 1883;
constexpr int32_t kMatchTextClanNotice9 = 1884;
constexpr int32_t kMatchTextMembersOnline = 1885;
constexpr int32_t kMatchTextOpponentLeft = 986;
constexpr int32_t kMatchTextOpponentRejoined = 987;
constexpr int32_t kMatchSoundBack = 166;
constexpr int32_t kMatchSoundCrown = 106;

// The instance the static entry points work on; they check for null because they can be called
// when no such state exists.
StateGameMatchMake* g_matchMakeState = nullptr;
// Mode and game type are kept outside the instance because open() sets them before the push and
// enter() reads them later.
int32_t g_matchModeId = 0;
int32_t g_matchGameType = -1;
// True after the home logic was stopped. leave() then has to go home through the services instead
// of popping the state.
bool g_matchHomeLogicStopped = false;
// Guards leave() against running twice for one search. It has to be cleared for a new search, or
// that one could not be left.
bool g_matchLeaving = false;

std::string matchText(int32_t index) { return Localization::getTextByIndex(index).c_str(); }

// The state can be in the stack but covered, for example by the card panel; callers use this to
// act only while it is in front.
bool matchMakeOnTop() { return f::StateMachine::topStateId() == StateGameMatchMake::Id; }

uint32_t matchRandomThunk(void* self)
{
    // xorshift: the tips need variety, not quality.
    auto* state = static_cast<uint32_t*>(self);
    uint32_t x = *state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    *state = x != 0 ? x : 0x9E3779B9u;
    // Dropping one bit keeps the result below 2^31, so it stays non-negative when cast to int32_t.
    return *state >> 1;
}

}  // namespace

StateGameMatchMake::StateGameMatchMake() { g_matchMakeState = this; }

StateGameMatchMake::~StateGameMatchMake()
{
    // Another listener may have been set since, and that one must stay.
    if (th::MatchMake::getListener() == this) {
        th::MatchMake::setListener(nullptr);
    }
    // The cards hang in the tree of m_root, so they are released while that tree still exists.
    releaseCards();
    delete m_root;
    delete m_templates;
    // A newer instance may have taken the pointer over; only the own entry is cleared.
    if (g_matchMakeState == this) {
        g_matchMakeState = nullptr;
    }
}

// ---- process-wide entry points -------------------------------------------

void StateGameMatchMake::open(int32_t modeId, int32_t gameType)
{
    g_matchModeId = modeId;
    g_matchGameType = gameType;
    g_matchHomeLogicStopped = false;
    // A search cancelled before must not block leaving this one.
    g_matchLeaving = false;
    if (g_matchMakeState != nullptr) {
        g_matchMakeState->m_status = Searching;
    }
    f::StateMachine::push(Id, 0);
}

bool StateGameMatchMake::homeLogicStopped() { return g_matchHomeLogicStopped; }
bool StateGameMatchMake::leavingFlag() { return g_matchLeaving; }
int32_t StateGameMatchMake::requestedGameType() { return g_matchGameType; }

void StateGameMatchMake::onTeamMateJoined()
{
    // A mate in the team lights the first crown and takes the back button away.
    if (g_matchMakeState == nullptr) {
        return;
    }
    g_matchMakeState->lightCrown(1);
    flowui::setVisible(g_matchMakeState->m_back, false);
}

void StateGameMatchMake::setMembersOnline(int32_t count)
{
    // The line is shown only for game types 3 and 5, so for other searches the count is dropped
    // here.
    if (g_matchMakeState == nullptr || !flowui::isVisible(g_matchMakeState->m_clanOnline)) {
        return;
    }
    std::string text = matchText(kMatchTextMembersOnline);
    const std::string tag = "<count>";
    const size_t at = text.find(tag);
    if (at != std::string::npos) {
        // One is taken off the count and the result kept at zero or more: 5 shows 4, and 0 shows
        // 0. A text without the tag is shown unchanged.
        text.replace(at, tag.size(), std::to_string(std::max(count - 1, 0)));
    }
    flowui::setText(g_matchMakeState->m_clanOnline, text);
}

void StateGameMatchMake::leaveForClanNotice(int32_t variant)
{
    if (g_matchMakeState != nullptr && matchMakeOnTop()) {
        // Variant 9 has its own text and any other value uses that of 8. Passing a text also keeps
        // leave() from showing its default team message.
        g_matchMakeState->leave(matchText(variant == 9 ? kMatchTextClanNotice9 : kMatchTextClanNotice8));
    }
}

void StateGameMatchMake::onEnterBackground()
{
    // m_started is 1 from the start of the search until a match is found, when it becomes 2. So a
    // search is cut off in the background, but a match already found is not.
    if (g_matchMakeState != nullptr && matchMakeOnTop() && g_matchMakeState->m_started == 1) {
        flowServices().reportEvent("Matchmake Force Cancel Disconnect", "");
        flowServices().dropConnection();
    }
}

void StateGameMatchMake::stopHomeLogic()
{
    flowServices().stopHomeLogic();
    // Remembered for leave(), which chooses its way out by this flag.
    g_matchHomeLogicStopped = true;
}

void StateGameMatchMake::onMatchFound()
{
    FlowServices& services = flowServices();
    // From here the battle takes over, so a later leave() must not try to go home for this search.
    g_matchHomeLogicStopped = false;
    if (g_matchGameType == 5) {
        services.clearSelectedSocialEntry();
    }
    // A battle screen already in the stack means the battle exists; creating another would replace
    // it under the running screen.
    if (f::StateMachine::findInStack(BattleScreenId) >= 0) {
        return;
    }
    // replace() below swaps the top state. The card panel may lie over the search and has to go
    // first, or it would be replaced and the search would stay in the stack.
    if (f::StateMachine::topStateId() == CardInfoId) {
        f::StateMachine::pop();
    }
    services.resetBattleVisuals();
    services.createBattle();
    // The battle takes the place of the search, so leaving it does not lead back here. The
    // pre-match state then goes on top of the battle.
    f::StateMachine::replace(BattleScreenId);
    f::StateMachine::push(PreMatchId, 1);
}

// ---- slots ----------------------------------------------------------------

void StateGameMatchMake::load()
{
    // The two root nodes outlive unload(), which empties them, so a second load() only fills them
    // again.
    if (m_root == nullptr) {
        m_root = flowui::makeScreenRoot();
        setRootNode(m_root);
        m_templates = new f::UINode();
    }
    // Taken again on each load, since a root that was kept still has the size from its creation.
    m_root->w = f::g_screenMetrics.uiWidth;
    m_root->h = f::g_screenMetrics.uiHeight;
    flowui::loadLayout(m_root, "/ui/game/matchMake.txt");
    flowui::loadLayout(m_root, "/ui/game/squad.txt");
    flowui::loadLayout(m_root, "/ui/game/squadSurvival.txt");
    // The card layout goes under its own root, which is not drawn; buildCards() clones from it.
    flowui::loadLayout(m_templates, "/ui/menu/card/card.txt");
    bindNodes();
    if (m_back != nullptr) {
        m_back->setListener(new f::UIFunctor<StateGameMatchMake>(this, &StateGameMatchMake::onBackTapped));
    }
    if (m_squadTrophies != nullptr) {
        m_squadTrophies->setListener(
            new f::UIFunctor<StateGameMatchMake>(this, &StateGameMatchMake::onTrophiesTapped));
    }
    if (m_bubble != nullptr) {
        // showNextTip() resizes the bubble for each text, so the layout's own place and size are
        // kept as the base for the next one.
        m_bubbleRest[0] = m_bubble->x;
        m_bubbleRest[1] = m_bubble->y;
        m_bubbleRest[2] = m_bubble->w;
        m_bubbleRest[3] = m_bubble->h;
    }
    // Setting the lowest bit keeps the seed from being zero.
    m_random = static_cast<uint32_t>(std::time(nullptr)) | 1u;
    g_matchLeaving = false;
}

void StateGameMatchMake::bindNodes()
{
    const f::UINode* r = m_root;
    m_base = flowui::bind(r, "BASE");
    m_deck = flowui::bind(r, "DECK");
    m_oneVsOne = flowui::bind(r, "ONE_VS_ONE");
    m_twoVsTwo = flowui::bind(r, "TWO_VS_TWO");
    m_bubble = flowui::bind(r, "BUBBLE");
    m_bubbleText = flowui::bind(r, "BUBBLE_TEXT");
    m_back = flowui::bind(r, "BACK");
    m_icoBack = flowui::bind(r, "ICO_BACK");
    m_icoGear = flowui::bind(r, "ICO_GEAR");
    // ESTIMATE and TIME are looked up inside both panels, so the search starts at the panel and
    // not at the root. Index 0 is the one-on-one panel and 1 the team panel, the same order
    // update() uses.
    m_estimateNode[0] = flowui::bind(m_oneVsOne, "ESTIMATE");
    m_timeNode[0] = flowui::bind(m_oneVsOne, "TIME");
    m_estimateNode[1] = flowui::bind(m_twoVsTwo, "ESTIMATE");
    m_timeNode[1] = flowui::bind(m_twoVsTwo, "TIME");
    m_squadTrophies = flowui::bind(r, "SQUAD_TROPHIES");
    m_trophyIcon = flowui::bind(r, "TROPHY_ICON");
    m_clanOnline = flowui::bind(r, "CLAN_M_ONLINE");
    for (int32_t i = 0; i < 4; ++i) {
        const std::string name = "CROWN" + std::to_string(i);
        m_crown[i] = flowui::bind(r, name.c_str());
    }
    m_survivalBase = flowui::bind(r, "SURVIVAL_BASE");
    m_cardsNode = flowui::bind(m_survivalBase, "CARDS_NODE");
    for (int32_t i = 0; i < 8; ++i) {
        const std::string name = "CARDNODE" + std::to_string(i);
        m_cardNode[i] = flowui::bind(r, name.c_str());
    }
    m_squadXp = flowui::bind(r, "SQUAD_XP");
    m_squad = flowui::bind(r, "SQUAD");
    m_myParty = flowui::bind(r, "MY_PARTY");
    m_totalImg = flowui::bind(r, "TOTALIMG");
    m_totalTrophies = flowui::bind(r, "TOTALTROPHIES");
    // The first node of the card layout serves as the template. If the layout did not load it is
    // null, and buildCards() then makes nothing.
    m_cardTemplate = m_templates->getChildren().empty() ? nullptr : m_templates->getChildren().front();
}

void StateGameMatchMake::unload()
{
    // m_cards points into the tree emptied below, so it is dealt with first.
    releaseCards();
    if (m_root != nullptr) {
        m_root->removeAllChildren(true, true);
    }
    if (m_templates != nullptr) {
        m_templates->removeAllChildren(true, true);
    }
    // The pointers lead to nodes that are gone now. The object lives on and the static entry
    // points can still reach it, so they must read null and not an old address.
    m_base = m_deck = m_oneVsOne = m_twoVsTwo = m_bubble = m_bubbleText = nullptr;
    m_back = m_icoBack = m_icoGear = m_squadTrophies = m_trophyIcon = m_clanOnline = nullptr;
    m_survivalBase = m_cardsNode = m_squadXp = m_squad = m_myParty = m_totalImg = m_totalTrophies = nullptr;
    m_cardTemplate = nullptr;
    std::fill(std::begin(m_estimateNode), std::end(m_estimateNode), nullptr);
    std::fill(std::begin(m_timeNode), std::end(m_timeNode), nullptr);
    std::fill(std::begin(m_crown), std::end(m_crown), nullptr);
    std::fill(std::begin(m_cardNode), std::end(m_cardNode), nullptr);
}

void StateGameMatchMake::enter(bool resumed)
{
    FlowServices& services = flowServices();
    services.reportActiveState("MatchMake");
    // Coming back from a state on top, such as the card panel, must not restart the search or its
    // timers.
    if (resumed) {
        return;
    }
    th::MatchMake::setListener(this);
    g_matchLeaving = false;
    m_started = 0;
    m_status = -1;
    m_searchTime = 0.0f;
    m_tipTime = 0.0f;
    m_estimate = 0.0f;
    // The upper limit for modes without a trophy guess; game type 0 replaces it at the end of this
    // method.
    m_maxEstimate = 30;
    m_estimateShown = false;
    m_hasTrophyEstimate = false;
    m_trophyEstimate = 0;
    m_leaveTimer = 0.0f;
    m_overlayAlpha = 0.0f;
    m_crownAnim = false;
    m_crownsLit = 0;
    m_tips.reset();

    const int32_t kind = services.matchKind(g_matchModeId);
    const std::vector<int32_t> deck = services.deckCards();
    // Survival shows at most four cards of its own, and its tips are drawn from these and not from
    // the deck.
    std::vector<int32_t> survival;
    if (kind == 2) {
        for (int32_t card : services.survivalCards(g_matchModeId)) {
            if (card >= 0 && survival.size() < 4) {
                survival.push_back(card);
            }
        }
    }
    m_tipCards = kind == 2 ? survival : deck;

    flowui::setVisible(m_bubble, false);
    // Needs m_tipCards, the reset picker and the cleared search time, so it comes after them.
    showNextTip();
    flowui::setVisible(m_icoBack, true);
    flowui::setVisible(m_icoGear, false);
    flowui::setVisible(m_back, true);

    releaseCards();
    // Deck cards go one to a node, so slot i stays with CARDNODE i even if an earlier slot is
    // empty; buildCards() skips negative ids.
    for (size_t i = 0; i < deck.size() && i < 8; ++i) {
        std::vector<int32_t> one{deck[i]};
        buildCards(m_cardNode[i], one, false);
    }
    flowui::setText(m_squadXp, flowui::groupDigits(services.deckScore()));
    const FlowServices::SquadLook look = services.squadLook();
    if (m_squadXp != nullptr) {
        m_squadXp->r = look.scoreColour[0];
        m_squadXp->g = look.scoreColour[1];
        m_squadXp->b = look.scoreColour[2];
        m_squadXp->a = look.scoreColour[3];
    }
    // Frame 0 means no special icon, so the layout's own picture stays.
    if (auto* icon = dynamic_cast<f::UINodeItemSprite*>(m_trophyIcon); icon != nullptr && look.trophyFrame != 0) {
        icon->setAtlas(f::Ui::findAtlas("UI"), look.trophyFrame);
    }

    if (kind == 1) {
        flowui::setVisible(m_twoVsTwo, true);
        flowui::setVisible(m_myParty, true);
        flowui::setVisible(m_oneVsOne, false);
        flowui::setVisible(m_squad, false);
        flowui::setVisible(m_squadTrophies, false);
        flowui::setVisible(m_clanOnline, false);
        if (g_matchGameType >= 3 && g_matchGameType <= 5) {
            // Crowns 1 to 3 start dimmed and lightCrown() brings them to full colour. Crown 0 is
            // not touched and keeps its layout colour.
            for (int32_t i = 1; i < 4; ++i) {
                if (m_crown[i] != nullptr) {
                    m_crown[i]->r = m_crown[i]->g = m_crown[i]->b = 0.3f;
                }
            }
            m_crownState = 1;
            m_crownTimer = 0.0f;
            // Drawn once per search, so the moments at which crowns 2 and 3 light differ between
            // searches.
            m_thresholds = matchflow::crownThresholds(nextRandom());
            services.setTeamWaitingMode();
            if (g_matchGameType == 3 || g_matchGameType == 5) {
                flowui::setVisible(m_clanOnline, true);
            }
        }
    } else {
        flowui::setVisible(m_oneVsOne, true);
        flowui::setVisible(m_squad, true);
        flowui::setVisible(m_twoVsTwo, false);
        flowui::setVisible(m_myParty, false);
        flowui::setVisible(m_squadTrophies, true);
        flowui::setVisible(m_totalImg, true);
        flowui::setVisible(m_totalTrophies, true);
        flowui::setText(m_totalTrophies, flowui::groupDigits(services.combinedTrophies()));
    }
    if (f::UIAnimList* anims = uiAnimList()) {
        // The panels slide in from below. update() watches m_base and holds the search request
        // back until it has arrived.
        for (f::UINode* node : {m_base, m_deck, m_survivalBase}) {
            if (node != nullptr) {
                anims->add(node, f::UIAnimList::SlideBottom, true, 0.0f);
                anims->play(node, true, 0.0f);
            }
        }
    }
    flowui::setVisible(m_deck, true);
    flowui::setVisible(m_survivalBase, false);
    // Survival first went through the one-on-one branch above, and this block changes what
    // differs: its own cards replace the deck and the trophy total is hidden. It has to stay after
    // the lines that show those nodes.
    if (kind == 2) {
        if (m_totalImg != nullptr) {
            m_totalImg->x = 0.0f;
        }
        flowui::setVisible(m_totalTrophies, false);
        flowui::setVisible(m_deck, false);
        flowui::setVisible(m_survivalBase, true);
        buildCards(m_cardsNode, survival, true);
    }

    if (g_matchGameType == 0) {
        m_trophyEstimate = matchflow::trophyEstimateSeconds(services.trophies());
        m_hasTrophyEstimate = true;
        // The guess is also the limit, so the estimate starts at or below it and restarts from it:
        // with 500 trophies that is 7 seconds.
        m_maxEstimate = m_trophyEstimate;
    }
}

void StateGameMatchMake::exit(bool removed)
{
    // Being covered by another state is not an end; the cards and animations are still needed on
    // return.
    if (!removed) {
        return;
    }
    releaseCards();
    if (f::UIAnimList* anims = uiAnimList()) {
        for (f::UINode* node : {m_bubble, m_base, m_deck, m_survivalBase}) {
            if (node != nullptr) {
                // The animation list is shared and holds these nodes by pointer, so they are taken
                // out when the state goes.
                anims->remove(node, true);
            }
        }
    }
}

void StateGameMatchMake::buildCards(f::UINode* parent, const std::vector<int32_t>& cards, bool sideBySide)
{
    if (parent == nullptr || m_cardTemplate == nullptr) {
        return;
    }
    const float width = m_cardTemplate->w;
    int32_t placed = 0;
    for (int32_t card : cards) {
        if (card < 0) {
            continue;
        }
        f::UINode* widget = m_cardTemplate->clone();
        // The squad's cards: picture, rarity, name, mana and level only.
        UICard::Options options;
        options.flags = UICard::NotNew | UICard::NoProgress | UICard::NoExperience | UICard::NoAchievement |
                        UICard::ScoreLook;
        UICard::setupCard(card, widget, nullptr, options);
        // onCardTapped() takes values from 1000 up as cards and subtracts the same offset, so card
        // 7 is stored as 1007 and card 0 still counts as a card.
        widget->userValue = static_cast<uint64_t>(card) + 1000u;
        widget->flags |= f::UINode::Touchable;
        widget->setListener(new f::UIFunctor<StateGameMatchMake>(this, &StateGameMatchMake::onCardTapped));
        if (sideBySide) {
            // Positions are centres: with a width of 100 two cards stand at 50 and 150, and the
            // parent becomes 200 wide. Counting only placed cards leaves no gap for a skipped id.
            widget->x = width * 0.5f + width * static_cast<float>(placed);
        }
        parent->addChild(widget);
        // Kept in a list as well, so releaseCards() can delete the widgets without searching the
        // tree.
        m_cards.push_back(widget);
        ++placed;
    }
    if (sideBySide) {
        parent->w = width * static_cast<float>(placed);
    }
}

void StateGameMatchMake::releaseCards()
{
    for (f::UINode* card : m_cards) {
        f::UINode::deleteTree(card);
    }
    m_cards.clear();
}

void StateGameMatchMake::onCardTapped(f::UINode* sender, int32_t event, void*)
{
    // Cards open only while the status is below HomeLogicStopped, so this test depends on the
    // order of the status values.
    if (event == f::UIFunctorBase::Up && sender != nullptr && sender->userValue >= 1000 &&
        m_status < HomeLogicStopped && !f::StateMachine::isTransitioning()) {
        // The panel shows the tapped card, not the last one prepared.
        StateMenuCardInfo::prepare(static_cast<int32_t>(sender->userValue - 1000), true);
        f::StateMachine::requestPush(CardInfoId, 1);
    }
}

void StateGameMatchMake::onTrophiesTapped(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) {
        flowServices().showTooltip("SQUAD_TROPHIES", m_squadTrophies);
    }
}

void StateGameMatchMake::onBackTapped(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) {
        onBack();
    }
}

uint32_t StateGameMatchMake::nextRandom() { return matchRandomThunk(&m_random); }

void StateGameMatchMake::showNextTip()
{
    const int32_t kind = flowServices().matchKind(g_matchModeId);
    const int32_t tipKind = kind == 1 ? matchflow::TipPicker::Team
                                      : (kind == 2 ? matchflow::TipPicker::Survival : matchflow::TipPicker::OneOnOne);
    m_tipId = m_tips.next(tipKind, matchRandomThunk, &m_random, m_tipCards);
    // Restarts the interval, so a tip asked for by a tap also stays for the full time.
    m_tipTime = m_searchTime;
    if (m_bubble == nullptr || m_bubbleText == nullptr) {
        return;
    }
    float textW = 0.0f;
    float textH = m_bubbleText->h;
    const std::string text = Localization::getText(m_tipId.c_str());
    if (auto* area = dynamic_cast<f::UINodeItemTextArea*>(m_bubbleText)) {
        // The text wraps inside the bubble's rest width, so a long
        // translation grows the bubble downwards only.
        area->w = std::max(m_bubbleRest[2] - 70.0f, 120.0f);
        textW = area->setText(text);
        textH = area->h;
        // The lines keep their breaks; the node narrows to them so that it
        // centres in the bubble.
        area->w = std::max(textW, 1.0f);
    } else {
        flowui::setText(m_bubbleText, text);
        if (auto* item = dynamic_cast<f::UINodeItemText*>(m_bubbleText)) {
            textW = item->getTextWidth();
        }
    }
    // The margin taken off before wrapping is added again: a text 200 wide makes a bubble of 270,
    // and short texts get at least 190.
    m_bubble->w = std::max(textW + 70.0f, 190.0f);
    m_bubble->h = std::max(textH + 50.0f, 100.0f);
    m_bubble->x = m_bubbleRest[0];
    m_bubble->y = m_bubbleRest[1];
    m_bubbleText->x = -26.0f;
    flowui::setVisible(m_bubble, true);
    if (f::UIAnimList* anims = uiAnimList()) {
        // Added once and then only replayed, so repeated tips do not pile up entries for the same
        // node.
        if (!anims->contains(m_bubble)) {
            anims->add(m_bubble, f::UIAnimList::Fade, true, 0.0f);
        }
        anims->play(m_bubble, true, 0.0f);
    }
}

void StateGameMatchMake::lightCrown(int32_t crown)
{
    // Crowns 1-3 light once each per search.
    if (crown < 1 || crown > 3 || crown <= m_crownsLit) {
        return;
    }
    // Also lights skipped crowns: a call with 3 after only crown 1 lights 2 and 3, with a sound
    // for both.
    for (int32_t k = m_crownsLit + 1; k <= crown; ++k) {
        if (m_crown[k] != nullptr) {
            m_crown[k]->r = m_crown[k]->g = m_crown[k]->b = 1.0f;
        }
        flowServices().playSound(kMatchSoundCrown);
    }
    m_crownsLit = crown;
}

void StateGameMatchMake::update(float dt)
{
    FlowServices& services = flowServices();
    // The hub's arena the battle request kept keeps moving, its blur fading.
    if (StateMain* hub = StateMain::instance()) {
        hub->updateBackground(false, dt);
    }
    if (f::UIAnimList* anims = uiAnimList()) {
        anims->update(dt);
    }
    m_pulse += 1.5f * dt;
    if (m_pulse > 3.0f) {
        m_pulse -= 3.0f;
    }
    if (flowui::isVisible(m_icoGear)) {
        m_icoGear->rotation += 4.0f * dt;
    }
    if (m_crownAnim) {
        m_crownTimer += dt;
        if (m_crownTimer <= 1.0f) {
            const float at[4] = {0.0f, 0.0f, m_thresholds.second, m_thresholds.third};
            // The bound on m_crownState is tested first because it indexes at[]. With thresholds
            // 0.4 and 0.7, a frame that moves the timer from 0.3 to 0.75 lights both crowns.
            while (m_crownState <= 3 && m_crownTimer >= at[m_crownState]) {
                lightCrown(m_crownState);
                ++m_crownState;
            }
        }
        if (m_crownState > 3) {
            m_crownAnim = false;
        }
    }
    m_searchTime += dt;
    if (m_searchTime > m_tipTime + TipSeconds) {
        showNextTip();
    }
    const int32_t active = flowServices().matchKind(g_matchModeId) == 1 ? 1 : 0;
    if (m_estimateShown) {
        // The fraction is cut off, so 6.9 is shown as 6.
        const int32_t seconds = static_cast<int32_t>(m_estimate);
        flowui::setText(m_estimateNode[active], std::to_string(seconds) + " " + matchText(kMatchTextEstimateUnit));
        for (int32_t i = 0; i < 2; ++i) {
            flowui::setVisible(m_estimateNode[i], true);
            flowui::setVisible(m_timeNode[i], true);
        }
        m_estimate -= dt;
        // The server has sent no match within the estimate, so the countdown starts over from the
        // maximum instead of going negative.
        if (m_estimate < 0.0f) {
            m_estimate = static_cast<float>(m_maxEstimate);
        }
    } else {
        for (int32_t i = 0; i < 2; ++i) {
            flowui::setVisible(m_estimateNode[i], false);
            flowui::setVisible(m_timeNode[i], false);
        }
    }
    // Clocks and animations above go on during a transition; the search request and the timed
    // leave below wait for its end.
    if (f::StateMachine::isTransitioning()) {
        return;
    }
    if (m_started == 0) {
        f::UIAnimList* anims = uiAnimList();
        // A missing node or animation list counts as shown, so the search still starts without the
        // slide.
        const bool shown = m_base == nullptr || anims == nullptr || !anims->contains(m_base) ||
                           (anims->getDirection(m_base) == 0 && anims->getVisibility(m_base) >= 1.0f);
        if (shown) {
            m_started = 1;
            // For type 5 no request goes out from here; m_started still becomes 1, so the block
            // runs once.
            if (g_matchGameType != 5) {
                services.startMatchmaking(g_matchModeId);
            }
        }
    }
    switch (m_status) {
        case FailedCode3:
        case Failed:
            // The player sees the failure for FailureLeaveSeconds before the screen goes. leave()
            // changes the status, so this case does not run again.
            m_leaveTimer += dt;
            if (m_leaveTimer >= FailureLeaveSeconds) {
                m_leaveTimer = 0.0f;
                leave("");
            }
            break;
        case HomeLogicStopped:
            m_leaveTimer += dt;
            if (m_leaveTimer > 3.0f) {
                m_leaveTimer -= 3.0f;
            }
            break;
        default:
            m_overlayAlpha = 0.0f;
            break;
    }
}

void StateGameMatchMake::render()
{
    if (StateMain* hub = StateMain::instance()) {
        hub->renderBackground();
    }
    flowui::drawTree(m_root);
    if (m_overlayAlpha > 0.0f) {
        const float w = f::g_screenMetrics.uiWidth;
        const float h = f::g_screenMetrics.uiHeight;
        f::Draw2D::begin(13, f::g_screenMetrics.uiScale);
        f::Draw2D::drawRect(f::Vector3{w * 0.5f, h * 0.5f, 0.0f}, f::Size2{w, h}, f::Color{0, 0, 0, m_overlayAlpha});
        f::Draw2D::end();
    }
}

void StateGameMatchMake::onBack()
{
    // The back icon doubles as the mark that no cancel was asked for yet. The first press swaps it
    // for the turning gear, and further presses end here.
    if (!flowui::isVisible(m_icoBack)) {
        return;
    }
    flowServices().playSound(kMatchSoundBack);
    flowui::setVisible(m_icoBack, false);
    flowui::setVisible(m_icoGear, true);
    // A search not asked for yet never is: a start after the cancel would
    // make a battle the player left.
    if (m_started == 0) {
        m_started = 1;
    }
    // After either status there is nothing left to call off. The state itself stays open, since
    // this method asks only for the cancel and does not pop.
    if (m_status != Cancelled && m_status != Found) {
        cancel();
    }
}

void StateGameMatchMake::cancel()
{
    // A type 5 search is a team challenge and was not begun by startMatchmaking(), so it needs its
    // own cancel call.
    if (g_matchGameType == 5) {
        flowServices().cancelTeamChallenge();
    } else {
        flowServices().cancelMatchmaking();
    }
}

void StateGameMatchMake::touchDown(int32_t id, int32_t x, int32_t y, float pressure)
{
    UIInput::touchDown(m_root, id, x, y, false, pressure);
}

void StateGameMatchMake::touchUp(int32_t id, int32_t x, int32_t y)
{
    // A release that no part of the interface took counts as a tap on the background and brings
    // the next tip.
    if (!UIInput::touchUp(id, x, y)) {
        showNextTip();
    }
}

void StateGameMatchMake::touchMove(int32_t id, int32_t x, int32_t y, int32_t dx, int32_t dy, float pressure)
{
    UIInput::touchMove(id, x, y, dx, dy, pressure);
}

// The screen works from the direct codes alone and needs nothing from these messages.
void StateGameMatchMake::matchMakeDataReceived(int32_t, QuillonMessage*, void*) {}

void StateGameMatchMake::matchMakeDirectCallback(int32_t code, int32_t value, int32_t extra)
{
    FlowServices& services = flowServices();
    switch (code) {
        case 0: {
            // With 500 trophies the guess and limit are 7. The first answer meets m_estimate 0, so
            // a server value of 5 is not below it and 7 is shown; at 6.2 left, a later 5 is taken.
            // Without a guess, 45 becomes 30 and 0 becomes 2.
            const int32_t shown = matchflow::combineEstimate(m_hasTrophyEstimate, m_trophyEstimate, value, m_estimate,
                                                             m_maxEstimate);
            m_estimate = static_cast<float>(shown);
            m_estimateShown = true;
            m_status = InfoReceived;
            services.reportEvent("Matchmake started", std::string(matchflow::gameTypeName(extra)) + " " +
                                                          std::to_string(shown) + " " +
                                                          std::to_string(m_trophyEstimate));
            break;
        }
        case 1:
            m_status = FailedCode1;
            break;
        case 3:
            m_status = FailedCode3;
            break;
        case 2:
            m_status = HomeLogicStopped;
            // Also sets the flag that makes a later leave() go home through the services.
            stopHomeLogic();
            break;
        case 4:
            m_status = Cancelled;
            // Undoes the mark of code 2, so leave() pops the state in the usual way again.
            g_matchHomeLogicStopped = false;
            if (g_matchGameType >= 3 && g_matchGameType <= 5) {
                // Crown 1 lights at once, and update() takes over from crown 2 with the timer at
                // zero.
                m_crownAnim = true;
                m_crownTimer = 0.0f;
                lightCrown(1);
                m_crownState = 2;
            }
            break;
        case 5:
            m_status = Found;
            // Set before the state changes below, so going to the background from now on no longer
            // drops the connection.
            m_started = 2;
            // Vibration and reports belong to a visible search screen. The check has to come
            // before onMatchFound(), which replaces this state, while that call itself runs in
            // either case.
            if (matchMakeOnTop()) {
                if (m_searchTime > 5.0f && localData().vibration != 0) {
                    services.vibrate();
                }
                if (services.battleCount() == services.tutorialBattleCount()) {
                    services.reportPushNotificationsEnabled();
                }
                services.reportEvent("Match found", std::string(matchflow::gameTypeName(g_matchGameType)) + " " +
                                                        std::to_string(static_cast<int32_t>(m_searchTime)));
            }
            onMatchFound();
            g_matchLeaving = false;
            break;
        case 6:
            // A failure that arrives late must not undo a cancel or a found match and start the
            // timed leave.
            if (m_status != Cancelled && m_status != Found) {
                m_status = Failed;
            }
            break;
        // Has its own empty case so that it does not end up in the debug note below.
        case 7:
            break;
        case 8:
            // Value 1 means the opponent is back and 0 that they left; other values are ignored.
            if (value == 1) {
                services.showToast(matchText(kMatchTextOpponentRejoined), 0);
                services.reportEvent("Opponent rejoined", "");
            } else if (value == 0) {
                services.showToast(matchText(kMatchTextOpponentLeft), 0);
                services.reportEvent("Opponent left", "");
            }
            break;
        default: {
            char note[64];
            std::snprintf(note, sizeof note, "MATCHMAKE DIRECT CB NOT HANDLED: %d\n", code);
            f::AppError::instance().addMessage(f::AppError::KindDebug, note);
            break;
        }
    }
}

void StateGameMatchMake::leave(const std::string& text)
{
    // Several callers can ask to leave, and a second pass would pop one state too many and show
    // the message twice.
    if (g_matchLeaving) {
        return;
    }
    g_matchLeaving = true;
    FlowServices& services = flowServices();
    // With the home logic stopped the state is not popped here; going home is left to the
    // services. Both flags are cleared because this way out is complete.
    if (g_matchHomeLogicStopped) {
        services.goHomeAfterMatchmaking();
        g_matchHomeLogicStopped = false;
        g_matchLeaving = false;
        m_status = LeftAfterHomeStop;
        return;
    }
    m_status = Leaving;
    if (g_matchGameType == 5) {
        // The selection tells whether a challenge is still open, so it is tested before being
        // cleared below.
        if (services.selectedSocialEntry() != 0) {
            services.cancelTeamChallenge();
        }
        services.clearSelectedSocialEntry();
        // The default message is for a plain leave; a caller's own text is shown further down in
        // its place, so only one appears.
        if (text.empty()) {
            services.showToast(matchText(kMatchTextTeamLeft), 1);
        }
    }
    if (!text.empty()) {
        services.showToast(text, 1);
    }
    // The leaving flag stays set after this, so calls before the pop takes effect do nothing. The
    // next open() or enter() clears it.
    f::StateMachine::requestPop();
    services.reportEvent("Matchmake cancelled", std::string(matchflow::gameTypeName(g_matchGameType)) + " " +
                                                    std::to_string(static_cast<int32_t>(m_searchTime)) + " " +
                                                    std::to_string(static_cast<int32_t>(m_estimate)));
}

}  // namespace kv
