/*
 * Asks the player to confirm a spend, working throughout from one shared request,
 * g_confirmRequest. A static prepare method fills the request, a fresh enter() builds the layout
 * its mode selects, and the button handlers read the same request to submit commands to
 * ClientLogic. The request therefore has to be prepared before the state is pushed and stay
 * unchanged while the popup is open. Closing goes through close(), or through a direct pop in
 * leave() when nothing was built, and exit(true) takes the nodes down.
 */
#include "menus/shop/StateMenuShopConfirm.h"
#include "menus/shop/ShopSupport.h"

#include "battle/common/BattleStats.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/data/tables/LogicShopItemData.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/SafeFormat.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/chests/LogicChest.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/chests/LogicClientHome.h"
#include "logic/shop/LogicShop.h"
#include "logic/shop/LogicShopCycleItem.h"
#include "logic/shop/LogicShopItems.h"
#include "menus/hub/StateMain.h"
#include "platform/analytics/Analytics.h"
#include "screens/ScreenServices.h"
#include "screens/UICard.h"
#include "screens/main/MainNodes.h"
#include "visual/menu/UINodeItemChest.h"

namespace kv {

namespace {

using shop::home;
using shop::text;

constexpr int32_t kGoldPackText = 1792;

// Shared by the static prepare methods and the open state: preparing again while the popup is up
// changes what its buttons would buy.
StateMenuShopConfirm::Request g_confirmRequest;
// The last state constructed, not owned. The destructor clears it only if it still points at
// itself, so destroying an older instance does not unregister a newer one.
StateMenuShopConfirm* g_confirmState = nullptr;


const LogicClientAvatar* avatar()
{
    LogicGameHome* game = home();
    return game != nullptr ? game->getAvatar() : nullptr;
}


void setText(f::UINode* node, const std::string& value) { mainnodes::setText(node, value); }

// Assigning a default Request resets each field, strings included. Otherwise an OfferChest's
// header would still be there in a following Preview, which does not set that field.
void clearForPrepare(StateMenuShopConfirm::Request& request)
{
    request = StateMenuShopConfirm::Request();
}

// Keeps the slot index and shop day rather than the item pointer. With a null item or no shop both
// stay at -1, and only the mode differs from the defaults.
void prepareCycle(int32_t mode, const LogicShopCycleItem* item)
{
    StateMenuShopConfirm::Request& request = g_confirmRequest;
    clearForPrepare(request);
    request.mode = mode;
    request.kind = -1;
    request.boost = 0;
    request.unlocked = true;
    LogicGameHome* game = home();
    const LogicShop* shop = game != nullptr ? game->getShop() : nullptr;
    if (item != nullptr && shop != nullptr) {
        request.cycleIndex = item->getSlotIndex();
        request.cycleDay = shop->getShopDay();
    }
}

void prepareSlot(int32_t mode, int32_t slot)
{
    StateMenuShopConfirm::Request& request = g_confirmRequest;
    clearForPrepare(request);
    request.mode = mode;
    request.typeOrSlot = slot;
    LogicGameHome* game = home();
    // Slots run from 0 to 3. For slot 4 or -1, chest is null and the request keeps arena 0, kind
    // -1 and unlocked true, with only mode and slot filled in.
    const LogicChest* chest = game != nullptr && slot >= 0 && slot < 4 ? game->getClientHome()->getChestSlot(slot)
                                                                       : nullptr;
    if (chest != nullptr) {
        request.arena = chest->getLevel();
        request.boost = chest->getBoost();
        request.unlocked = chest->isUnlocked();
        request.kind = chest->getDataId();
    }
}

}  // namespace

// MenuState gets no layout file, because the layout depends on the request's mode and build()
// loads it on entering.
StateMenuShopConfirm::StateMenuShopConfirm() : MenuState(Id, "Shop Confirm", nullptr)
{
    m_panelName = nullptr;
    m_closeForm = CloseForm::B;
    g_confirmState = this;
}

StateMenuShopConfirm::~StateMenuShopConfirm()
{
    if (g_confirmState == this) {
        g_confirmState = nullptr;
    }
}

StateMenuShopConfirm::Request& StateMenuShopConfirm::request() { return g_confirmRequest; }

// value takes the item's global id, typeOrSlot its m_id, which the buy calls use. Only GoldPack
// and ShopChest get a typeOrSlot; in another mode, or with a null item, it is -1.
void StateMenuShopConfirm::prepareShopItem(int32_t mode, const LogicShopItemData* item)
{
    clearForPrepare(g_confirmRequest);
    g_confirmRequest.mode = mode;
    g_confirmRequest.shopItem = item;
    g_confirmRequest.value = item != nullptr ? item->m_globalId : -1;
    g_confirmRequest.boost = item != nullptr ? item->m_boost : 0;
    g_confirmRequest.unlocked = true;
    if (mode == ShopChest && item != nullptr) {
        g_confirmRequest.kind = 4;
        g_confirmRequest.typeOrSlot = item->m_id;
    } else {
        g_confirmRequest.typeOrSlot = item != nullptr && mode == GoldPack ? item->m_id : -1;
    }
}

// Unlike in prepareShopItem, value holds the offer that buyChestAlternative receives, not the
// item's global id.
void StateMenuShopConfirm::prepareOfferChest(int32_t mode, const LogicShopItemData* item, int32_t offer,
                                             int32_t card, int32_t bonusLow, int32_t bonusHigh,
                                             const std::string& header)
{
    clearForPrepare(g_confirmRequest);
    g_confirmRequest.mode = mode;
    g_confirmRequest.shopItem = item;
    g_confirmRequest.kind = 4;
    g_confirmRequest.typeOrSlot = item != nullptr ? item->m_id : -1;
    g_confirmRequest.value = offer;
    g_confirmRequest.offeredCard = card;
    g_confirmRequest.bonusLow = bonusLow;
    g_confirmRequest.bonusHigh = bonusHigh;
    g_confirmRequest.header = header;
}

void StateMenuShopConfirm::prepareCycleCard(const LogicShopCycleItem* item) { prepareCycle(CycleCard, item); }
void StateMenuShopConfirm::prepareCycleEpicDayGift(const LogicShopCycleItem* item)
{
    prepareCycle(CycleEpicDayGift, item);
}
void StateMenuShopConfirm::prepareCycleGold(const LogicShopCycleItem* item) { prepareCycle(CycleGold, item); }
void StateMenuShopConfirm::prepareCycleGems(const LogicShopCycleItem* item) { prepareCycle(CycleGems, item); }
void StateMenuShopConfirm::prepareCycleChest(const LogicShopCycleItem* item) { prepareCycle(CycleChest, item); }
void StateMenuShopConfirm::prepareChestSpeedUp(int32_t slot) { prepareSlot(SpeedUp, slot); }
void StateMenuShopConfirm::prepareChestUnlock(int32_t slot) { prepareSlot(Unlock, slot); }

void StateMenuShopConfirm::prepareChestPreview(int32_t kind, int32_t type, int32_t arena, int32_t boost,
                                               const std::string& about)
{
    clearForPrepare(g_confirmRequest);
    g_confirmRequest.mode = Preview;
    g_confirmRequest.kind = kind;
    g_confirmRequest.typeOrSlot = type;
    g_confirmRequest.arena = arena;
    g_confirmRequest.boost = boost;
    g_confirmRequest.about = about;
}

// typeOrSlot is a slot only in the SpeedUp and Unlock modes. The mode test keeps, for example, a
// Preview of chest type 2 from being read as slot 2. The chest is looked up at each call, so
// callers test for null each time.
const LogicChest* StateMenuShopConfirm::slotChest() const
{
    LogicGameHome* game = home();
    const int32_t slot = g_confirmRequest.typeOrSlot;
    if (game == nullptr || slot < 0 || slot > 3 || (g_confirmRequest.mode != SpeedUp && g_confirmRequest.mode != Unlock)) {
        return nullptr;
    }
    return game->getClientHome()->getChestSlot(slot);
}

const LogicShopCycleItem* StateMenuShopConfirm::cycleItem() const
{
    return shop::findCycleItem(g_confirmRequest.cycleIndex, g_confirmRequest.cycleDay);
}

f::UINode* StateMenuShopConfirm::loadLayout(const char* file, const char* panel)
{
    std::string error;
    f::UILayoutLoader::loadFile(file, root(), true, &error);
    return bind(panel);
}

// A resumed enter keeps the built nodes and member state. A fresh one resets them first, because
// they still describe the previous request's popup, whose nodes are removed from the root here.
void StateMenuShopConfirm::enter(bool resumed)
{
    if (!resumed) {
        resetScreenRoot(*root());
        root()->removeAllChildren(true, true);
        m_popup = nullptr;
        m_chest = nullptr;
        m_dropRateBase = nullptr;
        m_dropRateButton = nullptr;
        m_gemPopup = nullptr;
        m_gemPopupShown = false;
        m_dropRatesShown = false;
        m_gemTaps = 0;
        m_outsideTouch = false;
        for (float& chance : m_chances) {
            chance = 0.0f;
        }
        build();
        setPanel(m_popup);
    }
    MenuState::enter(resumed);
    if (!resumed) {
        screenServices().playSound(OpenSound, 1.0f);
        if (g_confirmRequest.mode == SpeedUp) {
            refreshSpeedUpPrice();
        }
    }
}

void StateMenuShopConfirm::exit(bool removed)
{
    if (!removed) {
        return;
    }
    if (m_chest != nullptr) {
        m_chest->clearAnimation();
        m_chest = nullptr;
    }
    // Both nodes leave the animation list before removeAllChildren below, or the list would keep
    // pointers to nodes that are gone.
    if (f::UIAnimList* list = anims()) {
        for (f::UINode* node : {m_dropRateBase, m_gemPopup}) {
            if (node != nullptr) {
                list->remove(node, true);
            }
        }
    }
    MenuState::exit(removed);
    setPanel(nullptr);
    m_popup = nullptr;
    m_dropRateBase = nullptr;
    m_gemPopup = nullptr;
    root()->removeAllChildren(true, true);
}

// An unknown mode, such as the default -1, builds nothing and leaves m_popup null, the case
// leave() answers with a direct pop.
void StateMenuShopConfirm::build()
{
    switch (g_confirmRequest.mode) {
        case GoldPack:
            buildGoldPack();
            break;
        case ShopChest:
        case OfferChest:
        case SpeedUp:
        case Unlock:
        case Preview:
        case CycleChest:
            buildChestMode();
            break;
        case CycleCard:
        case CycleEpicDayGift:
            buildCycleCard();
            break;
        case CycleGold:
        case CycleGems:
            buildCycleResource();
            break;
        default:
            break;
    }
}

StateMenuShopConfirm* StateMenuShopConfirm::onTop()
{
    return f::StateMachine::topStateId() == Id ? g_confirmState : nullptr;
}

void StateMenuShopConfirm::buildGoldPack()
{
    m_popup = loadLayout("/ui/menu/shop/shopConfirmGold.txt", "BASE");
    const LogicShopItemData* item = g_confirmRequest.shopItem;
    if (m_popup == nullptr || item == nullptr) {
        return;
    }
    setText(bind("INFO", m_popup),
            f::SafeFormat::format(text(kGoldPackText).c_str(), {formatGroupedNumber(item->m_value)}).c_str());
    f::UINode* name = bind("NAME", m_popup);
    setText(name, Localization::getText(item->m_nameLocalized.c_str()));
    f::UINode* price = bind("PRICE", m_popup);
    setText(price, formatGroupedNumber(item->m_price));
    // Alignment comes after the texts are set, since it depends on their final width.
    UICard::alignIconAndText(name, bind("NAMEICON", m_popup), false, 4.0f);
    UICard::alignIconAndText(price, bind("PRICEICON", m_popup), true, 4.0f);
    bindUIFunctor(bind("BUTTON_OK", m_popup), this, &StateMenuShopConfirm::onConfirm);
}

void StateMenuShopConfirm::update(float dt)
{
    StateMain* hub = StateMain::instance();
    // The first three modes advance only the animation list. The others run the hub's update
    // instead and advance the list themselves just when there is no hub, so it does not move twice
    // in one frame.
    switch (g_confirmRequest.mode) {
        case GoldPack:
        case ShopChest:
        case OfferChest:
            if (f::UIAnimList* list = anims()) {
                list->update(dt);
            }
            break;
        default:
            if (hub != nullptr) {
                hub->update(dt);
            } else if (f::UIAnimList* list = anims()) {
                list->update(dt);
            }
            break;
    }
    if (g_confirmRequest.mode == SpeedUp) {
        refreshSpeedUpPrice();
    }
}

void StateMenuShopConfirm::onBack()
{
    if (screenServices().tutorialComplete() && !closing()) {
        leave();
    }
}

// With no popup, the checks for a running transition and for this state on top keep a repeated tap
// from popping the state beneath as well.
void StateMenuShopConfirm::leave()
{
    if (m_popup != nullptr) {
        close();
    } else if (!f::StateMachine::isTransitioning() && f::StateMachine::topStateId() == Id) {
        // Nothing was built, so no hide animation can end the state.
        f::StateMachine::requestPop();
    }
}

void StateMenuShopConfirm::touchDown(int32_t id, int32_t x, int32_t y, float pressure)
{
    if (closing()) {
        return;
    }
    m_touchTaken = UIInput::touchDown(root(), id, x, y, false, pressure);
    if (!m_touchTaken) {
        m_outsideTouch = true;
    }
}

void StateMenuShopConfirm::touchUp(int32_t id, int32_t x, int32_t y)
{
    if (closing()) {
        return;
    }
    // UIInput::touchUp stands first so that it runs for each release; the other way round, ||
    // would skip it after a taken press. A press that began on a node counts as taken even if the
    // finger lifts elsewhere, so dragging off a button does not close the popup.
    const bool taken = UIInput::touchUp(id, x, y) || m_touchTaken;
    m_touchTaken = false;
    if (taken) {
        // A handled release also dismisses the gem popup once m_gemTaps is used up. Opening sets
        // it to 1: the opening release lowers it to 0, and the next one hides the popup.
        if (m_gemPopupShown) {
            if (m_gemTaps > 0) {
                --m_gemTaps;
            } else {
                toggleGemPopup();
            }
        }
        return;
    }
    if (screenServices().tutorialComplete() && m_outsideTouch) {
        m_outsideTouch = false;
        leave();
    }
}

void StateMenuShopConfirm::touchMove(int32_t id, int32_t x, int32_t y, int32_t dx, int32_t dy, float pressure)
{
    if (!closing()) {
        MenuState::touchMove(id, x, y, dx, dy, pressure);
    }
}

void StateMenuShopConfirm::showFailure() { shop::showFailure(); }

// Packs and chests go through ClientLogic twice: a check-only call, then the real one. A missing
// logic, home, shop or avatar ends the handler with the popup still open.
void StateMenuShopConfirm::onConfirm(f::UINode* sender, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    ClientLogic* logic = screenServices().clientLogic();
    LogicGameHome* game = home();
    if (logic == nullptr || game == nullptr || game->getShop() == nullptr || game->getAvatar() == nullptr) {
        return;
    }
    ScreenServices& services = screenServices();
    switch (g_confirmRequest.mode) {
        case GoldPack: {
            const int32_t pack = g_confirmRequest.typeOrSlot;
            // Result 5 leads to the missing-gems popup here, while for chests below it is 8. In
            // the next test || reaches the real purchase only when the check gave 0, so a refused
            // pack is not submitted.
            const int32_t check = logic->buyResourcePack(pack, true);
            if (check == 5) {
                services.openMissingGems(MissingGemsRequest{0, 2, -1, -1});
            } else if (check != 0 || logic->buyResourcePack(pack, false) != 0) {
                showFailure();
            } else {
                services.playSound(BuySound, 1.0f);
                Analytics::logGoldBought(pack);
            }
            close();
            break;
        }
        case ShopChest:
        case OfferChest: {
            const int32_t chest = g_confirmRequest.typeOrSlot;
            const int32_t arena = g_confirmRequest.arena;
            // An offer's chest is bought as the offer.
            const bool offer = g_confirmRequest.mode == OfferChest;
            // One lambda for both passes keeps the arguments of check and purchase the same. value
            // is the offer for OfferChest and the item's global id for ShopChest, as the prepare
            // methods stored it.
            const auto buy = [&](bool checkOnly) {
                return offer ? logic->buyChestAlternative(chest, arena, g_confirmRequest.value, checkOnly)
                             : logic->buyChest(chest, arena, g_confirmRequest.value, checkOnly);
            };
            const int32_t check = buy(true);
            if (check == 8) {
                services.openMissingGems(MissingGemsRequest{0, 1, chest, arena});
            } else if (check != 0 || buy(false) != 0) {
                showFailure();
            } else {
                Analytics::logEggBought(chest, arena);
            }
            close();
            break;
        }
        case SpeedUp:
            speedUpChest(false, false);
            close();
            break;
        case Unlock:
            // Without a free worker nothing is sent and the popup stays open.
            if (game->getClientHome()->hasFreeWorker()) {
                unlockChest();
                close();
            }
            break;
        case CycleCard:
        case CycleEpicDayGift:
        case CycleGold:
        case CycleGems:
        case CycleChest:
            confirmCycleItem(sender);
            break;
        default:
            leave();
            break;
    }
}

// Called with (false, false) by the SpeedUp confirm, (false, true) to open now and (true, false)
// from the gem popup. The price worked out here only serves the comparison with the player's
// diamonds: the logic call gets the flags, not the price. Mind that it takes openNow before
// enhance, the reverse of this method.
void StateMenuShopConfirm::speedUpChest(bool enhance, bool openNow)
{
    const LogicChest* chest = slotChest();
    ClientLogic* logic = screenServices().clientLogic();
    const LogicClientAvatar* own = avatar();
    if (chest == nullptr || logic == nullptr || own == nullptr) {
        return;
    }
    int32_t price = LogicStaticTables::getChestSkipCost(chest);
    // Without a next tier the plain skip cost applies whatever the flags. With one, openNow is
    // tested first and prices the chest up to the next threshold; enhance prices the unlock
    // seconds for that threshold as a time skip.
    if (chest->hasNextTier()) {
        const int32_t next =
            LogicStaticData::getChestNextScoreThreshold(chest->getDataId(), chest->getType(), chest->getBoost());
        if (openNow) {
            price = LogicStaticData::getChestSpeedUpCost(chest->getDataId(), chest->getType(), next);
        } else if (enhance) {
            price = LogicStaticTables::getTimeSkipCost(
                LogicStaticTables::getChestUnlockSeconds(chest->getDataId(), chest->getType(), next));
        }
    }
    ScreenServices& services = screenServices();
    // A balance equal to the price is enough: with a price of 50, 50 diamonds go on to the command
    // and 49 open the missing-gems popup.
    if (own->getDiamonds() < price) {
        services.openMissingGems(MissingGemsRequest{0, 0, chest->getId(), chest->getLevel()});
        return;
    }
    const int32_t level = chest->getLevel();
    const int32_t id = chest->getId();
    // Only a submission the logic took is heard and reported.
    if (logic->speedUpBattleChest(id, openNow, enhance) != 0) {
        showFailure();
        return;
    }
    services.playSound(BuySound, 1.0f);
    Analytics::logEggRushed(id, level, openNow);
}

void StateMenuShopConfirm::unlockChest()
{
    const LogicChest* chest = slotChest();
    ClientLogic* logic = screenServices().clientLogic();
    if (chest == nullptr || logic == nullptr) {
        return;
    }
    if (logic->unlockBattleChest(chest->getId()) != 0) {
        showFailure();
        return;
    }
    screenServices().playSound(ChestSound, 1.0f);
}

void StateMenuShopConfirm::onUnlockConfirm(f::UINode*, int32_t event, void*)
{
    // While the gem popup is up, the tap is left to touchUp, which dismisses it, and the chest is
    // not opened beneath it.
    if (event != f::UIFunctorBase::Up || !screenServices().tutorialComplete() || m_gemPopupShown) {
        return;
    }
    // The live chest decides, not the copy in the request: one that became unlocked while the
    // popup was open is collected instead of being paid for.
    if (const LogicChest* chest = slotChest()) {
        if (chest->isUnlocked()) {
            ClientLogic* logic = screenServices().clientLogic();
            if (logic == nullptr || logic->sendCollectBattleChestCommand(chest->getId()) != 0) {
                showFailure();
            }
        } else {
            speedUpChest(false, true);
        }
    }
    screenServices().playSound(ChestSound, 1.0f);
    close();
}

// With a free worker and no gem popup this is an ordinary confirm. Otherwise it toggles the gem
// popup, so a second tap hides it; touchUp then finds m_gemPopupShown false and does not toggle
// again.
void StateMenuShopConfirm::onEnhance(f::UINode* sender, int32_t event, void* extra)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    LogicGameHome* game = home();
    if (game != nullptr && game->getClientHome()->hasFreeWorker() && !m_gemPopupShown) {
        onConfirm(sender, event, extra);
    } else {
        toggleGemPopup();
    }
}

void StateMenuShopConfirm::onGemConfirm(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    // speedUpChest works out the price itself; m_gemPrice only feeds the display.
    speedUpChest(true, false);
    close();
}

void StateMenuShopConfirm::toggleGemPopup()
{
    if (m_gemPopup == nullptr) {
        return;
    }
    f::UIAnimList* list = anims();
    if (m_gemPopupShown) {
        if (list != nullptr) {
            list->play(m_gemPopup, false, 0.0f);
        }
        m_gemPopupShown = false;
        screenServices().playSound(CloseSound, 1.0f);
        return;
    }
    setText(bind("G_HEADER", m_gemPopup), m_gemHeader);
    f::UINode* price = bind("G_PRICE", m_gemPopup);
    setText(price, formatGroupedNumber(static_cast<int32_t>(m_gemPrice)));
    mainnodes::show(price, true);
    UICard::alignIconAndText(price, bind("G_PRICE_GEM", m_gemPopup), true, 4.0f);
    bindUIFunctor(bind("G_BUTTON_OK", m_gemPopup), this, &StateMenuShopConfirm::onGemConfirm);
    if (list != nullptr) {
        list->play(m_gemPopup, true, 0.0f);
    }
    mainnodes::show(m_gemPopup, true);
    m_gemPopupShown = true;
    m_gemTaps = 1;
    screenServices().playSound(OpenSound, 1.0f);
}

void StateMenuShopConfirm::onDropRates(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up || m_dropRateBase == nullptr) {
        return;
    }
    // The flag flips even without an animation list, so dropRatesShown() gives the chosen state,
    // not the animation's progress.
    m_dropRatesShown = !m_dropRatesShown;
    if (f::UIAnimList* list = anims()) {
        list->play(m_dropRateBase, m_dropRatesShown, 0.0f);
    }
}

}  // namespace kv
