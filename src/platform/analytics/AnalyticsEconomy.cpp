/*
 * Reports purchases, gem needs and shop activity, carrying the details of a purchase from one call
 * to the next in the shared values behind analyticsValues(). logAddToCart and logGemsNeeded store
 * the reason, setPurchaseInfo and logStartCheckout store price and product details, and the later
 * result reports read them back. A success clears these fields, while a failure or cancellation
 * leaves them for the next try. The gems planned methods run through sendGemsPlanned, which ends
 * in logGemsNeeded and so replaces the stored reason. Shop methods run through sendShopEvent,
 * which reports to custom events and attribution alike.
 */
#include "platform/analytics/Analytics.h"
#include "platform/analytics/AnalyticsState.h"

namespace kv {
namespace {

// A null argument keeps the field.
void keepField(std::string& field, const char* value)
{
    // Only null keeps the old text. An empty string is a value here and overwrites the field with
    // "".
    if (value != nullptr) {
        field = value;
    }
}

// The price is kept when the argument is empty too.
void keepPrice(std::string& field, const char* value)
{
    // The null test has to come first because value[0] is read right after it. With "4.99" stored,
    // both null and "" leave "4.99" in place.
    if (value != nullptr && value[0] != '\0') {
        field = value;
    }
}

// Reads the reason left by logAddToCart or logGemsNeeded. Before one is stored, and again after
// logPurchaseSucceeded has cleared it, reports carry "Unknown" rather than an empty value.
std::string purchaseReasonText()
{
    const std::string& reason = analyticsValues().purchaseReason;
    return reason.empty() ? std::string("Unknown") : reason;
}

// The "Product" attribute is the stored item ID, not the item name, with the same "Unknown"
// fallback for an empty one.
std::string purchaseProductText()
{
    const std::string& id = analyticsValues().purchaseItemId;
    return id.empty() ? std::string("Unknown") : id;
}

// Sends the planned purchase with its gem amount first and the extra name and value pairs after
// it. The views in extra may point at temporaries made in the caller's argument list; those live
// until this call returns.
void sendGemsPlanned(const char* name, int32_t gems, std::initializer_list<std::string_view> extra)
{
    const std::string amount = Analytics::bucketTens(gems);
    // Filled directly instead of through makeAttributeList so that extra can be appended, which is
    // why callers pass no "attr_end" in extra.
    Analytics::AttributeList attributes{"Gems Amount", amount};
    attributes.insert(attributes.end(), extra.begin(), extra.end());
    Analytics::sendCustomEventAndLog(name, attributes);
    // Also counts as an add to cart and stores the event name as the purchase reason. After
    // logGemsPlannedGoldBuy, for example, a checkout reports the reason "Gems planned to buy (Gold
    // Buy)".
    Analytics::logGemsNeeded(name, gems);
}

// Attribution receives the event name alone; the attributes go only to the custom event.
void sendShopEvent(const char* name, const Analytics::AttributeList& attributes)
{
    Analytics::sendCustomEventAndLog(name, attributes);
    Analytics::trackAttributionEvent(name);
}

// Shared by the shown and bought reports of a cycle item, so both carry the same keys in the same
// order and can be compared.
Analytics::AttributeList cycleItemAttributes(int32_t id, int32_t amount, int32_t currency, int32_t goldCost,
                                             int32_t gemCost, int32_t chestId, int32_t unitId, int32_t unitBaseLevel)
{
    return Analytics::makeAttributeList({"ID", analyticsDecimal(id), "Amount", analyticsDecimal(amount), "Currency",
                                         analyticsDecimal(currency), "CostGold", analyticsDecimal(goldCost), "CostGems",
                                         analyticsDecimal(gemCost), "Chest ID", analyticsDecimal(chestId), "Unit ID",
                                         analyticsDecimal(unitId), "Unit Base Level", analyticsDecimal(unitBaseLevel),
                                         "attr_end"});
}

} // namespace

// Merges the arguments into the stored purchase: null leaves a field as it was, and an empty price
// does too. An empty name, type, ID or currency does overwrite.
void Analytics::setPurchaseInfo(const char* itemName, const char* itemType, const char* itemId, const char* price,
                                const char* currency)
{
    AnalyticsSharedValues& values = analyticsValues();
    keepField(values.purchaseItemName, itemName);
    keepField(values.purchaseItemType, itemType);
    keepField(values.purchaseItemId, itemId);
    keepPrice(values.purchasePrice, price);
    keepField(values.purchaseCurrency, currency);
}

void Analytics::logStartCheckout(const char* price, const char* currency)
{
    // Without a price nothing is stored or sent, so an earlier price and currency survive such a
    // call.
    if (price == nullptr || price[0] == '\0') {
        return;
    }
    AnalyticsSharedValues& values = analyticsValues();
    values.purchasePrice = price;
    keepField(values.purchaseCurrency, currency);
    // Sends the stored values, not the arguments, so a null currency falls back to the one kept
    // from an earlier call.
    sendStartCheckout(values.purchasePrice, values.purchaseCurrency,
                      makeAttributeList({"Reason", purchaseReasonText(), "attr_end"}));
}

// Reports either outcome, as the success flag is passed straight to sendPurchase. Unlike
// logPurchaseSucceeded it leaves the stored purchase in place, even when success is true.
void Analytics::logPurchaseFailure(const char* itemName, const char* itemType, const char* itemId, const char* price,
                                   const char* currency, bool success)
{
    if (price == nullptr || price[0] == '\0') {
        return;
    }
    // Must run before sendPurchase, which reads the merged fields; null arguments are thereby
    // filled from what earlier calls stored.
    setPurchaseInfo(itemName, itemType, itemId, price, currency);
    const AnalyticsSharedValues& values = analyticsValues();
    sendPurchase(success, values.purchasePrice, values.purchaseCurrency, values.purchaseItemName,
                 values.purchaseItemType, values.purchaseItemId,
                 makeAttributeList({"Reason", purchaseReasonText(), "attr_end"}));
}

// Takes reason and product from the stored purchase, so it has to come before anything that clears
// them.
void Analytics::logPurchaseFailed()
{
    sendCustomEventAndLog("Purchase Failed", makeAttributeList({"Reason", purchaseReasonText(), "Product",
                                                                purchaseProductText(), "attr_end"}));
}

void Analytics::logPurchaseCancelled()
{
    sendCustomEventAndLog("Purchase Cancelled", makeAttributeList({"Reason", purchaseReasonText(), "Product",
                                                                   purchaseProductText(), "attr_end"}));
}

// The message itself becomes the event name, and the same text goes to logAssertHelper.
// purchaseValidationMessage builds texts of this kind.
void Analytics::logPurchaseValidationFailed(const char* message)
{
    // std::string must not be built from a null pointer, so null becomes an empty name.
    const std::string name = message != nullptr ? message : "";
    sendCustomEventAndLog(
        name, makeAttributeList({"Reason", purchaseReasonText(), "Product", purchaseProductText(), "attr_end"}));
    logAssertHelper(name.c_str());
}

// Completes a purchase from the stored fields alone, so setPurchaseInfo or logStartCheckout has to
// fill them first.
void Analytics::logPurchaseSucceeded()
{
    AnalyticsSharedValues& values = analyticsValues();
    sendPurchase(true, values.purchasePrice, values.purchaseCurrency, values.purchaseItemName, values.purchaseItemType,
                 values.purchaseItemId, makeAttributeList({"Reason", purchaseReasonText(), "attr_end"}));
    trackAttributionPurchase(values.purchaseItemId, values.purchaseItemType, values.purchasePrice,
                             values.purchaseCurrency);
    logSocialPurchase(values.purchaseItemId, values.purchaseItemType, values.purchasePrice, values.purchaseCurrency);
    // Cleared only after the purchase, attribution and social reports have read the fields. A
    // second call without new purchase info would send empty values and the reason "Unknown".
    values.purchasePrice.clear();
    values.purchaseCurrency.clear();
    values.purchaseItemName.clear();
    values.purchaseItemType.clear();
    values.purchaseItemId.clear();
    values.purchaseReason.clear();
}

std::string Analytics::purchaseValidationMessage(int32_t code)
{
    if (code == 1) {
        return "Purchase Validation Failed: Error Code 1 - Sending receipt data was not successful.";
    }
    if (code == 2) {
        return "Purchase Validation Failed: Error Code 2 - Invalid Receipt";
    }
    // Other codes get the number without an explanation: 7 gives "Purchase Validation Failed:
    // Error Code 7".
    return "Purchase Validation Failed: Error Code " + analyticsDecimal(code);
}

void Analytics::logAddToCart(const char* reason)
{
    // Stored before the text is read, so this report already carries the new reason. Null repeats
    // the previous one.
    keepField(analyticsValues().purchaseReason, reason);
    sendAddToCartDefault(makeAttributeList({"Reason", purchaseReasonText(), "attr_end"}));
}

// Same as logAddToCart, with the bucketed gem count added. The reason stays stored for the
// checkout and purchase reports that follow.
void Analytics::logGemsNeeded(const char* reason, int32_t gems)
{
    keepField(analyticsValues().purchaseReason, reason);
    sendAddToCartDefault(
        makeAttributeList({"Gems Needed", bucketTens(gems), "Reason", purchaseReasonText(), "attr_end"}));
}

void Analytics::logGemsPlannedEggRush(int32_t gems, int32_t eggId, int32_t level)
{
    sendGemsPlanned("Gems planned to buy (Egg Rush)", gems,
                    {"Egg ID", analyticsUnsigned(eggId), "Level", analyticsUnsigned(level)});
}

void Analytics::logGemsPlannedEggBuy(int32_t gems, int32_t eggId, int32_t level)
{
    sendGemsPlanned("Gems planned to buy (Egg Buy)", gems,
                    {"Egg ID", analyticsUnsigned(eggId), "Level", analyticsUnsigned(level)});
}

void Analytics::logGemsPlannedCardBuy(int32_t gems, int32_t unitId, int32_t baseLevel)
{
    sendGemsPlanned("Gems planned to buy (Card Buy)", gems,
                    {"Unit ID", analyticsUnsigned(unitId), "Base Level", analyticsUnsigned(baseLevel)});
}

void Analytics::logGemsPlannedCardUpgrade(int32_t gems, int32_t unitId, int32_t baseLevel)
{
    sendGemsPlanned("Gems planned to buy (Card Upgrade)", gems,
                    {"Unit ID", analyticsUnsigned(unitId), "Base Level", analyticsUnsigned(baseLevel)});
}

void Analytics::logGemsPlannedGoldBuy(int32_t gems)
{
    // With no extra pairs the event carries just "Gems Amount".
    sendGemsPlanned("Gems planned to buy (Gold Buy)", gems, {});
}

void Analytics::logGemsPlannedChallengeTries(int32_t gems)
{
    sendGemsPlanned("Gems planned to buy (PVP Challenge Tries)", gems, {});
}

void Analytics::logGemsPlannedShopCycleItem(int32_t gems)
{
    sendGemsPlanned("Gems planned to buy (Shop Cycle Item)", gems, {});
}

void Analytics::logGemsPlanned(int32_t gems)
{
    sendGemsPlanned("Gems planned to buy", gems, {});
}

void Analytics::logShopVisited()
{
    sendShopEvent("Shop Visited", AttributeList());
}

// The rarity looked up for the unit picks the event name: rarity 2 sends "Mythical Unit bought".
void Analytics::logUnitBought(int32_t unitId, int32_t baseLevel, int32_t goldCost, int32_t gemCost)
{
    static const char* const kRarityEvents[] = {"Primal Unit bought", "Evolved Unit bought", "Mythical Unit bought",
                                                "Unreal Unit bought"};
    const int32_t rarity = analyticsQuery().unitRarity(unitId);
    // Keeps the index inside the four names; a unit with another rarity sends nothing, to
    // attribution either.
    if (rarity < 0 || rarity > 3) {
        return;
    }
    sendShopEvent(
        kRarityEvents[rarity],
        makeAttributeList({"Unit ID", analyticsUnsigned(unitId), "Base Level", analyticsUnsigned(baseLevel), "CostGold",
                           analyticsUnsigned(goldCost), "CostGems", analyticsUnsigned(gemCost), "attr_end"}));
}

void Analytics::logShopCycleItemShown(int32_t id, int32_t amount, int32_t currency, int32_t goldCost, int32_t gemCost,
                                      int32_t chestId, int32_t unitId, int32_t unitBaseLevel)
{
    sendShopEvent("Shop Cycle Item Refresh and Show",
                  cycleItemAttributes(id, amount, currency, goldCost, gemCost, chestId, unitId, unitBaseLevel));
}

void Analytics::logShopCycleItemBought(int32_t id, int32_t amount, int32_t currency, int32_t goldCost, int32_t gemCost,
                                       int32_t chestId, int32_t unitId, int32_t unitBaseLevel)
{
    sendShopEvent("Shop Cycle Item bought",
                  cycleItemAttributes(id, amount, currency, goldCost, gemCost, chestId, unitId, unitBaseLevel));
}

void Analytics::logGoldBought(int32_t packId)
{
    sendShopEvent("Gold bought", makeAttributeList({"Pack ID", analyticsUnsigned(packId), "attr_end"}));
}

void Analytics::logEggBought(int32_t eggId, int32_t level)
{
    sendShopEvent("Egg bought", makeAttributeList({"Egg ID", analyticsUnsigned(eggId), "Level",
                                                   analyticsUnsigned(level), "attr_end"}));
}

void Analytics::logEggRushed(int32_t eggId, int32_t level, bool openImmediately)
{
    sendShopEvent("Egg rushed",
                  makeAttributeList({"Egg ID", analyticsUnsigned(eggId), "Level", analyticsUnsigned(level),
                                     "OpenImmediately", analyticsYesNo(openImmediately), "attr_end"}));
}

void Analytics::logGoldConvertedShopCycleItem(int32_t gold, int32_t cycleItemId)
{
    // The gold is sent as a bucket, whereas the item ID is sent exactly.
    sendShopEvent("Gold converted from Gems (Shop Cycle Item)",
                  makeAttributeList(
                      {"Gold Amount", bucketTens(gold), "Cycle Item ID", analyticsUnsigned(cycleItemId), "attr_end"}));
}

void Analytics::logGoldConvertedCardUpgrade(int32_t gold, int32_t unitId, int32_t baseLevel)
{
    sendShopEvent("Gold converted from Gems (Card Upgrade)",
                  makeAttributeList({"Gold Amount", bucketTens(gold), "Unit ID", analyticsUnsigned(unitId),
                                     "Base Level", analyticsUnsigned(baseLevel), "attr_end"}));
}

} // namespace kv
