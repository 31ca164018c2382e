// The application's screen services: replays and the TV.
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

// Starts the playback of a replay and keeps the small records the TV and replay lists need.
// Playback clears the earlier replay data and playback state, puts the loading state into its
// replay mode and then asks for that state. The time of the newest seen replay and the two feed
// versions live in the local save record, while the client versions are asked from the protocol
// layer. The setters here change the record in memory and do not call a save themselves.
void AppScreenServices::startReplayPlayback()
{
    // Data from an earlier replay is dropped before the loading state is requested, so the new
    // playback does not start on top of it.
    ReplayDataStore::clear();
    // The activity log keeps playback state of its own, separate from the data store, so it needs
    // its own reset.
    th::ActivityLog::resetReplayPlayback();
    // The mode has to be set before the push, because the push carries only the state id and 0.
    // Without this line the loading state would run in whatever mode was set last.
    StateGameLoading::setMode(2);
    f::StateMachine::requestPush(StateGameResults::LoadingId, 0);
}

// The kv:: prefix is needed: inside the class the bare name would find this method first, and the
// call would repeat itself without end.
void AppScreenServices::setTvReplayEntry(int32_t first, int32_t second) { kv::setTvReplayEntry(first, second); }
// The record holds a signed 32-bit number while callers work with an unsigned one. The two casts
// undo each other: 3000000000 is kept as -1294967296 and comes back here as 3000000000. Code that
// reads the field directly must make the same cast before comparing times.
uint32_t AppScreenServices::lastSeenReplayTime() { return static_cast<uint32_t>(localData().replaysNewestTime); }
void AppScreenServices::setLastSeenReplayTime(uint32_t seconds)
{
    // Stores whatever time is given, without checking that it is newer than the present one. A
    // caller that wants the mark only to move forward has to compare with lastSeenReplayTime()
    // first.
    localData().replaysNewestTime = static_cast<int32_t>(seconds);
}
// The versions the client logs in with: the server's TV lists carry them.
void AppScreenServices::currentTvVersion(int32_t& major, int32_t& build, int32_t& content)
{
    // All three are asked afresh on each call and overwrite whatever the caller's variables held,
    // so these need no starting values.
    major = Zenthar::getMajorVersion();
    build = Zenthar::getBuildVersion();
    content = Zenthar::getContentVersion();
}
void AppScreenServices::replayFeedVersions(int32_t& received, int32_t& shown)
{
    // The two versions are handed out side by side without being compared; what a difference
    // between them means is left to the caller.
    received = localData().replayFeedVersion;
    shown = localData().replayFeedVersionSeen;
}
void AppScreenServices::setReplayFeedVersions(int32_t received, int32_t shown)
{
    // Both fields are written on every call, so a caller that changes one must pass the present
    // value of the other. With received 5 and shown 4, marking the feed as shown takes the pair 5
    // and 5; passing 0 for the first would lose the received version.
    localData().replayFeedVersion = received;
    localData().replayFeedVersionSeen = shown;
}

}  // namespace kv
