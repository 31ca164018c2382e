/*
 * Carries out what the screens ask of the rest of the client, by forwarding to the hub, the state
 * stack, the client logic, the sound layer, the online services or the local save. Home and avatar
 * are looked up anew through appHome and appAvatar, and a missing one gives a neutral value such
 * as 0, -1 or an empty text. Many popups open in two steps: their parameters are prepared first,
 * then the push is requested. Some setters write the save at once while others change it in memory
 * until a later saveLocalData. Printed lines are flushed at once so that scripted runs can follow
 * along.
 */
#include "app/states/AppScreenServices.h"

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

namespace {
// The fly-in's kind of the home's crown counter.
constexpr int32_t kCrownKind = 4;
}  // namespace

namespace {

// Null until there is a client logic with a home, so callers must test the result. The pointer is
// fetched again for each use here and not kept.
LogicGameHome* appHome()
{
    ClientLogic* logic = flowServices().clientLogic();
    return logic != nullptr ? logic->getHome() : nullptr;
}

// Null when either the home or its avatar is missing, so one test by the caller covers the whole
// chain.
const LogicClientAvatar* appAvatar()
{
    LogicGameHome* home = appHome();
    return home != nullptr ? home->getAvatar() : nullptr;
}

// A 64-bit id as (high << 32) | low, the low half unsigned.
int64_t packedId(const LogicLong* id)
{
    // Without the unsigned cast a negative low half would be sign-extended over the high one: high
    // 1 and low -1 give 0x1FFFFFFFF, but would give -1 if the low half were widened as signed.
    return (static_cast<int64_t>(id->getHigherInt()) << 32) | static_cast<uint32_t>(id->getLowerInt());
}

// The last request of each kind, copied in when a popup is opened or prepared and handed out by
// the prepared... functions below. Reading does not clear them, so they keep their values until
// the next request.
ChestConfirmRequest g_chestConfirm;
MissingGemsRequest g_missingGems;
ShopConfirmRecord g_shopConfirm;
bool g_slotsFullDailyLimit = false;
// These numbers are passed to the state machine as state ids, so they have to agree with the ids
// under which the states are registered.
constexpr int32_t kCardInfoState = 1;
constexpr int32_t kShopConfirmState = 26;
constexpr int32_t kFreeChestBoostState = 64;
constexpr int32_t kSlotsFullState = 65;
constexpr int32_t kMissingGemsState = 53;
constexpr int32_t kTutorialBubbleState = 33;
constexpr int32_t kTrainingSound = 131;

// The first component ends up in the highest byte and the fourth in the lowest: {1, 0.5, 0, 1}
// becomes 0xFF8000FF, where 0.5 * 255 + 0.5 gives 128, or 0x80.
uint32_t packColour(const float colour[4])
{
    uint32_t packed = 0;
    for (int i = 0; i < 4; ++i) {
        // Clamped before packing, because a component above 1 would spill into the byte of its
        // neighbour and a negative one has no defined unsigned conversion.
        const float c = colour[i] < 0.0f ? 0.0f : (colour[i] > 1.0f ? 1.0f : colour[i]);
        packed = (packed << 8) | static_cast<uint32_t>(c * 255.0f + 0.5f);
    }
    return packed;
}

}  // namespace

AppScreenServices& appScreenServices()
{
    // Built on the first call and shared from then on, so it does not depend on the order in which
    // other files' globals are set up.
    static AppScreenServices services;
    return services;
}

void AppScreenServices::reportActiveState(const char* name) { flowServices().reportActiveState(name); }
void AppScreenServices::reportEvent(const std::string& name, const std::string& detail)
{
    // This one name goes to its own analytics call and returns early: the detail is dropped and
    // the general event report does not see it.
    if (name == "Shop Visited") {
        std::printf("shop: %s\n", name.c_str());
        std::fflush(stdout);
        Analytics::logShopVisited();
        return;
    }
    flowServices().reportEvent(name, detail);
}
void AppScreenServices::playSound(int32_t index, float volume)
{
    // The volume is the fifth argument. The fourth is the event's parameter, which playSoundEvent
    // lets the caller choose and which is fixed at 1 here.
    Audio::playSfx(index, AudioPosition(), nullptr, 1.0f, volume, 1.0f);
}
SoundEvent AppScreenServices::playSoundEvent(int32_t index, float parameter, float volume)
{
    // The sound layer's handle is repacked as a SoundEvent, so that the caller can later pass it
    // to setSoundParameter or stopSoundEvent.
    const SoundHandle handle = Audio::playSfx(index, AudioPosition(), nullptr, parameter, volume, 1.0f);
    return SoundEvent{handle.instance, handle.index};
}
void AppScreenServices::setSoundParameter(const SoundEvent& sound, float value)
{
    // An event that is not playing is left alone, so a screen may keep sending values without
    // tracking when its sound ended.
    if (sound.playing()) {
        Audio::setImpact(SoundHandle{sound.instance, sound.index}, value);
    }
}
void AppScreenServices::stopSoundEvent(SoundEvent& sound)
{
    if (sound.playing()) {
        SoundHandle handle{sound.instance, sound.index};
        Audio::stopEvent(handle);
    }
    // The caller's copy is reset even when nothing was playing, so it no longer refers to the old
    // instance.
    sound = SoundEvent{};
}
void AppScreenServices::showToast(const ToastRequest& toast)
{
    // Scripted runs read what the player was told.
    std::printf("toast: %s\n", toast.text.c_str());
    std::fflush(stdout);
    // A toast with an icon goes to the toast queue with its colour as four floats. A negative icon
    // means text only; that goes to the platform's toast, which takes the colour packed into one
    // integer.
    if (toast.icon >= 0) {
        ToastQueue::show(toast.style, toast.text, {}, toast.icon,
                         f::Color{toast.colour[0], toast.colour[1], toast.colour[2], toast.colour[3]}, 0.0f,
                         toast.yOffset, toast.seconds, toast.fade);
        return;
    }
    appClientPlatform().showTextToast(toast.text, toast.style, packColour(toast.colour), toast.yOffset,
                                      toast.seconds, toast.fade);
}
void AppScreenServices::haptic(int32_t kind) { f::Platform::haptic(kind); }

// Back on the hub: the battle's music and loops end, the menu's plays and the
// screen may sleep again.
void AppScreenServices::startMenuMusic()
{
    AudioMusic::stopBattleMusic();
    AudioDefs::stopAllObjectSounds();
    AudioMusic::playMusic(AudioMusic::MENU_MUSIC);
    f::Platform::setIdleTimerDisabled(false);
}
// The new arena's show: the last frame of the old arena is kept as the
// post effect's transition image and drawn over the new one, its alpha
// falling to 0.
void AppScreenServices::setArenaFade(bool on, float alpha)
{
    // Remembers the last call's state, so that the old arena's frame is taken once, when the fade
    // turns on. Later calls with on set change just the alpha; taking the frame again would
    // replace the old arena's picture with the new one's.
    static bool fading = false;
    PostEffectTarget* post = worldPostTarget();
    if (post == nullptr || !post->hasTarget()) {
        // With no target to draw on, the fade counts as off, so the next call with on set takes a
        // fresh frame once a target exists.
        fading = false;
        return;
    }
    if (on && !fading) {
        post->replaceTarget(f::g_screenMetrics.uiScale != 1.0f);
    }
    fading = on;
    const float colour[4] = {1.0f, 1.0f, 1.0f, alpha};
    post->setOverlay(on, colour);
}

// Back in the foreground: the Facebook reminder, else the Discord one.
bool AppScreenServices::reminderDue() { return StateMenuPopupReminder::shouldShow(false); }
// The array is indexed just for 0 and 1; another index reads as 0 here and is ignored by
// setReminderState.
int32_t AppScreenServices::reminderState(int32_t which)
{
    return which == 0 || which == 1 ? localData().reminderState[which] : 0;
}
void AppScreenServices::setReminderState(int32_t which, int32_t state)
{
    if (which == 0 || which == 1) {
        localData().reminderState[which] = state;
        // Written to disk at once, so the reminder's state survives the app being closed right
        // after.
        kv::saveLocalData();
    }
}

void AppScreenServices::setClearColour(float r, float g, float b, float a)
{
    f::g_screenMetrics.clearColor[0] = r;
    f::g_screenMetrics.clearColor[1] = g;
    f::g_screenMetrics.clearColor[2] = b;
    f::g_screenMetrics.clearColor[3] = a;
}
f::UIAnimList* AppScreenServices::animList() { return uiAnimList(); }

void AppScreenServices::requestBattle(int32_t code)
{
    // Without a hub the request is dropped, not kept for later.
    if (StateMain* hub = StateMain::instance()) {
        hub->requestBattle(code);
    }
}
void AppScreenServices::selectTab(int32_t tab)
{
    if (StateMain* hub = StateMain::instance()) {
        hub->selectTab(tab);
    }
}
int32_t AppScreenServices::currentTab()
{
    const StateMain* hub = StateMain::instance();
    // -1 means there is no hub, so it must not be used as a tab index.
    return hub != nullptr ? hub->currentTab() : -1;
}
// Looks at the top of the stack alone: a popup state above the hub makes this false although the
// hub is still in the stack.
bool AppScreenServices::hubOnTop() { return f::StateMachine::topStateId() == StateMain::Id; }
void AppScreenServices::pushState(int32_t id, int32_t flag) { f::StateMachine::requestPush(id, flag); }

bool AppScreenServices::hasHome() { return flowServices().hasHome(); }
int32_t AppScreenServices::arena()
{
    const LogicClientAvatar* avatar = appAvatar();
    // 0 also stands for a missing avatar; callers that must tell the two apart ask hasHome first.
    return avatar != nullptr ? avatar->getArena() : 0;
}
int32_t AppScreenServices::experienceLevel()
{
    const LogicClientAvatar* avatar = appAvatar();
    return avatar != nullptr ? avatar->getExpLevel() : 0;
}
int32_t AppScreenServices::battleCount() { return flowServices().battleCount(); }
int32_t AppScreenServices::deckCardCount() { return static_cast<int32_t>(flowServices().deckCards().size()); }
bool AppScreenServices::avatarNameEmpty() { return flowServices().avatarNameEmpty(); }
int64_t AppScreenServices::accountId()
{
    const LogicClientAvatar* avatar = appAvatar();
    if (avatar == nullptr) {
        // Without an avatar the account id is 0, the same neutral value that
        // requestClanLeaderboards uses for a missing clan.
        return 0;
    }
    return packedId(avatar->getAccountId());
}
// The step the record is on now. tutorialNextStep reads the chosen next step from the same record,
// so the two may differ.
int32_t AppScreenServices::tutorialStep()
{
    const LogicGameHome* home = appHome();
    return home != nullptr && home->getTutorialProgress() != nullptr ? home->getTutorialProgress()->getCurrentStep()
                                                                      : 0;
}
bool AppScreenServices::tutorialComplete() { return flowServices().tutorialComplete(); }
bool AppScreenServices::nextStepIsBattle()
{
    const LogicGameHome* home = appHome();
    return home != nullptr && home->getTutorialProgress() != nullptr &&
           home->getTutorialProgress()->isNextStepBattle();
}
int32_t AppScreenServices::expectedTutorialStep() { return localData().pendingTutorialStep; }
void AppScreenServices::clearExpectedTutorialStep()
{
    // Cleared in the save and written at once, so the expected step is not found again after a
    // restart.
    localData().pendingTutorialStep = 0;
    kv::saveLocalData();
}
void AppScreenServices::completeTutorialStep()
{
    if (ClientLogic* logic = flowServices().clientLogic()) {
        logic->completeTutorialStep(0);
    }
}

// Sets the loading state's mode without pushing that state; the caller still has to bring it up.
// startTrainingBattle uses the same mode and does its own push.
void AppScreenServices::startTutorialBattle() { StateGameLoading::setMode(5); }
void AppScreenServices::openMatchmaking(int32_t mode, int32_t gameType) { StateGameMatchMake::open(mode, gameType); }
void AppScreenServices::cancelMatchmaking()
{
    // The cast gives null both when the state is absent and when it has another type, so
    // cancelling without a search does nothing.
    if (auto* search = dynamic_cast<StateGameMatchMake*>(f::StateMachine::getState(StateGameMatchMake::Id))) {
        search->cancel();
    }
}
// The kv:: prefix is needed: inside the member the plain name would find the member itself and
// call it without end.
void AppScreenServices::setNextBattleMode(int32_t mode) { kv::setNextBattleMode(mode); }
bool AppScreenServices::hasFlyingRewards() { return kv::hasFlyingRewards(); }

int32_t AppScreenServices::collisionState()
{
    const Online::ApiUser* user = Online::controller().user();
    // 0 also covers the case without a user, so a screen sees no conflict until the online user
    // exists.
    return user != nullptr ? user->getCollisionState().state : 0;
}
void AppScreenServices::clearCollisionState()
{
    if (Online::ApiUser* user = Online::controller().user()) {
        user->clearCollision();
    }
}
void AppScreenServices::requestClanLeaderboards()
{
    // The own clan's id (0 without a clan).
    int64_t clan = 0;
    // Both pointers are tested before packedId, which dereferences the id it is given.
    if (const LogicClientAvatar* avatar = appAvatar(); avatar != nullptr && avatar->getAllianceId() != nullptr) {
        clan = packedId(avatar->getAllianceId());
    }
    // The two requests differ in their first argument alone, and both are sent even when the clan
    // id is 0.
    th::LeaderBoard::request(2, clan, -1, "");
    th::LeaderBoard::request(5, clan, -1, "");
}
void AppScreenServices::askForAvatarStream() { th::Avatar::askForAvatarStream(); }
int32_t AppScreenServices::takeReceivedBytes()
{
    Zenthar::ServerConnection* connection = Zenthar::getServerConnection();
    return connection != nullptr ? connection->takeReceivedBytesSinceReset() : 0;
}
int32_t AppScreenServices::receivedDonations()
{
    return static_cast<int32_t>(ReceivedDonations::records().size());
}
void AppScreenServices::changeName(const std::string& name) { th::Avatar::changeName(name.c_str()); }
// The popup flags are the second of the hub screen's two flag words. This call reads them,
// clearPopupFlags removes bits and raisePopupFlags adds some.
uint32_t AppScreenServices::popupFlags() { return appHubScreen().secondWord(); }
// The free gems the server granted since the last popup (the inbox's
// commodity counter), taken whole.
int32_t AppScreenServices::takeFreeGems()
{
    const int32_t amount = Inbox::commodityCounter();
    // The amount read is subtracted instead of the counter being set to 0: with 30 waiting, -30 is
    // added and the caller gets 30. A second call then returns 0 unless more gems were added in
    // between.
    Inbox::addToCommodityCounter(-amount);
    return amount;
}
void AppScreenServices::clearPopupFlags(uint32_t bits) { appHubScreen().clearSecond(bits); }
// addRefresh takes bits for both words; the 0 leaves the first word as it is.
void AppScreenServices::raisePopupFlags(uint32_t bits) { appHubScreen().addRefresh(0, bits); }
bool AppScreenServices::takeRatingEvent() { return takeResultsRatingEvent(); }
void AppScreenServices::reportSignificantEvent() { f::RatingPrompt::userDidSignificantEvent(true); }
std::string AppScreenServices::missingPackName() { return MainApp::PackFiles[2]; }
// A refused id gives -1, so the result has to be tested before it is used as a rarity. 127 is the
// highest id that reaches the table.
int32_t AppScreenServices::cardRarity(int32_t card)
{
    // The table reads an id outside it as a common card: those are refused here.
    return card >= 0 && card < 128 ? LogicStaticData::getUnitRarity(card) : -1;
}

// The unit's name in the player's language; empty for an id outside the table.
std::string AppScreenServices::cardName(int32_t card)
{
    // The range is tested before getUnit is asked, so an id from outside never reaches the unit
    // table.
    if (card < 0 || card >= BattleConfig::UNIT_COUNT) {
        return {};
    }
    const String& id = BattleConfig::getUnit(card).m_name;
    return id.isEmpty() ? std::string() : std::string(Localization::getText(id).c_str());
}

// May be null before a home exists; unlike the number getters here, this one leaves that case to
// the caller.
const LogicHome* AppScreenServices::cardHome() { return appHome(); }

int32_t AppScreenServices::trophies()
{
    const LogicClientAvatar* avatar = appAvatar();
    return avatar != nullptr ? avatar->getScore() : 0;
}

// Gathers one snapshot of what the bars show, so that they need not reach into the home
// themselves. Fields whose source is missing keep the defaults of BarValues.
BarValues AppScreenServices::barValues()
{
    BarValues values;
    const LogicGameHome* home = appHome();
    const LogicClientAvatar* avatar = appAvatar();
    // Both are needed for the numbers below. When one is missing, the caller gets the defaults and
    // present is not set, which is how it can tell an empty answer from real zeros.
    if (home == nullptr || avatar == nullptr) {
        return values;
    }
    values.present = true;
    values.gold = avatar->getGold();
    values.gems = avatar->getDiamonds();
    values.trophies = avatar->getScore();
    values.expPoints = avatar->getExpPoints();
    values.expLevel = avatar->getExpLevel();
    values.crowns = home->getClientHome() != nullptr ? home->getClientHome()->getStarCount() : 0;
    values.crownsResource = avatar->getResourceCount(LogicAvatar::CROWN_COUNT);
    values.tutorialNextStep = tutorialStep();
    if (const LogicStoryScrolls* story = home->getStoryScrolls()) {
        values.storyEntries = story->getCount();
        values.storyUnread = story->getUnreadCount();
    }
    const LogicLong* clan = avatar->getAllianceId();
    // An id whose halves are both 0 counts as no clan, just like a null id. The badge frame is
    // then -1, so it must be tested before use.
    values.inClan = clan != nullptr && (clan->getHigherInt() != 0 || clan->getLowerInt() != 0);
    values.clanBadgeFrame = values.inClan ? avatar->getAllianceBadge() : -1;
    // The deck tab's badges over the deck's eight cards and the collection.
    const auto countCard = [&values](const LogicSpell* spell) {
        // Deck slots and collection entries may be null; those add nothing to the badges.
        if (spell == nullptr) {
            return;
        }
        // The three counters are independent, so one card can raise all of them.
        values.deckNew += spell->isNew() ? 1 : 0;
        // A card counts as upgradable once its copies reach the cost: 10 or 12 copies at a cost of
        // 10 count, 9 do not. A card at its highest level is left out however many copies it has.
        values.deckUpgradable += !spell->isMaxLevel() && spell->getCount() >= spell->getUpgradeCost() ? 1 : 0;
        values.deckAchieving += StateMenuAchievements::countCompleted(spell->getDataId()) > 0 ? 1 : 0;
    };
    if (const LogicSpellDeck* deck = home->getSpellDeck()) {
        for (int32_t slot = 0; slot < LogicHome::DECK_SIZE; ++slot) {
            countCard(deck->getSpell(slot));
        }
    }
    if (const LogicSpellCollection* collection = home->getSpellCollection()) {
        for (int32_t i = 0; i < collection->getSpellCount(); ++i) {
            countCard(collection->getSpellAt(i));
        }
    }
    if (ClientLogic* logic = flowServices().clientLogic()) {
        // A cooldown at or below 0 means that a new request may be made now.
        values.cardRequestReady = logic->getSpellRequestCooldownSeconds() <= 0;
        // The challenges tab's notice: an event running now on the server's
        // clock, for players above level 3.
        const LogicSurvivalProgress* run = home->getSurvivalProgress();
        const int64_t now = logic->getServerSeconds();
        // Both ends are excluded: with a start of 100 and an end of 200, the event runs from 101
        // to 199. Level 4 is the first that sees it, and otherwise the field keeps its default.
        if (run != nullptr && values.expLevel > 3 && now > run->getEventStart() && now < run->getEventEnd()) {
            values.runningChallengeEvent = run->getActiveId();
        }
    }
    values.canRequestEpic = home->isEpicRequestAvailable();
    values.achievementsClaimable = StateMenuAchievements::countClaimable();
    // The shop counts as seen today once opened on its current day (the
    // opened command records the day).
    if (const LogicShop* shop = home->getShop()) {
        values.shopSeenToday = shop->getShopDaySeen() == shop->getShopDay();
        // There may be no special offer; the id then keeps its default.
        if (const LogicShopItemInfo* offer = shop->getSpecialOffer()) {
            values.specialOfferId = offer->getId();
        }
    }
    return values;
}

int32_t AppScreenServices::newsCountSeen() { return localData().newsCountSeen; }
int32_t AppScreenServices::newsCountLatest() { return localData().newsCount; }
// Changes the save in memory alone. It reaches the disk with the next saveLocalData, unlike
// setSupportUnread below, which writes on its own.
void AppScreenServices::setNewsCountSeen(int32_t count) { localData().newsCountSeen = count; }

void AppScreenServices::setSupportUnread(int32_t count)
{
    // The comparison avoids a disk write each time the same count is reported again.
    if (localData().supportUnread != count) {
        localData().supportUnread = count;
        kv::saveLocalData();
    }
}

// The prefix picks the free function; without it the member would call itself. Setters that do not
// save on their own rely on a call like this one.
void AppScreenServices::saveLocalData() { kv::saveLocalData(); }
bool AppScreenServices::takeResourceBarRefresh() { return appHubScreen().takeResourceBarRefresh(); }
void AppScreenServices::sendShopOpened()
{
    if (ClientLogic* logic = flowServices().clientLogic()) {
        logic->shopOpened();
    }
}

// Hands out a reference to the shared record, so a later openChestConfirm changes what the holder
// sees.
const ChestConfirmRequest& preparedChestConfirm() { return g_chestConfirm; }
bool preparedSlotsFullDailyLimit() { return g_slotsFullDailyLimit; }

void AppScreenServices::refreshChestSlots() { chestManager().refreshSlots(); }
ClientLogic* AppScreenServices::clientLogic() { return flowServices().clientLogic(); }
int32_t AppScreenServices::connectionMode() { return flowServices().clientState(); }
void AppScreenServices::reportScreenShown(const char* name) { Analytics::logScreenShown(name); }

void AppScreenServices::startTrainingBattle(bool swapped, const MatchSettings& options)
{
    playSound(kTrainingSound, 1.0f);
    // Every state above the hub goes; the battle's loading takes the top.
    const int32_t hub = f::StateMachine::findInStack(StateMain::Id);
    if (hub >= 0) {
        // Goes from the top down, so removing an entry does not shift the positions still to
        // visit. With the hub at 1 and four entries, 3 goes first, then 2, and the hub stays.
        for (int32_t at = f::StateMachine::stackCount() - 1; at > hub; --at) {
            f::StateMachine::removeFromStack(f::StateMachine::stackId(at), false);
        }
    }
    hubKeepsBackground() = false;
    // The training's side and options and the loading mode are all set before the push, so they
    // are in place when the loading state starts.
    setNextTraining(swapped ? 1 : 0, options);
    StateGameLoading::setMode(5);
    f::StateMachine::push(StateGameLoading::Id, 0);
    reportEvent("Training Fraxle Started", "");
}

void AppScreenServices::openChestConfirm(const ChestConfirmRequest& request)
{
    // Copied, so the caller's request need not outlive this call.
    g_chestConfirm = request;
    // Scripted runs tell the crown chest's, the road's and the slots' apart.
    std::printf("shop: chest confirmation mode %d\n", request.mode);
    std::fflush(stdout);
    // Speeding up and unlocking name an existing chest by its slot. The other modes have no slot
    // to look at, so they pass the chest's four values and its text instead.
    switch (request.mode) {
        case StateMenuShopConfirm::SpeedUp:
            StateMenuShopConfirm::prepareChestSpeedUp(request.slot);
            break;
        case StateMenuShopConfirm::Unlock:
            StateMenuShopConfirm::prepareChestUnlock(request.slot);
            break;
        default:
            StateMenuShopConfirm::prepareChestPreview(request.values[0], request.values[1], request.values[2],
                                                      request.values[3], request.text);
            break;
    }
    // All modes share this one state; the prepare call above decides what it shows, which is why
    // it has to come before the push.
    f::StateMachine::requestPush(kShopConfirmState, 1);
}
void AppScreenServices::openMissingGems(const MissingGemsRequest& request)
{
    // Kept here for preparedMissingGems, while the popup gets the same fields through its own
    // prepare; the two have to stay in step.
    g_missingGems = request;
    StateMenuPopupMissingGems::prepare(request.amount, request.reason, request.chest, request.level);
    f::StateMachine::requestPush(kMissingGemsState, 1);
}
const MissingGemsRequest& preparedMissingGems() { return g_missingGems; }
void AppScreenServices::enqueueGemPopup(int32_t kind, int32_t amount) { StateMenuPopupGems::enqueue(kind, amount); }
void AppScreenServices::holdGemPopupQueue(bool hold) { StateMenuPopupGems::holdQueue(hold); }
// The shop's.

namespace {

// Scripted runs read the confirmation's requests in the output.
void recordShopConfirm(int32_t mode, int32_t id)
{
    g_shopConfirm.mode = mode;
    g_shopConfirm.id = id;
    std::printf("shop: confirmation mode %d id %d\n", mode, id);
    std::fflush(stdout);
}

// -1 marks a missing item, which keeps it apart from the first slot if slots count from 0.
int32_t slotOf(const LogicShopCycleItem* item) { return item != nullptr ? item->getSlotIndex() : -1; }

}  // namespace

// This and the prepare calls after it set up the confirmation without opening it; the push is a
// separate step for the caller. A null item is recorded as -1 and still passed on.
void AppScreenServices::prepareShopItem(int32_t mode, const LogicShopItemData* item)
{
    recordShopConfirm(mode, item != nullptr ? item->m_id : -1);
    StateMenuShopConfirm::prepareShopItem(mode, item);
}
void AppScreenServices::prepareOfferChest(int32_t mode, const LogicShopItemData* item, int32_t offer, int32_t card,
                                          int32_t bonusLow, int32_t bonusHigh, const std::string& header)
{
    recordShopConfirm(mode, item != nullptr ? item->m_id : -1);
    StateMenuShopConfirm::prepareOfferChest(mode, item, offer, card, bonusLow, bonusHigh, header);
}
void AppScreenServices::prepareCycleCard(const LogicShopCycleItem* item)
{
    // Cycle items use the modes 200 to 204, one for each kind of item, and are recorded by their
    // slot instead of a shop item id.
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
    // Recorded by chest type under mode 102. The preview that openChestConfirm prepares goes
    // straight to the popup and is not recorded here.
    recordShopConfirm(102, type);
    StateMenuShopConfirm::prepareChestPreview(kind, type, arena, boost, about);
}
void AppScreenServices::fillCycleCard()
{
    // Acts just while the confirmation is the top state. A call that comes after the popup has
    // closed finds null and does nothing.
    if (StateMenuShopConfirm* confirm = StateMenuShopConfirm::onTop()) {
        confirm->fillCycleCard();
    }
}
void AppScreenServices::prepareMissingGoldAmount(int32_t missingGold)
{
    // This and the next two calls tell the missing gold popup what the gold was for: a bare
    // amount, a card upgrade or a cycle item. They prepare the popup and leave opening it to the
    // caller.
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
void AppScreenServices::openFreeChestBoost() { f::StateMachine::requestPush(kFreeChestBoostState, 1); }
void AppScreenServices::openChestSlotsFull(bool dailyLimit)
{
    // The reason is kept here for preparedSlotsFullDailyLimit and also given to the popup's own
    // state, so both have to be set before the push.
    g_slotsFullDailyLimit = dailyLimit;
    StateMenuChestSlotsFull::prepare(dailyLimit);
    f::StateMachine::requestPush(kSlotsFullState, 1);
}

// Passes the chosen next step to the hub's guide and returns its answer; without a tutorial record
// the step is 0.
bool AppScreenServices::tutorialPlayHook() { return hubGuidePlayTapped(tutorialNextStep()); }
// The play button refused a battle while chests wait: the guide's next hint at once.
void AppScreenServices::setTutorialHintCounter(int32_t value) { TutorialGuide::setFrames(value); }

void AppScreenServices::setHubTouchOwner(ScreenStateI* owner)
{
    // Without a hub the owner is not remembered, so a screen that starts before the hub exists has
    // to set itself again.
    if (StateMain* hub = StateMain::instance()) {
        hub->setDeckScreen(owner);
    }
}

void AppScreenServices::endHubTouchOwner()
{
    // Ends the drag in the hub but does not itself hand the hub a null owner.
    if (StateMain* hub = StateMain::instance()) {
        hub->endDeckDrag();
    }
}

void AppScreenServices::openCardInfo(int32_t unit, bool owned)
{
    // From the deck: the player's own card opens interactive.
    if (owned) {
        // The second argument is what separates this from prepareCardInfo, which passes true and
        // leaves the push to its caller.
        StateMenuCardInfo::prepare(unit, false);
    } else {
        StateMenuCardInfo::prepareLocked(unit);
    }
    pushState(kCardInfoState, 1);
}

void AppScreenServices::openProfileCard(int32_t unit, const VisitedProfile& profile)
{
    // The deck as the visited player holds it: the card shows at its level.
    OtherPlayerDeck deck;
    // Bounded by the profile's deck size and by 8, so neither array is read or written past its
    // end if one of the sizes changes.
    for (int32_t slot = 0; slot < VisitedProfile::DeckSize && slot < 8; ++slot) {
        const VisitedCard& card = profile.deck[slot];
        OtherPlayerDeck::Entry& entry = deck.entries[slot];
        entry.unit = card.cardId;
        // A negative level from the profile is raised to 0 before the card popup gets it.
        entry.level = std::max(card.level, 0);
        entry.values[0] = card.count;
        entry.values[1] = card.star;
        // Just the value 1 sets the flag; other values, negative ones included, read as not
        // upgradable.
        entry.upgradeFlags = card.upgradable == 1 ? 1 : 0;
    }
    deck.totalScore = profile.deckScore;
    deck.cardCount = profile.cardsFound;
    // A card the deck does not hold has nothing to show.
    if (unit < 0 || std::none_of(std::begin(deck.entries), std::end(deck.entries),
                                 [unit](const OtherPlayerDeck::Entry& e) { return e.unit == unit; })) {
        // A negative id is refused before the search, because it could otherwise match a slot that
        // itself holds a negative id.
        return;
    }
    StateMenuCardInfo::prepareOtherPlayer(unit, deck);
    pushState(kCardInfoState, 1);
}

void AppScreenServices::showTooltip(const TooltipRequest& tooltip)
{
    // The request is copied field by field into the tooltip manager's own parameters, so screens
    // need not know that type. A new field in the request has to be added here as well.
    ToolTipParams params;
    params.side = tooltip.side;
    params.offset[0] = tooltip.offset[0];
    params.offset[1] = tooltip.offset[1];
    params.boxShift[0] = tooltip.boxShift[0];
    params.boxShift[1] = tooltip.boxShift[1];
    params.closingMode = tooltip.closing;
    params.minimumTime = tooltip.minSeconds;
    ToolTipManager::show(tooltip.at, tooltip.text, params);
}

// The bar's crowns: what it shows and what still flies to it (without a hub
// bar, none: the home's count holds).
float AppScreenServices::shownCrowns()
{
    // -1 says that there is no bar to read from, so it must not be drawn as a count.
    return StateMain::instance() != nullptr ? resourceFlyIn().shown(kCrownKind) : -1.0f;
}
int32_t AppScreenServices::crownsInFlight() { return resourceFlyIn().pendingTotal(kCrownKind); }
// Just raises a flag; the badge changes when the bar next looks at its requests.
void AppScreenServices::raiseStoryBadgeRefresh() { barRequests().story = true; }

// Null without a hub. The node belongs to the hub, so it should not be kept beyond the hub's life.
f::UINode* AppScreenServices::popupLayer()
{
    StateMain* hub = StateMain::instance();
    return hub != nullptr ? hub->rootNode() : nullptr;
}
void AppScreenServices::setTabLock(bool locked)
{
    if (StateMain* hub = StateMain::instance()) {
        hub->setTabSwitchLocked(locked);
    }
}
// The navigation bar reads the unread count from the save file itself.
void AppScreenServices::updateSocialBadge() {}
void AppScreenServices::openPlayerInfo(int64_t playerId)
{
    // The player is set before the push, so the state already knows whom to show when it opens.
    StateMenuPlayerInfo::setPlayer(playerId);
    f::StateMachine::requestPush(StateMenuPlayerInfo::Id, 1);
}
int32_t AppScreenServices::socialLastSeen() { return localData().socialNewestTime; }
// Stays in memory until something saves the local data; setInboxSeenTime, by contrast, writes at
// once.
void AppScreenServices::setSocialLastSeen(int32_t seconds) { localData().socialNewestTime = seconds; }
int32_t AppScreenServices::socialUnseen() { return localData().socialUnseen; }
void AppScreenServices::setSocialUnseen(int32_t count) { localData().socialUnseen = count; }

const ShopConfirmRecord& preparedShopConfirm() { return g_shopConfirm; }

bool AppScreenServices::hasBilling() { return getBillingManager() != nullptr; }
bool AppScreenServices::purchaseInProgress()
{
    const BillingManager* billing = getBillingManager();
    // Without a billing manager no purchase can be running, so the answer is false.
    return billing != nullptr && billing->isPurchaseInProgress();
}
void AppScreenServices::buyProduct(const std::string& productId)
{
    // Without billing the request is silently dropped; hasBilling tells a screen beforehand
    // whether a purchase can start.
    if (BillingManager* billing = getBillingManager()) {
        billing->buyProduct(String(productId.c_str()));
    }
}
std::string AppScreenServices::productTitle(const std::string& productId)
{
    const BillingManager* billing = getBillingManager();
    // The returned string is built within this statement, so the pointer into the title need not
    // stay valid afterwards. Without billing the text is empty.
    return billing != nullptr ? billing->getProduct(String(productId.c_str())).title.c_str() : "";
}
std::string AppScreenServices::productPrice(const std::string& productId)
{
    const BillingManager* billing = getBillingManager();
    return billing != nullptr ? billing->getProduct(String(productId.c_str())).priceLocal.c_str() : "";
}
bool AppScreenServices::shopConfirmOnTop() { return f::StateMachine::topStateId() == kShopConfirmState; }

// Tutorial guide.
int32_t AppScreenServices::tutorialNextStep()
{
    const LogicGameHome* home = appHome();
    const LogicTutorialProgress* record = home != nullptr ? home->getTutorialProgress() : nullptr;
    // 0 stands for a missing home or record, and that is also what the hub's guide then receives.
    return record != nullptr ? record->getChosenNextStep() : 0;
}
void AppScreenServices::runTutorialStep(int32_t step) { runHubGuide(step); }

// Chest scene and chest rewards.
bool AppScreenServices::chestRewardPending() { return StateMenuChestReward::isPending(); }

// Clan stream replays.
void AppScreenServices::startReplayPlayback()
{
    // The stored replay and the playback state are dropped before the loading state is requested,
    // so it does not start on what an earlier replay left behind.
    ReplayDataStore::clear();
    th::ActivityLog::resetReplayPlayback();
    StateGameLoading::setMode(2);
    f::StateMachine::requestPush(StateGameResults::LoadingId, 0);
}
bool AppScreenServices::isServerVersion(int32_t major, int32_t build, int32_t data)
{
    return ServerHooks::isServerVersion(major, build, data);
}

// Profiles, clan menus and friendly battles.
void AppScreenServices::stopHomeForFriendlyBattle()
{
    // The own challenge was taken: it is no longer open.
    clearSelectedSocialEntry();
    // The mode is set before the push because the loading state is shared: training uses 5,
    // replays use 2 and this battle uses 0.
    StateGameLoading::setMode(0);
    f::StateMachine::requestPush(StateGameLoading::Id, 0);
}
void AppScreenServices::startFriendlyBattle()
{
    // The phone buzzes just when the battle screen is not in the stack yet and the player has
    // vibration on. The found match is reported in either case.
    if (f::StateMachine::findInStack(StateGameMatchMake::BattleScreenId) < 0 && localData().vibration != 0) {
        flowServices().vibrate();
    }
    StateGameMatchMake::onMatchFound();
}
void AppScreenServices::openClanCreate()
{
    // The state has more than one mode, so creating is chosen here explicitly; otherwise the mode
    // of an earlier opening could remain.
    StateMenuClanCreate::setMode(StateMenuClanCreate::CreateMode);
    f::StateMachine::requestPush(StateMenuClanCreate::Id, 1);
}
void AppScreenServices::openClanInfo(int64_t clanId)
{
    // The state is requested before the clan's data, so it can be open while the answer is still
    // on its way.
    f::StateMachine::requestPush(14, 1);
    th::Alliance::askForAllianceData(LogicLong::getHigherInt(clanId), LogicLong::getLowerInt(clanId));
}
void AppScreenServices::openFriendlyChallenge(int64_t playerId, int32_t kind, const std::string& name, bool online)
{
    // The 64-bit id is split into the two halves that the menu takes, the reverse of what packedId
    // does.
    StateMenuFriendlyChallenge::prepare(LogicLong::getHigherInt(playerId), LogicLong::getLowerInt(playerId), kind, name,
                                        online);
    f::StateMachine::requestPush(StateMenuFriendlyChallenge::Id, 1);
}
std::string AppScreenServices::friendlyText()
{
    const LocalData& data = localData();
    // The length comes from the save, so it is forced into the buffer's range: -5 reads as 0 and
    // 500 as the full buffer. The text is taken by length and needs no terminating zero.
    const int32_t length = std::min<int32_t>(std::max(data.friendlyTextLength, 0), LocalData::FriendlyTextSize);
    return std::string(reinterpret_cast<const char*>(data.friendlyText), static_cast<size_t>(length));
}
// The save keeps 128 bytes: a longer message is cut where a character ends.
void AppScreenServices::setFriendlyText(const std::string& text)
{
    std::string kept = text.substr(0, std::min<size_t>(text.size(), LocalData::FriendlyTextSize));
    // 126 plain letters and a three-byte character make 129 bytes. The cut at 128 leaves two bytes
    // of that character, and the loop removes both, so 126 remain. A text with a broken byte
    // further forward is shortened to the part before it.
    while (!kept.empty() && !utf8::is_valid(kept.begin(), kept.end())) {
        kept.pop_back();
    }
    LocalData& data = localData();
    // The whole buffer is cleared first, so a shorter message leaves no end of the previous one in
    // the save.
    std::fill(std::begin(data.friendlyText), std::end(data.friendlyText), 0);
    std::copy(kept.begin(), kept.end(), data.friendlyText);
    data.friendlyTextLength = static_cast<int32_t>(kept.size());
    saveLocalData();
}
void AppScreenServices::openKickConfirm(PlayerUI* panel, const std::string& name, int64_t playerId)
{
    // The target is set before the push. The panel is passed as a plain pointer, so it has to
    // outlive the popup's use of it.
    StateMenuClanConfirmKick::setTarget(panel, name, playerId);
    f::StateMachine::requestPush(StateMenuClanConfirmKick::Id, 1);
}

// Challenges, replays and battle widgets.
void AppScreenServices::setTvReplayEntry(int32_t first, int32_t second) { kv::setTvReplayEntry(first, second); }
// Scripted runs read the share in the output.
void AppScreenServices::openClanShare(int32_t kind, int32_t a, int32_t b, int32_t c, int32_t d)
{
    std::printf("replays: share kind %d %d %d %d %d\n", kind, a, b, c, d);
    std::fflush(stdout);
    StateMenuClanPopup::setParameters(kind, a, b, c, d);
    f::StateMachine::requestPush(StateMenuClanPopup::Id, 1);
}
// The save holds the time as a signed number; casting back here restores the unsigned value that
// setLastSeenReplayTime was given.
uint32_t AppScreenServices::lastSeenReplayTime() { return static_cast<uint32_t>(localData().replaysNewestTime); }
void AppScreenServices::setLastSeenReplayTime(uint32_t seconds)
{
    localData().replaysNewestTime = static_cast<int32_t>(seconds);
}
// The versions the client logs in with: the server's TV lists carry them.
void AppScreenServices::currentTvVersion(int32_t& major, int32_t& build, int32_t& content)
{
    // Taken from the session and not from lastVersionInfo, which keeps the numbers of the packs
    // even when the session was handed zeros.
    major = Zenthar::getMajorVersion();
    build = Zenthar::getBuildVersion();
    content = Zenthar::getContentVersion();
}
void AppScreenServices::replayFeedVersions(int32_t& received, int32_t& shown)
{
    received = localData().replayFeedVersion;
    shown = localData().replayFeedVersionSeen;
}
void AppScreenServices::setReplayFeedVersions(int32_t received, int32_t shown)
{
    // Both versions are changed together and in memory alone; a later save writes them.
    localData().replayFeedVersion = received;
    localData().replayFeedVersionSeen = shown;
}

// Card information and purchase popups.
// The hub's arena show ends on the starter pack while it is not bought.
bool AppScreenServices::starterPackOfferReady()
{
    // This question has a side effect: it prepares the special offer. The kind is asked just after
    // that succeeded, so the order of the two calls matters.
    return StateMenuSpecialOffer::prepare() && StateMenuSpecialOffer::isStarterPackOffer();
}
// Scripted runs read the request in the output.
void AppScreenServices::requestCards(int32_t card)
{
    std::printf("clan: card request %d\n", card);
    std::fflush(stdout);
    th::Alliance::requestSpells(card);
}
// Prepares the card popup without opening it, so the caller can push the state itself;
// openCardInfo does both.
void AppScreenServices::prepareCardInfo(int32_t unit, bool owned)
{
    if (owned) {
        StateMenuCardInfo::prepare(unit, true);
    } else {
        StateMenuCardInfo::prepareLocked(unit);
    }
}

// Device link and account binding.
bool AppScreenServices::serverConnectionExists() { return Zenthar::getServerConnection() != nullptr; }

void AppScreenServices::storeAccount(int32_t idHigh, int32_t idLow, const std::string& passToken)
{
    // The account goes into the slot the connection currently uses. Without a connection nothing
    // is stored, so callers should ask serverConnectionExists first.
    if (Zenthar::ServerConnection* connection = Zenthar::getServerConnection()) {
        connection->storeAccount(connection->getAccountSlotIndex(), String(passToken.c_str()), idHigh, idLow);
    }
}

void AppScreenServices::reconnectAsStoredAccount(bool switching)
{
    ClientLogic* logic = flowServices().clientLogic();
    // The flow may be of another type, or there may be no logic at all; the flag is then skipped
    // and the connection is still dropped.
    if (auto* flow = logic != nullptr ? dynamic_cast<AppClientFlow*>(&logic->getAppFlow()) : nullptr) {
        // Set before the drop, so the flow already knows whether an account switch is meant when
        // the connection goes.
        flow->setAccountSwitching(switching);
    }
    flowServices().dropConnection();
}

void AppScreenServices::wipeStoredAccounts()
{
#if KV_DEBUG_COMMANDS
    // The stored accounts are the player's only key to them: they go aside
    // into a dated owner-only copy before the next set-up forgets them.
    char stamp[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    // UTC, so the names of the copies sort by time even if the device's time zone changes. The
    // stamp has 15 characters and fits the buffer with its terminator.
    gmtime_r(&now, &parts);
    std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &parts);
    f::KeyStoreFile store;
    // backupTo returns 0 on success. With another result the wipe stops here, because going on
    // would forget the accounts without a copy.
    if (const int error = store.backupTo(std::string("keystore-wiped-") + stamp + ".json")) {
        std::fprintf(stderr, "wipe refused: the key store could not be backed up (%d)\n", error);
        return;
    }
    // The fresh account is asked for before the connection is dropped, so the request already
    // stands when the client sets up again.
    AppClient::requestFreshAccount();
    flowServices().dropConnection();
#endif
}

// Progress road and information menus.
void AppScreenServices::prepareArenaInfo(int32_t arena) { StateMenuArenaInfo::prepare(arena); }
int32_t AppScreenServices::claimableCardAchievements(int32_t card)
{
    return StateMenuAchievements::countCompleted(card);
}
int32_t AppScreenServices::inboxSeenTime() { return localData().newestInboxSeen; }
void AppScreenServices::setInboxSeenTime(int32_t seconds)
{
    localData().newestInboxSeen = seconds;
    // Saved at once, so messages already seen do not count as new after a restart.
    kv::saveLocalData();
}
int32_t AppScreenServices::inboxServerUnread() { return Inbox::unreadCount(); }
void AppScreenServices::sendInboxOpened() { th::Avatar::inboxOpened(); }
void AppScreenServices::openArenaInfo(int32_t arena)
{
    // Prepared before the push, like the other popups; prepareArenaInfo can also be called alone
    // when the caller opens the menu itself.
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
    // -1 means that no client logic was there to ask; other values are the code that the logic
    // filled in, which starts at 0.
    if (logic == nullptr) return -1;
    int32_t code = 0;
    logic->collectProgressChest(marker, code);
    std::printf("road: progress chest %d code %d\n", marker, code);
    std::fflush(stdout);
    return code;
}
void AppScreenServices::prepareLevelUp(int32_t level)
{
    // Prepares the level without pushing a state; opening the popup is left to the caller.
    StateMenuPlayerLevelUp::prepare(level);
    std::printf("level up: %d\n", level);
    std::fflush(stdout);
}
std::vector<bool> AppScreenServices::collectedProgressChests()
{
    std::vector<bool> collected;
    if (const LogicGameHome* home = appHome()) {
        // Entry i answers for reward i of the table. Without a home the list is empty and not
        // filled with false, so callers have to check its size before indexing.
        for (int32_t i = 0; i < LogicStaticTables::getProgressRewardCount(); ++i)
            collected.push_back(home->isProgressChestCollected(i));
    }
    return collected;
}

// Options, language, news and story.
namespace {
// The sound layer reads its three switches from the save file.
class SaveAudioSwitches : public AudioSettings {
public:
    // Each switch is read from the save at the moment it is asked for, so a changed option needs
    // no new installation of this object.
    float sfxSwitch() const override { return localData().soundLevel; }
    float musicSwitch() const override { return localData().musicLevel; }
    float ambienceSwitch() const override { return localData().ambienceLevel; }
};
// Returns the place in the save itself, so audioLevel and setAudioLevel share one mapping. An
// unknown switch gives null, which both of them test.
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
    // Static because the sound layer is given just a pointer, and the object has to live on after
    // this function returns.
    static SaveAudioSwitches switches;
    Audio::setSettings(&switches);
}
float AppScreenServices::audioLevel(int32_t which)
{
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
    // Just a full level counts as on: 0.5 is stored as it is but stops the music or ambience like
    // 0.
    const bool on = level >= 1.0f;
    // An unknown switch has already returned above, so the last branch can stand for ambience
    // without a test of its own.
    std::printf("options: %s %s\n", which == SwitchMusic ? "music" : (which == SwitchEffects ? "effects" : "ambience"),
                on ? "on" : "off");
    std::fflush(stdout);
    // The new level is already in the save here, so a resumed track finds its switch on. Effects
    // need no call, since no track of theirs has to be stopped or resumed.
    if (which == SwitchMusic) {
        on ? AudioMusic::resumeMusic() : AudioMusic::stopMusic();
    } else if (which == SwitchAmbience) {
        on ? AudioMusic::resumeAmbience() : AudioMusic::stopAmbience();
    }
    kv::saveLocalData();
}
void AppScreenServices::setVibration(bool on)
{
    // Kept as 1 or 0, while the readers, hapticsOn and startFriendlyBattle, test for not 0.
    localData().vibration = on ? 1 : 0;
    std::printf("options: vibration %s\n", on ? "on" : "off");
    std::fflush(stdout);
    kv::saveLocalData();
}
bool AppScreenServices::hapticsOn() { return localData().vibration != 0; }
int32_t AppScreenServices::languageIndex() { return Localization::getCurrentLanguage(); }
std::string AppScreenServices::versionString()
{
    return f::Platform::getBundleVersion();
}
void AppScreenServices::changeLanguage(int32_t index)
{
    std::printf("options: language %d\n", index);
    std::fflush(stdout);
    // The actual work happens in the hooks that installLanguageHooks registers, so those have to
    // be installed before a language is changed.
    StaticData::setLanguage(index);
}

void installLanguageHooks()
{
    // The braces set each hook to null first, so one that is not assigned below is empty and not
    // random.
    StaticData::LanguageHooks hooks{};
    hooks.popToLogin = [] { f::StateMachine::popUntil(StateIdLogin, 0); };
    // The new login carries the language (the connection is dropped below).
    hooks.setServerLanguage = nullptr;
    hooks.saveLanguageSetting = [](int32_t index) {
        // Written at once, because the login that follows is meant to start with the new language.
        localData().language = index;
        kv::saveLocalData();
    };
    hooks.restartLogin = [] {
        // Every state takes the new texts; the login state, entered again,
        // logs in anew over a fresh connection.
        f::StateMachine::unloadAll();
        // An old connection is taken down between unloading and reloading, so the login state does
        // not come up on top of it. Without a connection there is nothing to take down.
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
    std::fflush(stdout);
    f::Platform::requestQuit();
}
void AppScreenServices::setNewsCountLatest(int32_t count) { localData().newsCount = count; }
// The news count file, answered to the news menu (registered from start-up).
void AppScreenServices::requestNewsFeeds()
{
    // The free function for the news has a singular name, so unlike other members here it needs no
    // kv:: prefix to avoid calling itself.
    requestNewsFeed();
    // The replays tab's video feed is asked at the same moment.
    requestVideoFeed();
}
ScreenServices::CollisionRecord AppScreenServices::collisionRecord()
{
    // A plain copy, so the conflict screen does not depend on the online user staying alive.
    // Without a user the record keeps its defaults.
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
        // A copy is taken because the user's own record may change while the resolve runs;
        // onApiResult puts this one back after a failure.
        m_record = record;
        m_previous = Online::controller().getApi(Online::Api::TypeUser) != nullptr
                         ? Online::controller().getApi(Online::Api::TypeUser)->getListener()
                         : nullptr;
        // If the watch is still installed from a resolve that was not answered, keeping itself as
        // the previous listener would make onApiResult call itself without end.
        if (m_previous == this) {
            m_previous = nullptr;
        }
        Online::controller().setListener(Online::Api::TypeUser, this);
    }
    void onApiResult(int32_t apiType, int32_t requestType, int32_t code) override
    {
        // The watch stands in front of the earlier listener, so results are passed on first,
        // including those that are not about the resolve.
        if (m_previous != nullptr) {
            m_previous->onApiResult(apiType, requestType, code);
        }
        // Just request type 3 of the user interface ends the watch; after other results it stays
        // installed and keeps waiting.
        if (apiType != Online::Api::TypeUser || requestType != 3) {
            return;
        }
        // The earlier listener is put back before the outcome is handled, on success and failure
        // alike, so the watch hears one resolve and no more.
        Online::controller().setListener(Online::Api::TypeUser, m_previous);
        std::printf("conflict: resolve %s (%d)\n", code == 0 ? "done" : "failed", code);
        std::fflush(stdout);
        if (code == 0) {
            return;
        }
        ToastRequest toast;
        toast.text = Localization::getText("TID_CONFLICT_RETRY");
        appScreenServices().showToast(toast);
        if (Online::ApiUser* user = Online::controller().user()) {
            // The user is fetched anew, since it may have gone while the request was under way.
            user->restoreCollision(m_record);
        }
    }

private:
    Online::ApiUser::Collision m_record;
    Online::Api::Listener* m_previous = nullptr;
};
// Lives at file level because the answer comes after resolveCollision has returned. There is one
// record and one previous listener, so it follows a single resolve at a time.
ResolveWatch g_resolveWatch;
}  // namespace

void AppScreenServices::resolveCollision(int32_t provider)
{
    std::printf("conflict: the login moves to this account (provider %d)\n", provider);
    std::fflush(stdout);
    if (Online::ApiUser* user = Online::controller().user()) {
        // Started before the resolve, so the record is copied while it still describes the
        // conflict and the listener is in place before an answer can come.
        g_resolveWatch.start(user->getCollisionState());
        user->resolveCollision(provider);
    }
}
void AppScreenServices::openChestReward(int32_t chest)
{
    std::printf("chest info: chest %d opened\n", chest);
    std::fflush(stdout);
    f::StateMachine::requestPush(5, 0);
}
// Nothing is reconnected here. If the key was held, it is stored for the next login; if not, the
// current account stays and the player sees the retry toast.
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
    // False without a user, so a screen does not wait for a check that nobody is running.
    return user != nullptr && user->collisionCheckPending();
}

// Clans and leaderboards.
namespace {

// Null when the search state is not there or has another type. The four calls below test for that,
// so they can be made while no clan search exists.
StateMenuClanSearch* clanSearchState()
{
    return dynamic_cast<StateMenuClanSearch*>(f::StateMachine::getState(StateMenuClanSearch::Id));
}

}  // namespace

void AppScreenServices::takeClanSearchList()
{
    if (StateMenuClanSearch* search = clanSearchState()) {
        search->takeClanList(true);
    }
}

int32_t AppScreenServices::clanSearchRowCount()
{
    StateMenuClanSearch* search = clanSearchState();
    // 0 rows without a search state, so a list built from this count does not go on to ask for
    // rows.
    return search != nullptr ? search->socialRowCount() : 0;
}

int64_t AppScreenServices::clanSearchRowClanId(int32_t index)
{
    StateMenuClanSearch* search = clanSearchState();
    // 0 stands for no clan, so callers should not open a clan with it.
    return search != nullptr ? search->socialRowClanId(index) : 0;
}

void AppScreenServices::fillClanSearchRow(int32_t index, f::UINode* row)
{
    if (StateMenuClanSearch* search = clanSearchState()) {
        search->fillClanRow(index, row, true);
    }
}
// Leaderboards, clan popup and donations.
void AppScreenServices::openClanFriendlyBattle()
{
    // Uses the same popup as openClanShare but calls it directly, so no share line is printed;
    // this kind needs no further values and passes zeros.
    StateMenuClanPopup::setParameters(StateMenuClanPopup::FriendlyBattle, 0, 0, 0, 0);
    f::StateMachine::requestPush(StateMenuClanPopup::Id, 1);
}

}  // namespace kv
