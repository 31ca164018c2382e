/*
 * Builds a grid of the player's cards, four to a row, and turns a tap into a card request. A fresh
 * enter() loads the layouts, makes one widget per card from the card template, then hands the list
 * one entry per widget plus fillers for the last row. The list calls back with entry indexes,
 * which lead through the entry to its widget. The card nodes are held by raw pointer, so
 * clearCards() frees them on removal, on unload and before a rebuild.
 */
#include "menus/cards/StateMenuPopupSelectUnit.h"

#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellCollection.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/home/LogicGameHome.h"
#include "menus/shop/ShopSupport.h"

namespace kv {

StateMenuPopupSelectUnit::StateMenuPopupSelectUnit() : MenuState(Id, "Popup Select Unit", nullptr)
{
    // No panel name is given because enter() sets the panel itself once the layout is loaded.
    m_panelName = nullptr;
    m_animType = 4;
    m_closeForm = CloseForm::A;
    m_closeSound = false;
    m_closeOnOutsideTap = true;
}

StateMenuPopupSelectUnit::~StateMenuPopupSelectUnit()
{
    clearCards();
    m_cardRoot.removeAllChildren(true, true);
}

void StateMenuPopupSelectUnit::enter(bool resumed)
{
    // Coming back from a state above keeps the grid as it was; only a fresh opening rebuilds it.
    if (!resumed) {
        screenServices().playSound(OpenSound, 1.0f);
        resetScreenRoot(*root());
        root()->removeAllChildren(true, true);
        m_cardRoot.removeAllChildren(true, true);
        std::string error;
        f::UILayoutLoader::loadFile("/ui/menu/popup/popupSelectUnit.txt", root(), true, &error);
        f::UILayoutLoader::loadFile("/ui/menu/card/card.txt", &m_cardRoot, true, &error);
        setPanel(bind("BASE"));
        // buildList() counts the widgets made here, so the cards have to come first.
        buildCards();
        buildList();
    }
    MenuState::enter(resumed);
}

void StateMenuPopupSelectUnit::exit(bool removed)
{
    MenuState::exit(removed);
    if (removed) {
        clearCards();
        setPanel(nullptr);
        // m_list points into the tree removed on the next line.
        m_list = nullptr;
        root()->removeAllChildren(true, true);
        m_cardRoot.removeAllChildren(true, true);
    }
}

void StateMenuPopupSelectUnit::unload()
{
    clearCards();
    m_list = nullptr;
    MenuState::unload();
}

void StateMenuPopupSelectUnit::render()
{
    const float w = f::g_screenMetrics.uiWidth;
    const float h = f::g_screenMetrics.uiHeight;
    const f::UIAnimList* list = anims();
    // The backdrop follows the panel's animation: a visibility of 0.5 gives an alpha of 0.33, and
    // with no panel or list there is no dimming.
    const float alpha = list != nullptr && panel() != nullptr ? Dimming * list->getVisibility(panel()) : 0.0f;
    f::Draw2D::begin(13, f::g_screenMetrics.uiScale);
    f::Draw2D::drawRect(f::Vector3{w * 0.5f, h * 0.5f, 0.0f}, f::Size2{w, h}, f::Color{0.0f, 0.0f, 0.0f, alpha});
    f::UINode::render(root(), f::Matrix4::identity(), 1.0f, 1.0f, 1.0f, 1.0f);
    f::Draw2D::end();
}

void StateMenuPopupSelectUnit::clearCards()
{
    // Emptying the vector is not relied on to free the nodes, so each tree is deleted by hand. The
    // entries go too, since they hold indexes into m_widgets.
    for (CardEntry& widget : m_widgets) {
        if (widget.node != nullptr) {
            f::UINode::deleteTree(widget.node);
        }
    }
    m_widgets.clear();
    m_entries.clear();
}

void StateMenuPopupSelectUnit::buildCards()
{
    clearCards();
    LogicGameHome* home = shop::home();
    if (home == nullptr) {
        return;
    }
    // Rarity 2 is offered only while the home allows such a request, and then it leads the grid.
    // Rarities above 2 are not offered.
    if (home->isEpicRequestAvailable()) {
        addCards(2);
    }
    addCards(1);
    addCards(0);
}

// Appends the cards of one rarity, those in the deck before those in the collection. The caller
// has already checked that there is a home.
void StateMenuPopupSelectUnit::addCards(int32_t rarity)
{
    LogicGameHome* home = shop::home();
    const f::UINode* templ = m_cardRoot.findChild("CARD", false);
    // Unit ids come from the server: one outside the rules is skipped, and
    // only it (the walk goes on over the rest).
    auto known = [](int32_t unit) { return unit >= 0 && unit < BattleConfig::UNIT_COUNT; };
    if (const LogicSpellDeck* deck = home->getSpellDeck()) {
        for (int32_t slot = 0; slot < LogicSpellDeck::SIZE; ++slot) {
            const LogicSpell* spell = deck->getSpell(slot);
            if (spell != nullptr && known(spell->getDataId()) &&
                LogicStaticData::getUnitRarity(spell->getDataId()) == rarity) {
                m_widgets.push_back(UICard::makeCardEntry(spell->getDataId(), templ));
            }
        }
    }
    if (const LogicSpellCollection* collection = home->getSpellCollection()) {
        for (int32_t i = 0; i < collection->getSpellCount(); ++i) {
            const LogicSpell* spell = collection->getSpellAt(i);
            if (spell == nullptr || !known(spell->getDataId())) {
                continue;
            }
            const int32_t unit = spell->getDataId();
            // The id is used for rule lookups here, so the known() test above must come first. A
            // negative m_availableAtLevel keeps a collection card out of the grid.
            if (BattleConfig::getUnit(unit).m_availableAtLevel < 0 || LogicStaticData::getUnitRarity(unit) != rarity) {
                continue;
            }
            m_widgets.push_back(UICard::makeCardEntry(unit, templ));
        }
    }
}

int32_t StateMenuPopupSelectUnit::buildEntries(int32_t columns)
{
    m_entries.clear();
    // Needs the template height, which buildList() reads before calling this.
    const float height = m_templateHeight + 34.0f;
    for (size_t i = 0; i < m_widgets.size(); ++i) {
        Entry entry;
        entry.widget = static_cast<int32_t>(i);
        // Kind 2 is what drawItem() and onCardSelected() test before they use the widget index.
        entry.kind = 2;
        entry.height = height;
        m_entries.push_back(entry);
    }
    // Fillers complete the last row: 10 cards in 4 columns give 12 entries, the last two fillers.
    // No cards give no entries at all. The columns must not be zero.
    while (m_entries.size() % static_cast<size_t>(columns) != 0) {
        Entry filler;
        filler.height = height;
        m_entries.push_back(filler);
    }
    return static_cast<int32_t>(m_entries.size());
}

void StateMenuPopupSelectUnit::buildList()
{
    if (const f::UINode* templ = m_cardRoot.findChild("CARD", false)) {
        m_templateWidth = templ->w;
        m_templateHeight = templ->h;
    }
    const int32_t count = buildEntries(Columns);
    // The cast gives null when the layout has no such node or it is of another type, and the popup
    // then opens without a grid.
    m_list = dynamic_cast<f::UINodeItemList*>(root()->findChild("COLLECTION_LIST", true));
    if (auto* list = static_cast<f::UINodeItemList*>(m_list)) {
        list->setProvider(this, count, Columns, false);
        bindUIFunctor(list, this, &StateMenuPopupSelectUnit::onCardSelected);
        list->gap = 0.0f;
        list->clip = 1;
    }
}

std::vector<int32_t> StateMenuPopupSelectUnit::cardIds() const
{
    // Read from the widgets, not the entries, so fillers do not appear.
    std::vector<int32_t> ids;
    for (const CardEntry& widget : m_widgets) {
        ids.push_back(widget.unitId);
    }
    return ids;
}

float StateMenuPopupSelectUnit::getItemHeight(int32_t index)
{
    // An index out of range gets the bare template height, without the 34 units of spacing.
    return index >= 0 && index < static_cast<int32_t>(m_entries.size()) ? m_entries[static_cast<size_t>(index)].height
                                                                          : m_templateHeight;
}

void StateMenuPopupSelectUnit::drawItem(int32_t index, const f::Vector3& position, f::Size2, const float[4],
                                        bool pressed, float)
{
    if (index < 0 || index >= static_cast<int32_t>(m_entries.size())) {
        return;
    }
    Entry& entry = m_entries[static_cast<size_t>(index)];
    // Fillers take up room in the row but have no widget to draw.
    if (entry.kind != 2) {
        return;
    }
    entry.position = position;
    if (pressed) {
        entry.targetScale = 0.94f;
    } else {
        entry.targetScale = 1.0f;
        entry.word = 0;
    }
    // Cards grow into place when first drawn (the scale starts at 0).
    const float rate = entry.targetScale > entry.scale ? 0.4f : 0.2f;
    // The scale moves a share of the way on each draw, not by elapsed time: growing from 0 to 1 it
    // passes 0.4, 0.64 and 0.784, and a press takes it from 1 to 0.988 first.
    entry.scale += rate * (entry.targetScale - entry.scale);
    f::UINode* node = m_widgets[static_cast<size_t>(entry.widget)].node;
    if (node != nullptr) {
        node->x = position.x;
        node->y = position.y;
        node->scale = entry.scale;
        f::UINode::render(node, f::Matrix4::identity(), 1.0f, 1.0f, 1.0f, 1.0f);
    }
}

void StateMenuPopupSelectUnit::onCardSelected(f::UINode*, int32_t item, void*)
{
    // The kind is tested before the widget index is used, because a filler's index is -1. A tap on
    // a filler requests nothing, but the popup still closes below.
    if (item >= 0 && item < static_cast<int32_t>(m_entries.size()) && m_entries[static_cast<size_t>(item)].kind == 2) {
        const int32_t unit = m_widgets[static_cast<size_t>(m_entries[static_cast<size_t>(item)].widget)].unitId;
        screenServices().requestCards(unit);
        screenServices().updateSocialBadge();
    }
    if (f::UIAnimList* list = anims(); list != nullptr && panel() != nullptr) {
        list->play(panel(), false, 0.0f);
    }
    f::StateMachine::requestPop();
    screenServices().playSound(SelectSound, 1.0f);
}

}  // namespace kv
