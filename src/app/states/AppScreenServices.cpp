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

namespace appservices {

LogicGameHome* appHome()
{
    ClientLogic* logic = flowServices().clientLogic();
    return logic != nullptr ? logic->getHome() : nullptr;
}

const LogicClientAvatar* appAvatar()
{
    LogicGameHome* home = appHome();
    return home != nullptr ? home->getAvatar() : nullptr;
}

// A 64-bit id as (high << 32) | low, the low half unsigned.
int64_t packedId(const LogicLong* id)
{
    return (static_cast<int64_t>(id->getHigherInt()) << 32) | static_cast<uint32_t>(id->getLowerInt());
}

ChestConfirmRequest g_chestConfirm;
MissingGemsRequest g_missingGems;
ShopConfirmRecord g_shopConfirm;
bool g_slotsFullDailyLimit = false;

uint32_t packColour(const float colour[4])
{
    uint32_t packed = 0;
    for (int i = 0; i < 4; ++i) {
        const float c = colour[i] < 0.0f ? 0.0f : (colour[i] > 1.0f ? 1.0f : colour[i]);
        packed = (packed << 8) | static_cast<uint32_t>(c * 255.0f + 0.5f);
    }
    return packed;
}

}  // namespace appservices

using namespace appservices;

AppScreenServices& appScreenServices()
{
    static AppScreenServices services;
    return services;
}

void AppScreenServices::reportActiveState(const char* name) { flowServices().reportActiveState(name); }
void AppScreenServices::reportEvent(const std::string& name, const std::string& detail)
{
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
    Audio::playSfx(index, AudioPosition(), nullptr, 1.0f, volume, 1.0f);
}
SoundEvent AppScreenServices::playSoundEvent(int32_t index, float parameter, float volume)
{
    const SoundHandle handle = Audio::playSfx(index, AudioPosition(), nullptr, parameter, volume, 1.0f);
    return SoundEvent{handle.instance, handle.index};
}
void AppScreenServices::setSoundParameter(const SoundEvent& sound, float value)
{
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
    sound = SoundEvent{};
}
void AppScreenServices::showToast(const ToastRequest& toast)
{
    // Scripted runs read what the player was told.
    std::printf("toast: %s\n", toast.text.c_str());
    std::fflush(stdout);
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
    static bool fading = false;
    PostEffectTarget* post = worldPostTarget();
    if (post == nullptr || !post->hasTarget()) {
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
int32_t AppScreenServices::reminderState(int32_t which)
{
    return which == 0 || which == 1 ? localData().reminderState[which] : 0;
}
void AppScreenServices::setReminderState(int32_t which, int32_t state)
{
    if (which == 0 || which == 1) {
        localData().reminderState[which] = state;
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
    return hub != nullptr ? hub->currentTab() : -1;
}
bool AppScreenServices::hubOnTop() { return f::StateMachine::topStateId() == StateMain::Id; }
void AppScreenServices::pushState(int32_t id, int32_t flag) { f::StateMachine::requestPush(id, flag); }

bool AppScreenServices::hasHome() { return flowServices().hasHome(); }
int32_t AppScreenServices::arena()
{
    const LogicClientAvatar* avatar = appAvatar();
    return avatar != nullptr ? avatar->getArena() : 0;
}
int32_t AppScreenServices::experienceLevel()
{
    const LogicClientAvatar* avatar = appAvatar();
    return avatar != nullptr ? avatar->getExpLevel() : 0;
}
int32_t AppScreenServices::battleCount() { return flowServices().battleCount(); }
bool AppScreenServices::avatarNameEmpty() { return flowServices().avatarNameEmpty(); }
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
    localData().pendingTutorialStep = 0;
    kv::saveLocalData();
}
void AppScreenServices::completeTutorialStep()
{
    if (ClientLogic* logic = flowServices().clientLogic()) {
        logic->completeTutorialStep(0);
    }
}

void AppScreenServices::startTutorialBattle() { StateGameLoading::setMode(5); }
void AppScreenServices::openMatchmaking(int32_t mode, int32_t gameType) { StateGameMatchMake::open(mode, gameType); }
void AppScreenServices::cancelMatchmaking()
{
    if (auto* search = dynamic_cast<StateGameMatchMake*>(f::StateMachine::getState(StateGameMatchMake::Id))) {
        search->cancel();
    }
}
void AppScreenServices::setNextBattleMode(int32_t mode) { kv::setNextBattleMode(mode); }
bool AppScreenServices::hasFlyingRewards() { return kv::hasFlyingRewards(); }
uint32_t AppScreenServices::popupFlags() { return appHubScreen().secondWord(); }
void AppScreenServices::clearPopupFlags(uint32_t bits) { appHubScreen().clearSecond(bits); }
void AppScreenServices::raisePopupFlags(uint32_t bits) { appHubScreen().addRefresh(0, bits); }
bool AppScreenServices::takeRatingEvent() { return takeResultsRatingEvent(); }
void AppScreenServices::reportSignificantEvent() { f::RatingPrompt::userDidSignificantEvent(true); }
std::string AppScreenServices::missingPackName() { return MainApp::PackFiles[2]; }

int32_t AppScreenServices::trophies()
{
    const LogicClientAvatar* avatar = appAvatar();
    return avatar != nullptr ? avatar->getScore() : 0;
}

BarValues AppScreenServices::barValues()
{
    BarValues values;
    const LogicGameHome* home = appHome();
    const LogicClientAvatar* avatar = appAvatar();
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
    values.inClan = clan != nullptr && (clan->getHigherInt() != 0 || clan->getLowerInt() != 0);
    values.clanBadgeFrame = values.inClan ? avatar->getAllianceBadge() : -1;
    // The deck tab's badges over the deck's eight cards and the collection.
    const auto countCard = [&values](const LogicSpell* spell) {
        if (spell == nullptr) {
            return;
        }
        values.deckNew += spell->isNew() ? 1 : 0;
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
        values.cardRequestReady = logic->getSpellRequestCooldownSeconds() <= 0;
        // The challenges tab's notice: an event running now on the server's
        // clock, for players above level 3.
        const LogicSurvivalProgress* run = home->getSurvivalProgress();
        const int64_t now = logic->getServerSeconds();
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
        if (const LogicShopItemInfo* offer = shop->getSpecialOffer()) {
            values.specialOfferId = offer->getId();
        }
    }
    return values;
}

void AppScreenServices::saveLocalData() { kv::saveLocalData(); }
bool AppScreenServices::takeResourceBarRefresh() { return appHubScreen().takeResourceBarRefresh(); }
ClientLogic* AppScreenServices::clientLogic() { return flowServices().clientLogic(); }
int32_t AppScreenServices::connectionMode() { return flowServices().clientState(); }
void AppScreenServices::reportScreenShown(const char* name) { Analytics::logScreenShown(name); }

void AppScreenServices::startTrainingBattle(bool swapped, const MatchSettings& options)
{
    playSound(kTrainingSound, 1.0f);
    // Every state above the hub goes; the battle's loading takes the top.
    const int32_t hub = f::StateMachine::findInStack(StateMain::Id);
    if (hub >= 0) {
        for (int32_t at = f::StateMachine::stackCount() - 1; at > hub; --at) {
            f::StateMachine::removeFromStack(f::StateMachine::stackId(at), false);
        }
    }
    hubKeepsBackground() = false;
    setNextTraining(swapped ? 1 : 0, options);
    StateGameLoading::setMode(5);
    f::StateMachine::push(StateGameLoading::Id, 0);
    reportEvent("Training Fraxle Started", "");
}

bool AppScreenServices::tutorialPlayHook() { return hubGuidePlayTapped(tutorialNextStep()); }
// The play button refused a battle while chests wait: the guide's next hint at once.
void AppScreenServices::setTutorialHintCounter(int32_t value) { TutorialGuide::setFrames(value); }

void AppScreenServices::setHubTouchOwner(ScreenStateI* owner)
{
    if (StateMain* hub = StateMain::instance()) {
        hub->setDeckScreen(owner);
    }
}

void AppScreenServices::endHubTouchOwner()
{
    if (StateMain* hub = StateMain::instance()) {
        hub->endDeckDrag();
    }
}

void AppScreenServices::showTooltip(const TooltipRequest& tooltip)
{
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
    return StateMain::instance() != nullptr ? resourceFlyIn().shown(kCrownKind) : -1.0f;
}
int32_t AppScreenServices::crownsInFlight() { return resourceFlyIn().pendingTotal(kCrownKind); }
void AppScreenServices::raiseStoryBadgeRefresh() { barRequests().story = true; }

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

int32_t AppScreenServices::tutorialNextStep()
{
    const LogicGameHome* home = appHome();
    const LogicTutorialProgress* record = home != nullptr ? home->getTutorialProgress() : nullptr;
    return record != nullptr ? record->getChosenNextStep() : 0;
}
void AppScreenServices::runTutorialStep(int32_t step) { runHubGuide(step); }
bool AppScreenServices::isServerVersion(int32_t major, int32_t build, int32_t data)
{
    return ServerHooks::isServerVersion(major, build, data);
}
}  // namespace kv
