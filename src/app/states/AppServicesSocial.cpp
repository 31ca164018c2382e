// The application's screen services: the clan, friends, inbox and friendly battles.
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
#include "menus/clan/StateMenuClanInfo.h"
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
void AppScreenServices::requestClanLeaderboards()
{
    // The own clan's id (0 without a clan).
    int64_t clan = 0;
    // Both the avatar and its clan id may be null, and the id is read only after both tests. If
    // either is missing, clan stays 0 and the requests still go out.
    if (const LogicClientAvatar* avatar = appAvatar(); avatar != nullptr && avatar->getAllianceId() != nullptr) {
        clan = packedId(avatar->getAllianceId());
    }
    // Two separate requests that differ only in their first argument; both carry the same clan id.
    th::LeaderBoard::request(2, clan, -1, "");
    th::LeaderBoard::request(5, clan, -1, "");
}
void AppScreenServices::askForAvatarStream() { th::Avatar::askForAvatarStream(); }
int32_t AppScreenServices::takeReceivedBytes()
{
    // The connection may not exist yet or any more; the answer is then 0 bytes.
    Zenthar::ServerConnection* connection = Zenthar::getServerConnection();
    return connection != nullptr ? connection->takeReceivedBytesSinceReset() : 0;
}
int32_t AppScreenServices::receivedDonations()
{
    // Counts the stored records, one for each entry, and leaves them in place, so asking again
    // gives the same number until the records change.
    return static_cast<int32_t>(ReceivedDonations::records().size());
}
// The navigation bar reads the unread count from the save file itself.
void AppScreenServices::updateSocialBadge() {}
void AppScreenServices::openPlayerInfo(int64_t playerId)
{
    // The player is set before the push is requested, so the page knows whom to show when it
    // opens. The other open methods here keep the same order with their parameters.
    StateMenuPlayerInfo::setPlayer(playerId);
    f::StateMachine::requestPush(StateMenuPlayerInfo::Id, 1);
}
int32_t AppScreenServices::socialLastSeen() { return localData().socialNewestTime; }
// Changes the local data in memory without calling saveLocalData, unlike setInboxSeenTime, which
// writes the save at once.
void AppScreenServices::setSocialLastSeen(int32_t seconds) { localData().socialNewestTime = seconds; }
int32_t AppScreenServices::socialUnseen() { return localData().socialUnseen; }
void AppScreenServices::setSocialUnseen(int32_t count) { localData().socialUnseen = count; }

void AppScreenServices::stopHomeForFriendlyBattle()
{
    // The own challenge was taken: it is no longer open.
    clearSelectedSocialEntry();
    // The mode is set ahead of the push because the loading state is chosen by its id alone, and
    // the request carries no mode.
    StateGameLoading::setMode(0);
    f::StateMachine::requestPush(StateGameLoading::Id, 0);
}
void AppScreenServices::startFriendlyBattle()
{
    // A negative index means that the battle screen is not in the stack. The device vibrates only
    // then, and only if the player's setting is on, while the match start below runs in either
    // case.
    if (f::StateMachine::findInStack(StateGameMatchMake::BattleScreenId) < 0 && localData().vibration != 0) {
        flowServices().vibrate();
    }
    StateGameMatchMake::onMatchFound();
}
void AppScreenServices::openClanCreate()
{
    // The state has more than one mode, so it is set on each opening; otherwise the page would
    // keep the mode of its last use.
    StateMenuClanCreate::setMode(StateMenuClanCreate::CreateMode);
    f::StateMachine::requestPush(StateMenuClanCreate::Id, 1);
}
void AppScreenServices::openClanInfo(int64_t clanId)
{
    // A profile opened from the clan page leads back to that page.
    if (f::StateMachine::findInStack(StateMenuClanInfo::Id) >= 0) {
        // The page is already in the stack, so it gets a back step in place of a second push, and
        // no clan data is asked for. The null test covers an id with no state behind it.
        if (f::StateI* info = f::StateMachine::getState(StateMenuClanInfo::Id)) {
            info->onBack();
        }
        return;
    }
    // The page is pushed first and the data asked for after. The 64-bit id is split into its high
    // and low halves for the request, the reverse of packedId: 0x0000000200000005 goes out as 2
    // and 5.
    f::StateMachine::requestPush(StateMenuClanInfo::Id, 1);
    th::Alliance::askForAllianceData(LogicLong::getHigherInt(clanId), LogicLong::getLowerInt(clanId));
}
void AppScreenServices::openFriendlyChallenge(int64_t playerId, int32_t kind, const std::string& name, bool online)
{
    // The player's id is split into halves for prepare, as in openClanInfo, and the remaining
    // details go along unchanged.
    StateMenuFriendlyChallenge::prepare(LogicLong::getHigherInt(playerId), LogicLong::getLowerInt(playerId), kind, name,
                                        online);
    f::StateMachine::requestPush(StateMenuFriendlyChallenge::Id, 1);
}
std::string AppScreenServices::friendlyText()
{
    const LocalData& data = localData();
    // The length comes from the save, so it is held between 0 and the buffer's size before it is
    // used: -5 reads as an empty text, and 500 as the full 128 bytes. Without this the string
    // could be read past the array.
    const int32_t length = std::min<int32_t>(std::max(data.friendlyTextLength, 0), LocalData::FriendlyTextSize);
    // The length is passed explicitly because a text that fills the whole buffer has no
    // terminating zero.
    return std::string(reinterpret_cast<const char*>(data.friendlyText), static_cast<size_t>(length));
}
// The save keeps 128 bytes: a longer message is cut where a character ends.
void AppScreenServices::setFriendlyText(const std::string& text)
{
    std::string kept = text.substr(0, std::min<size_t>(text.size(), LocalData::FriendlyTextSize));
    // Drops bytes from the end until the rest is valid UTF-8. With 127 plain letters and a
    // two-byte character, the cut at 128 leaves half of that character, and one more byte goes,
    // keeping 127. Bytes that are invalid further in shorten the text to the part before them.
    while (!kept.empty() && !utf8::is_valid(kept.begin(), kept.end())) {
        kept.pop_back();
    }
    LocalData& data = localData();
    // Clears the whole buffer first, so that no tail of a longer, older message stays in the save
    // behind a shorter one.
    std::fill(std::begin(data.friendlyText), std::end(data.friendlyText), 0);
    std::copy(kept.begin(), kept.end(), data.friendlyText);
    // The length counts bytes, not characters, and friendlyText reads back exactly that many.
    data.friendlyTextLength = static_cast<int32_t>(kept.size());
    saveLocalData();
}
void AppScreenServices::openKickConfirm(PlayerUI* panel, const std::string& name, int64_t playerId)
{
    // The confirmation gets the panel as a plain pointer, so nothing here keeps that panel alive.
    StateMenuClanConfirmKick::setTarget(panel, name, playerId);
    f::StateMachine::requestPush(StateMenuClanConfirmKick::Id, 1);
}
// Scripted runs read the share in the output.
void AppScreenServices::openClanShare(int32_t kind, int32_t a, int32_t b, int32_t c, int32_t d)
{
    // Printed and flushed before the popup is touched, so the line is out even if opening it goes
    // wrong.
    std::printf("replays: share kind %d %d %d %d %d\n", kind, a, b, c, d);
    std::fflush(stdout);
    StateMenuClanPopup::setParameters(kind, a, b, c, d);
    f::StateMachine::requestPush(StateMenuClanPopup::Id, 1);
}
int32_t AppScreenServices::inboxSeenTime() { return localData().newestInboxSeen; }
void AppScreenServices::setInboxSeenTime(int32_t seconds)
{
    // Stored and saved in one step, so the time is kept if the app is closed right after.
    localData().newestInboxSeen = seconds;
    kv::saveLocalData();
}
int32_t AppScreenServices::inboxServerUnread() { return Inbox::unreadCount(); }
void AppScreenServices::sendInboxOpened() { th::Avatar::inboxOpened(); }

namespace {

StateMenuClanSearch* clanSearchState()
{
    return dynamic_cast<StateMenuClanSearch*>(f::StateMachine::getState(StateMenuClanSearch::Id));
}

}  // namespace

void AppScreenServices::takeClanSearchList()
{
    // Does nothing when the real search page is not installed.
    if (StateMenuClanSearch* search = clanSearchState()) {
        search->takeClanList(true);
    }
}

int32_t AppScreenServices::clanSearchRowCount()
{
    StateMenuClanSearch* search = clanSearchState();
    // Without the search page there are 0 rows, so a caller looping over the count never asks for
    // a row.
    return search != nullptr ? search->socialRowCount() : 0;
}

int64_t AppScreenServices::clanSearchRowClanId(int32_t index)
{
    StateMenuClanSearch* search = clanSearchState();
    // Here 0 stands for no clan, the same value requestClanLeaderboards uses for a player without
    // one.
    return search != nullptr ? search->socialRowClanId(index) : 0;
}

void AppScreenServices::fillClanSearchRow(int32_t index, f::UINode* row)
{
    // Without the search page the row is left as it was, not cleared.
    if (StateMenuClanSearch* search = clanSearchState()) {
        search->fillClanRow(index, row, true);
    }
}
void AppScreenServices::openClanFriendlyBattle()
{
    // Shares its popup with openClanShare. All four values are set to 0, so nothing from an
    // earlier share carries over, and no line is printed for scripts.
    StateMenuClanPopup::setParameters(StateMenuClanPopup::FriendlyBattle, 0, 0, 0, 0);
    f::StateMachine::requestPush(StateMenuClanPopup::Id, 1);
}

}  // namespace kv
