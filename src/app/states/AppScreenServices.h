#pragma once

#include "screens/ScreenServices.h"

namespace kv {

// The application's answers to the screens and menus: the match flow's
// states, the running client logic's home, the save file, the session and
// the online layer; the hub's entries go to the registered hub.
class AppScreenServices : public ScreenServices {
public:
    void reportActiveState(const char* name) override;
    void reportEvent(const std::string& name, const std::string& detail) override;
    void playSound(int32_t index, float volume) override;
    SoundEvent playSoundEvent(int32_t index, float parameter, float volume) override;
    void setSoundParameter(const SoundEvent& sound, float value) override;
    void stopSoundEvent(SoundEvent& sound) override;
    void showToast(const ToastRequest& toast) override;
    void haptic(int32_t kind) override;
    void setClearColour(float r, float g, float b, float a) override;
    f::UIAnimList* animList() override;

    void requestBattle(int32_t code) override;
    void selectTab(int32_t tab) override;
    int32_t currentTab() override;
    bool hubOnTop() override;
    void pushState(int32_t id, int32_t flag) override;

    bool hasHome() override;
    int32_t arena() override;
    int32_t experienceLevel() override;
    int32_t battleCount() override;
    int32_t deckCardCount() override;
    bool avatarNameEmpty() override;
    int64_t accountId() override;
    int32_t tutorialStep() override;
    bool tutorialComplete() override;
    bool nextStepIsBattle() override;
    int32_t expectedTutorialStep() override;
    void clearExpectedTutorialStep() override;
    void completeTutorialStep() override;

    void startTutorialBattle() override;
    void openMatchmaking(int32_t mode, int32_t gameType) override;
    void cancelMatchmaking() override;
    void setNextBattleMode(int32_t mode) override;
    bool hasFlyingRewards() override;

    int32_t collisionState() override;
    void clearCollisionState() override;
    void requestClanLeaderboards() override;
    void askForAvatarStream() override;
    int32_t takeReceivedBytes() override;
    int32_t receivedDonations() override;
    void changeName(const std::string& name) override;
    uint32_t popupFlags() override;
    int32_t takeFreeGems() override;
    void startMenuMusic() override;
    void setArenaFade(bool on, float alpha) override;
    bool reminderDue() override;
    int32_t reminderState(int32_t which) override;
    void setReminderState(int32_t which, int32_t state) override;
    void clearPopupFlags(uint32_t bits) override;
    void raisePopupFlags(uint32_t bits) override;
    bool takeRatingEvent() override;
    void reportSignificantEvent() override;
    std::string missingPackName() override;
    int32_t cardRarity(int32_t card) override;
    std::string cardName(int32_t card) override;
    const LogicHome* cardHome() override;
    int32_t trophies() override;

    BarValues barValues() override;
    int32_t newsCountSeen() override;
    int32_t newsCountLatest() override;
    void setNewsCountSeen(int32_t count) override;
    void setSupportUnread(int32_t count) override;
    void saveLocalData() override;
    bool takeResourceBarRefresh() override;
    void sendShopOpened() override;

    void refreshChestSlots() override;

    ClientLogic* clientLogic() override;
    void reportScreenShown(const char* name) override;
    int32_t connectionMode() override;
    void startTrainingBattle(bool swapped, const MatchSettings& options) override;
    void openChestConfirm(const ChestConfirmRequest& request) override;
    void openFreeChestBoost() override;
    void openChestSlotsFull(bool dailyLimit) override;
    void openMissingGems(const MissingGemsRequest& request) override;
    void enqueueGemPopup(int32_t kind, int32_t amount) override;
    void holdGemPopupQueue(bool hold) override;
    void prepareShopItem(int32_t mode, const LogicShopItemData* item) override;
    void prepareOfferChest(int32_t mode, const LogicShopItemData* item, int32_t offer, int32_t card, int32_t bonusLow,
                           int32_t bonusHigh, const std::string& header) override;
    void prepareCycleCard(const LogicShopCycleItem* item) override;
    void prepareCycleEpicDayGift(const LogicShopCycleItem* item) override;
    void prepareCycleGold(const LogicShopCycleItem* item) override;
    void prepareCycleGems(const LogicShopCycleItem* item) override;
    void prepareCycleChest(const LogicShopCycleItem* item) override;
    void prepareChestPreview(int32_t kind, int32_t type, int32_t arena, int32_t boost,
                             const std::string& about) override;
    void fillCycleCard() override;
    void prepareMissingGoldAmount(int32_t missingGold) override;
    void prepareMissingGoldCardUpgrade(int32_t missingGold, int32_t unit) override;
    void prepareMissingGoldCycleItem(int32_t missingGold, const LogicShopCycleItem* item) override;
    bool tutorialPlayHook() override;
    void setTutorialHintCounter(int32_t value) override;
    void showTooltip(const TooltipRequest& tooltip) override;
    float shownCrowns() override;
    int32_t crownsInFlight() override;
    void raiseStoryBadgeRefresh() override;
    void setHubTouchOwner(ScreenStateI* owner) override;
    void endHubTouchOwner() override;
    void openCardInfo(int32_t unit, bool owned) override;
    void openProfileCard(int32_t unit, const VisitedProfile& profile) override;
    f::UINode* popupLayer() override;
    void setTabLock(bool locked) override;
    void updateSocialBadge() override;
    void openPlayerInfo(int64_t playerId) override;
    int32_t socialLastSeen() override;
    void setSocialLastSeen(int32_t seconds) override;
    int32_t socialUnseen() override;
    void setSocialUnseen(int32_t count) override;

    bool hasBilling() override;
    bool purchaseInProgress() override;
    void buyProduct(const std::string& productId) override;
    std::string productTitle(const std::string& productId) override;
    std::string productPrice(const std::string& productId) override;
    bool shopConfirmOnTop() override;

    // Tutorial guide.
    void runTutorialStep(int32_t step) override;
    int32_t tutorialNextStep() override;

    // Chest scene and chest rewards.
    bool chestRewardPending() override;

    // Clan stream replays.
    void startReplayPlayback() override;
    bool isServerVersion(int32_t major, int32_t build, int32_t data) override;

    // Profiles, clan menus and friendly battles.
    void stopHomeForFriendlyBattle() override;
    void startFriendlyBattle() override;
    void openClanCreate() override;
    std::string friendlyText() override;
    void setFriendlyText(const std::string& text) override;
    void openClanInfo(int64_t clanId) override;
    void openFriendlyChallenge(int64_t playerId, int32_t kind, const std::string& name, bool online) override;
    void openKickConfirm(class PlayerUI* panel, const std::string& name, int64_t playerId) override;

    // Challenges, replays and battle widgets.
    void setTvReplayEntry(int32_t first, int32_t second) override;
    void openClanShare(int32_t kind, int32_t a, int32_t b, int32_t c, int32_t d) override;
    uint32_t lastSeenReplayTime() override;
    void setLastSeenReplayTime(uint32_t seconds) override;
    void currentTvVersion(int32_t& major, int32_t& build, int32_t& content) override;
    void replayFeedVersions(int32_t& received, int32_t& shown) override;
    void setReplayFeedVersions(int32_t received, int32_t shown) override;

    // Card information and purchase popups.
    void prepareCardInfo(int32_t unit, bool owned) override;
    void requestCards(int32_t card) override;
    bool starterPackOfferReady() override;

    // Device link and account binding.
    bool serverConnectionExists() override;
    void storeAccount(int32_t idHigh, int32_t idLow, const std::string& passToken) override;
    void reconnectAsStoredAccount(bool switching) override;
    void wipeStoredAccounts() override;

    // Progress road and information menus.
    void prepareArenaInfo(int32_t arena) override;
    int32_t claimableCardAchievements(int32_t card) override;
    int32_t inboxSeenTime() override;
    void setInboxSeenTime(int32_t seconds) override;
    int32_t inboxServerUnread() override;
    void sendInboxOpened() override;
    void openArenaInfo(int32_t arena) override;
    void openSeasonEnd() override;
    int32_t collectProgressChest(int32_t marker) override;
    std::vector<bool> collectedProgressChests() override;
    void prepareLevelUp(int32_t level) override;

    // Options, language, news and story.
    void showStoryTutorialBubble() override;
    void dismissTutorialBubble() override;
    float audioLevel(int32_t which) override;
    void setAudioLevel(int32_t which, float level) override;
    void setVibration(bool on) override;
    bool hapticsOn() override;
    int32_t languageIndex() override;
    std::string versionString() override;
    void changeLanguage(int32_t index) override;
    void requestQuit() override;
    void setNewsCountLatest(int32_t count) override;
    void requestNewsFeeds() override;
    CollisionRecord collisionRecord() override;
    void setCollisionState(int32_t state) override;
    void resolveCollision(int32_t provider) override;
    void switchAccount(const std::string& deviceId, const std::string& userId) override;
    bool collisionCheckPending() override;
    void openChestReward(int32_t chest) override;
    void openChestInfo(int32_t chest) override;

    // Clans and leaderboards.
    void takeClanSearchList() override;
    int32_t clanSearchRowCount() override;
    void fillClanSearchRow(int32_t index, f::UINode* row) override;
    int64_t clanSearchRowClanId(int32_t index) override;
    // Leaderboards, clan popup and donations.
    void openClanFriendlyBattle() override;
};

AppScreenServices& appScreenServices();

// What the chest panels last asked the shop confirmation (26) and the slots
// full warning (65) to show, kept for tests.
const ChestConfirmRequest& preparedChestConfirm();
// The missing-gems popup's last request, kept for tests.
const MissingGemsRequest& preparedMissingGems();
bool preparedSlotsFullDailyLimit();
// What the shop last asked the shop confirmation (26) to show: its mode and
// the shop entry's id or the cycle item's slot (-1 none).
struct ShopConfirmRecord {
    int32_t mode = -1;
    int32_t id = -1;
};
const ShopConfirmRecord& preparedShopConfirm();

// Tutorial guide.

// Chest scene and chest rewards.

// Clan stream replays.

// Profiles, clan menus and friendly battles.

// Challenges, replays and battle widgets.

// Card information and purchase popups.

// Device link and account binding.

// Progress road and information menus.

// Options, language, news and story.
// The sound switches of the save file behind the sound layer (installed
// before it starts).
void installAudioSwitches();
// The language switch's hooks: back to the login, the setting saved, every
// state reloaded and a new login.
void installLanguageHooks();

// Clans and leaderboards.
// Leaderboards, clan popup and donations.

}  // namespace kv
