/*
 * Decides whether the shop's special offer can be shown, draws it into the panel and starts its
 * purchase. setupSpecialOffer checks the offer and finds its store product, then fill lays out the
 * nodes under bigBase and, behind its last early return, stores the ids, chest type, card range
 * and amounts. buy, showInfo and updateAmountText work from those stored values, while
 * updateTimeText asks the shop for the time at each call. The owner must bind its nodes before
 * setupSpecialOffer, since fill refuses without bigBase. An empty product name is the switch
 * between the two ways to pay: store price when set, gem price when empty.
 */
#include "screens/shop/ShopItemView.h"

#include <algorithm>
#include <string>

#include "battle/common/BattleStats.h"
#include "engine/ui/UIWidgets.h"
#include "foundation/data/tables/LogicShopItemData.h"
#include "foundation/data/tables/LogicShopSectionData.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "foundation/localisation/Localization.h"
#include "foundation/system/Time.h"
#include "foundation/text/BonusMultiplier.h"
#include "foundation/text/SafeFormat.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "logic/shop/LogicShop.h"
#include "logic/shop/LogicShopItemInfo.h"
#include "logic/cards/LogicSpell.h"
#include "online/services/BillingProvider.h"
#include "screens/ScreenServices.h"
#include "screens/TextLimit.h"
#include "screens/main/MainNodes.h"
#include "screens/shop/ShopData.h"
#include "screens/shop/ScreenShop.h"
#include "visual/menu/UINodeItemChest.h"

namespace kv {

namespace offerpanel {

constexpr int32_t kChestKindWord = 4;
// Matches the three slots in fill and its placement branches; a larger value needs more of both.
constexpr int32_t kMaxContents = 3;
constexpr int32_t kDaySeconds = 86400;




// A null parent gives null, so lookups can be chained through a node that was not found. Pass
// false for required where the layout may lack the node, as fill does for the gem price.
f::UINode* child(const f::UINode* parent, const char* name, bool required = true)
{
    return parent != nullptr ? parent->findChild(name, required) : nullptr;
}

void toastRefused()
{
    // The same sound buy plays when a store purchase does not start.
    screenServices().playSound(166, 1.0f);
    ToastRequest toast;
    toast.style = 0;
    toast.text = shopdata::textAt(990);
    toast.seconds = 2.0f;
    toast.fade = 0.3f;
    screenServices().showToast(toast);
}

// Compares the full name within one kind of package and returns the first match, or null when none
// fits. The pointer belongs to the provider's list; callers here read or copy what they need at
// once.
const th::BillingPackage* findPackage(int32_t kind, const std::string& product)
{
    const int32_t count = th::billingProvider().countPackages(kind);
    for (int32_t i = 0; i < count; ++i) {
        const th::BillingPackage* package = th::billingProvider().getPackage(kind, i);
        if (package != nullptr && package->name == product) {
            return package;
        }
    }
    return nullptr;
}

}  // namespace offerpanel

ShopItemView::ShopItemView()
{
    // reset leaves progress alone, so its card id gets its "none" value here. The chest pointer is
    // still null at this point, so reset touches no node.
    progress.m_cardId = -1;
    reset();
}

void ShopItemView::reset()
{
    cardNode = goldIcon = gemIcon = nullptr;
    // The animation is cleared while the pointer is still held; the node itself is not deleted
    // here.
    if (chest != nullptr) {
        chest->clearAnimation();
    }
    chest = nullptr;
    words[0] = words[1] = 1;
    amountText = timeText = nullptr;
    extraSeconds = 0;
    productName.clear();
    entry = nullptr;
    // Negative ids mean "no offer": buy and showInfo both return false until fill stores an offer
    // again.
    shopItemId = itemId = infoKind = -1;
    infoValues[0] = infoValues[1] = 0;
    unitId = -1;
    purchaseValues[0] = purchaseValues[1] = 0;
    caption.clear();
    amountShown = amountMaximum = 0;
    boost = 0;
    chestType = -1;
}

// Refuses step by step before any node is touched, then leaves the drawing to fill. An id that
// belongs to none of the three offer families is not shown.
bool ShopItemView::setupSpecialOffer(bool fromPopup)
{
    LogicGameHome* home = shopdata::home();
    LogicShop* shop = home != nullptr ? home->getShop() : nullptr;
    const LogicShopItemInfo* offer = shop != nullptr ? shop->getSpecialOffer() : nullptr;
    ClientLogic* logic = screenServices().clientLogic();
    if (offer == nullptr || logic == nullptr || !logic->isTutorialComplete()) {
        return false;
    }
    const int32_t id = offer->getId();
    int32_t storeKind = -1;
    bool chestOffer = false;
    if (LogicStaticData::isStarterPackItem(id)) {
        // Starter packs are tracked by a purchased flag per id; the other two families compare a
        // purchase count with the limit.
        if (shop->isStarterPackPurchased(id)) {
            return false;
        }
        storeKind = th::FraxleBillingProvider::KIND_STARTER;
    } else if (LogicStaticData::isSpecialOfferPackItem(id)) {
        // With a limit of 3, two purchases still show the offer with one left, and the third hides
        // it.
        if (offer->getPurchaseCount() >= offer->getLimit()) {
            return false;
        }
        storeKind = th::FraxleBillingProvider::KIND_SPECIAL;
    } else if (LogicStaticData::isSpecialOfferChestItem(id)) {
        if (offer->getPurchaseCount() >= offer->getLimit()) {
            return false;
        }
        chestOffer = true;
    } else {
        return false;
    }
    std::string product;
    // An offer that names a store product is shown only if the billing provider lists that product
    // under the family's kind, so a price can be asked for it. Chest offers are accepted only
    // without a store product. If the offer names none, product stays empty and fill takes the gem
    // price.
    if (offer->hasProduct()) {
        if (chestOffer) {
            return false;
        }
        const th::BillingPackage* package = offerpanel::findPackage(storeKind, offer->getProductName().c_str());
        if (package == nullptr) {
            return false;
        }
        product = package->name;
    }
    if (!fill(offer, product)) {
        return false;
    }
    // Reported only after fill succeeded; the chest event also needs the unitId that fill has just
    // stored.
    const char* source = fromPopup ? "PopUp" : "Shop";
    screenServices().reportEvent("Special Offer Shown", "ShopId " + std::to_string(id) + " Source " + source);
    if (chestOffer) {
        screenServices().reportEvent("Special Offer Shown Unit Chest", "ShopId " + std::to_string(id) + " SpellId " +
                                                                           std::to_string(unitId) + " Source " +
                                                                           source);
    }
    return true;
}

// Works in passes: find and hide the nodes, collect the contents, write texts and price, place the
// contents, fill each visible content node, and store the offer's values last. A missing slot or
// text node is tolerated, but without bigBase, shop, avatar or a table entry nothing is drawn.
bool ShopItemView::fill(const LogicShopItemInfo* offer, const std::string& product)
{
    LogicGameHome* home = shopdata::home();
    LogicShop* shop = home != nullptr ? home->getShop() : nullptr;
    LogicClientAvatar* avatar = home != nullptr ? home->getAvatar() : nullptr;
    const LogicShopItemData* offerEntry =
        offer != nullptr ? LogicStaticTables::findShopItemByGlobalId(offer->getId()) : nullptr;
    if (bigBase == nullptr || offer == nullptr || shop == nullptr || avatar == nullptr || offerEntry == nullptr) {
        return false;
    }
    // More contents than the panel has places for: not shown.
    if (offer->getElementCount() > offerpanel::kMaxContents) {
        return false;
    }
    f::UINode* slots[3] = {offerpanel::child(bigBase, "NODE_ITEM_LEFT"), offerpanel::child(bigBase, "NODE_ITEM_CENTE"),
                           offerpanel::child(bigBase, "NODE_ITEM_RIGHT")};
    f::UINode* header = offerpanel::child(bigBase, "HEADER");
    f::UINode* multiplier = offerpanel::child(bigBase, "VALUE_MULTIPLIE");
    f::UINode* priceIap = offerpanel::child(bigBase, "PRICE_IAP");
    f::UINode* priceGem = offerpanel::child(bigBase, "PRICE_GEM", false);
    f::UINode* priceGemIcon = offerpanel::child(bigBase, "PRICEGEM_I", false);
    amountText = offerpanel::child(bigBase, "LIMIT");
    timeText = offerpanel::child(bigBase, "ENDS_IN");
    f::UINode* desc = offerpanel::child(bigBase, "DESC");
    f::UINode* valueText = offerpanel::child(bigBase, "VALUE_TXT");
    cardNode = offerpanel::child(bigBase, "CARD_NODE");
    f::UINode* goldNode = offerpanel::child(bigBase, "GOLD_NODE");
    goldIcon = offerpanel::child(goldNode, "ICON_GOLD");
    f::UINode* gemNode = offerpanel::child(bigBase, "GEM_NODE");
    gemIcon = offerpanel::child(gemNode, "ICON_GEMS");
    f::UINode* eggNode = offerpanel::child(bigBase, "EGG_NODE");
    f::UINode* valueBg = offerpanel::child(bigBase, "BG_VALUE_MULTI");
    // The contents start hidden because the loop below shows only what the offer holds, and the
    // later passes ask whether a node is shown to decide whether to fill it. A node left visible
    // from an earlier offer would be taken for content.
    for (f::UINode* node : {cardNode, goldNode, gemNode, eggNode, priceIap}) {
        mainnodes::show(node, false);
    }
    // Price and icon are optional in the layout and are used as a pair: if one is missing, neither
    // is touched.
    if (priceGem != nullptr && priceGemIcon != nullptr) {
        mainnodes::show(priceGem, false);
        mainnodes::show(priceGemIcon, false);
    }

    extraSeconds = 0;
    // Works out whether the same kind of offer continues tomorrow. With an offer day of 120 and a
    // next day of 121 the countdown gets 86400 extra seconds; with 120 or 122 it gets none. A day
    // of zero or less skips the test.
    const int32_t day = avatar->getResourceCount(LogicShop::OFFER_DAY);
    if (day > 0) {
        int32_t next = 0;
        switch (offer->getType()) {
            case LogicShopItemInfo::TYPE_STARTER_PACK: next = avatar->getResourceCount(LogicShop::STARTER_PACK_DAY); break;
            case LogicShopItemInfo::TYPE_SPECIAL_OFFER_PACK:
                next = avatar->getResourceCount(LogicShop::SPECIAL_OFFER_PACK_DAY);
                break;
            case LogicShopItemInfo::TYPE_SPECIAL_OFFER_CHEST:
                next = avatar->getResourceCount(LogicShop::SPECIAL_OFFER_CHEST_DAY);
                break;
            default: break;
        }
        if (next > 0 && next == day + 1) {
            extraSeconds = offerpanel::kDaySeconds;
        }
    }
    std::string headerText = Localization::getText(offerEntry->m_nameLocalized).c_str();

    // Holds the shown nodes in element order, which is also their order from left to right.
    std::vector<f::UINode*> contents;
    bool chestNamed = false;
    int32_t offeredCard = -1;
    int32_t low = 0, high = 0;
    int32_t type = -1, arena = avatar->getArena(), chestBoost = 0;
    std::string chestTitle, land;
    int32_t goldAmount = 0, goldId = 0;
    std::string goldName;
    int32_t gemAmount = 0;
    std::string gemTextId, gemProduct;
    for (int32_t element = 0; element < offer->getElementCount(); ++element) {
        const int32_t kind = offer->getElementKind(element);
        const LogicShopItemData* target = LogicStaticData::findShopItemElementTarget(offer->getId(), element);
        switch (kind) {
            case 0:
                mainnodes::show(cardNode, true);
                contents.push_back(cardNode);
                // The card is asked from the shop by offer id, while the count range comes from
                // the static tables by element. A negative card leaves the placeholder in the
                // header as it is.
                offeredCard = shop->getOfferSpellId(offer->getId());
                low = LogicStaticData::getShopItemElementLimitMin(offer->getId(), element);
                high = LogicStaticData::getShopItemElementLimitMax(offer->getId(), element);
                if (offeredCard >= 0) {
                    shopdata::replaceAll(headerText, "<clone_name>", screenServices().cardName(offeredCard));
                }
                break;
            case 1: {
                const int32_t id = offer->getElementId(element);
                // Chest ids 10 to 13 get special wording: the card is titled with text 670 instead
                // of its own name, and the chest's name and land lines are hidden further down.
                chestNamed = id >= 10 && id <= 13;
                const LogicShopSectionData* section =
                    LogicStaticTables::getShopSection(LogicShopSectionData::CHEST_SECTION);
                const LogicShopItemData* chestEntry = section != nullptr ? section->findItemById(id) : nullptr;
                if (chestEntry == nullptr) {
                    // Leaves only the switch: the chest is skipped and the remaining elements are
                    // still read.
                    break;
                }
                contents.push_back(eggNode);
                mainnodes::show(eggNode, true);
                chestTitle = Localization::getText(chestEntry->m_nameLocalized).c_str();
                type = chestEntry->m_id;
                int32_t label = 913;
                // Zero is a valid forced arena, so only a negative value keeps the avatar's own.
                // The forced arena also ends up in infoValues[1] and thus in the chest preview.
                if (chestEntry->m_forceToLevel >= 0) {
                    arena = chestEntry->m_forceToLevel;
                    label = 1741;
                }
                // Arenas count from zero but are displayed from one, so arena 4 reads as text 913
                // followed by "5".
                land = shopdata::textAt(label) + " " + std::to_string(arena + 1);
                chestBoost = chestEntry->m_boost;
                f::UINode* bonus = offerpanel::child(eggNode, "ENHANCE_MULTIPL");
                mainnodes::setText(bonus, f::SafeFormat::format(shopdata::textAt(1691).c_str(),
                                                     {formatBonusMultiplier(chestBoost).c_str()})
                                   .c_str());
                // The text is written in either case, but a boost below 1 keeps it hidden.
                mainnodes::show(bonus, chestBoost >= 1);
                break;
            }
            case 2:
                if (target == nullptr) {
                    break;
                }
                mainnodes::show(goldNode, true);
                contents.push_back(goldNode);
                goldAmount = target->m_value;
                goldName = Localization::getText(target->m_nameLocalized).c_str();
                goldId = target->m_id;
                break;
            case 3: {
                // Gems are listed only in offers paid through the store. Their amount and name
                // come from a separate gem package, not from the offer's own product; if that
                // package is not found, the gems are left out and the other contents remain.
                if (product.empty()) {
                    break;
                }
                const th::BillingPackage* package =
                    offerpanel::findPackage(th::FraxleBillingProvider::KIND_GEMS, offer->getElementProductName(element).c_str());
                if (package == nullptr) {
                    break;
                }
                mainnodes::show(gemNode, true);
                contents.push_back(gemNode);
                gemTextId = package->textId;
                gemProduct = package->name;
                gemAmount = package->amount;
                break;
            }
            // An unknown content kind rejects the whole offer rather than showing it incomplete.
            // The stored ids and amounts have not been changed at this point.
            default: return false;
        }
    }
    // Has to wait for the loop, since a card element may have put its name into the header text.
    mainnodes::setText(header, headerText);
    if (offerEntry->m_valueMultiplier >= 1) {
        mainnodes::setText(multiplier, std::to_string(offerEntry->m_valueMultiplier) + "x");
        mainnodes::show(valueBg, true);
    } else {
        mainnodes::show(valueBg, false);
    }
    switch (offer->getType()) {
        case LogicShopItemInfo::TYPE_STARTER_PACK: {
            mainnodes::setText(desc, shopdata::textAt(652));
            mainnodes::setText(valueText, shopdata::textAt(653));
            const int32_t offerArena = LogicStaticData::getArenaForScore(offerEntry->m_trophyLimit);
            const int32_t bestArena = LogicStaticData::getArenaForScore(avatar->getMaxScore());
            // Text 655 is used when the offer's trophy limit and the player's best score fall in
            // the same arena, otherwise 656. The test for zero or more keeps two failed lookups,
            // both negative, from counting as a match.
            mainnodes::setText(bubbleText, shopdata::textAt(offerArena == bestArena && offerArena >= 0 ? 655 : 656));
            break;
        }
        case LogicShopItemInfo::TYPE_SPECIAL_OFFER_PACK:
            mainnodes::setText(desc, shopdata::textAt(658));
            mainnodes::setText(valueText, shopdata::textAt(659));
            mainnodes::setText(bubbleText, shopdata::textAt(657));
            break;
        case LogicShopItemInfo::TYPE_SPECIAL_OFFER_CHEST: {
            mainnodes::setText(desc, shopdata::textAt(667));
            mainnodes::setText(valueText, shopdata::textAt(668));
            // The card node is visible only if the loop met a card element, so this picks the
            // wording with or without a card.
            std::string bubble = shopdata::textAt(mainnodes::shown(cardNode) ? 666 : 665);
            shopdata::replaceAll(bubble, "<clone_name>", screenServices().cardName(offeredCard));
            mainnodes::setText(bubbleText, bubble);
            break;
        }
        default: break;
    }
    bool gemPriced = false;
    // The store's price text is cut to StorePriceBytes. The gem price is looked up by chest type
    // and the avatar's own arena, not by an arena the chest forces.
    if (!product.empty()) {
        mainnodes::setText(priceIap, cutText(screenServices().productPrice(product), ScreenShop::StorePriceBytes));
        mainnodes::show(priceIap, true);
    } else if (priceGem != nullptr && priceGemIcon != nullptr) {
        mainnodes::setText(priceGem, groupedNumberText(LogicStaticTables::getShopItemPriceForArena(type, avatar->getArena())));
        UICard::alignIconAndText(priceGem, priceGemIcon, true, 4.0f);
        mainnodes::show(priceGem, true);
        mainnodes::show(priceGemIcon, true);
        gemPriced = true;
    }
    // Places: three at the slots; two a quarter slot inward; one centred.
    auto placeAt = [](f::UINode* node, const f::UINode* slot, float dx) {
        if (node != nullptr && slot != nullptr) {
            // Taken from the slot rather than added to the node's old position, so repeated fills
            // do not make it drift.
            node->x = slot->x + dx;
            node->y = slot->y;
            node->z = slot->z;
        }
    };
    if (contents.size() == 3) {
        for (size_t i = 0; i < 3; ++i) {
            placeAt(contents[i], slots[i], 0.0f);
        }
    } else if (contents.size() == 2) {
        // With slots 200 wide, the first item moves 50 to the right of the left slot and the
        // second 50 to the left of the right slot; the middle slot stays unused.
        placeAt(contents[0], slots[0], slots[0] != nullptr ? slots[0]->w * 0.25f : 0.0f);
        placeAt(contents[1], slots[2], slots[2] != nullptr ? -slots[2]->w * 0.25f : 0.0f);
    } else if (contents.size() == 1) {
        placeAt(contents[0], slots[1], 0.0f);
    }
    if (mainnodes::shown(cardNode)) {
        mainnodes::setText(offerpanel::child(cardNode, "NAME_CARD"),
                chestNamed ? shopdata::textAt(670) : screenServices().cardName(offeredCard));
        mainnodes::setText(offerpanel::child(cardNode, "COUNT_CARD"), "x" + std::to_string(low) + " - x" + std::to_string(high));
        const char* stacked[] = {"CARD_NODE_CONT1", "CARD_NODE_CONT2", "CARD_NODE_CONT3"};
        // Three card layouts show the same card. Only the first gets the progress data and its own
        // flags; the other two are set up without a progress bar source.
        for (int i = 0; i < 3; ++i) {
            f::UINode* layout = offerpanel::child(cardNode, stacked[i]);
            if (layout == nullptr) {
                continue;
            }
            if (f::UINode* frame = layout->findChild("FRAME", false)) {
                frame->scale = 0.9f;
            }
            UICard::Options options;
            options.flags = i == 0 ? 114 : 126;
            UICard::setupCard(offeredCard, layout, i == 0 ? &progress : nullptr, options);
            if (i == 0) {
                if (f::UINode* bar = layout->findChild("PROGRESS", false)) {
                    // The bar is handed the address of this view's own member, so the view must
                    // stay where it is while the bar can draw. It also lets the numbers be written
                    // after this loop.
                    bar->setCustomRenderer(&progress);
                }
            }
        }
        // A card the home has no spell for counts as 0 of 1 and as upgradable; a spell at its
        // maximum level is not upgradable.
        const LogicSpell* spell = offeredCard >= 0 ? home->getSpellByData(offeredCard) : nullptr;
        progress.m_cardId = offeredCard;
        progress.m_count = spell != nullptr ? spell->getCount() : 0;
        progress.m_needed = spell != nullptr ? spell->getUpgradeCost() : 1;
        progress.m_canUpgrade = spell == nullptr || !spell->isMaxLevel();
    }
    if (mainnodes::shown(goldNode)) {
        mainnodes::setText(offerpanel::child(goldNode, "VALUE_GOLD"), groupedNumberText(goldAmount));
        mainnodes::setText(offerpanel::child(goldNode, "NAME_GOLD"), goldName);
        ScreenShop::setItemIcon(goldIcon, 0, goldId, true);
    }
    if (mainnodes::shown(gemNode)) {
        mainnodes::setText(offerpanel::child(gemNode, "VALUE_GEMS"), groupedNumberText(gemAmount));
        mainnodes::setText(offerpanel::child(gemNode, "NAME_GEMS"), Localization::getText(gemTextId.c_str()));
        // The last character of the package name selects the gem icon: a name ending in "4" gives
        // icon 4, and one without a final digit gives 0.
        const char last = gemProduct.empty() ? '\0' : gemProduct.back();
        ScreenShop::setItemIcon(gemIcon, 1, last >= '0' && last <= '9' ? last - '0' : 0, true);
    }
    if (mainnodes::shown(eggNode)) {
        f::UINode* name = offerpanel::child(eggNode, "NAME_EGG");
        f::UINode* landText = offerpanel::child(eggNode, "LAND_EGG");
        mainnodes::setText(name, chestTitle);
        mainnodes::setText(landText, land);
        mainnodes::show(name, true);
        mainnodes::show(landText, true);
        // The chest node is kept in the view so that reset can stop its animation later.
        if (type >= 0) {
            chest = UINodeItemChest::create(offerpanel::child(eggNode, "EGG_NODE_CONT"), 8, type, 0, 0.0f);
        }
        if (chestNamed) {
            mainnodes::show(name, false);
            mainnodes::show(landText, false);
        }
    }
    // Contents can be previewed only for a chest that comes in a store-paid offer. The button's
    // touch flag follows the icon, so a hidden icon leaves no area that still takes clicks; its
    // other flags are kept.
    const bool infoShown = !(gemPriced || type < 0);
    mainnodes::show(infoIcon, infoShown);
    if (infoButton != nullptr) {
        infoButton->flags = infoShown ? infoButton->flags | f::UINode::Touchable
                                      : infoButton->flags & ~f::UINode::Touchable;
    }
    mainnodes::show(bigBase, true);

    // From here on nothing can fail, so the values used by buy and showInfo always describe one
    // complete offer.
    productName = product;
    entry = offerEntry;
    shopItemId = offer->getId();
    itemId = offer->getId();
    chestType = type;
    // Without a chest both this and chestType are negative, and showInfo refuses on either.
    infoKind = type >= 0 ? offerpanel::kChestKindWord : -1;
    infoValues[0] = type;
    infoValues[1] = arena;
    boost = chestBoost;
    unitId = offeredCard;
    purchaseValues[0] = low;
    purchaseValues[1] = high;
    caption = headerText;
    // With a limit of 5 and 2 purchases this is 3. The maximum shown beside it is read from the
    // table entry, not from the offer.
    amountShown = offer->getLimit() - offer->getPurchaseCount();
    amountMaximum = offerEntry->m_limit;
    return true;
}

// Needs the text node found by fill and does nothing before that. Both numbers are held at zero or
// above, so a count past the limit reads as 0 left.
void ShopItemView::updateAmountText()
{
    if (amountText == nullptr) {
        return;
    }
    std::string text = shopdata::textAt(654);
    shopdata::replaceAll(text, "<num>", std::to_string(std::max(0, amountShown)));
    shopdata::replaceAll(text, "<max>", std::to_string(std::max(0, amountMaximum)));
    mainnodes::setText(amountText, text);
}

void ShopItemView::updateTimeText()
{
    LogicGameHome* home = shopdata::home();
    LogicShop* shop = home != nullptr ? home->getShop() : nullptr;
    // Tests base, while fill only shows bigBase, so the owner has to show base for the countdown
    // to run.
    if (timeText == nullptr || shop == nullptr || !mainnodes::shown(base)) {
        return;
    }
    // The remaining time is raised to zero before the extra day is added: 5 seconds past the end
    // with one more day gives 86400, not 86395.
    const int32_t seconds = std::max(0, shop->getRemainingSeconds()) + extraSeconds;
    mainnodes::setText(timeText, shopdata::textAt(851) + " " + f::Time::formatHoursMinutesSeconds(static_cast<uint32_t>(seconds)));
}

// Returns true only when a store purchase began or the confirmation popup was pushed. Nothing is
// deducted or counted here, so amountShown stays as fill stored it.
bool ShopItemView::buy()
{
    LogicGameHome* home = shopdata::home();
    LogicShop* shop = home != nullptr ? home->getShop() : nullptr;
    if (shop == nullptr || shopItemId < 0) {
        return false;
    }
    // Starter packs ask the shop again at the click; the other offers rely on the amount stored by
    // fill.
    const bool available = LogicStaticData::isStarterPackItem(shopItemId) ? !shop->isStarterPackPurchased(shopItemId)
                                                                          : amountShown > 0;
    if (!available) {
        offerpanel::toastRefused();
        return false;
    }
    if (!productName.empty()) {
        ScreenShop* screen = ScreenShop::instance();
        // A missing shop screen counts as a purchase that did not start and gives the refusal
        // sound.
        const bool started = screen != nullptr && screen->buyStoreProduct(productName);
        screenServices().playSound(started ? 142 : 166, 1.0f);
        return started;
    }
    // Without a store product only a chest can be bought, since the popup is built around its
    // chest entry.
    if (chestType < 0) {
        return false;
    }
    const LogicShopSectionData* section = LogicStaticTables::getShopSection(LogicShopSectionData::CHEST_SECTION);
    const LogicShopItemData* chestEntry = section != nullptr ? section->findItemById(chestType) : nullptr;
    // The popup's content is prepared before its state is pushed. The card and its count range go
    // along, so the popup can describe the same offer as the panel.
    screenServices().prepareOfferChest(6, chestEntry, shopItemId, unitId, purchaseValues[0], purchaseValues[1],
                                       caption);
    screenServices().pushState(26, 1);
    return true;
}

// Opens the same state as buy, but prepared as a preview from the stored chest type, arena and
// boost. The arena is the one fill settled on, forced or the avatar's own.
bool ShopItemView::showInfo()
{
    if (shopdata::home() == nullptr || shopdata::home()->getShop() == nullptr || shopItemId < 0 || chestType < 0 ||
        infoKind < 0) {
        return false;
    }
    screenServices().prepareChestPreview(infoKind, chestType, infoValues[1], boost, "");
    screenServices().pushState(26, 1);
    return true;
}

}  // namespace kv
