// The confirmation's daily cycle items: a card (or the epic day's gift
// card), gold or gems, with their price; and their purchase.
#include "battle/common/BattleStats.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UIWidgets.h"
#include "engine/ui/state/StateMachine.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "logic/shop/LogicShop.h"
#include "logic/shop/LogicShopCycleItem.h"
#include "menus/shop/ShopSupport.h"
#include "menus/shop/StateMenuPopupMissingGold.h"
#include "menus/shop/StateMenuShopConfirm.h"
#include "online/web/WebProfile.h"
#include "platform/analytics/Analytics.h"
#include "screens/UICard.h"
#include "screens/bars/ResourceFlyIn.h"
#include "screens/main/MainNodes.h"

namespace kv {

namespace {

// Builds the confirmation for cycle items other than chests and carries out the purchase of a
// cycle item. The build methods load a layout into m_popup, read the item through
// shop::readCycleItem, fill in the texts and price, and bind OK to onConfirm. They look the item
// up through cycleItem() instead of keeping it, since new home data can replace it while the popup
// is open. confirmCycleItem therefore looks it up again, checks the player's funds, tries the
// purchase, sends it, and only then plays the sound and reports it.
constexpr int32_t kGoldText = 633;
constexpr int32_t kGemsText = 636;
constexpr int32_t kCardsChanged = 1 << 24;
constexpr int32_t kNotEnoughGemsReason = 5;
constexpr const char* kCardLayout = "/ui/menu/card/card.txt";
constexpr const char* const kCardConts[3] = {"CARD_NODE_CONT1", "CARD_NODE_CONT2", "CARD_NODE_CONT3"};

// Rarities 0 to 2 have their own background; 3 and any other value share the last one.
const char* rarityGrid(int32_t rarity)
{
    switch (rarity) {
        case 0:
            return "BgPopup:04";
        case 1:
            return "BgPopup:05";
        case 2:
            return "BgPopup:06";
        default:
            return "BgPopup:13";
    }
}

}  // namespace

// Both icons are hidden first, so a missing or free item shows neither. A cost below 1 counts as
// free, and any currency other than gold gets the gem icon.
void StateMenuShopConfirm::buildCyclePrice(f::UINode* base, const LogicShopCycleItem* item)
{
    f::UINode* price = bind("PRICE", base);
    f::UINode* gold = bind("PRICE_GOLD", base);
    f::UINode* gem = bind("PRICE_GEM", base);
    mainnodes::show(gold, false);
    mainnodes::show(gem, false);
    if (item == nullptr) {
        return;
    }
    if (item->getCost() < 1) {
        mainnodes::setText(price, shop::text(shop::FreeText));
        return;
    }
    mainnodes::setText(price, formatGroupedNumber(item->getCost()));
    f::UINode* icon = item->getCurrency() == shop::GoldCurrency ? gold : gem;
    mainnodes::show(icon, true);
    UICard::alignIconAndText(price, icon, true, 4.0f);
}

// One method serves both the normal card and the epic day's gift, which differ in layout, root
// node and expected item type. m_popup must be set before fillCycleCard and buildCyclePrice run,
// as they look for their nodes beneath it.
void StateMenuShopConfirm::buildCycleCard()
{
    const Request& r = request();
    const bool gift = r.mode == CycleEpicDayGift;
    m_popup = loadLayout(gift ? "/ui/menu/shop/shopCycleConfirmCardEpicDayGift.txt"
                              : "/ui/menu/shop/shopCycleConfirmCard.txt",
                         gift ? "CONF_CARD_E" : "CONF_CARD");
    const LogicShopCycleItem* item = cycleItem();
    if (m_popup == nullptr || item == nullptr) {
        return;
    }
    const shop::CycleItemView view = shop::readCycleItem(*item);
    const int32_t wanted = gift ? LogicShopCycleItem::TYPE_EPIC_DAY_GIFT : LogicShopCycleItem::TYPE_SPELL;
    // An item of another type, or one without a card or rarity, stops here, before OK is bound, so
    // it can't be confirmed from this popup.
    if (view.type != wanted || view.unit < 0 || view.rarity < 0) {
        return;
    }
    if (auto* grid = dynamic_cast<f::UINodeItem9Grid*>(m_popup)) {
        grid->grid = f::Ui::findGrid9(rarityGrid(view.rarity));
    }
    bindUIFunctor(bind("BUTTON_OK", m_popup), this, &StateMenuShopConfirm::onConfirm);
    fillCycleCard();
    mainnodes::setText(bind("UNIT_NAME", m_popup), screenServices().cardName(view.unit));
    mainnodes::setText(bind("AMOUNT", m_popup), "x" + std::string(formatGroupedNumber(view.amount)));
    buildCyclePrice(m_popup, item);
    // Nothing is left to buy at amount 0, so the popup leaves before the card's info is prepared
    // and the tap handler bound.
    if (view.amount == 0) {
        leave();
        return;
    }
    LogicGameHome* game = shop::home();
    // The card info is prepared before the tap is bound, because onCardTap pushes the info state
    // without passing the card along.
    screenServices().prepareCardInfo(view.unit, game != nullptr && game->getSpellByData(view.unit) != nullptr);
    bindUIFunctor(bind("CARD_NODE", m_popup), this, &StateMenuShopConfirm::onCardTap);
}

void StateMenuShopConfirm::fillCycleCard()
{
    const LogicShopCycleItem* item = cycleItem();
    if (item == nullptr || m_popup == nullptr) {
        return;
    }
    const shop::CycleItemView view = shop::readCycleItem(*item);
    fillCards(bind("CARD_NODE", m_popup), view.unit, view.amount);
}

// Shows one to three copies of a card: the first always, the second from amount 2 and the third
// from amount 3. Also used by the chest confirmation for its offered card.
void StateMenuShopConfirm::fillCards(f::UINode* cards, int32_t unit, int32_t amount)
{
    if (cards == nullptr || unit < 0) {
        return;
    }
    for (int32_t i = 0; i < 3; ++i) {
        f::UINode* cont = bind(kCardConts[i], cards);
        if (cont == nullptr) {
            continue;
        }
        // The card layout is loaded only into a container that has none, so calling this again
        // refreshes the card without stacking a second one.
        if (cont->findChild("CARD", false) == nullptr) {
            std::string error;
            f::UILayoutLoader::loadFile(kCardLayout, cont, true, &error);
        }
        UICard::Options options;
        UICard::setupCard(unit, cont, i == 0 ? &m_cardProgress : nullptr, options);
        if (i == 0) {
            UICard::setupCardProgress(unit, m_cardProgress);
            if (f::UINode* bar = cont->findChild("PROGRESS", true)) {
                // The bar is handed a pointer to the member, so m_cardProgress must stay valid for
                // as long as the bar draws with it. Only the first copy uses it.
                bar->setCustomRenderer(&m_cardProgress);
            }
        }
        mainnodes::show(cont, i == 0 || amount > i);
    }
}

// Reacts to the release alone; other events of the same touch are ignored, so one tap pushes the
// state once.
void StateMenuShopConfirm::onCardTap(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) {
        f::StateMachine::push(shop::CardInfoState, 1);
    }
}

void StateMenuShopConfirm::buildCycleResource()
{
    const Request& r = request();
    const bool gold = r.mode == CycleGold;
    m_popup = loadLayout(gold ? "/ui/menu/shop/shopCycleConfirmGold.txt" : "/ui/menu/shop/shopCycleConfirmGems.txt",
                         gold ? "CONF_GOLD" : "CONF_GEMS");
    const LogicShopCycleItem* item = cycleItem();
    if (m_popup == nullptr || item == nullptr) {
        return;
    }
    const shop::CycleItemView view = shop::readCycleItem(*item);
    mainnodes::setText(bind("NAME", m_popup), shop::text(gold ? kGoldText : kGemsText));
    mainnodes::setText(bind("AMOUNT", m_popup), std::to_string(view.amount));
    buildCyclePrice(m_popup, item);
    bindUIFunctor(bind("BUTTON_OK", m_popup), this, &StateMenuShopConfirm::onConfirm);
    // As with cards, an amount of 0 makes the popup leave, here after everything has been filled
    // in.
    if (view.amount == 0) {
        leave();
    }
}

// Every failing path ends before the sound and the analytics, and each path closes or leaves the
// popup.
void StateMenuShopConfirm::confirmCycleItem(f::UINode* sender)
{
    if (sender != nullptr) {
        const f::Vector3 world = sender->getWorldPosition();
        // The button's position is stored as the fly-in's source while the popup and its nodes
        // still exist.
        resourceFlyIn().setSource(world.x, world.y, 0.0f);
    }
    const LogicShopCycleItem* item = cycleItem();
    ClientLogic* logic = screenServices().clientLogic();
    LogicGameHome* game = shop::home();
    const LogicClientAvatar* own = game != nullptr ? game->getAvatar() : nullptr;
    if (item == nullptr || logic == nullptr || own == nullptr) {
        // New home data replaced the item meanwhile.
        showFailure();
        leave();
        return;
    }
    ScreenServices& services = screenServices();
    const shop::CycleItemView view = shop::readCycleItem(*item);
    int32_t goldCost = 0;
    int32_t gemCost = 0;
    // A currency of -1 skips the funds check and leaves both costs at 0 in the reports.
    const bool known = view.currency != -1;
    if (known && view.price >= 1) {
        if (view.currency == shop::GoldCurrency) {
            if (own->getGold() < view.price) {
                // The popup gets the shortfall, not the price: a price of 1000 with 400 gold
                // passes 600.
                StateMenuPopupMissingGold::prepareCycleItem(view.price - own->getGold(), item);
                f::StateMachine::push(StateMenuPopupMissingGold::Id, 1);
                close();
                return;
            }
            goldCost = view.price;
        } else {
            if (own->getDiamonds() < view.price) {
                services.openMissingGems(
                    MissingGemsRequest{view.price - own->getDiamonds(), kNotEnoughGemsReason, -1, -1});
                close();
                return;
            }
            gemCost = view.price;
        }
    }
    // The first call, with true, only tests whether the purchase would be accepted; the call with
    // false below carries it out. A result other than 0 means refusal in both.
    if (logic->buyShopCycleItem(item, true) != 0) {
        showFailure();
        close();
        return;
    }
    // Read before the purchase is carried out, so the report doesn't depend on what the item holds
    // afterwards.
    const int32_t index = item->getSlotIndex();
    // Only a purchase that went out is heard and reported.
    if (logic->buyShopCycleItem(item, false) != 0) {
        showFailure();
        close();
        return;
    }
    services.playSound(BuySound, 1.0f);
    // Stays -1 when the item isn't a card; gold, gems and chests are then reported with that
    // level.
    int32_t level = -1;
    if (view.unit >= 0) {
        // The bit is added with OR, so other pending flags are kept.
        webProfile().flags |= kCardsChanged;
        level = logic->getUnitDisplayLevel(view.unit);
        Analytics::logUnitBought(view.unit, level, goldCost, gemCost);
    }
    Analytics::logShopCycleItemBought(index, view.amount, view.currency, goldCost, gemCost, view.chest, view.unit,
                                      level);
    close();
}

}  // namespace kv
