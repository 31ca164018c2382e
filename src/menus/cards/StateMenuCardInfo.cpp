/*
 * Runs the card detail popup. A prepare call passes to the live instance, which fills the panel
 * for an owned card, a locked card or a card from another player's deck. These paths share the
 * helper that sets texts and colours, the property rows and the tab switching, and each sets the
 * file-wide view-only flag. bindNodes has to run before a card can be filled in, since the fill
 * functions return early without the panel node. The button handlers later act on what the last
 * fill stored: the unit, its gold cost and the cards still missing.
 */
#include "menus/cards/StateMenuCardInfo.h"

#include "menus/progress/StateMenuAchievements.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "battle/common/BattleStats.h"
#include "battle/match/MatchSettings.h"
#include "battle/modes/TrainingSettings.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UIText.h"
#include "engine/ui/UIWidgets.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/StringFunctions.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellCollection.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/home/LogicGameHome.h"
#include "menus/cards/CardProperties.h"
#include "menus/hub/StateMain.h"
#include "menus/shop/ShopSupport.h"
#include "menus/shop/StateMenuCardUpgrade.h"
#include "menus/shop/StateMenuPopupMissingGold.h"
#include "screens/deck/ScreenDeck.h"
#include "screens/main/MainNodes.h"

namespace kv {

namespace {

// Set by the constructor and cleared by the destructor. The static functions go through it and do
// nothing, or return a neutral value, while it is null.
StateMenuCardInfo* g_cardInfo = nullptr;
// Kept outside the object, so it holds its last value until another card is shown. A locked card
// and another player's card set it to true; an own card takes the caller's choice.
bool g_viewOnly = false;
// The reported name carries the upgrade unit; the frame reads it on enter.
char g_reportName[32] = "Card Info: -1";

constexpr int32_t kMissingGoldState = 52;
constexpr int32_t kBattleState = 45;

// The owned cards a training deck draws from: deck and collection.
class HomeCards : public TrainingCollection {
public:
    explicit HomeCards(const LogicGameHome& home) : m_home(home) {}
    bool hasCard(int32_t unit) const override { return m_home.getSpellByData(unit) != nullptr; }
    // Levels count from 0, so 0 can mean a missing card or an owned one displayed as level 1.
    // hasCard tells the two apart.
    int32_t cardLevel(int32_t unit) const override
    {
        const LogicSpell* spell = m_home.getSpellByData(unit);
        return spell != nullptr ? spell->getLevel() : 0;
    }
    int32_t cardCount() const override { return static_cast<int32_t>(units().size()); }
    // The index must lie in 0 to cardCount() - 1. The list is built anew on each call, so an index
    // keeps its meaning only while the home's cards stay the same.
    int32_t cardAt(int32_t index) const override { return units()[static_cast<size_t>(index)]; }

private:
    // Deck cards come first in slot order, then the collection. Empty slots are skipped, so an
    // index is not a slot number: with only slots 0 and 2 filled, they become indexes 0 and 1 and
    // the collection starts at 2.
    std::vector<int32_t> units() const
    {
        std::vector<int32_t> out;
        if (const LogicSpellDeck* deck = m_home.getSpellDeck()) {
            for (int32_t slot = 0; slot < LogicSpellDeck::SIZE; ++slot) {
                if (const LogicSpell* spell = deck->getSpell(slot)) {
                    out.push_back(spell->getDataId());
                }
            }
        }
        if (const LogicSpellCollection* collection = m_home.getSpellCollection()) {
            for (int32_t i = 0; i < collection->getSpellCount(); ++i) {
                if (const LogicSpell* spell = collection->getSpellAt(i)) {
                    out.push_back(spell->getDataId());
                }
            }
        }
        return out;
    }
    // Held by reference, so the home must outlive this object. onTrain meets this by using a
    // temporary that ends with the call.
    const LogicGameHome& m_home;
};

int hostRandom() { return std::rand(); }


// Null nodes are skipped, so a failed lookup can be passed straight in. The OwnColour flag has to
// be set together with the four channels.
void setNodeColour(f::UINode* node, float r, float g, float b, float a)
{
    if (node != nullptr) {
        node->r = r;
        node->g = g;
        node->b = b;
        node->a = a;
        node->flags |= f::UINode::OwnColour;
    }
}

void setNodeColour(f::UINode* node, const f::Color& colour) { setNodeColour(node, colour.r, colour.g, colour.b, colour.a); }

// A null node, a node of another type and an unknown grid name all leave the current grid in
// place; dynamic_cast gives null for the first two.
void setNodeGrid(f::UINode* node, const char* grid)
{
    auto* nine = dynamic_cast<f::UINodeItem9Grid*>(node);
    f::Ui::Grid9Def* def = f::Ui::findGrid9(grid);
    if (nine != nullptr && def != nullptr) {
        nine->grid = def;
    }
}

// Units outside the table, such as -1 for no card, count as rarity 0, so getUnit is not called
// with a bad index.
int32_t rarityOf(int32_t unit) { return unit >= 0 && unit < BattleConfig::UNIT_COUNT ? BattleConfig::getUnit(unit).m_rarity : 0; }

}  // namespace

StateMenuCardInfo::StateMenuCardInfo() : MenuState(Id, g_reportName, "/ui/menu/card/cardInfo.txt")
{
    m_closeForm = CloseForm::B;
    m_closeSound = false;
    g_cardInfo = this;
}

StateMenuCardInfo::~StateMenuCardInfo()
{
    // This root is a member with a layout of its own, so its children are removed here as well as
    // in unload.
    m_propsRoot.removeAllChildren(true, true);
    // If a newer instance has already registered itself, its pointer must survive the end of this
    // one.
    if (g_cardInfo == this) {
        g_cardInfo = nullptr;
    }
}

StateMenuCardInfo* StateMenuCardInfo::instance() { return g_cardInfo; }

void StateMenuCardInfo::prepare(int32_t unit, bool viewOnly)
{
    if (g_cardInfo != nullptr) {
        g_cardInfo->showOwnCard(unit, viewOnly);
    }
}

void StateMenuCardInfo::prepareLocked(int32_t unit)
{
    if (g_cardInfo != nullptr) {
        g_cardInfo->showLockedCard(unit);
    }
}

void StateMenuCardInfo::prepareOtherPlayer(int32_t unit, const OtherPlayerDeck& deck)
{
    if (g_cardInfo != nullptr) {
        g_cardInfo->showOtherPlayerCard(unit, deck);
    }
}

int32_t StateMenuCardInfo::getUpgradeUnit() { return g_cardInfo != nullptr ? g_cardInfo->m_upgradeUnit : -1; }

// Lets other code fill its own container with the same rows. Without a live instance the container
// is left untouched and the result is 0.
int32_t StateMenuCardInfo::fillProperties(f::UINode* container, int32_t unit, int32_t level, int32_t step,
                                          int32_t mode, float progress)
{
    return g_cardInfo != nullptr ? g_cardInfo->buildProperties(container, unit, level, step, mode, progress) : 0;
}

void StateMenuCardInfo::close()
{
    if (g_cardInfo != nullptr) {
        // The base class name is needed here: a plain close() would find this function again and
        // recurse without end.
        g_cardInfo->MenuState::close();
    }
}

bool StateMenuCardInfo::viewOnly() const { return g_viewOnly; }

// For an average of 100 the limit is 75, so a score of 74 counts and 75 does not. A negative score
// or an average below 1 gives no verdict.
bool StateMenuCardInfo::isWellBelowAverage(int32_t score, int32_t average)
{
    return score >= 0 && average >= 1 && 0.75f * static_cast<float>(average) > static_cast<float>(score);
}

// For an average of 100 the limit is 175, so 176 counts and 175 does not. The floor of 125 keeps
// low scores out: 100 against an average of 50 beats the limit of 87.5 but still fails.
bool StateMenuCardInfo::isWellAboveAverage(int32_t score, int32_t average)
{
    return score >= 125 && average >= 1 && 1.75f * static_cast<float>(average) < static_cast<float>(score);
}

void StateMenuCardInfo::bindNodes()
{
    // The panel comes first because the lookups below that are given m_base depend on it.
    m_base = panel();
    m_upgrade = bind("UPGRADE", m_base);
    m_maxLevel = bind("TEXT_MAX_LEVEL", m_base);
    m_use = bind("USE", m_base);
    m_train = bind("TRAIN", m_base);
    m_xp = bind("XP", m_base);
    m_props = bind("PROPS", m_base);
    m_description = bind("DESCRIPTION", m_base);
    m_tab0 = bind("TAB_0");
    m_tab1 = bind("TAB_1");
    m_memberList = bind("MEMBERLIST");
    m_cardSlot = bind("CARD_SLOT");
    m_cardSlot2 = bind("CARD_SLOT2");
    bindUIFunctor(m_upgrade, this, &StateMenuCardInfo::onUpgrade);
    bindUIFunctor(m_use, this, &StateMenuCardInfo::onUse);
    bindUIFunctor(m_train, this, &StateMenuCardInfo::onTrain);
    bindUIFunctor(m_tab0, this, &StateMenuCardInfo::onStatsTab);
    bindUIFunctor(m_tab1, this, &StateMenuCardInfo::onAchievementsTab);
    std::string error;
    const struct {
        f::UINode* slot;
        const char* layout;
        const char* card;
    } cards[] = {{m_cardSlot, "/ui/menu/card/card.txt", "CARD"},
                 {m_cardSlot2, "/ui/menu/card/cardInactive.txt", "CARDINACTIVE"}};
    for (const auto& c : cards) {
        if (c.slot == nullptr) {
            continue;
        }
        f::UILayoutLoader::loadFile(c.layout, c.slot, true, &error);
        if (f::UINode* card = c.slot->findChild(c.card, false)) {
            // The card is only a picture in this popup, so it must not take touches itself.
            card->flags &= ~static_cast<uint32_t>(f::UINode::Touchable);
            card->scale = 1.0f;
        }
    }
    if (m_base != nullptr) {
        m_base->y = -48.0f;
    }
    f::UINode::setShown(m_memberList, false);
    m_achievementRows.loadTemplate("/ui/menu/card/cardAchievement.txt");
    resetScreenRoot(m_propsRoot);
    // Emptied before loading, so binding a second time does not add the property layout twice.
    m_propsRoot.removeAllChildren(true, true);
    f::UILayoutLoader::loadFile("/ui/menu/card/cardProps.txt", &m_propsRoot, true, &error);
}

void StateMenuCardInfo::load() { MenuState::load(); }

// The achievement rows hang on m_memberList, so they are released before the base class unloads
// the layout. The cached pointers are cleared afterwards; a null m_base also makes the fill
// functions return early until the next bindNodes.
void StateMenuCardInfo::unload()
{
    m_tooltip = nullptr;
    m_achievementRows.release();
    m_propsRoot.removeAllChildren(true, true);
    MenuState::unload();
    m_base = m_upgrade = m_maxLevel = m_use = m_train = m_xp = m_props = m_description = nullptr;
    m_tab0 = m_tab1 = m_memberList = m_cardSlot = m_cardSlot2 = nullptr;
}

void StateMenuCardInfo::enter(bool resumed)
{
    std::snprintf(g_reportName, sizeof(g_reportName), "Card Info: %d", m_upgradeUnit);
    // Returning to the popup from a state above it stays silent.
    if (!resumed) {
        screenServices().playSound(OpenSound, 1.0f);
    }
    MenuState::enter(resumed);
}

void StateMenuCardInfo::onOpen(bool) {}

void StateMenuCardInfo::exit(bool removed)
{
    MenuState::exit(removed);
    m_tooltip = nullptr;
}

void StateMenuCardInfo::update(float dt)
{
    if ((hubflags::refresh() & 0x4000u) != 0) {
        // Cleared before the rebuild, so one request gives one rebuild and a bit raised meanwhile
        // is kept for the next update. This stands ahead of the transition test, so the rows are
        // refreshed during a transition too.
        hubflags::clear(0x4000u);
        refreshAchievements(m_unit);
    }
    // While states are changing, only this menu is updated and the ones beneath it are left alone.
    if (f::StateMachine::isTransitioning()) {
        MenuState::update(dt);
        return;
    }
    const int32_t at = f::StateMachine::findInStack(Id);
    StateMain* hub = StateMain::instance();
    // The test for at > 0 ensures there is a state below before at - 1 is used as a stack
    // position.
    if (hub != nullptr && at > 0 && f::StateMachine::stackId(at - 1) == StateMain::Id) {
        // The hub's own update runs the guide's step already.
        hub->update(dt);
        return;
    }
    // Unlike the hub, state 30 may sit anywhere in the stack, not just directly below. It is then
    // updated in place of this menu's own base update.
    if (f::StateI* search = f::StateMachine::getState(30); search != nullptr && f::StateMachine::findInStack(30) >= 0) {
        search->update(dt);
    } else {
        MenuState::update(dt);
    }
    // The guide's hints also point into this menu when it sits over
    // something else; never over a battle.
    ScreenServices& services = screenServices();
    if (services.hasHome() && f::StateMachine::findInStack(kBattleState) < 0) {
        services.runTutorialStep(services.tutorialNextStep());
    }
}

void StateMenuCardInfo::touchUp(int32_t id, int32_t x, int32_t y)
{
    // The widgets get the touch first; only one that none of them took closes the popup. The
    // closing() test stops a second tap from repeating the sound and the close.
    if (!UIInput::touchUp(id, x, y) && !closing()) {
        screenServices().playSound(CloseSound, 1.0f);
        close();
    }
}

// Hides the UNLOCK and maximum level texts left by the previous card, so callers must run this
// before they show either. It also stores m_rarity, which setTabStyles reads later.
void StateMenuCardInfo::showCommon(int32_t unit)
{
    m_unit = unit;
    if (f::UINode* progress = bind("PROGRESS", m_base)) {
        progress->setCustomRenderer(&m_progress);
    }
    f::UINode::setShown(bind("UNLOCK", m_base), false);
    f::UINode::setShown(m_maxLevel, false);
    m_rarity = rarityOf(unit);
    mainnodes::setText(bind("NAME", m_base), screenServices().cardName(unit));
    f::UINode* rarity = bind("RARITY", m_base);
    mainnodes::setText(rarity, Localization::getText(UICard::rarityTextId(m_rarity)));
    setNodeColour(rarity, UICard::rarityLightColor(m_rarity));
    const std::string descriptionId = "TID_UNIT_DESC_" + std::to_string(unit);
    mainnodes::setText(m_description, Localization::getText(descriptionId.c_str()));
    static const char* const frames[] = {"BgPopup:04", "BgPopup:05", "BgPopup:06", "BgPopup:13"};
    // Keeps the index inside the four frames whatever the rarity is. Rarity 2 gives "BgPopup:06"
    // and icon frame 337 - 2 = 335.
    const int32_t look = std::clamp(m_rarity, 0, 3);
    setNodeGrid(bind("CARDINFO"), frames[look]);
    if (f::UINode* icon = root()->findChild("SMALL_CARD_ICON", false)) {
        cardprops::setSpriteFrame(icon, 337 - look);
    }
}

// Relies on showCommon having hidden the UNLOCK text: a score between the two limits changes
// nothing, so no hint appears.
void StateMenuCardInfo::showScoreHint(int32_t score, int32_t average)
{
    f::UINode* unlock = bind("UNLOCK", m_base);
    if (isWellBelowAverage(score, average)) {
        mainnodes::setText(unlock, f::Ui::parseRichText(shop::text(BelowAverageText)));
        if (const f::Ui::ColorDef* red = f::Ui::findColor("RedAlert")) {
            setNodeColour(unlock, red->r, red->g, red->b, red->a);
        }
        f::UINode::setShown(unlock, true);
    } else if (isWellAboveAverage(score, average)) {
        mainnodes::setText(unlock, f::Ui::parseRichText(shop::text(AboveAverageText)));
        setNodeColour(unlock, 1.0f, 0.5843f, 0.0f, 1.0f);
        f::UINode::setShown(unlock, true);
    }
}

void StateMenuCardInfo::layoutCost(int32_t cost)
{
    f::UINode* costNode = bind("COST", m_upgrade);
    f::UINode* coin = bind("COIN", m_upgrade);
    mainnodes::setText(costNode, groupedNumberText(cost));
    if (costNode != nullptr && coin != nullptr) {
        const auto* text = dynamic_cast<const f::UINodeItemText*>(costNode);
        // The text must be set first, as its width places the coin. With a coin 40 wide and a text
        // 100 wide, the text goes to -22 and the coin to 52. If both are drawn around their
        // centres they span -72 to 28 and 32 to 72, a centred pair with a gap of 4.
        costNode->x = -2.0f - coin->w / 2.0f;
        coin->x = (text != nullptr ? text->getTextWidth() : 0.0f) / 2.0f + 2.0f;
    }
}

void StateMenuCardInfo::showOwnCard(int32_t unit, bool viewOnly)
{
    f::UINode::setShown(m_cardSlot, true);
    f::UINode::setShown(m_cardSlot2, false);
    g_viewOnly = viewOnly;
    // The card asked for is the one shown, even before a home is in.
    m_unit = unit;
    LogicGameHome* home = shop::home();
    if (home == nullptr || m_base == nullptr) {
        return;
    }
    UICard::Options options;
    options.flags = 0x61;
    if (f::UINode* card = m_cardSlot != nullptr ? m_cardSlot->findChild("CARD", false) : nullptr) {
        UICard::setupCard(unit, card, &m_progress, options);
    }
    showCommon(unit);
    // onUpgrade reads these four later, so values from the previous card must not remain. For a
    // card the player does not own they stay like this.
    m_upgradePossible = false;
    m_upgradeUnit = -1;
    m_goldCost = 0;
    m_cardsMissing = 0;
    // Null for a card that is not owned or a unit out of range. The panel is still filled then,
    // with level 1 and a cost of 0.
    const LogicSpell* spell = unit >= 0 && unit < BattleConfig::UNIT_COUNT ? home->getSpellByData(unit) : nullptr;
    int32_t level = 0;
    int32_t cost = 0;
    if (spell != nullptr) {
        level = spell->getLevel();
        // Asks for the price of the next level: a stored level of 3, displayed as 4, looks up 4.
        cost = LogicStaticData::getUnitUpgradeCost(level + 1, unit);
        const int32_t cards = home->getSpellCount();
        const LogicClientAvatar* avatar = dynamic_cast<const LogicClientAvatar*>(home->getAvatar());
        // The player's score divided by the number of cards, with the fraction dropped: 1000 over
        // 7 cards gives 142. With no cards the average is 0, which both score tests reject.
        const int32_t average = cards > 0 && avatar != nullptr
                                    ? static_cast<int32_t>(static_cast<float>(avatar->getScore()) / static_cast<float>(cards))
                                    : 0;
        showScoreHint(spell->getScore(), average);
    }
    f::UINode* coin = bind("COIN", m_upgrade);
    const char* const costNodes[] = {"COIN", "COST", "SUBJ"};
    // The nodes are reused from card to card, so each of the two branches must set everything the
    // other one changes, including the coin's flag and the colours.
    if (spell != nullptr && spell->canUpgrade()) {
        m_upgradePossible = true;
        m_upgradeUnit = unit;
        m_goldCost = cost;
        cardprops::setSpriteFrame(m_upgrade, UpgradeFrame);
        setNodeGrid(m_upgrade, UpgradeGrid);
        if (m_upgrade != nullptr) {
            m_upgrade->flags |= f::UINode::Touchable;
        }
        if (coin != nullptr) {
            coin->flags &= ~0x200u;
        }
        for (const char* name : costNodes) {
            setNodeColour(bind(name, m_upgrade), 1.0f, 1.0f, 1.0f, 1.0f);
        }
        f::UINode::setShown(m_xp, true);
        f::UINode::setShown(m_upgrade, true);
    } else if (spell != nullptr) {
        m_upgradeUnit = unit;
        // With 20 cards needed and 13 held, 7 are missing. The grey button stays touchable because
        // a tap on it reports this number.
        m_cardsMissing = spell->getUpgradeCost() - spell->getCount();
        cardprops::setSpriteFrame(m_upgrade, UpgradeGreyFrame);
        setNodeGrid(m_upgrade, UpgradeGreyGrid);
        if (m_upgrade != nullptr) {
            m_upgrade->flags |= f::UINode::Touchable;
        }
        if (coin != nullptr) {
            coin->flags |= 0x200u;
        }
        for (const char* name : costNodes) {
            setNodeColour(bind(name, m_upgrade), 1.0f, 1.0f, 1.0f, 0.5f);
        }
        f::UINode::setShown(m_xp, false);
        f::UINode::setShown(m_upgrade, true);
        // Has to follow the lines above, which have just shown the button. Hiding it also keeps
        // the missing cards message out of reach at the top level.
        if (spell->isMaxLevel()) {
            f::UINode::setShown(m_maxLevel, true);
            f::UINode::setShown(m_upgrade, false);
        }
    }
    const LogicSpellCollection* collection = home->getSpellCollection();
    // The button swaps a card into the deck, so it is offered only for cards lying in the
    // collection.
    f::UINode::setShown(m_use, collection != nullptr && collection->getSpellByData(unit) != nullptr);
    ClientLogic* logic = screenServices().clientLogic();
    f::UINode::setShown(m_train, spell != nullptr && logic != nullptr && logic->isTutorialComplete());
    mainnodes::setText(bind("TXT", m_xp), "+" + groupedNumberText(spell != nullptr ? spell->getUpgradeExp() : 0));
    mainnodes::setText(bind("LEVEL", m_base), std::to_string(level + 1));
    if (f::UINode* level2 = root()->findChild("LEVEL2", false)) {
        mainnodes::setText(level2, std::to_string(level + 1));
    }
    layoutCost(cost);
    buildProperties(m_props, unit, level, spell != nullptr && spell->canUpgrade() ? 1 : 0, 0, 0.0f);
    // Comes after the code that shows these nodes one by one, so that view-only mode has the last
    // word.
    if (viewOnly) {
        for (f::UINode* node : {m_upgrade, m_train, m_use, m_xp, m_tab0, m_tab1}) {
            f::UINode::setShown(node, false);
        }
    } else {
        f::UINode::setShown(m_tab0, true);
        f::UINode::setShown(m_tab1, true);
    }
    m_tabsEnabled = true;
    refreshAchievements(unit);
    // m_claimable was just counted by refreshAchievements, so that call must stay ahead of this
    // choice.
    if (m_claimable >= 1) {
        showAchievementsTab();
    } else {
        showStatsTab();
    }
}

void StateMenuCardInfo::showLockedCard(int32_t unit)
{
    f::UINode::setShown(m_cardSlot, false);
    f::UINode::setShown(m_cardSlot2, true);
    g_viewOnly = true;
    LogicGameHome* home = shop::home();
    if (home == nullptr || m_base == nullptr) {
        return;
    }
    if (f::UINode* card = m_cardSlot2 != nullptr ? m_cardSlot2->findChild("CARDINACTIVE", false) : nullptr) {
        UICard::setupSmallCard(unit, card, true);
    }
    showCommon(unit);
    f::UINode::setShown(m_use, false);
    const bool known = unit >= 0 && unit < BattleConfig::UNIT_COUNT;
    // An unknown unit gets -1, which is below any arena number from 0 up, so no unlock text
    // appears for it.
    const int32_t available = known ? BattleConfig::getUnit(unit).m_availableAtLevel : -1;
    const LogicClientAvatar* avatar = dynamic_cast<const LogicClientAvatar*>(home->getAvatar());
    if (avatar != nullptr && available > avatar->getArena()) {
        std::string text = shop::text(UnlockText);
        char buffer[256];
        // The localised text serves as the format and must hold exactly one integer placeholder.
        // Arenas count from 0 here, so a stored 5 is displayed as 6. Text beyond 255 characters is
        // cut off.
        std::snprintf(buffer, sizeof(buffer), text.c_str(), available + 1);
        f::UINode* unlock = bind("UNLOCK", m_base);
        mainnodes::setText(unlock, buffer);
        if (const f::Ui::ColorDef* alt = f::Ui::findColor("TextAlt")) {
            setNodeColour(unlock, alt->r, alt->g, alt->b, alt->a);
        }
        f::UINode::setShown(unlock, true);
    }
    buildProperties(m_props, unit, 0, 0, 0, 0.0f);
    for (f::UINode* node : {m_upgrade, m_train, m_use, m_xp}) {
        f::UINode::setShown(node, false);
    }
    m_tabsEnabled = true;
    refreshAchievements(unit);
    // A locked card opens on the statistics even when it has rewards to claim.
    showStatsTab();
}

void StateMenuCardInfo::showOtherPlayerCard(int32_t unit, const OtherPlayerDeck& deck)
{
    const OtherPlayerDeck::Entry* entry = nullptr;
    for (const OtherPlayerDeck::Entry& e : deck.entries) {
        // The search runs on after a match, so the last of several equal entries wins. Unit -1
        // finds nothing, even if an entry holds -1.
        if (unit != -1 && e.unit == unit) {
            entry = &e;
        }
    }
    // Returns before anything has changed, so the popup keeps the card it had.
    if (entry == nullptr || m_base == nullptr) {
        return;
    }
    f::UINode::setShown(m_cardSlot, true);
    f::UINode::setShown(m_cardSlot2, false);
    g_viewOnly = true;
    // Flattens the deck into one array in which entry i starts at i * ForeignWords. The array
    // lives on the stack, so the pointer put into the options is good only until this function
    // returns.
    int32_t foreign[UICard::ForeignEntries * UICard::ForeignWords] = {};
    for (int32_t i = 0; i < UICard::ForeignEntries; ++i) {
        const OtherPlayerDeck::Entry& e = deck.entries[i];
        int32_t* words = &foreign[i * UICard::ForeignWords];
        words[0] = e.unit;
        words[1] = e.level;
        words[2] = e.values[0];
        words[3] = e.values[1];
        words[4] = e.score;
    }
    UICard::Options options;
    options.flags = 0x61;
    options.foreignDeck = foreign;
    if (f::UINode* card = m_cardSlot != nullptr ? m_cardSlot->findChild("CARD", false) : nullptr) {
        UICard::setupCard(unit, card, &m_progress, options);
    }
    showCommon(unit);
    // Guards the division, which also drops the fraction.
    if (deck.cardCount > 0) {
        showScoreHint(entry->score, deck.totalScore / deck.cardCount);
    }
    mainnodes::setText(bind("LEVEL", m_base), std::to_string(entry->level + 1));
    layoutCost(LogicStaticData::getUnitUpgradeCost(entry->level + 1, unit));
    // Only the lowest bit of the flags counts: 3 gives a step of 1, while 2 gives 0.
    buildProperties(m_props, unit, entry->level, entry->upgradeFlags & 1, 0, 0.0f);
    for (f::UINode* node : {m_upgrade, m_train, m_use, m_xp, m_tab0, m_tab1}) {
        f::UINode::setShown(node, false);
    }
    // The achievement list is not rebuilt for another player's card, so the tab is locked;
    // showAchievementsTab then returns at once.
    m_tabsEnabled = false;
    showStatsTab();
}

void StateMenuCardInfo::refreshAchievements(int32_t unit)
{
    // The card's achievement rows; their count with a reward to claim
    // decides the opening tab.
    m_achievementRows.detach();
    // The attached rows work from this list's address, so they are detached before it is emptied
    // and attached again once it is full. A negative unit leaves the list empty and the claimable
    // count at 0.
    m_achievementList.clear();
    if (unit >= 0) {
        StateMenuAchievements::buildCardList(m_achievementList, unit);
    }
    m_claimable = achievements::countClaimable(m_achievementList);
    m_achievementRows.attach(m_memberList, &m_achievementList);
}

void StateMenuCardInfo::setTabStyles(bool statsActive)
{
    // While a spawned unit is present, the tabs take the rarity of its owner instead of the card's
    // own. Rarities other than 1, 2 and 3 fall back to blue.
    const int32_t r = m_spawned.present ? rarityOf(m_spawned.owner) : m_rarity;
    const char* active = r == 1 ? "TabBut:Red" : r == 2 ? "TabBut:Purple" : r == 3 ? "TabBut:Green" : "TabBut:Blue";
    const char* inactive = r == 1   ? "TabBut:RedInA"
                           : r == 2 ? "TabBut:PurpleIn"
                           : r == 3 ? "TabBut:GreenInA"
                                    : "TabBut:BlueInA";
    setNodeGrid(m_tab0, statsActive ? active : inactive);
    setNodeGrid(m_tab1, statsActive ? inactive : active);
}

// Does not check m_tabsEnabled, because this is the view that cards with locked tabs rely on.
void StateMenuCardInfo::showStatsTab()
{
    f::UINode::setShown(m_description, true);
    f::UINode::setShown(m_props, true);
    f::UINode::setShown(m_memberList, false);
    m_achievementsTab = false;
    setTabStyles(true);
}

void StateMenuCardInfo::showAchievementsTab()
{
    if (!m_tabsEnabled) {
        return;
    }
    f::UINode::setShown(m_description, false);
    f::UINode::setShown(m_props, false);
    f::UINode::setShown(m_memberList, true);
    m_achievementsTab = true;
    setTabStyles(false);
}

void StateMenuCardInfo::onStatsTab(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) {
        showStatsTab();
        screenServices().playSound(TabSound, 1.0f);
    }
}

void StateMenuCardInfo::onAchievementsTab(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) {
        showAchievementsTab();
        screenServices().playSound(TabSound, 1.0f);
    }
}

// Ends in one of four ways: the missing gold popup, the upgrade state, a failure notice or a
// message about missing cards.
void StateMenuCardInfo::onUpgrade(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    LogicGameHome* home = shop::home();
    if (m_upgradePossible && home != nullptr) {
        const int32_t gold = home->getAvatar()->getGold();
        // With a cost of 400 and 250 gold, the popup is told that 150 is missing.
        if (m_goldCost > gold) {
            StateMenuPopupMissingGold::prepareCardUpgrade(m_goldCost - gold, m_upgradeUnit);
            f::StateMachine::push(kMissingGoldState, 1);
        } else if (StateMenuCardUpgrade::prepare(m_upgradeUnit) == 0) {
            f::StateMachine::requestPush(StateMenuCardUpgrade::Id, 0);
        } else {
            shop::showFailure();
        }
        return;
    }
    // Reached with an upgrade possible only when there is no home. The message about missing cards
    // would be untrue then, so nothing is shown.
    if (m_upgradePossible) {
        return;
    }
    // The placeholders are replaced by search and not by a format call, so a translation may put
    // the number before the name.
    std::string text = shop::text(MissingCardsText);
    ::replaceAll(text, "%s", screenServices().cardName(m_unit));
    ::replaceAll(text, "%d", std::to_string(m_cardsMissing));
    ToastRequest toast;
    toast.text = text;
    screenServices().showToast(toast);
}

void StateMenuCardInfo::onUse(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    if (StateMain* hub = StateMain::instance()) {
        // The cast gives null if the tab holds no deck screen. The swap is then skipped, but the
        // popup still hides.
        if (auto* deck = dynamic_cast<ScreenDeck*>(hub->getTabEntry(ScreenDeck::Tab).screen)) {
            deck->beginSwap(m_unit);
        }
    }
    if (f::UIAnimList* list = anims(); list != nullptr && m_base != nullptr) {
        list->hideWithResult(m_base, Id);
    }
}

void StateMenuCardInfo::onTrain(f::UINode*, int32_t event, void*)
{
    LogicGameHome* home = shop::home();
    if (event != f::UIFunctorBase::Up || home == nullptr) {
        return;
    }
    MatchSettings settings{};
    // The settings start out cleared and are used only if they could be made; otherwise the tap
    // has no effect.
    if (makeTrainingSettings(m_unit, HomeCards(*home), &hostRandom, settings)) {
        screenServices().startTrainingBattle(false, settings);
    }
}

}  // namespace kv
