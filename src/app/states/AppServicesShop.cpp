// The application's screen services: the shop and purchases.
#include "app/states/AppScreenServices.h"
#include "app/states/AppServicesShared.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iterator>

#include <utf8.h>

#include "app/core/AppClient.h"
#include "app/server/AppClientFlow.h"
#include "platform/identity/KeyStoreFile.h"

#include "app/core/MainApp.h"
#include "app/flow/FlowServices.h"
#include "app/flow/StateGameLoading.h"
#include "app/flow/StateGameMatchMake.h"
#include "app/platform/AppClientSeams.h"
#include "app/results/StateGameResults.h"
#include "app/results/TvReplaySeen.h"
#include "app/save/LocalSave.h"
#include "app/server/GameFlowServices.h"
#include "app/server/ServerHooks.h"
#include "app/states/StateRegistry.h"
#include "app/tutorial/HubGuide.h"
#include "menus/guide/TutorialGuide.h"
#include "audio/Audio.h"
#include "audio/AudioDefs.h"
#include "audio/AudioMusic.h"
#include "audio/AudioHost.h"
#include "foundation/resources/StaticData.h"
#include "battle/match/MatchSettings.h"
#include "platform/analytics/Analytics.h"
#include "screens/ToolTip.h"
#include "screens/bars/ResourceBarMain.h"
#include "screens/bars/ResourceFlyIn.h"
#include "screens/main/ChestManager.h"
#include "engine/gfx/GfxState.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/data/tables/LogicShopItemData.h"
#include "logic/shop/LogicShopCycleItem.h"
#include "online/services/BillingManager.h"
#include "foundation/localisation/Localization.h"
#include "engine/ui/state/StateMachine.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/client/ClientLogic.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellCollection.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/home/LogicGameHome.h"
#include "logic/shop/LogicShop.h"
#include "logic/home/chests/LogicClientHome.h"
#include "logic/home/records/LogicStoryScrolls.h"
#include "logic/home/records/LogicSurvivalProgress.h"
#include "logic/shop/LogicShopItemInfo.h"
#include "logic/home/records/LogicTutorialProgress.h"
#include "menus/account/StateMenuAccountAlreadyBound.h"
#include "menus/account/StateMenuPopupReminder.h"
#include "menus/cards/StateMenuCardInfo.h"
#include "online/social/VisitedProfile.h"
#include "menus/clan/StateMenuClanPopup.h"
#include "menus/chest/StateMenuChestReward.h"
#include "menus/shop/PurchasePopups.h"
#include "menus/shop/StateMenuSpecialOffer.h"
#include "menus/hub/StateMain.h"
#include "menus/clan/StateMenuClanConfirmKick.h"
#include "menus/clan/StateMenuClanSearch.h"
#include "menus/clan/StateMenuClanCreate.h"
#include "menus/profile/StateMenuFriendlyChallenge.h"
#include "menus/profile/StateMenuPlayerInfo.h"
#include "online/social/ClanStream.h"
#include "online/services/Alliance.h"
#include "foundation/util/LogicLong.h"
#include "menus/progress/StateMenuAchievements.h"
#include "menus/progress/StateMenuArenaInfo.h"
#include "menus/progress/StateMenuChestSlotsFull.h"
#include "menus/progress/StateMenuPlayerLevelUp.h"
#include "menus/shop/StateMenuPopupGems.h"
#include "menus/shop/StateMenuPopupMissingGold.h"
#include "menus/shop/StateMenuShopConfirm.h"
#include "screens/ToastQueue.h"
#include "online/services/ActivityLog.h"
#include "online/services/Alliance.h"
#include "online/services/Avatar.h"
#include "online/services/LeaderBoard.h"
#include "online/web/AvatarStreamStores.h"
#include "online/web/Inbox.h"
#include "online/web/NewsFeed.h"
#include "online/web/VideoFeed.h"
#include "online/web/OnlineController.h"
#include "online/web/WebApi.h"
#include "platform/services/Platform.h"
#include "platform/services/RatingPrompt.h"
#include "protocol/session/ServerConnection.h"
#include "protocol/session/Session.h"
#include "visual/render/PostEffectTarget.h"
#include "visual/render/WorldRender.h"
#include "visual/world/BattleWorld.h"
#include "visual/world/Rewards.h"

namespace kv {

using namespace appservices;
// The free gems the server granted since the last popup (the inbox's
// commodity counter), taken whole.
int32_t AppScreenServices::takeFreeGems()
{
    // Reads the counter and then takes off the same amount, so the gems read here are handed out
    // once: with 30 on the counter the caller gets 30 and 30 is subtracted. A second call right
    // after finds nothing left to take.
    const int32_t amount = Inbox::commodityCounter();
    Inbox::addToCommodityCounter(-amount);
    return amount;
}
void AppScreenServices::sendShopOpened()
{
    // Without a client logic the call does nothing, and the caller is not told.
    if (ClientLogic* logic = flowServices().clientLogic()) {
        logic->shopOpened();
    }
}
void AppScreenServices::openMissingGems(const MissingGemsRequest& request)
{
    // Keeps a copy of the whole request beside the popup's own parameters, so preparedMissingGems
    // can show later what was asked for. The popup is prepared before the push is requested, so
    // its values are in place by the time the state opens.
    g_missingGems = request;
    StateMenuPopupMissingGems::prepare(request.amount, request.reason, request.chest, request.level);
    f::StateMachine::requestPush(kMissingGemsState, 1);
}
// Returns the shared record itself, not a copy: the next openMissingGems changes what a held
// reference shows.
const MissingGemsRequest& preparedMissingGems() { return g_missingGems; }
void AppScreenServices::enqueueGemPopup(int32_t kind, int32_t amount) { StateMenuPopupGems::enqueue(kind, amount); }
void AppScreenServices::holdGemPopupQueue(bool hold) { StateMenuPopupGems::holdQueue(hold); }

namespace {

// Scripted runs read the confirmation's requests in the output.
void recordShopConfirm(int32_t mode, int32_t id)
{
    // Only the latest confirmation is kept, as each call overwrites both fields. What the id means
    // depends on the mode: an item's id, a cycle item's slot index or a chest type. With mode 202
    // and slot 3 the line reads "shop: confirmation mode 202 id 3".
    g_shopConfirm.mode = mode;
    g_shopConfirm.id = id;
    std::printf("shop: confirmation mode %d id %d\n", mode, id);
    // Flushed at once, because output to a pipe or a file is usually buffered and a script waiting
    // for the line would see it late.
    std::fflush(stdout);
}

// A missing item is recorded as -1, the same mark the shop item methods use for a null item.
int32_t slotOf(const LogicShopCycleItem* item) { return item != nullptr ? item->getSlotIndex() : -1; }

}  // namespace

void AppScreenServices::prepareShopItem(int32_t mode, const LogicShopItemData* item)
{
    // Recording comes first in each of these prepare methods, so the output has its line before
    // the popup's own code runs. They only set the confirmation up; none of them pushes its state.
    recordShopConfirm(mode, item != nullptr ? item->m_id : -1);
    StateMenuShopConfirm::prepareShopItem(mode, item);
}
void AppScreenServices::prepareOfferChest(int32_t mode, const LogicShopItemData* item, int32_t offer, int32_t card,
                                          int32_t bonusLow, int32_t bonusHigh, const std::string& header)
{
    // The record holds just the mode and the item's id. The offer, card, bonus range and header go
    // to the popup alone, so two offers on one item in the same mode look alike in the record.
    recordShopConfirm(mode, item != nullptr ? item->m_id : -1);
    StateMenuShopConfirm::prepareOfferChest(mode, item, offer, card, bonusLow, bonusHigh, header);
}
void AppScreenServices::prepareCycleCard(const LogicShopCycleItem* item)
{
    // The cycle items take no mode from the caller: each kind has its fixed number here, 200 to
    // 204, and the slot index serves as the id.
    recordShopConfirm(200, slotOf(item));
    StateMenuShopConfirm::prepareCycleCard(item);
}
void AppScreenServices::prepareCycleEpicDayGift(const LogicShopCycleItem* item)
{
    recordShopConfirm(201, slotOf(item));
    StateMenuShopConfirm::prepareCycleEpicDayGift(item);
}
void AppScreenServices::prepareCycleGold(const LogicShopCycleItem* item)
{
    recordShopConfirm(202, slotOf(item));
    StateMenuShopConfirm::prepareCycleGold(item);
}
void AppScreenServices::prepareCycleGems(const LogicShopCycleItem* item)
{
    recordShopConfirm(203, slotOf(item));
    StateMenuShopConfirm::prepareCycleGems(item);
}
void AppScreenServices::prepareCycleChest(const LogicShopCycleItem* item)
{
    recordShopConfirm(204, slotOf(item));
    StateMenuShopConfirm::prepareCycleChest(item);
}
void AppScreenServices::prepareChestPreview(int32_t kind, int32_t type, int32_t arena, int32_t boost,
                                            const std::string& about)
{
    // A preview is recorded under mode 102 with the chest's type as the id. The kind, arena and
    // boost do not reach the record.
    recordShopConfirm(102, type);
    StateMenuShopConfirm::prepareChestPreview(kind, type, arena, boost, about);
}
void AppScreenServices::fillCycleCard()
{
    // Acts only while onTop finds a confirmation; otherwise the call is dropped, so a late call
    // after the popup has closed changes nothing.
    if (StateMenuShopConfirm* confirm = StateMenuShopConfirm::onTop()) {
        confirm->fillCycleCard();
    }
}
void AppScreenServices::prepareMissingGoldAmount(int32_t missingGold)
{
    // The three missing gold methods set up their popup without recordShopConfirm, so
    // g_shopConfirm still shows the last shop confirmation after them.
    StateMenuPopupMissingGold::prepareAmount(missingGold);
}
void AppScreenServices::prepareMissingGoldCardUpgrade(int32_t missingGold, int32_t unit)
{
    StateMenuPopupMissingGold::prepareCardUpgrade(missingGold, unit);
}
void AppScreenServices::prepareMissingGoldCycleItem(int32_t missingGold, const LogicShopCycleItem* item)
{
    StateMenuPopupMissingGold::prepareCycleItem(missingGold, item);
}

// A reference to the one shared record. Copy it before preparing another confirmation if the two
// are to be compared.
const ShopConfirmRecord& preparedShopConfirm() { return g_shopConfirm; }

// There may be no billing manager at all, so each method below tests the pointer for itself and
// has its own answer for that case.
bool AppScreenServices::hasBilling() { return getBillingManager() != nullptr; }
bool AppScreenServices::purchaseInProgress()
{
    const BillingManager* billing = getBillingManager();
    // Without billing this is false, which alone does not mean that a purchase could start:
    // hasBilling tells the two cases apart.
    return billing != nullptr && billing->isPurchaseInProgress();
}
void AppScreenServices::buyProduct(const std::string& productId)
{
    // Without billing the request is dropped and nothing is returned, so a caller that needs to
    // know asks hasBilling first.
    if (BillingManager* billing = getBillingManager()) {
        billing->buyProduct(String(productId.c_str()));
    }
}
std::string AppScreenServices::productTitle(const std::string& productId)
{
    const BillingManager* billing = getBillingManager();
    // The returned string is built from the character pointer within this same statement, so it
    // has its own copy of the text even if getProduct hands back a temporary. Splitting the line
    // and keeping only the pointer could lose that. Without billing the title is empty.
    return billing != nullptr ? billing->getProduct(String(productId.c_str())).title.c_str() : "";
}
std::string AppScreenServices::productPrice(const std::string& productId)
{
    const BillingManager* billing = getBillingManager();
    // The price is taken as ready text in priceLocal, not formatted here, and is empty without
    // billing. The copy is made within the statement, as for the title.
    return billing != nullptr ? billing->getProduct(String(productId.c_str())).priceLocal.c_str() : "";
}
// Only the top of the stack counts: a confirmation covered by another state gives false.
bool AppScreenServices::shopConfirmOnTop() { return f::StateMachine::topStateId() == kShopConfirmState; }

// The hub's arena show ends on the starter pack while it is not bought.
bool AppScreenServices::starterPackOfferReady()
{
    // This is more than a query, since each call runs prepare on the special offer. The order
    // matters too: the kind of offer is asked for only once prepare has succeeded.
    return StateMenuSpecialOffer::prepare() && StateMenuSpecialOffer::isStarterPackOffer();
}

}  // namespace kv
