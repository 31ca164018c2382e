// The application's screen services: the account, its conflicts, options, language and news.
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
// Answers the screens' questions about the account and carries out their requests, working from
// the avatar, the online controller's user object and the save record behind localData(). Calls
// that need the avatar or the user tolerate its absence. Moving to another account does not happen
// in place: a key is stored or a fresh account requested, and a later login acts on it. Options
// are written into the save record, and language changes pass through hooks that restart the
// login. A conflict resolve is followed by ResolveWatch, which puts the conflict back if it fails.
int64_t AppScreenServices::accountId()
{
    const LogicClientAvatar* avatar = appAvatar();
    if (avatar == nullptr) {
        return 0;
    }
    return packedId(avatar->getAccountId());
}

// A missing user also reads as 0, so the caller cannot tell it from a user whose collision state
// is 0.
int32_t AppScreenServices::collisionState()
{
    const Online::ApiUser* user = Online::controller().user();
    return user != nullptr ? user->getCollisionState().state : 0;
}
void AppScreenServices::clearCollisionState()
{
    if (Online::ApiUser* user = Online::controller().user()) {
        user->clearCollision();
    }
}
void AppScreenServices::changeName(const std::string& name) { th::Avatar::changeName(name.c_str()); }

int32_t AppScreenServices::newsCountSeen() { return localData().newsCountSeen; }
int32_t AppScreenServices::newsCountLatest() { return localData().newsCount; }
// This setter and setNewsCountLatest change the record without calling saveLocalData(), unlike
// setSupportUnread and the option setters.
void AppScreenServices::setNewsCountSeen(int32_t count) { localData().newsCountSeen = count; }

void AppScreenServices::setSupportUnread(int32_t count)
{
    // An unchanged count skips the save, so a caller may report the same number repeatedly without
    // a file write each time.
    if (localData().supportUnread != count) {
        localData().supportUnread = count;
        kv::saveLocalData();
    }
}

bool AppScreenServices::serverConnectionExists() { return Zenthar::getServerConnection() != nullptr; }

// The token goes into the slot the connection is using at this moment. Without a connection there
// is no slot to ask for, and the call does nothing.
void AppScreenServices::storeAccount(int32_t idHigh, int32_t idLow, const std::string& passToken)
{
    if (Zenthar::ServerConnection* connection = Zenthar::getServerConnection()) {
        connection->storeAccount(connection->getAccountSlotIndex(), String(passToken.c_str()), idHigh, idLow);
    }
}

void AppScreenServices::reconnectAsStoredAccount(bool switching)
{
    ClientLogic* logic = flowServices().clientLogic();
    // The cast is made on a pointer, so a flow of another type gives null instead of an exception.
    // The connection is dropped below in either case; only the switching flag is left out.
    if (auto* flow = logic != nullptr ? dynamic_cast<AppClientFlow*>(&logic->getAppFlow()) : nullptr) {
        flow->setAccountSwitching(switching);
    }
    // The drop comes after the flag, so that the flow already knows whether this is an account
    // switch when the connection goes.
    flowServices().dropConnection();
}

void AppScreenServices::wipeStoredAccounts()
{
    // The stored accounts are the player's only key to them: they go aside
    // into a dated owner-only copy before the next set-up forgets them.
    char stamp[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    // The stamp is in UTC, so the file name does not depend on the device's time zone. The format
    // gives 15 characters for a four-digit year, which with the terminator fits the 32-byte
    // buffer.
    gmtime_r(&now, &parts);
    std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &parts);
    f::KeyStoreFile store;
    // A non-zero result refuses the wipe: the return comes before both the fresh account request
    // and the drop, so the player stays on the present account and connection.
    if (const int error = store.backupTo(std::string("keystore-wiped-") + stamp + ".json")) {
        std::fprintf(stderr, "wipe refused: the key store could not be backed up (%d)\n", error);
        return;
    }
    // The request is made before the drop, so that it is already in place for the login that
    // follows.
    AppClient::requestFreshAccount();
    flowServices().dropConnection();
}

namespace {
// The sound layer reads its three switches from the save file.
class SaveAudioSwitches : public AudioSettings {
public:
    // Each switch is read from the save record at the moment of the call, so a level written by
    // setAudioLevel is seen at the next query without telling the sound layer. The effects switch
    // is the field named soundLevel.
    float sfxSwitch() const override { return localData().soundLevel; }
    float musicSwitch() const override { return localData().musicLevel; }
    float ambienceSwitch() const override { return localData().ambienceLevel; }
};
// Maps a switch to its field in the save record, for both the getter and the setter, so the two
// cannot disagree. The pointer leads into the record itself, and writing through it changes the
// setting. An unknown switch gives null, which callers must test.
float* audioLevelSlot(int32_t which)
{
    switch (which) {
        case ScreenServices::SwitchMusic: return &localData().musicLevel;
        case ScreenServices::SwitchEffects: return &localData().soundLevel;
        case ScreenServices::SwitchAmbience: return &localData().ambienceLevel;
        default: return nullptr;
    }
}
}  // namespace

void installAudioSwitches()
{
    // The object is static because the sound layer is given its address and may use it after this
    // function has returned.
    static SaveAudioSwitches switches;
    Audio::setSettings(&switches);
}
float AppScreenServices::audioLevel(int32_t which)
{
    // An unknown switch reads as 0.0, the same as one that is fully off.
    const float* slot = audioLevelSlot(which);
    return slot != nullptr ? *slot : 0.0f;
}
void AppScreenServices::setAudioLevel(int32_t which, float level)
{
    float* slot = audioLevelSlot(which);
    if (slot == nullptr) {
        return;
    }
    *slot = level;
    // The level is stored as given, but only 1.0 and above counts as on. A level of 0.5 is saved
    // as 0.5, yet it prints "off" and stops the music or ambience.
    const bool on = level >= 1.0f;
    std::printf("options: %s %s\n", which == SwitchMusic ? "music" : (which == SwitchEffects ? "effects" : "ambience"),
                on ? "on" : "off");
    std::fflush(stdout);
    // The new level is already in the record here, so code that asks the switches while resuming
    // gets the new value. Effects have no branch: nothing is started or stopped for them, and
    // sfxSwitch() simply returns the new level from now on.
    if (which == SwitchMusic) {
        on ? AudioMusic::resumeMusic() : AudioMusic::stopMusic();
    } else if (which == SwitchAmbience) {
        on ? AudioMusic::resumeAmbience() : AudioMusic::stopAmbience();
    }
    kv::saveLocalData();
}
void AppScreenServices::setVibration(bool on)
{
    localData().vibration = on ? 1 : 0;
    std::printf("options: vibration %s\n", on ? "on" : "off");
    std::fflush(stdout);
    kv::saveLocalData();
}
// The setter writes only 1 or 0, but any non-zero value in the record counts as on.
bool AppScreenServices::hapticsOn() { return localData().vibration != 0; }
int32_t AppScreenServices::languageIndex() { return Localization::getCurrentLanguage(); }
std::string AppScreenServices::versionString()
{
    return f::Platform::getBundleVersion();
}
// Only passes the index on. Saving the choice and restarting the login are done by the hooks set
// in installLanguageHooks, so those must be installed beforehand for the change to have these
// effects.
void AppScreenServices::changeLanguage(int32_t index)
{
    std::printf("options: language %d\n", index);
    std::fflush(stdout);
    StaticData::setLanguage(index);
}

void installLanguageHooks()
{
    StaticData::LanguageHooks hooks{};
    hooks.popToLogin = [] { f::StateMachine::popUntil(StateIdLogin, 0); };
    // The new login carries the language (the connection is dropped below).
    hooks.setServerLanguage = nullptr;
    // The choice is written to the file at once, so it does not depend on a later save.
    hooks.saveLanguageSetting = [](int32_t index) {
        localData().language = index;
        kv::saveLocalData();
    };
    hooks.restartLogin = [] {
        // Every state takes the new texts; the login state, entered again,
        // logs in anew over a fresh connection.
        f::StateMachine::unloadAll();
        // The teardown stands between unloading and reloading: the old connection is gone before
        // the login state is entered again, which lets it open a fresh one. With no server
        // connected there is nothing to tear down.
        if (flowServices().serverConnected()) {
            flowServices().teardownServerConnection(0);
        }
        f::StateMachine::reloadAll();
    };
    StaticData::setLanguageHooks(hooks);
}
void AppScreenServices::requestQuit()
{
    std::printf("options: quit requested\n");
    // Flushed before the quit request, so the line is not lost in the buffer should the process
    // end abruptly.
    std::fflush(stdout);
    f::Platform::requestQuit();
}
void AppScreenServices::setNewsCountLatest(int32_t count) { localData().newsCount = count; }
// The news count file, answered to the news menu (registered from start-up).
void AppScreenServices::requestNewsFeeds()
{
    requestNewsFeed();
    // The replays tab's video feed is asked at the same moment.
    requestVideoFeed();
}
// Copies the user's conflict field by field into the screens' own record type. Without a user the
// record keeps its default values.
ScreenServices::CollisionRecord AppScreenServices::collisionRecord()
{
    CollisionRecord record;
    if (const Online::ApiUser* user = Online::controller().user()) {
        const Online::ApiUser::Collision& found = user->getCollisionState();
        record.state = found.state;
        record.userId = found.userId;
        record.deviceId = found.deviceId;
        record.name = found.name;
    }
    return record;
}
void AppScreenServices::setCollisionState(int32_t state)
{
    if (Online::ApiUser* user = Online::controller().user()) {
        user->setCollisionState(state);
    }
}
namespace {
// Waits for the resolve's outcome: a failure is told and puts the conflict
// back, so the hub offers the choice again.
class ResolveWatch : public Online::Api::Listener {
public:
    void start(const Online::ApiUser::Collision& record)
    {
        // The conflict is copied by value before the resolve is sent, because a failure must be
        // able to restore it whatever the user object holds by then.
        m_record = record;
        m_previous = Online::controller().getApi(Online::Api::TypeUser) != nullptr
                         ? Online::controller().getApi(Online::Api::TypeUser)->getListener()
                         : nullptr;
        // A second start during a running resolve finds this object as the listener. Keeping it as
        // the previous one would make onApiResult call itself without end.
        if (m_previous == this) {
            m_previous = nullptr;
        }
        Online::controller().setListener(Online::Api::TypeUser, this);
    }
    void onApiResult(int32_t apiType, int32_t requestType, int32_t code) override
    {
        // While the watch is installed it stands in the place of the earlier listener, so every
        // result is passed on first, whatever its type.
        if (m_previous != nullptr) {
            m_previous->onApiResult(apiType, requestType, code);
        }
        // Other results leave the watch installed; only the awaited request of the user API ends
        // it.
        if (apiType != Online::Api::TypeUser || requestType != 3) {
            return;
        }
        // The earlier listener is put back on success and failure alike, before the outcome is
        // handled, so one resolve is reported once.
        Online::controller().setListener(Online::Api::TypeUser, m_previous);
        std::printf("conflict: resolve %s (%d)\n", code == 0 ? "done" : "failed", code);
        std::fflush(stdout);
        if (code == 0) {
            return;
        }
        ToastRequest toast;
        toast.text = Localization::getText("TID_CONFLICT_RETRY");
        appScreenServices().showToast(toast);
        // The user is fetched again because the answer arrives later and the object seen at the
        // start may no longer be there.
        if (Online::ApiUser* user = Online::controller().user()) {
            user->restoreCollision(m_record);
        }
    }

private:
    Online::ApiUser::Collision m_record;
    Online::Api::Listener* m_previous = nullptr;
};
// One instance with static lifetime: the controller keeps its address until the answer arrives,
// long after resolveCollision has returned.
ResolveWatch g_resolveWatch;
}  // namespace

void AppScreenServices::resolveCollision(int32_t provider)
{
    std::printf("conflict: the login moves to this account (provider %d)\n", provider);
    std::fflush(stdout);
    if (Online::ApiUser* user = Online::controller().user()) {
        // The watch starts before the request, so that the record is copied before the resolve can
        // alter it and even an immediate answer is caught.
        g_resolveWatch.start(user->getCollisionState());
        user->resolveCollision(provider);
    }
}
// The first string is ignored; the user id alone selects the held key. If no key is held, nothing
// is switched and the player sees the same retry text as after a failed resolve.
void AppScreenServices::switchAccount(const std::string&, const std::string& userId)
{
    // The device takes the old account at the next login (the login state
    // follows once the screen has closed): the key to it is the one the game
    // server's already-bound answer to the same sign-in handed over.
    if (StateMenuAccountAlreadyBound::storeHeldAccount(userId)) {
        std::printf("conflict: back to the account %s\n", userId.c_str());
    } else {
        std::printf("conflict: no key to the account %s: this one stays\n", userId.c_str());
        ToastRequest toast;
        toast.text = Localization::getText("TID_CONFLICT_RETRY");
        appScreenServices().showToast(toast);
    }
    std::fflush(stdout);
}
bool AppScreenServices::collisionCheckPending()
{
    const Online::ApiUser* user = Online::controller().user();
    return user != nullptr && user->collisionCheckPending();
}

}  // namespace kv
