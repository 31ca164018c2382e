// The application's screen services: chests, rewards and the road.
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
#include "menus/options/StateMenuChestInfo.h"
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

// Opens the chest, arena and reward screens and answers what the player has collected. Most calls
// follow one pattern: the subject is prepared through a static call on the menu or a setter on the
// state, then the state machine is asked to push the state by its id. The chest confirmation and
// the slots-full notice also leave their request in shared variables, which the two prepared...
// functions read back. Progress chests go through the client logic instead, and its result code is
// returned to the screen.
const ChestConfirmRequest& preparedChestConfirm() { return g_chestConfirm; }
// Holds the value of the latest openChestSlotsFull call; it is not reset when the screen closes.
bool preparedSlotsFullDailyLimit() { return g_slotsFullDailyLimit; }

void AppScreenServices::refreshChestSlots() { chestManager().refreshSlots(); }

void AppScreenServices::openChestConfirm(const ChestConfirmRequest& request)
{
    // There is one stored request, and preparedChestConfirm() hands out a reference to it. The
    // next call overwrites it, also for anyone still holding that reference.
    g_chestConfirm = request;
    // Scripted runs tell the crown chest's, the road's and the slots' apart.
    std::printf("shop: chest confirmation mode %d\n", request.mode);
    std::fflush(stdout);
    // The mode decides which fields of the request matter. SpeedUp and Unlock read only the slot:
    // a speed-up for slot 2 calls prepareChestSpeedUp(2) and ignores the values and the text.
    switch (request.mode) {
        case StateMenuShopConfirm::SpeedUp:
            StateMenuShopConfirm::prepareChestSpeedUp(request.slot);
            break;
        case StateMenuShopConfirm::Unlock:
            StateMenuShopConfirm::prepareChestUnlock(request.slot);
            break;
        default:
            // Every other mode is shown as a preview. The slot is not read here; the four values
            // are passed on by position, so the order in which the caller filled them matters.
            StateMenuShopConfirm::prepareChestPreview(request.values[0], request.values[1], request.values[2],
                                                      request.values[3], request.text);
            break;
    }
    // All three cases share this push, which must stay after the switch because it carries only
    // the state id and not the request.
    f::StateMachine::requestPush(kShopConfirmState, 1);
}
void AppScreenServices::openFreeChestBoost() { f::StateMachine::requestPush(kFreeChestBoostState, 1); }
void AppScreenServices::openChestSlotsFull(bool dailyLimit)
{
    // The flag is kept twice, here for preparedSlotsFullDailyLimit() and in the menu through
    // prepare(). Both are set from the same argument before the push, so they agree when the
    // screen opens.
    g_slotsFullDailyLimit = dailyLimit;
    StateMenuChestSlotsFull::prepare(dailyLimit);
    f::StateMachine::requestPush(kSlotsFullState, 1);
}

bool AppScreenServices::chestRewardPending() { return StateMenuChestReward::isPending(); }

void AppScreenServices::prepareArenaInfo(int32_t arena) { StateMenuArenaInfo::prepare(arena); }
void AppScreenServices::openArenaInfo(int32_t arena)
{
    // The arena is chosen before the push, which carries no arena of its own. prepareArenaInfo can
    // also be called alone when the subject should be set without opening the screen.
    prepareArenaInfo(arena);
    std::printf("road: arena information %d\n", arena);
    std::fflush(stdout);
    f::StateMachine::requestPush(9, 1);
}
void AppScreenServices::openSeasonEnd()
{
    std::printf("road: season end\n");
    std::fflush(stdout);
    f::StateMachine::requestPush(63, 1);
}
int32_t AppScreenServices::collectProgressChest(int32_t marker)
{
    ClientLogic* logic = flowServices().clientLogic();
    // Without client logic the answer is -1 and nothing is printed.
    if (logic == nullptr) return -1;
    // The logic fills this in through a reference. It starts at 0, so that is also what is
    // returned if the call leaves it untouched.
    int32_t code = 0;
    logic->collectProgressChest(marker, code);
    std::printf("road: progress chest %d code %d\n", marker, code);
    std::fflush(stdout);
    return code;
}
void AppScreenServices::prepareLevelUp(int32_t level)
{
    // Only the level is set here. Unlike the open... methods, this one pushes no state, so showing
    // the screen is up to the caller.
    StateMenuPlayerLevelUp::prepare(level);
    std::printf("level up: %d\n", level);
    std::fflush(stdout);
}
// The flags stand in table order, so entry i belongs to progress reward i. Without a home the
// vector is empty rather than filled with false, and a caller must check its size before indexing.
std::vector<bool> AppScreenServices::collectedProgressChests()
{
    std::vector<bool> collected;
    if (const LogicGameHome* home = appHome()) {
        // The length comes from the static table and not from the home, so with a home loaded
        // there is one entry for each reward, collected or not.
        for (int32_t i = 0; i < LogicStaticTables::getProgressRewardCount(); ++i)
            collected.push_back(home->isProgressChestCollected(i));
    }
    return collected;
}
void AppScreenServices::openChestReward(int32_t chest)
{
    // The chest number goes only to the output; the push below carries just the state id and 0.
    std::printf("chest info: chest %d opened\n", chest);
    std::fflush(stdout);
    f::StateMachine::requestPush(5, 0);
}
void AppScreenServices::openChestInfo(int32_t chest)
{
    // This state takes its chest through a member call, so the instance itself is needed. The cast
    // gives null both for a missing state and for one of another type, and then nothing is opened.
    auto* info = dynamic_cast<StateMenuChestInfo*>(f::StateMachine::getState(StateMenuChestInfo::Id));
    if (info == nullptr) {
        return;
    }
    // The chest is set before the push, so that the state already has its subject when it is
    // entered.
    info->setChest(chest);
    f::StateMachine::requestPush(StateMenuChestInfo::Id, 1);
}

}  // namespace kv
