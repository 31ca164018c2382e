/*
 * Fills the deck screen from the player's home and runs the drag that swaps a collection card with
 * a deck card. refresh() rebuilds the card entries, lays the deck out and hands the collection to
 * the list, which calls back for each cell's height and drawing. A long press noticed while
 * drawing picks a card; update() then moves it, the touch-up starts the flight, and render() draws
 * the travelling cards over the list. A picked row of 0 means that nothing is picked, and
 * m_swapState tells waiting and flying apart. A swap changes the local entries first and sends the
 * change afterwards; when that fails, RebuildBit asks update() for a refresh once the flight is
 * over.
 */
#include "screens/deck/ScreenDeck.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "battle/common/BattleStats.h"
#include "battle/match/MatchSettings.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UIHost.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"
#include "foundation/util/Easing.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellCollection.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/client/ClientHelpers.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "online/web/WebProfile.h"
#include "platform/device/DeviceProfile.h"
#include "screens/ScreenServices.h"
#include "screens/main/MainNodes.h"

namespace kv {

namespace {

using namespace deckrules;

// All of these load into one tree, m_templates, so rebuildCards() can find a template by its node
// name without knowing its file.
constexpr const char* kCardLayouts[] = {"/ui/menu/card/card.txt", "/ui/menu/card/cardInactive.txt",
                                        "/ui/menu/card/cardInactiveDeck.txt", "/ui/menu/card/cardComingSoon.txt"};
constexpr int32_t kComingSoon = 3;
// drawItem() eases the scale of owned cells only while one of these two states is on top;
// refresh() also takes the bubble state off the stack.
constexpr int32_t kHubState = 0;
constexpr int32_t kBubbleState = 33;
constexpr int32_t kPickSound = 133;
constexpr int32_t kSwapSound = 135;
constexpr int32_t kClickSound = 168;
constexpr int32_t kInfoSound = 73;
constexpr int32_t kTextNoCard = 998;
constexpr int32_t kTextComingSoon = 999;

// What the matchmaking state shows of the deck's balance (process-wide).
struct SquadLookValues {
    int32_t icon = 0;  // 0 until the deck tab has looked at the deck
    std::string text;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The last total and whether there was one: refreshSquadTrophies() compares against them so
    // that only a changed total plays the animation.
    int32_t lastScore = 0;
    bool scoreSeen = false;
};
// Outlives the screen, and the static getters read it without one. updateDeckTabs() writes the
// icon, text and colour, for the selected deck only.
SquadLookValues g_look;
int32_t g_sortMode = 0;

ClientLogic* deckLogic() { return screenServices().clientLogic(); }

// The hub's refresh word (the web profile's flags).
uint32_t hubflagsWord() { return static_cast<uint32_t>(webProfile().flags); }
void clearHubflags(uint32_t bits) { webProfile().flags = static_cast<int32_t>(hubflagsWord() & ~bits); }
void raiseHubflags(uint32_t bits) { webProfile().flags = static_cast<int32_t>(hubflagsWord() | bits); }

// Null when there is no client or it has no home, so callers check the result before they use it.
LogicGameHome* deckHome()
{
    ClientLogic* client = deckLogic();
    return client != nullptr ? client->getHome() : nullptr;
}

// With no client the tutorial counts as done, which leaves the training button visible.
bool deckTutorialDone()
{
    ClientLogic* client = deckLogic();
    return client == nullptr || client->isTutorialComplete();
}

// The range is checked before the table is read. Null stands both for an id out of range, such as
// -1 for an empty slot, and for a unit that is not loaded.
const UnitConfig* deckUnit(int32_t unitId)
{
    if (unitId < 0 || unitId >= BattleConfig::UNIT_COUNT) {
        return nullptr;
    }
    const UnitConfig& unit = BattleConfig::getUnit(unitId);
    return unit.m_loaded != 0 ? &unit : nullptr;
}

int32_t deckMana(int32_t unitId)
{
    const UnitConfig* unit = deckUnit(unitId);
    return unit != nullptr ? unit->m_manaCostSlots : 0;
}

// A null node or one that is not a sprite fails the cast and is left alone, so lookups can be
// passed in unchecked.
void setDeckFrame(f::UINode* node, int32_t frame)
{
    if (auto* sprite = dynamic_cast<f::UINodeItemSprite*>(node)) {
        sprite->frame = frame;
    }
}

// Takes the pointer by reference so that the holder is nulled along with the delete and a second
// call does nothing.
void deleteDeckNode(f::UINode*& node)
{
    if (node != nullptr) {
        f::UINode::deleteTree(node);
        node = nullptr;
    }
}

// The card a deck slot or cell shows, drawn alone at a place and scale.
void drawCardAt(f::UINode* node, float x, float y, float scale, float alpha)
{
    // A card shrunk away is not drawn (some of its parts keep their size).
    if (node == nullptr || alpha < 0.02f) {
        return;
    }
    // The values stay on the node after the draw. With an identity matrix as parent, x and y are
    // screen-space positions, which is why list cells and the dragged card can share this.
    node->x = x;
    node->y = y;
    node->scale = scale;
    node->a = alpha;
    f::UINode::render(node, f::Matrix4::identity(), 1.0f, 1.0f, 1.0f, 1.0f);
}

}  // namespace

// Returned by reference, so a caller can change the mode; the new order shows after the next
// rebuildCards().
int32_t& ScreenDeck::sortMode() { return g_sortMode; }
int32_t ScreenDeck::getSquadTrophyIcon() { return g_look.icon; }
std::string ScreenDeck::getSquadTrophyText() { return g_look.text; }
// The caller must supply room for four floats.
void ScreenDeck::getSquadTrophyColour(float out[4]) { std::copy(g_look.colour, g_look.colour + 4, out); }

ScreenDeck::ScreenDeck()
{
    // The mode is shared by the process, so it is reset here for a new screen to start in score
    // order.
    g_sortMode = 0;
}

ScreenDeck::~ScreenDeck() { releaseEntries(); }

MatchSettings ScreenDeck::trainingOptions()
{
    MatchSettings options;
    options.challengeOverride = 0;
    options.resultTarget = -1;
    options.aiParamA = options.aiParamB = options.aiKind = options.seedOverride = 0;
    options.levelOverride = -1;
    options.meterItemOverride = -1;
    options.reserved = options.flatLevels = 0;
    options.challengeParam = -1;
    options.playerCount = 2;
    // Both arrays are filled from begin to end, so a change of their length needs no change here.
    std::fill(std::begin(options.trainingDeck), std::end(options.trainingDeck), -1);
    std::fill(std::begin(options.opaque), std::end(options.opaque), -1);
    return options;
}

// Loads the templates and binds the buttons but makes no cards; those come with refresh(). The
// templates load even when parent is null, while the node lookups need it.
void ScreenDeck::loadIntoParent(f::UINode* parent, float)
{
    m_swapState = Idle;
    m_parent = parent;
    std::string error;
    for (const char* path : kCardLayouts) {
        f::UILayoutLoader::loadFile(path, &m_templates, true, &error);
    }
    f::UILayoutLoader::loadFile("/ui/menu/screen/deckHeader.txt", &m_deckHeader, true, &error);
    f::UILayoutLoader::loadFile("/ui/menu/screen/deckSort.txt", &m_sortHeader, true, &error);
    if (parent == nullptr) {
        return;
    }
    m_train = mainnodes::find(parent, "TRAIN");
    mainnodes::bind(m_train, this, &ScreenDeck::onTrain);
    m_squadTrophies = mainnodes::find(parent, "SQUAD_TROPHIES");
    mainnodes::bind(m_squadTrophies, this, &ScreenDeck::onSquadTrophies);
    // Looked up when drawn; a missing one is reported here once.
    mainnodes::find(parent, "SQUAD_TROPHY");
    mainnodes::find(parent, "TROPHY_ICON");
}

// Collection nodes are drawn by hand and have no parent, so the entries own them and delete them
// here. Deck nodes have two possible owners and need the parent check below.
void ScreenDeck::releaseEntries()
{
    for (std::vector<CardEntry>* entries : {&m_owned, &m_notFound, &m_comingSoon}) {
        for (CardEntry& entry : *entries) {
            deleteDeckNode(entry.node);
        }
        entries->clear();
    }
    // The deck's nodes belong to "DECK_BG" (or, when not laid out, to us).
    for (CardEntry& entry : m_deck) {
        // A node that already hangs in the tree is skipped: layoutDeck() or unload() deletes it
        // with the other children of the background, and deleting it here too would free it twice.
        if (entry.node != nullptr && entry.node->getParent() == nullptr) {
            deleteDeckNode(entry.node);
        }
    }
    m_deck.clear();
}

void ScreenDeck::unload()
{
    // Must come before the background's children are removed, because it asks each deck node for
    // its parent and so needs them alive.
    releaseEntries();
    if (m_deckBg != nullptr) {
        m_deckBg->removeAllChildren(true, true);
    }
    std::fill(std::begin(m_slots), std::end(m_slots), nullptr);
    m_templates.removeAllChildren(true, true);
    m_deckHeader.removeAllChildren(true, true);
    m_sortHeader.removeAllChildren(true, true);
    m_rows.clear();
    m_tabs.clear();
    m_tabTexts.clear();
    m_parent = m_deckBg = m_train = m_squadTrophies = nullptr;
    m_list = nullptr;
}

void ScreenDeck::enter(bool resumed)
{
    // A resumed screen keeps the cards and scroll position it had.
    if (!resumed) {
        refresh();
    }
}

void ScreenDeck::onShow(int32_t) { screenServices().reportScreenShown("Deck"); }

// The order matters: rebuildCards() makes the entries, layoutDeck() and setupCollectionList()
// place them, and the average and found counts read them.
void ScreenDeck::refresh()
{
    if (f::StateMachine::findInStack(kBubbleState) >= 0) {
        f::StateMachine::removeFromStack(kBubbleState, false);
    }
    // Saved before the list gets its provider again and put back at the end, so a rebuild does not
    // throw the player to the top. On the first call there is no list yet and the value is 0.
    const float scroll = m_list != nullptr ? m_list->scroll : 0.0f;
    rebuildCards();
    layoutDeck();
    setupCollectionList();
    refreshSquadTrophies();
    refreshAverageCost();
    refreshFoundCount();
    showTraining();
    if (m_list != nullptr) {
        m_list->scroll = scroll;
    }
}

void ScreenDeck::buildDeckTabs()
{
    m_tabs.clear();
    m_tabTexts.clear();
    LogicGameHome* game = deckHome();
    // Until the player has FullTabsCards cards, tabs with index 3 and up are hidden and kept out
    // of m_tabs.
    const bool full = game != nullptr && game->getSpellCount() >= FullTabsCards;
    for (int32_t i = 0; i < TabCount; ++i) {
        const std::string name = "TAB_DECK" + std::to_string(i);
        f::UINode* tab = mainnodes::find(m_parent, name.c_str());
        if (tab == nullptr) {
            continue;
        }
        if (!full && i >= 3) {
            mainnodes::show(tab, false);
            continue;
        }
        mainnodes::show(tab, true);
        // onTab() reads this back as the deck index to select.
        tab->userValue = static_cast<uint64_t>(i);
        mainnodes::bind(tab, this, &ScreenDeck::onTab);
        m_tabs.push_back(tab);
        // Pushed even when the text is missing, so that m_tabTexts and m_tabs keep the same
        // indices.
        m_tabTexts.push_back(mainnodes::find(tab, "TXT"));
    }
}

// Makes the entries for the deck, the owned, the missing and the coming-soon cards from the home's
// present state. Template lookups may give null, and then the locked and coming-soon entries have
// no node.
void ScreenDeck::rebuildCards()
{
    const f::UINode* cardTemplate = m_templates.findChild("CARD", true);
    const f::UINode* inactive = m_templates.findChild("CARDINACTIVE", true);
    const f::UINode* inactiveDeck = m_templates.findChild("CARDINACTDECK", true);
    const f::UINode* comingSoon = m_templates.findChild("CARDCOMINGSOON", true);
    // Runs before the home is checked, so without a home the lists end up empty instead of showing
    // old cards.
    releaseEntries();
    LogicGameHome* game = deckHome();
    if (game == nullptr) {
        return;
    }
    buildDeckTabs();
    const int32_t tabs = static_cast<int32_t>(m_tabs.size());
    const int32_t selected = game->getSelectedDeck();
    // A saved index that the visible tabs don't cover is moved into range before the deck is read.
    // With no tab found there is no range, and the selection stays.
    if (tabs > 0 && clampSelected(selected, tabs) != selected) {
        selectDeck(clampSelected(selected, tabs));
    }

    const LogicSpellDeck* deck = game->getSpellDeck();
    m_deck.reserve(DeckSlots);
    // Every slot gets an entry, with unit -1 for an empty slot or an unloaded unit, because m_deck
    // is indexed by slot number in layoutDeck(), updateDeckTabs() and swapIntoSlot().
    for (int32_t slot = 0; slot < DeckSlots; ++slot) {
        const LogicSpell* spell = deck != nullptr ? deck->getSpell(slot) : nullptr;
        const int32_t unit = spell != nullptr ? spell->getDataId() : -1;
        if (unit >= 0 && deckUnit(unit) != nullptr) {
            m_deck.push_back(UICard::makeCardEntry(unit, cardTemplate));
        } else {
            m_deck.push_back(UICard::makeCardEntry(-1, inactiveDeck));
        }
    }

    std::vector<SortRecord> owned;
    const LogicSpellCollection* collection = game->getSpellCollection();
    for (int32_t i = 0; collection != nullptr && i < collection->getSpellCount(); ++i) {
        const LogicSpell* spell = collection->getSpellAt(i);
        const int32_t unitId = spell != nullptr ? spell->getDataId() : -1;
        const UnitConfig* unit = deckUnit(unitId);
        if (unit == nullptr) {
            break;
        }
        if (unit->m_availableAtLevel < 0) {
            continue;
        }
        // spell can't be null here: a null one gave unit -1, for which deckUnit() returns null and
        // the loop has ended.
        owned.push_back({unitId, spell->getScore(), UICard::unitRarity(unitId), unit->m_manaCostSlots,
                         unit->m_availableAtLevel});
    }
    // Sorted before the entries are made, since a row's index is a position in m_owned and must
    // match the final order.
    sortOwned(owned, g_sortMode);
    m_owned.reserve(owned.size());
    for (const SortRecord& record : owned) {
        m_owned.push_back(UICard::makeCardEntry(record.unitId, cardTemplate));
    }

    std::vector<SortRecord> missing;
    // The unit table is read up to the first id that is not loaded. A card is missing when it can
    // become available and is in neither the deck nor the collection.
    for (int32_t unitId = 0; unitId < BattleConfig::UNIT_COUNT; ++unitId) {
        const UnitConfig* unit = deckUnit(unitId);
        if (unit == nullptr) {
            break;
        }
        const bool inDeck = deck != nullptr && deck->containsSpell(unitId);
        const bool inCollection = collection != nullptr && collection->getSpellByData(unitId) != nullptr;
        if (unit->m_availableAtLevel >= 0 && !inDeck && !inCollection) {
            missing.push_back({unitId, 0, UICard::unitRarity(unitId), unit->m_manaCostSlots, unit->m_availableAtLevel});
        }
    }
    sortNotFound(missing);
    m_notFound.reserve(missing.size());
    for (const SortRecord& record : missing) {
        CardEntry entry;
        entry.unitId = record.unitId;
        entry.progress.m_count = -1;
        entry.progress.m_needed = -1;
        entry.progress.m_canUpgrade = true;
        if (inactive != nullptr) {
            entry.node = inactive->clone();
            UICard::setupSmallCard(record.unitId, entry.node, false);
            // The unit id travels in the name hash with CardNameBase added, the same offset
            // onDeckCard() takes off.
            entry.node->nameHash = static_cast<uint32_t>(record.unitId + UICard::CardNameBase);
            entry.node->flags |= 0x300;
        }
        m_notFound.push_back(entry);
    }

    m_comingSoon.reserve(kComingSoon);
    for (int32_t i = 0; i < kComingSoon; ++i) {
        CardEntry entry;
        // The placeholders get ids -1, -2 and -3, so they can't clash with a unit id. Clicks on
        // them are told apart by row type, not by id.
        entry.unitId = -(i + 1);
        if (comingSoon != nullptr) {
            entry.node = comingSoon->clone();
            UICard::setCardBackground(i, entry.node);
            entry.node->nameHash = static_cast<uint32_t>(-(i + 1));
            entry.node->flags |= f::UINode::NoPressScale;
        }
        m_comingSoon.push_back(entry);
    }
    // Comes last because it judges the balance from m_deck and draws on m_tabs, both filled above.
    updateDeckTabs();
}

// Places the deck in two rows of four, fills m_slots with the nodes that nearestSlot() measures
// against, and gives the nodes to the background.
void ScreenDeck::layoutDeck()
{
    m_deckBg = mainnodes::find(m_parent, "DECK_BG");
    // Cleared before the early return, so that without a background no slot points at an old node
    // and nothing can be dropped.
    std::fill(std::begin(m_slots), std::end(m_slots), nullptr);
    if (m_deckBg == nullptr) {
        return;
    }
    // Deletes the previous deck's nodes, which releaseEntries() left in place. The new nodes are
    // not attached yet and are not touched.
    m_deckBg->removeAllChildren(true, true);
    if (const f::UINode* card = m_templates.findChild("CARD", false)) {
        m_cardW = card->w;
        m_cardH = card->h;
    }
    const float bgW = m_deckBg->w;
    const float bgH = m_deckBg->h;
    // Four cards leave five equal gaps across, and two rows leave three down. A background 500
    // wide with cards of 100 gives gaps of 20: the first left edge is 20 - 250 = -230, and the
    // card centres fall at -180, -60, 60 and 180.
    const float gx = (bgW - 4.0f * m_cardW) / 5.0f;
    const float gy = (bgH - 2.0f * m_cardH) / 3.0f;
    float x = gx - bgW * 0.5f;
    float y = gy - bgH * 0.5f;
    for (int32_t slot = 0; slot < DeckSlots && slot < static_cast<int32_t>(m_deck.size()); ++slot) {
        CardEntry& entry = m_deck[static_cast<size_t>(slot)];
        UICardProgress::attachProgressNode(entry);
        if (f::UINode* node = entry.node) {
            m_slots[slot] = node;
            node->setListener(new f::UIFunctor<ScreenDeck>(this, &ScreenDeck::onDeckCard));
            node->flags |= f::UINode::Touchable;
            // Anchored at the background's middle, so x and y count from there and name the card's
            // centre; hence the half card added below.
            node->anchorX = node->anchorY = 0.5f;
            node->x = x + m_cardW * 0.5f;
            node->y = y + m_cardH * 0.5f;
            node->z = 0.0f;
            m_deckBg->addChild(node);
        }
        // The fourth card ends the first row: y moves down one card and a gap, and x goes back to
        // the left edge.
        if (slot == 3) {
            y += gy + m_cardH;
            x = gx - bgW * 0.5f;
        } else {
            x += gx + m_cardW;
        }
    }
}

// Cuts the list's top so that it starts at kBarClear, keeps its bottom where it was, and returns
// the top edge measured from the page's top, or 0 when there is no list or page.
float ScreenDeck::placeCollectionListBelowBar()
{
    auto* list = dynamic_cast<f::UINodeItemList*>(mainnodes::find(m_parent, "COLLECTION_LIST"));
    const f::UINode* page = list != nullptr ? list->getParent() : nullptr;
    if (page == nullptr) {
        return 0.0f;
    }
    // The resource bar's 80 units and a gap.
    constexpr float kBarClear = 90.0f;
    const float pageH = page->getSize().y;
    const float h = list->getSize().y;
    // y names the list's centre relative to its anchor, so half the height is taken off to get the
    // top. With a page of 1000, anchor 0.5, y 0 and height 900 the top is 500 - 450 = 50.
    const float top = list->anchorY * pageH + list->y - h * 0.5f;
    // The second test keeps the height above zero after the cut. Once the list has been moved its
    // top is at the limit, so later refreshes don't shift it again.
    if (top < kBarClear && h > kBarClear - top) {
        const float shift = kBarClear - top;
        // A relative height is a fraction of the page, so the shift is scaled too: 40 of 1000
        // turns 0.90 into 0.86.
        list->h = (list->flags & f::UINode::RelativeHeight) != 0 && pageH > 0.0f ? list->h - shift / pageH
                                                                                 : list->h - shift;
        // The centre moves by half of what the height loses, which holds the bottom edge still:
        // 520 + 430 is 950, as 500 + 450 was.
        list->y += shift * 0.5f;
        return kBarClear;
    }
    return top;
}

void ScreenDeck::setupCollectionList()
{
    if (const f::UINode* card = m_templates.findChild("CARD", false)) {
        m_cardW = card->w;
        m_cardH = card->h;
    }
    // Falls back to 1 so that the aspect below never divides by zero.
    const float height = f::g_screenMetrics.uiHeight > 0.0f ? f::g_screenMetrics.uiHeight : 1.0f;
    // The list starts below the resource bar: a row scrolled up is cut at
    // the bar's edge, not hidden under it, and on squarer windows (a smaller
    // spacer) the header rests clear of it. The spacer counts from the
    // page's top, the rows from the list's.
    const float listTop = placeCollectionListBelowBar();
    // A spacer of 130 on a list that starts at 90 leaves 40 inside it; a spacer smaller than the
    // list's top becomes 0, not negative.
    const float spacer = std::max(0.0f, spacerHeight(f::g_screenMetrics.uiWidth / height) - listTop);
    m_rows = buildRows(static_cast<int32_t>(m_owned.size()), static_cast<int32_t>(m_notFound.size()),
                       static_cast<int32_t>(m_comingSoon.size()), 0.9f * m_cardH + 22.0f, spacer);
    for (std::vector<CardEntry>* entries : {&m_owned, &m_notFound, &m_comingSoon}) {
        for (CardEntry& entry : *entries) {
            UICardProgress::attachProgressNode(entry);
        }
    }
    m_list = dynamic_cast<f::UINodeItemList*>(mainnodes::find(m_parent, "COLLECTION_LIST"));
    if (m_list == nullptr) {
        return;
    }
    // From here on the list asks this object for heights and drawing. Its count goes past the end
    // of m_rows, so getItemHeight() and drawItem() must accept indices with no row.
    m_list->setProvider(this, listCellCount(m_rows), Columns, false);
    // refresh() comes through here each time, so the listener is made only when the list has none.
    if (m_list->getListener() == nullptr) {
        m_list->setListener(new f::UIFunctor<ScreenDeck>(this, &ScreenDeck::onList));
    }
    m_list->flags |= f::UINode::Touchable;
    m_list->gap = 0.0f;
    // The list ends above the navigation bar: a row scrolled past its bottom
    // is cut there, not drawn on under the bar. The picked card is drawn by
    // the screen, outside the list.
    m_list->clip = 1;
}

// Does nothing for the deck already selected. The cards on screen are not touched here; they
// follow at the next refresh().
void ScreenDeck::selectDeck(int32_t index)
{
    LogicGameHome* game = deckHome();
    if (game == nullptr || index == game->getSelectedDeck()) {
        return;
    }
    deckLogic()->selectDeck(index);
}

void ScreenDeck::updateDeckTabs()
{
    LogicGameHome* game = deckHome();
    if (game == nullptr) {
        return;
    }
    const int32_t selected = game->getSelectedDeck();
    // In the tutorial no balance is worked out, and g_look keeps what it had.
    if (!deckTutorialDone()) {
        for (size_t i = 0; i < m_tabs.size(); ++i) {
            setDeckFrame(m_tabs[i], tabFrame(Neutral, static_cast<int32_t>(i) == selected, true));
        }
        return;
    }
    const LogicClientAvatar* avatar = game->getAvatar();
    const int32_t cards = game->getSpellCount();
    // Whole-number mean score per card; the test for cards keeps the division from being by zero,
    // and an average of 0 makes each look neutral further down.
    const int32_t average = avatar != nullptr && cards > 0 ? avatar->getScore() / cards : 0;
    for (size_t i = 0; i < m_tabs.size(); ++i) {
        const int32_t deck = static_cast<int32_t>(i);
        // The selected deck is judged from m_deck, not from the saved copy, so a swap just made by
        // swapIntoSlot() counts at once. An empty saved deck is judged by the same cards.
        const bool current = deck == selected || game->isSavedDeckEmpty(deck);
        int32_t below = 0;
        int32_t above = 0;
        const auto count = [&](const LogicSpell* spell) {
            if (spell == nullptr) {
                return;
            }
            if (ClientHelpers::isWellBelowAverage(spell->getScore(), average)) {
                ++below;
            } else if (ClientHelpers::isWellAboveAverage(spell->getScore(), average)) {
                ++above;
            }
        };
        for (int32_t slot = 0; slot < DeckSlots; ++slot) {
            if (current) {
                const int32_t unit = slot < static_cast<int32_t>(m_deck.size()) ? m_deck[static_cast<size_t>(slot)].unitId : -1;
                count(unit >= 0 ? game->getSpellByData(unit) : nullptr);
            } else {
                const int32_t unit = game->getSavedDeckSpell(deck, slot);
                count(unit >= 0 ? game->getSpellByData(unit) : nullptr);
            }
        }
        const Balance look = average > 0 ? balance(below, above) : Neutral;
        setDeckFrame(m_tabs[i], tabFrame(look, deck == selected, false));
        // Only the selected deck's look goes to g_look and the trophy nodes; the other tabs just
        // get their frame.
        if (deck == selected) {
            const BalanceLook shown = balanceLook(look);
            g_look.icon = shown.icon;
            g_look.text = Localization::getTextByIndex(shown.text).c_str();
            std::copy(shown.colour, shown.colour + 4, g_look.colour);
            setDeckFrame(mainnodes::find(m_parent, "TROPHY_ICON"), shown.icon);
            if (f::UINode* score = mainnodes::find(m_parent, "SQUAD_TROPHY")) {
                score->r = shown.colour[0];
                score->g = shown.colour[1];
                score->b = shown.colour[2];
                score->a = shown.colour[3];
            }
        }
    }
}

void ScreenDeck::refreshSquadTrophies()
{
    LogicGameHome* game = deckHome();
    if (game == nullptr) {
        return;
    }
    const LogicSpellDeck* deck = game->getSpellDeck();
    const int32_t total = deck != nullptr ? deck->getTotalScore() : 0;
    mainnodes::setText(mainnodes::find(m_parent, "SQUAD_TROPHY"), formatGroupedNumber(total));
    // The first total ever seen sets the base without an animation. After that 1200 followed by
    // 1250 plays it, even if the change came while another screen was up, because the base is kept
    // in g_look.
    if (g_look.scoreSeen && total != g_look.lastScore && m_squadTrophies != nullptr) {
        m_squadTrophies->startScaleAnimation(2, 13, 0, 0.1f, 0.5f, 1.2f, 1.0f, 0.0f);
    }
    g_look.lastScore = total;
    g_look.scoreSeen = true;
}

void ScreenDeck::refreshAverageCost()
{
    std::vector<int32_t> costs;
    for (const CardEntry& entry : m_deck) {
        // Empty slots are left out, so the mean is over the cards present: costs 3, 4 and 5 give
        // 4.0 however many slots are free.
        if (entry.unitId != -1) {
            costs.push_back(deckMana(entry.unitId));
        }
    }
    f::UINode* node = mainnodes::find(m_parent, "AVGCOST");
    if (node == nullptr) {
        return;
    }
    node->y = -38.0f - f::DeviceProfile::safeAreaTop;
    f::UINode* value = mainnodes::find(node, "VALUE");
    f::UINode* text = mainnodes::find(node, "TEXT");
    f::UINode* icon = mainnodes::find(node, "ICON");
    // Set before the widths are measured, as the value's width decides where it and the icon go.
    mainnodes::setText(value, averageCost(costs));
    if (value == nullptr || text == nullptr || icon == nullptr) {
        return;
    }
    // As drawn: small texts are drawn larger to stay readable.
    const auto width = [](f::UINode* label) {
        // A text with a font is measured as drawn; any other node falls back to its layout width.
        const auto* item = dynamic_cast<const f::UINodeItemText*>(label);
        return item != nullptr && item->textDef != nullptr && item->textDef->font != nullptr ? item->getTextWidth()
                                                                                              : label->w;
    };
    const float wt = width(text);
    const float wv = width(value);
    // Lays text, value and icon in a line with gaps of 6, each x naming a centre. Widths 60, 20
    // and 16 give 30, 76 and 100.
    text->x = wt * 0.5f;
    value->x = wt + 6.0f + wv * 0.5f;
    icon->x = wt + 6.0f + wv + 6.0f + icon->w * 0.5f;
}

void ScreenDeck::refreshFoundCount()
{
    // Owned and deck cards are added together, and coming-soon cards are left out of both numbers:
    // 20 owned, 8 in the deck and 12 missing read "28 / 40".
    int32_t found = static_cast<int32_t>(m_owned.size());
    for (const CardEntry& entry : m_deck) {
        found += entry.unitId != -1 ? 1 : 0;
    }
    const int32_t total = found + static_cast<int32_t>(m_notFound.size());
    f::UINode* node = m_deckHeader.findChild("FOUNDNODE", true);
    mainnodes::setText(node != nullptr ? node->findChild("VALUE", true) : nullptr,
                       std::to_string(found) + " / " + std::to_string(total));
}

// Also called by each update(), so the button appears as soon as the tutorial is over, without a
// rebuild.
void ScreenDeck::showTraining() { mainnodes::show(m_train, deckTutorialDone()); }

void ScreenDeck::update(float dt)
{
    // A rebuild deletes the nodes and rows that a picked or flying card still refers to, so the
    // request stays set until nothing is picked.
    if ((hubflagsWord() & RebuildBit) != 0 && m_swapState == Idle && m_pickedRow == 0) {
        // Cleared before the work, so a request raised during refresh() is kept for the next
        // update.
        clearHubflags(RebuildBit);
        refresh();
    }
    if ((hubflagsWord() & TrophiesBit) != 0) {
        clearHubflags(TrophiesBit);
        refreshSquadTrophies();
        refreshAverageCost();
    }
    // With a rebuild pending the target keeps its value. After a swap that needs one, the
    // collection stays shrunk until the new cards are there instead of growing back with old ones.
    if ((hubflagsWord() & RebuildBit) == 0) {
        m_collectionTarget = 1.0f;
    }
    // The collection shrinks away while a card is held and comes back during the flight.
    if (m_pickedRow != 0 && m_swapState != Flying) {
        m_collectionTarget = 0.0f;
    }
    if (m_pickedRow != 0) {
        if (m_swapState == Flying) {
            updateFly(dt);
        } else {
            updatePick(dt);
        }
    }
    for (f::UINode* slot : m_slots) {
        if (slot != nullptr) {
            // Lets the wobble from updatePick() die out after the card is let go, by a tenth with
            // each update regardless of dt.
            slot->rotation *= 0.9f;
        }
    }
    showTraining();
    if (LogicGameHome* game = deckHome()) {
        const LogicSpellDeck* deck = game->getSpellDeck();
        mainnodes::setText(mainnodes::find(m_parent, "SQUAD_TROPHY"),
                           formatGroupedNumber(deck != nullptr ? deck->getTotalScore() : 0));
    }
}

float ScreenDeck::getItemHeight(int32_t index)
{
    // The cells that the list is told of past the table have no row and take a card's height.
    if (index < 0 || index >= static_cast<int32_t>(m_rows.size())) {
        return m_cardH;
    }
    return m_rows[static_cast<size_t>(index)].height;
}

// The callers pass band -1 for the header, 0 for card rows and the bottom band, and 1 for the end
// band. Without the grid or a graphics state nothing is drawn.
void ScreenDeck::drawBand(const f::Vector3& centre, float width, float height, int32_t band)
{
    const f::Ui::Grid9Def* grid = f::Ui::findGrid9("BgPopup:02");
    if (grid == nullptr || f::g_gfxState == nullptr) {
        return;
    }
    f::Draw2D::drawNineGridRow(grid->texture, centre, f::Size2{width, height}, *grid,
                               f::Color{1.0f, 1.0f, 1.0f, 1.0f}, band);
}

// Draws one cell and also runs its press timer, so a long press is noticed only for cells the list
// is drawing.
void ScreenDeck::drawItem(int32_t index, const f::Vector3& position, f::Size2 size, const float[4], bool pressed,
                          float)
{
    if (index < 0 || index >= static_cast<int32_t>(m_rows.size())) {
        return;
    }
    Row& row = m_rows[static_cast<size_t>(index)];
    const float c = size.w;
    // position is the first column's centre, so one cell width to the right is the middle of the
    // three-column row: with cells of 100 and a first centre at 50, that is 150 of 300.
    const f::Vector3 bandCentre{position.x + c, position.y, 0.0f};
    switch (row.type) {
        case Header: {
            drawBand(bandCentre, 3.0f * c + 2.0f, size.h, -1);
            m_deckHeader.x = position.x + 160.0f;
            m_deckHeader.y = position.y;
            f::UINode::render(&m_deckHeader, f::Matrix4::identity(), 1.0f, 1.0f, 1.0f, 1.0f);
            m_sortHeader.x = position.x + 10.0f;
            m_sortHeader.y = position.y - 15.0f;
            m_sortHeader.scale = pressed ? 0.95f : 1.0f;
            f::UINode::render(&m_sortHeader, f::Matrix4::identity(), 1.0f, 1.0f, 1.0f, 1.0f);
            break;
        }
        case Owned:
        case NotFound:
        case ComingSoon: {
            // Remembered at each draw because pick(), beginSwap() and getCardCellPosition() need
            // to know where the cell is; a row not yet drawn still has 0, 0.
            row.x = position.x;
            row.y = position.y;
            // The band spans the whole row, so only the first column draws it, before its card, to
            // keep it behind all three.
            if (index % Columns == 0) {
                drawBand(bandCentre, 3.0f * c, size.h, 0);
            }
            // The picked card is drawn by render() at the drag point, so its cell is left empty.
            if (row.type == Owned && index == m_pickedRow) {
                break;
            }
            bool approach = true;
            if (row.type == Owned) {
                if (pressed) {
                    const uint32_t now = static_cast<uint32_t>(f::uiHost().milliseconds());
                    if (row.pressStart == 0) {
                        // 0 means not pressed, so a press that starts at clock value 0 is stored
                        // as 1. The unsigned subtraction below stays right when the clock wraps:
                        // from 0xFFFFFFF0 to 0x10 is 32.
                        row.pressStart = now != 0 ? now : 1;
                    } else if (now - row.pressStart >= PickMs && m_pickedRow == 0) {
                        pick(index);
                    }
                    row.targetScale = 0.94f;
                } else {
                    // Letting go starts the hold time over, so short presses don't add up to a
                    // pick.
                    row.pressStart = 0;
                    row.targetScale = m_collectionTarget;
                }
                // With another state on top, owned cards keep their present scale and go on from
                // there when the hub is back.
                const int32_t top = f::StateMachine::topStateId();
                approach = top == kHubState || top == kBubbleState;
            } else {
                row.targetScale = m_collectionTarget;
            }
            if (approach) {
                const float gap = row.targetScale - row.shownScale;
                // Growing closes 40 percent of the gap per draw and shrinking 20 percent: from 0
                // towards 1 it goes 0.4, 0.64, 0.784, and from 1 towards 0 it goes 0.8, 0.64,
                // 0.512.
                row.shownScale += gap * (gap > 0.0f ? 0.4f : 0.2f);
            }
            const std::vector<CardEntry>& entries =
                row.type == Owned ? m_owned : row.type == NotFound ? m_notFound : m_comingSoon;
            if (row.index >= 0 && row.index < static_cast<int32_t>(entries.size())) {
                // The scale serves as the alpha too, so cards fade as they shrink, and
                // drawCardAt() drops them below 0.02.
                drawCardAt(entries[static_cast<size_t>(row.index)].node, position.x, position.y, row.shownScale,
                         row.shownScale);
            }
            break;
        }
        case BottomBand: drawBand(bandCentre, 3.0f * c, size.h, 0); break;
        case EndBand: drawBand(bandCentre, 3.0f * c, size.h, 1); break;
        default: break;
    }
}

void ScreenDeck::onList(f::UINode*, int32_t event, void*)
{
    // The event value is the clicked item's index; negative values are not clicks on an item and
    // are ignored.
    if (event >= 0) {
        onListItemClicked(event);
    }
}

void ScreenDeck::onListItemClicked(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(m_rows.size()) || m_pickedRow != 0) {
        return;
    }
    // A copy, not a reference: a click on the header ends in refresh(), which replaces m_rows.
    const Row row = m_rows[static_cast<size_t>(index)];
    switch (row.type) {
        case NotFound:
            if (row.index >= 0 && row.index < static_cast<int32_t>(m_notFound.size())) {
                openLockedCardInfo(m_notFound[static_cast<size_t>(row.index)].unitId);
            }
            break;
        case Owned:
            if (row.index >= 0 && row.index < static_cast<int32_t>(m_owned.size())) {
                CardEntry& entry = m_owned[static_cast<size_t>(row.index)];
                const int32_t unit = entry.unitId;
                // Runs before the info opens so that the card behind it already has lost its new
                // look.
                refreshCard(unit, entry.node, &entry.progress, UICard::NotNew);
                if (unit >= 0) {
                    openCardInfo(unit);
                }
            }
            break;
        case Header:
            // Only the header cell with index 0 sorts.
            if (row.index == 0) {
                onSortClicked();
            }
            break;
        case ComingSoon: showNotice(kTextComingSoon); break;
        default: break;
    }
}

void ScreenDeck::onSortClicked()
{
    screenServices().playSound(kClickSound, 1.0f);
    // Cycles 0, 1, 2 and back to 0; the label shown belongs to the mode just chosen.
    g_sortMode = (g_sortMode + 1) % 3;
    const int32_t label = g_sortMode == 1 ? 900 : g_sortMode == 2 ? 901 : 902;
    f::UINode* sort = m_sortHeader.findChild("SORT", true);
    f::UINode* text = sort != nullptr ? sort->findChild("TEXT", true) : nullptr;
    mainnodes::setText(text, Localization::getText(Localization::getTextByIndex(label).c_str()));
    refresh();
}

void ScreenDeck::openCardInfo(int32_t unitId)
{
    // -1 is what onDeckCard() passes for an empty slot; it gets a notice instead of an info page.
    if (unitId == -1) {
        showNotice(kTextNoCard);
        return;
    }
    screenServices().openCardInfo(unitId, true);
}

void ScreenDeck::openLockedCardInfo(int32_t unitId)
{
    if (unitId == -1) {
        showNotice(kTextNoCard);
        return;
    }
    screenServices().openCardInfo(unitId, false);
}

void ScreenDeck::onTab(f::UINode* sender, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up || sender == nullptr) {
        return;
    }
    screenServices().playSound(kSwapSound, 1.0f);
    selectDeck(static_cast<int32_t>(sender->userValue));
}

void ScreenDeck::onTrain(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) {
        screenServices().startTrainingBattle(false, trainingOptions());
    }
}

void ScreenDeck::onSquadTrophies(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) {
        showSquadTrophiesTip();
    }
}

void ScreenDeck::showSquadTrophiesTip(f::UINode* at)
{
    TooltipRequest tip;
    // Without a node to point at, the tip goes to the squad trophies. Its last part is the balance
    // text left by updateDeckTabs().
    tip.at = at != nullptr ? at : m_squadTrophies;
    tip.text = std::string(Localization::getTextByIndex(579).c_str()) + "\n\n" +
               Localization::getTextByIndex(580).c_str() + "\n\n" + g_look.text;
    tip.side = 4;
    tip.offset[1] = -10.0f;
    tip.closing = 0;
    tip.minSeconds = 1.0f;
    screenServices().showTooltip(tip);
    screenServices().playSound(kInfoSound, 1.0f);
}

void ScreenDeck::onDeckCard(f::UINode* sender, int32_t event, void*)
{
    if (sender == nullptr) {
        return;
    }
    if (event == f::UIFunctorBase::Down) {
        sender->scale = 0.94f;
        return;
    }
    // Any event other than Down restores the scale, so a press that is called off doesn't leave
    // the card small.
    sender->scale = 1.0f;
    if (event != f::UIFunctorBase::Up || m_pickedRow != 0) {
        return;
    }
    // Takes the unit id back out of the name hash. A result below zero is passed on as -1, which
    // brings up the no-card notice.
    const int32_t unit = static_cast<int32_t>(sender->nameHash) - UICard::CardNameBase;
    for (CardEntry& entry : m_deck) {
        if (entry.node == sender && entry.unitId >= 0) {
            refreshCard(entry.unitId, entry.node, &entry.progress, UICard::NotNew);
        }
    }
    openCardInfo(unit >= 0 ? unit : -1);
}

// -- picking, dragging and the swap --

void ScreenDeck::pick(int32_t row)
{
    // Reached from drawItem(), which has just stored this cell's position. m_swapState stays Idle
    // through the drag; the non-zero picked row is what marks it.
    const Row& cell = m_rows[static_cast<size_t>(row)];
    ScreenServices& services = screenServices();
    // From now on touches arrive at the ownerTouch methods, until finishFlight() gives them up.
    services.setHubTouchOwner(this);
    services.playSound(kPickSound, 1.0f);
    if (m_list != nullptr) {
        m_list->clearSelection();
    }
    m_startCell[0] = cell.x;
    m_startCell[1] = cell.y;
    // Keeps the card from jumping to the finger. A cell at (200, 300) touched at (210, 290) gives
    // the offset (-10, 10), and render() adds it to the drag point to get (200, 300) again.
    m_dragOffset[0] = m_startCell[0] - m_drag[0];
    m_dragOffset[1] = m_startCell[1] - m_drag[1];
    m_pickedRow = row;
    m_pickedEntry = cell.index;
    m_time = 0.0f;
    m_targetSlot = -1;
}

void ScreenDeck::beginSwap(int32_t unitId)
{
    // Starts a swap for a given unit without a press: finds its entry, then the row showing it,
    // and holds the card still until a touch chooses the slot.
    int32_t entry = -1;
    for (size_t i = 0; i < m_owned.size(); ++i) {
        if (m_owned[i].unitId == unitId) {
            entry = static_cast<int32_t>(i);
        }
    }
    int32_t row = -1;
    for (size_t i = 0; entry >= 0 && i < m_rows.size(); ++i) {
        if (m_rows[i].type == Owned && m_rows[i].index == entry) {
            row = static_cast<int32_t>(i);
        }
    }
    // Gives up when the unit is not among the owned rows or another card is already picked.
    if (row < 0 || m_pickedRow != 0) {
        return;
    }
    ScreenServices& services = screenServices();
    services.playSound(kPickSound, 1.0f);
    services.setHubTouchOwner(this);
    if (m_list != nullptr) {
        m_list->clearSelection();
    }
    const Row& cell = m_rows[static_cast<size_t>(row)];
    m_startCell[0] = cell.x;
    m_startCell[1] = cell.y;
    m_dragOffset[0] = m_dragOffset[1] = 0.0f;
    m_pickedRow = row;
    m_pickedEntry = entry;
    if (m_list != nullptr) {
        // The card is shown at the list's own position while it waits; with no offset, the drag
        // point is exactly where it is drawn.
        const f::Vector3 at = m_list->getWorldPosition();
        m_drag[0] = at.x;
        m_drag[1] = at.y;
    }
    // In this state ownerTouchMove() leaves the card alone and ownerTouchUp() takes the slot
    // nearest to the touch.
    m_swapState = Waiting;
    m_time = 0.0f;
    m_targetSlot = -1;
}

void ScreenDeck::setDragPoint(float x, float y)
{
    m_drag[0] = x;
    m_drag[1] = y;
}

int32_t ScreenDeck::nearestSlot() const
{
    int32_t best = -1;
    // Distances stay squared, so DropReach is a squared distance too: 30 across and 40 down
    // compare as 2500. Starting from it means that a point too far from all slots returns -1, and
    // on a tie the lower slot wins.
    float bestDistance = DropReach;
    for (int32_t i = 0; i < DeckSlots; ++i) {
        if (m_slots[i] == nullptr) {
            continue;
        }
        const f::Vector3 at = m_slots[i]->getWorldPosition();
        const float dx = at.x - m_drag[0];
        const float dy = at.y - m_drag[1];
        const float distance = dx * dx + dy * dy;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

void ScreenDeck::updatePick(float dt)
{
    m_time += dt;
    Row& cell = m_rows[static_cast<size_t>(m_pickedRow)];
    const float e = easingFunctions[14](std::min(m_time, 1.0f), 0.94f, 1.0f, 0.2f);
    // Both scales are set so that there is no gap left to ease; render() reads shownScale for the
    // held card.
    cell.targetScale = cell.shownScale = e * e;
    // The wobble grows to its full 0.023 in half a second; after a quarter it is 0.0115. Adding
    // the slot number to the phase below keeps the cards from swinging in step.
    const float amplitude = 0.023f * std::min(2.0f * m_time, 1.0f);
    for (int32_t i = 0; i < DeckSlots; ++i) {
        if (m_slots[i] != nullptr) {
            m_slots[i]->scale = 1.0f;
            m_slots[i]->rotation = amplitude * std::sin(12.0f * m_time + static_cast<float>(i));
        }
    }
    // Found anew each update and used by ownerTouchUp(). The loop above has put all slots back to
    // 1, so only the current target is enlarged.
    m_targetSlot = nearestSlot();
    if (m_targetSlot >= 0) {
        m_slots[m_targetSlot]->scale = 1.1f;
    }
}

// Ends the drag, either when the flight's time is up or early from ownerTouchDown().
void ScreenDeck::finishFlight()
{
    m_swapState = Idle;
    screenServices().endHubTouchOwner();
    if (m_targetSlot >= 0 && m_slots[m_targetSlot] != nullptr) {
        // swapIntoSlot() hid this node in its tree, so it must be shown before the target slot is
        // forgotten.
        mainnodes::show(m_slots[m_targetSlot], true);
    }
    // With the picked row back at 0, update() may carry out a rebuild that was waiting.
    m_pickedRow = m_pickedEntry = 0;
    m_targetSlot = -1;
    m_time = 0.0f;
}

void ScreenDeck::updateFly(float dt)
{
    // Time runs at double rate, so the flight takes half a second.
    m_time += 2.0f * dt;
    if (m_time > 1.0f) {
        finishFlight();
        return;
    }
    for (int axis = 0; axis < 2; ++axis) {
        // The goal has the drag offset taken off because render() adds it again: a cell at 200
        // with an offset of -10 gives a goal of 210, drawn at 200.
        m_drag[axis] = easingFunctions[9](m_time, m_flightStart[axis], m_startCell[axis] - m_dragOffset[axis], 0.3f);
    }
    if (m_targetSlot >= 0) {
        Row& cell = m_rows[static_cast<size_t>(m_pickedRow)];
        // After a swap the flying entry is the card that left the deck; it settles from the
        // enlarged slot size to its normal one.
        cell.shownScale = easingFunctions[0](m_time, 1.1f, 1.0f, 0.3f);
        if (f::UINode* node = m_slots[m_targetSlot]) {
            // Each update covers 2 * m_time of what is left, a fifth at 0.1. At 0.5 that factor
            // reaches 1 and would overshoot beyond it, so from there the position is set exactly.
            node->x += 2.0f * m_time * (m_slotPosition[0] - node->x);
            node->y += 2.0f * m_time * (m_slotPosition[1] - node->y);
            if (m_time >= 0.5f) {
                node->x = m_slotPosition[0];
                node->y = m_slotPosition[1];
            }
        }
    }
}

bool ScreenDeck::onTouchDown(int32_t, float x, float y)
{
    // The drag point is kept up to date even with nothing picked, because pick() measures its
    // offset from it.
    m_touchDown[0] = m_drag[0] = x;
    m_touchDown[1] = m_drag[1] = y;
    return false;
}

bool ScreenDeck::onTouchMove(int32_t, float x, float y, float, float)
{
    m_drag[0] = x;
    m_drag[1] = y;
    // ScrollCancel is compared with the squared distance, so a move of 3 and 4 counts as 25.
    const float dx = x - m_touchDown[0];
    const float dy = y - m_touchDown[1];
    // A press that moved is a scroll, not a pick.
    if (dx * dx + dy * dy > ScrollCancel && m_list != nullptr && m_list->pressedItem != f::UINodeItemList::NO_ITEM) {
        // When the cell no longer counts as pressed, drawItem() resets its hold time and no pick
        // follows.
        m_list->clearSelection();
    }
    return false;
}

bool ScreenDeck::ownerTouchDown(int32_t, float, float)
{
    // A new touch cuts the flight short, landing the cards at once, and is not taken over by the
    // drag.
    if (m_swapState == Flying) {
        m_time = 1.0f;
        finishFlight();
        return false;
    }
    return true;
}

void ScreenDeck::ownerTouchMove(int32_t, float x, float y)
{
    // In flight updateFly() moves the drag point, and a waiting card keeps its place, so the
    // finger must not change either.
    if (m_swapState == Flying || m_swapState == Waiting) {
        return;
    }
    m_drag[0] = x;
    m_drag[1] = y;
}

void ScreenDeck::ownerTouchUp(int32_t, float x, float y)
{
    if (m_swapState == Flying || m_pickedRow == 0) {
        return;
    }
    if (m_swapState == Waiting) {
        // nearestSlot() measures from m_drag, so the touch point is put there for the search. The
        // old point is restored because the waiting card is drawn from it and must start its move
        // there.
        const float kept[2] = {m_drag[0], m_drag[1]};
        m_drag[0] = x;
        m_drag[1] = y;
        m_targetSlot = nearestSlot();
        m_drag[0] = kept[0];
        m_drag[1] = kept[1];
    }
    if (m_targetSlot >= 0) {
        swapIntoSlot(m_targetSlot);
    } else {
        // Dropped away from the slots, the card flies back to its cell from where it was let go.
        m_flightStart[0] = m_drag[0];
        m_flightStart[1] = m_drag[1];
    }
    m_swapState = Flying;
    m_time = 0.0f;
    for (f::UINode* slot : m_slots) {
        if (slot != nullptr) {
            slot->scale = 1.0f;
        }
    }
}

// Exchanges the picked collection entry with the deck entry, sets both nodes up for their new
// places and sends the change. Callers start the flight afterwards, using the positions stored
// here.
void ScreenDeck::swapIntoSlot(int32_t slot)
{
    if (slot < 0 || slot >= DeckSlots || slot >= static_cast<int32_t>(m_deck.size()) || m_deckBg == nullptr ||
        m_pickedEntry < 0 || m_pickedEntry >= static_cast<int32_t>(m_owned.size())) {
        return;
    }
    screenServices().playSound(kSwapSound, 1.0f);
    CardEntry& picked = m_owned[static_cast<size_t>(m_pickedEntry)];
    CardEntry& deckEntry = m_deck[static_cast<size_t>(slot)];
    if (deckEntry.node != nullptr) {
        // The slot's position is kept before its node leaves: the new card lands there and the old
        // one takes off from there.
        m_slotPosition[0] = deckEntry.node->x;
        m_slotPosition[1] = deckEntry.node->y;
        // Detached first, because the node is about to become a collection entry's, and those must
        // have no parent when releaseEntries() deletes them.
        m_deckBg->removeChild(deckEntry.node);
    }
    std::swap(picked.unitId, deckEntry.unitId);
    std::swap(picked.node, deckEntry.node);
    std::swap(picked.progress.m_count, deckEntry.progress.m_count);
    std::swap(picked.progress.m_needed, deckEntry.progress.m_needed);
    UICardProgress::attachProgressNode(picked);
    UICardProgress::attachProgressNode(deckEntry);

    const f::Vector3 bg = m_deckBg->getWorldPosition();
    if (f::UINode* node = deckEntry.node) {
        // Turns the drawn position into one relative to the background: drag 210, offset -10 and
        // background 150 give x = 50, which is 200 on screen, so the card doesn't jump.
        node->x = m_drag[0] - bg.x + m_dragOffset[0];
        node->y = m_drag[1] - bg.y + m_dragOffset[1];
        node->z = -bg.z;
        node->scale = 1.0f;
        node->anchorX = node->anchorY = 0.5f;
        node->setListener(new f::UIFunctor<ScreenDeck>(this, &ScreenDeck::onDeckCard));
        node->flags |= f::UINode::Touchable;
        m_deckBg->addChild(node);
        // Hidden in the tree because render() draws it over the list during the flight.
        mainnodes::show(node, false);
    }
    m_slots[slot] = deckEntry.node;
    // A collection card is drawn by its cell and clicked through the list, so the deck's
    // placement, wobble and listener are removed.
    if (f::UINode* node = picked.node) {
        node->x = node->y = node->z = 0.0f;
        node->scale = 1.0f;
        node->rotation = 0.0f;
        node->setListener(nullptr);
    }
    // The offset is taken off here because render() adds it to the drag point, so the old card
    // starts right at its slot.
    m_flightStart[0] = bg.x + m_slotPosition[0] - m_dragOffset[0];
    m_flightStart[1] = bg.y + m_slotPosition[1] - m_dragOffset[1];
    const int32_t newCard = deckEntry.unitId;
    const int32_t oldCard = picked.unitId;
    // The slot was empty, so what came back is only the placeholder. It is deleted, and the
    // rebuild closes the gap in the collection.
    if (oldCard == -1) {
        deleteDeckNode(picked.node);
        raiseHubflags(RebuildBit);
    }
    refreshCard(newCard, deckEntry.node, &deckEntry.progress, UICard::NotNew);
    sendSwap(newCard, oldCard, slot);
    // Runs after the entries are swapped, so the tabs and g_look already show the new deck's
    // balance.
    updateDeckTabs();
}

void ScreenDeck::sendSwap(int32_t newCard, int32_t oldCard, int32_t slot)
{
    LogicGameHome* game = deckHome();
    if (game == nullptr) {
        return;
    }
    const LogicSpellCollection* collection = game->getSpellCollection();
    // The swap is sent as a position in the collection and a slot in the deck, so both are looked
    // up in the home's own data, not in the screen's sorted lists.
    const int32_t index = collection != nullptr ? collection->getIndexOfData(newCard) : -1;
    const LogicSpellDeck* deck = game->getSpellDeck();
    const int32_t held = deck != nullptr && oldCard >= 0 ? deck->getSlotOfData(oldCard) : -1;
    // The slot where the home holds the old card comes first; the slot dropped on is used when it
    // was empty or the home's deck doesn't have that card.
    const int32_t target = held >= 0 ? held : slot;
    if (index >= 0 && target >= 0 && target < DeckSlots && deckLogic()->swapSpells(index, target) == 0) {
        return;
    }
    // Not sent or refused: the deck shows the home as it is once the
    // flight has landed.
    raiseHubflags(RebuildBit);
}

void ScreenDeck::refreshCard(int32_t unitId, f::UINode* node, RendererCardProgress* progress, uint32_t flags)
{
    if (unitId == -1) {
        return;
    }
    LogicGameHome* game = deckHome();
    const LogicSpell* spell = game != nullptr ? game->getSpellByData(unitId) : nullptr;
    // Read before spellPageOpened(), so that NewCardBit goes by how the card stood before its page
    // counted as opened.
    const bool wasNew = spell != nullptr && spell->isNew();
    if (ClientLogic* client = deckLogic()) {
        client->spellPageOpened(unitId);
    }
    if (wasNew) {
        raiseHubflags(NewCardBit);
    }
    if (node != nullptr && progress != nullptr) {
        UICard::Options options;
        // The score look is added whatever flags the caller passes.
        options.flags = flags | UICard::ScoreLook;
        UICard::setupCard(unitId, node, progress, options);
    }
}

void ScreenDeck::render()
{
    // Row 0 stands for no pick, and a row past the table has nothing to draw.
    if (m_pickedRow == 0 || m_pickedRow >= static_cast<int32_t>(m_rows.size())) {
        return;
    }
    const Row& cell = m_rows[static_cast<size_t>(m_pickedRow)];
    if (m_pickedEntry >= 0 && m_pickedEntry < static_cast<int32_t>(m_owned.size())) {
        // The held card, or during a flight the one on its way to its cell. Alpha stays 1, so
        // unlike the collection it doesn't fade with its scale.
        drawCardAt(m_owned[static_cast<size_t>(m_pickedEntry)].node, m_drag[0] + m_dragOffset[0],
                 m_drag[1] + m_dragOffset[1], cell.shownScale, 1.0f);
    }
    if (m_swapState == Flying && m_targetSlot >= 0 && m_deckBg != nullptr) {
        // The landing card is hidden in its tree; drawn here in the
        // background's frame at scale 1, over the list.
        if (f::UINode* node = m_slots[m_targetSlot]) {
            const f::Vector3 bg = m_deckBg->getWorldPosition();
            f::Matrix4 at = f::Matrix4::identity();
            // Elements 12 and 13 hold the matrix's translation, which moves the node's position
            // relative to the background to its place on screen.
            at.m[12] = bg.x;
            at.m[13] = bg.y;
            // Made visible just for this draw and hidden again, so the tree's own drawing doesn't
            // show it a second time.
            mainnodes::show(node, true);
            f::UINode::render(node, at, 1.0f, 1.0f, 1.0f, 1.0f);
            mainnodes::show(node, false);
        }
    }
}

// -- the tutorial's --

bool ScreenDeck::stopListScroll()
{
    // Tells the caller whether there was any scrolling to stop; the absolute value covers both
    // directions.
    if (m_list == nullptr || std::fabs(m_list->velocity) < 0.0001f) {
        return false;
    }
    m_list->velocity = 0.0f;
    m_list->overscroll = 0.0f;
    return true;
}

// Gives the position from the cell's last draw. The zero vector comes back both for an entry with
// no row and for a row not drawn yet.
f::Vector3 ScreenDeck::getCardCellPosition(int32_t entry) const
{
    for (const Row& row : m_rows) {
        if (row.type == Owned && row.index == entry) {
            return f::Vector3{row.x, row.y, 0.0f};
        }
    }
    return f::Vector3{0.0f, 0.0f, 0.0f};
}

}  // namespace kv
