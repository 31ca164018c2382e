#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace f {
class UIAnimList;
class UINode;
}

class LogicHome;
class LogicShopCycleItem;
class LogicShopItemData;

namespace kv {

class ClientLogic;
class ScreenStateI;
struct VisitedProfile;
struct MatchSettings;

// A sound kept playing until it is stopped (a loop, a wait): the engine's
// instance (0 none) and its sound-table index.
struct SoundEvent {
    uint32_t instance = 0;
    int32_t index = -1;
    bool playing() const { return instance != 0; }
};

// The shop confirmation (state 26) as a chest panel asks for it: mode 100
// speed-up, 101 unlock, 102 the crown chest (values and text then).
struct ChestConfirmRequest {
    int32_t mode = 101;
    int32_t level = 0;
    int32_t tier = 0;
    bool unlocked = false;
    int32_t kind = 0;
    int32_t slot = -1;
    int32_t values[5] = {0, 0, 0, 0, 0};
    std::string text;
};

// The missing-gems popup (53) as a purchase asks for it: the gems short
// (0: the popup works it out), the reason, and a chest and its level.
struct MissingGemsRequest {
    int32_t amount = 0;
    int32_t reason = 0;
    int32_t chest = -1;
    int32_t level = -1;
};

// A tooltip at a node: side 1 left, 2 right; offset and box shift in UI
// units; closes by mode after at least minSeconds.
struct TooltipRequest {
    f::UINode* at = nullptr;
    std::string text;
    int32_t side = 2;
    float offset[2] = {0.0f, 0.0f};
    float boxShift[2] = {0.0f, 0.0f};
    int32_t closing = 0;
    float minSeconds = 1.0f;
};

// A toast as the screens ask the toast queue to show it.
struct ToastRequest {
    int32_t style = 1;
    std::string text;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float yOffset = 0.0f;
    float seconds = 2.0f;
    float fade = 0.3f;
    // An icon of the toasts' set beside the text (-1: none).
    int32_t icon = -1;
};

// What the resource and navigation bars read of the home and the save
// file (present false: no home).
struct BarValues {
    bool present = false;
    int32_t gold = 0;
    int32_t gems = 0;
    int32_t trophies = 0;
    int32_t expPoints = 0;
    int32_t expLevel = 1;
    // The home's crown count and the avatar's crowns resource.
    int32_t crowns = 0;
    int32_t crownsResource = 0;
    int32_t tutorialNextStep = 0;
    int32_t storyEntries = 0;
    int32_t storyUnread = 0;
    int32_t achievementsClaimable = 0;
    bool inClan = false;
    int32_t clanBadgeFrame = -1;
    // The navigation bar's badges: the shop was opened on its current day,
    // the id of its special offer (-1 none); deck cards new, upgradable and
    // with a completed achievement tier; a card request can be made (epic
    // too); the id of the challenge event running now for a player above
    // level 3 (-1 none). The bar remembers which offer and event were seen.
    bool shopSeenToday = false;
    int32_t specialOfferId = -1;
    int32_t deckNew = 0;
    int32_t deckUpgradable = 0;
    int32_t deckAchieving = 0;
    bool cardRequestReady = false;
    bool canRequestEpic = false;
    int32_t runningChallengeEvent = -1;
};

// The one way screens and menus reach what sits above them (the application,
// its match flow and save file) and the presentations above them. This
// base is the null form: nothing happens and there is no home. The hub
// answers the hub entries once it is registered; the application installs
// its own form at start-up, tests a recording one.
class ScreenServices {
public:
    virtual ~ScreenServices() = default;

    // Reports and feedback.
    virtual void reportActiveState(const char* /*name*/) {}
    virtual void reportEvent(const std::string& /*name*/, const std::string& /*detail*/) {}
    virtual void playSound(int32_t /*index*/, float /*volume*/) {}
    // A sound with its parameter, kept for the two calls below.
    virtual SoundEvent playSoundEvent(int32_t index, float /*parameter*/, float volume)
    {
        playSound(index, volume);
        return {};
    }
    virtual void setSoundParameter(const SoundEvent& /*sound*/, float /*value*/) {}
    // Stops a kept sound and empties it (an empty one stays so).
    virtual void stopSoundEvent(SoundEvent& sound) { sound = SoundEvent{}; }
    virtual void showToast(const ToastRequest& /*toast*/) {}
    virtual void haptic(int32_t /*kind*/) {}
    virtual void setClearColour(float /*r*/, float /*g*/, float /*b*/, float /*a*/) {}
    // The shared show and hide animations; null while the states are not made.
    virtual f::UIAnimList* animList() { return nullptr; }

    // The hub's entries.
    virtual void requestBattle(int32_t /*code*/) {}
    virtual void selectTab(int32_t /*tab*/) {}
    virtual int32_t currentTab() { return -1; }
    virtual bool hubOnTop() { return false; }
    virtual void pushState(int32_t /*id*/, int32_t /*flag*/) {}

    // The home (none in the null form).
    virtual bool hasHome() { return false; }
    virtual int32_t arena() { return 0; }
    virtual int32_t experienceLevel() { return 0; }
    virtual int32_t battleCount() { return 0; }
    virtual int32_t deckCardCount() { return 0; }
    virtual bool avatarNameEmpty() { return false; }
    virtual int64_t accountId() { return 0; }
    virtual int32_t tutorialStep() { return 0; }
    virtual bool tutorialComplete() { return true; }
    virtual bool nextStepIsBattle() { return false; }
    // The step the last completion expects the home to reach (0: none).
    virtual int32_t expectedTutorialStep() { return 0; }
    // Forgets the step the last tutorial command expected (a cheat skips it).
    virtual void clearExpectedTutorialStep() {}
    virtual void runTutorialStep(int32_t /*step*/) {}
    virtual void completeTutorialStep() {}

    // Battles.
    virtual void startTutorialBattle() {}
    virtual void openMatchmaking(int32_t /*mode*/, int32_t /*gameType*/) {}
    virtual void cancelMatchmaking() {}
    virtual void setNextBattleMode(int32_t /*mode*/) {}
    virtual void setBattleType(int32_t /*type*/) {}
    virtual void refreshChestSlots() {}
    virtual bool hasFlyingRewards() { return false; }
    virtual void sendDeviceToken() {}

    // Online: the collision state of the user API (0 none), the start-up
    // requests and what arrived.
    virtual int32_t collisionState() { return 0; }
    virtual void clearCollisionState() {}
    virtual void requestClanLeaderboards() {}
    virtual void askForAvatarStream() {}
    virtual int32_t takeReceivedBytes() { return 0; }
    virtual int32_t receivedDonations() { return 0; }
    virtual void requestNewsFeeds() {}
    virtual void changeName(const std::string& /*name*/) {}
    virtual void setClanRefresh() {}
    // The second hub word: popup requests.
    virtual uint32_t popupFlags() { return 0; }
    virtual void clearPopupFlags(uint32_t /*bits*/) {}
    virtual void raisePopupFlags(uint32_t /*bits*/) {}
    // A card's rarity (-1: no such card) and its shown name.
    virtual int32_t cardRarity(int32_t /*card*/) { return -1; }
    virtual std::string cardName(int32_t /*card*/) { return {}; }
    // What the card widget reads: the player's home (null: none), the
    // avatar's trophies, and how many of a card's achievements have a
    // reward to claim (the achievements menu, state 57).
    virtual const LogicHome* cardHome() { return nullptr; }
    virtual int32_t trophies() { return 0; }
    virtual int32_t claimableCardAchievements(int32_t /*card*/) { return 0; }
    // A chest reward waits for its presentation.
    virtual bool chestRewardPending() { return false; }
    // Free gems waiting for their popup (taken: 0 afterwards).
    virtual int32_t takeFreeGems() { return 0; }
    // A big chest was revealed since the last call (the rating prompt's
    // significant event).
    virtual bool takeRatingEvent() { return false; }
    virtual void reportSignificantEvent() {}
    virtual bool hapticsOn() { return true; }
    // The pack file whose absence the error screen names.
    virtual std::string missingPackName() { return "PVRTC.bin"; }

    // The main screen's.
    // The running client logic, whose home the screens read and whose
    // commands carry the player's taps (null: no home).
    virtual ClientLogic* clientLogic() { return nullptr; }
    virtual void reportScreenShown(const char* /*name*/) {}
    // The game's connection mode (1: connected, at home).
    virtual int32_t connectionMode() { return 0; }
    // Training against the built-in opponent; swapped: the own deck takes
    // the second side.
    virtual void startTrainingBattle(bool /*swapped*/, const MatchSettings& /*options*/) {}
    // Prepare and push: the shop confirmation (26), the free chest boost
    // (64), the chest slots full warning (65).
    virtual void openChestConfirm(const ChestConfirmRequest& /*request*/) {}
    virtual void openFreeChestBoost() {}
    virtual void openChestSlotsFull(bool /*dailyLimit*/) {}
    virtual void showTooltip(const TooltipRequest& /*tooltip*/) {}
    // The menu tutorial's hook on the play button: true when it took the
    // click. The hint counter opens the guide's bubble once it passes 1798.
    virtual bool tutorialPlayHook() { return false; }
    virtual void setTutorialHintCounter(int32_t /*value*/) {}
    // What the resource bar shows and still flies towards it: crowns as
    // counted on the bar (negative: no bar, the home's count holds) and
    // those still pending or in flight. The story badge's refresh request.
    virtual float shownCrowns() { return -1.0f; }
    virtual int32_t crownsInFlight() { return 0; }
    virtual void raiseStoryBadgeRefresh() {}

    // The hub's surroundings: menu music, the arena show's screen fade and
    // the level it shows (the hub loads its background world itself), the
    // arena info menu, the starter-pack offer, the level-up popup.
    virtual void startMenuMusic() {}
    virtual void setArenaFade(bool /*on*/, float /*alpha*/) {}
    virtual void loadMenuBackground(int32_t /*arena*/) {}
    virtual void setReachedArena(int32_t /*arena*/) {}
    virtual void prepareArenaInfo(int32_t /*arena*/) {}
    virtual bool starterPackOfferReady() { return false; }
    virtual void prepareLevelUp(int32_t /*level*/) {}
    // The social reminder popup should open (filled by its checks).
    virtual bool reminderDue() { return false; }
    // The save file's reminder states (0 Facebook, 1 Discord); a write saves.
    virtual int32_t reminderState(int32_t /*which*/) { return 0; }
    virtual void setReminderState(int32_t /*which*/, int32_t /*state*/) {}

    // The bars' reading of the home, and the save file's values they edit.
    virtual BarValues barValues() { return {}; }
    virtual int32_t newsCountSeen() { return -1; }
    virtual int32_t newsCountLatest() { return -1; }
    virtual void setNewsCountSeen(int32_t /*count*/) {}
    virtual void setSupportUnread(int32_t /*count*/) {}
    virtual void saveLocalData() {}
    // The shop tab opened: the server learns it (the shop's day is seen).
    virtual void sendShopOpened() {}
    // A new home (or a purchase) asked the bar to show the home's values
    // again; taken: false afterwards.
    virtual bool takeResourceBarRefresh() { return false; }

    // The shop's. The store: whether its billing manager exists, whether a
    // purchase still waits, a purchase started, and a product's localised
    // title and price text (empty until the store delivered its products).
    virtual bool hasBilling() { return false; }
    virtual bool purchaseInProgress() { return false; }
    virtual void buyProduct(const std::string& /*productId*/) {}
    virtual std::string productTitle(const std::string& /*productId*/) { return {}; }
    virtual std::string productPrice(const std::string& /*productId*/) { return {}; }
    // The deck tab's: the hub gives its touches to owner until the drag
    // ends (then it settles on its tab); the card information menu (state 1)
    // for a card, owned or not.
    virtual void setHubTouchOwner(ScreenStateI* /*owner*/) {}
    virtual void endHubTouchOwner() {}
    virtual void openCardInfo(int32_t /*unit*/, bool /*owned*/) {}
    // A card of a visited player's deck, at that player's level.
    virtual void openProfileCard(int32_t /*unit*/, const VisitedProfile& /*profile*/) {}
    // Prepare and push the missing-gems popup (53).
    virtual void openMissingGems(const MissingGemsRequest& /*request*/) {}
    // The received gems and gold popup's queue (kind 0 gems, 1 gold).
    virtual void enqueueGemPopup(int32_t /*kind*/, int32_t /*amount*/) {}
    virtual void holdGemPopupQueue(bool /*hold*/) {}
    // The card information (1) for a unit, owned or not; the caller pushes 1.
    virtual void prepareCardInfo(int32_t /*unit*/, bool /*owned*/) {}
    // The shop confirmation's (26) requests; the caller pushes 26. Its card
    // view filled again while it is on top.
    virtual void prepareShopItem(int32_t /*mode*/, const LogicShopItemData* /*item*/) {}
    virtual void prepareOfferChest(int32_t /*mode*/, const LogicShopItemData* /*item*/, int32_t /*offer*/,
                                   int32_t /*card*/, int32_t /*bonusLow*/, int32_t /*bonusHigh*/,
                                   const std::string& /*header*/)
    {
    }
    virtual void prepareCycleCard(const LogicShopCycleItem* /*item*/) {}
    virtual void prepareCycleEpicDayGift(const LogicShopCycleItem* /*item*/) {}
    virtual void prepareCycleGold(const LogicShopCycleItem* /*item*/) {}
    virtual void prepareCycleGems(const LogicShopCycleItem* /*item*/) {}
    virtual void prepareCycleChest(const LogicShopCycleItem* /*item*/) {}
    virtual void prepareChestPreview(int32_t /*kind*/, int32_t /*type*/, int32_t /*arena*/, int32_t /*boost*/,
                                     const std::string& /*about*/)
    {
    }
    virtual void fillCycleCard() {}
    // Missing gold's (52) requests; the caller pushes 52.
    virtual void prepareMissingGoldAmount(int32_t /*missingGold*/) {}
    virtual void prepareMissingGoldCardUpgrade(int32_t /*missingGold*/, int32_t /*unit*/) {}
    virtual void prepareMissingGoldCycleItem(int32_t /*missingGold*/, const LogicShopCycleItem* /*item*/) {}
    // The clan tab's: the hub's popup layer (the chat input's parent), its
    // tab lock and social badge, the player info menu (13) on a player, and
    // the save file's last seen clan message time and unread count.
    virtual f::UINode* popupLayer() { return nullptr; }
    virtual void setTabLock(bool /*locked*/) {}
    virtual void updateSocialBadge() {}
    virtual void openPlayerInfo(int64_t /*playerId*/) {}
    virtual int32_t socialLastSeen() { return 0; }
    virtual void setSocialLastSeen(int32_t /*seconds*/) {}
    virtual int32_t socialUnseen() { return 0; }
    virtual void setSocialUnseen(int32_t /*count*/) {}
    // Whether the shop confirmation is the top state; its card view filled again.
    virtual bool shopConfirmOnTop() { return false; }

    // Tutorial guide.
    // The step the home's tutorial leads to next (the guide's step).
    virtual int32_t tutorialNextStep() { return 0; }

    // Chest scene and chest rewards.

    // Clan stream replays.
    // The replay handed over (kv::replayPlayback) plays: the fetched data
    // is forgotten, the loading state (29) is pushed in its replay mode (2)
    // and starts the battle once the recording arrives.
    virtual void startReplayPlayback() {}
    // True when a replay of these three content versions plays on this
    // client (the server's versions; always in the offline modes).
    virtual bool isServerVersion(int32_t /*major*/, int32_t /*build*/, int32_t /*data*/) { return true; }

    // Profiles, clan menus and friendly battles.
    // A friendly battle on its way from the home: the loading screen (29)
    // stops the home logic; then the battle screen and the pre-match start.
    virtual void stopHomeForFriendlyBattle() {}
    virtual void startFriendlyBattle() {}
    // The clan form (15) founding a clan.
    virtual void openClanCreate() {}
    // The friendly challenge message last typed (the save file's).
    virtual std::string friendlyText() { return {}; }
    virtual void setFriendlyText(const std::string& /*text*/) {}
    // The clan information menu (14) for a clan, or its back action when it
    // is open already.
    virtual void openClanInfo(int64_t /*clanId*/) {}
    // The friendly challenge popup (59) for a friend of the relation kind.
    virtual void openFriendlyChallenge(int64_t /*playerId*/, int32_t /*kind*/, const std::string& /*name*/,
                                       bool /*online*/) {}
    // The kick confirmation (18) for the member the panel shows.
    virtual void openKickConfirm(class PlayerUI* /*panel*/, const std::string& /*name*/, int64_t /*playerId*/) {}

    // Challenges, replays and battle widgets.
    // The replays tab's: the replay about to play came from the TV list
    // (source 0 and its entry) or not (-1, -1); the clan popup (7) sharing a
    // replay (kind 1 own battle: entry halves; 2 TV: replay id halves, extra
    // id and share value); the save file's newest replay time looked at.
    virtual void setTvReplayEntry(int32_t /*first*/, int32_t /*second*/) {}
    virtual void openClanShare(int32_t /*kind*/, int32_t /*a*/, int32_t /*b*/, int32_t /*c*/, int32_t /*d*/) {}
    virtual uint32_t lastSeenReplayTime() { return 0; }
    virtual void setLastSeenReplayTime(uint32_t /*seconds*/) {}
    // The TV version of this client (major, build, content): a home that
    // stored another one forgets its seen TV replays.
    virtual void currentTvVersion(int32_t& major, int32_t& build, int32_t& content)
    {
        major = build = content = 0;
    }
    // The save file's video page versions: the last received and the one the
    // web view last opened with.
    virtual void replayFeedVersions(int32_t& received, int32_t& shown) { received = shown = 0; }
    virtual void setReplayFeedVersions(int32_t /*received*/, int32_t /*shown*/) {}

    // Card information and purchase popups.
    // A card asked of the clan (travels with the next end turn).
    virtual void requestCards(int32_t /*card*/) {}

    // Device link and account binding.
    // Whether the server connection exists (an account can be stored).
    virtual bool serverConnectionExists() { return false; }
    // Writes the account for the connection's current environment into the
    // key store (High, Low, then Pass).
    virtual void storeAccount(int32_t /*idHigh*/, int32_t /*idLow*/, const std::string& /*passToken*/) {}
    // Drops the connection; the client reconnects with the stored account.
    // switching: the coming loss does not return to the login state.
    virtual void reconnectAsStoredAccount(bool /*switching*/) {}
    // The wipe: the next login is a new player (every environment's stored
    // account kept aside in a dated backup of the key store), then the drop.
    virtual void wipeStoredAccounts() {}

    // Progress road and information menus.
    // Prepare and push the arena information (9) and the season end (63).
    virtual void openArenaInfo(int32_t /*arena*/) {}
    virtual void openSeasonEnd() {}
    // Collects the progress chest of a road marker (command 548): the
    // check's code, 0 when it was sent.
    virtual int32_t collectProgressChest(int32_t /*marker*/) { return -1; }
    // Which progress chests the home has collected, by marker.
    virtual std::vector<bool> collectedProgressChests() { return {}; }
    // The save file's newest inbox message time when the inbox was last
    // closed; setting it writes the save file.
    virtual int32_t inboxSeenTime() { return 0; }
    virtual void setInboxSeenTime(int32_t /*seconds*/) {}
    // The server's unread inbox count as it last sent it, and the report
    // that the player opened the inbox.
    virtual int32_t inboxServerUnread() { return 0; }
    virtual void sendInboxOpened() {}

    // Options, language, news and story.
    // The first story scroll's hint bubble (pushed over the menu at once),
    // and its dismissal by any touch.
    virtual void showStoryTutorialBubble() {}
    virtual void dismissTutorialBubble() {}
    // The save file's sound switches (a level of at least 1 is on); a change
    // is written and starts or stops its player. The vibration switch.
    enum AudioSwitch : int32_t { SwitchMusic = 0, SwitchEffects = 1, SwitchAmbience = 2 };
    virtual float audioLevel(int32_t /*which*/) { return 1.0f; }
    virtual void setAudioLevel(int32_t /*which*/, float /*level*/) {}
    virtual void setVibration(bool /*on*/) {}
    // The current language (22: not supported) and the game's version text.
    virtual int32_t languageIndex() { return 0; }
    virtual std::string versionString() { return {}; }
    // What the login reply told of the account, as text (empty: not sent).
    struct SupportLoginData {
        std::string createdMillis;
        std::string daysPlaying;
        std::string playSeconds;
        std::string sessionCount;
        std::string facebookId;
        std::string gameCenterId;
        std::string googleServiceId;
        std::string country;
        std::string ip;
    };
    virtual SupportLoginData loginData() { return {}; }
    // The whole language switch: back to the login state, the packs and
    // states reloaded, a new login in that language.
    virtual void changeLanguage(int32_t /*index*/) {}
    // The application ends as when its window is closed.
    virtual void requestQuit() {}
    // The news count file's latest count, kept in the save file.
    virtual void setNewsCountLatest(int32_t /*count*/) {}
    // The account conflict the user API found (state 0: none; 2 Game
    // Center, 3 Facebook, 5 Game Center kind without texts; 6 back to the
    // login) and its settling: the provider moved to this account (flag 1
    // Game Center), or this device switched to the old account.
    struct CollisionRecord {
        int32_t state = 0;
        std::string userId;
        std::string deviceId;
        std::string name;
    };
    virtual CollisionRecord collisionRecord() { return {}; }
    virtual void setCollisionState(int32_t /*state*/) {}
    virtual void resolveCollision(int32_t /*provider*/) {}
    virtual void switchAccount(const std::string& /*deviceId*/, const std::string& /*userId*/) {}
    // A user API check of a provider's sign-in is on its way: the game
    // server's already-bound answer to the same sign-in waits for it.
    virtual bool collisionCheckPending() { return false; }
    // The chest reward (5) for a chest of the web shop's list, pushed over
    // everything (flag 0).
    virtual void openChestReward(int32_t /*chest*/) {}
    // The chest information (6) for a chest of the web shop's list, pushed
    // over the hub with its chest set.
    virtual void openChestInfo(int32_t /*chest*/) {}

    // Clans and leaderboards.
    // The clan search's received clans as the clan tab lists them: taken
    // over, counted, and one row filled into the tab's row node.
    virtual void takeClanSearchList() {}
    virtual int32_t clanSearchRowCount() { return 0; }
    virtual void fillClanSearchRow(int32_t /*index*/, f::UINode* /*row*/) {}
    // The clan a row of the clan tab's search list shows (0: none).
    virtual int64_t clanSearchRowClanId(int32_t /*index*/) { return 0; }
    // Leaderboards, clan popup and donations.
    // The clan popup (7) posting a friendly battle (mode 0).
    virtual void openClanFriendlyBattle() {}
};

ScreenServices& screenServices();
// Null installs the null form again.
void setScreenServices(ScreenServices* services);
// A plain toast of a numbered language text (style 1, white, 2 s).
void showNotice(int32_t textIndex);

// Every call as a line ("push 12 1", "toast 1784"), with settable answers.
class RecordingScreenServices : public ScreenServices {
public:
    std::vector<std::string> calls;
    // (sound index, value) of every setSoundParameter.
    std::vector<std::pair<int32_t, float>> soundParameters;
    uint32_t nextSoundInstance = 1;
    bool home = true;
    int32_t arenaValue = 0;
    int32_t level = 1;
    int32_t battles = 10;
    int32_t deckCards = 8;
    bool nameEmpty = false;
    int32_t step = 40;
    bool complete = true;
    bool battleNext = false;
    int32_t expectedStep = 0;
    bool flying = false;
    int32_t collision = 0;
    int32_t donations = 0;
    uint32_t popups = 0;
    int32_t freeGems = 0;
    bool ratingEvent = false;
    int32_t tab = -1;
    bool onTop = false;
    std::vector<ToastRequest> toasts;
    f::UIAnimList* anims = nullptr;
    bool fade = false;
    bool chestPending = false;
    bool reminder = false;
    float fadeAlpha = 0.0f;
    ClientLogic* logic = nullptr;
    int32_t connection = 1;
    std::vector<ChestConfirmRequest> confirms;
    std::vector<TooltipRequest> tooltips;
    bool playHookTakes = false;
    int32_t hintCounter = 0;
    float crownsShown = -1.0f;
    int32_t crownsFlying = 0;
    int32_t newsSeen = 0;
    int32_t newsLatest = 0;

    bool called(const std::string& line) const;
    int32_t count(const std::string& line) const;
    void note(std::string line) { calls.push_back(std::move(line)); }

    void reportActiveState(const char* name) override;
    void reportEvent(const std::string& name, const std::string& detail) override;
    void playSound(int32_t index, float volume) override;
    // Notes "sound N p P" (P with two decimals); the parameters set later go
    // to soundParameters, the stops to calls as "stop sound N".
    SoundEvent playSoundEvent(int32_t index, float parameter, float volume) override;
    void setSoundParameter(const SoundEvent& sound, float value) override;
    void stopSoundEvent(SoundEvent& sound) override;
    void showToast(const ToastRequest& toast) override;
    void haptic(int32_t kind) override;
    f::UIAnimList* animList() override { return anims; }
    void requestBattle(int32_t code) override;
    void selectTab(int32_t tab) override;
    int32_t currentTab() override { return tab; }
    bool hubOnTop() override { return onTop; }
    void pushState(int32_t id, int32_t flag) override;
    bool hasHome() override { return home; }
    int32_t arena() override { return arenaValue; }
    int32_t experienceLevel() override { return level; }
    int32_t battleCount() override { return battles; }
    int32_t deckCardCount() override { return deckCards; }
    bool avatarNameEmpty() override { return nameEmpty; }
    int32_t tutorialStep() override { return step; }
    bool tutorialComplete() override { return complete; }
    bool nextStepIsBattle() override { return battleNext; }
    int32_t expectedTutorialStep() override { return expectedStep; }
    void clearExpectedTutorialStep() override { expectedStep = 0; }
    void runTutorialStep(int32_t step) override;
    void completeTutorialStep() override;
    void startTutorialBattle() override;
    void openMatchmaking(int32_t mode, int32_t gameType) override;
    void cancelMatchmaking() override;
    void setNextBattleMode(int32_t mode) override;
    void setBattleType(int32_t type) override;
    void refreshChestSlots() override;
    bool hasFlyingRewards() override { return flying; }
    void sendDeviceToken() override;
    int32_t collisionState() override { return collision; }
    void clearCollisionState() override;
    void requestClanLeaderboards() override;
    void askForAvatarStream() override;
    int32_t receivedDonations() override { return donations; }
    void requestNewsFeeds() override;
    void changeName(const std::string& name) override;
    void setClanRefresh() override;
    uint32_t popupFlags() override { return popups; }
    void clearPopupFlags(uint32_t bits) override { popups &= ~bits; }
    void raisePopupFlags(uint32_t bits) override { popups |= bits; }
    int32_t cardRarity(int32_t card) override { return card >= 0 && card < 100 ? card % 4 : -1; }
    std::string cardName(int32_t card) override { return "Card" + std::to_string(card); }
    bool chestRewardPending() override { return chestPending; }
    int32_t takeFreeGems() override;
    bool takeRatingEvent() override;
    void reportSignificantEvent() override;
    void setArenaFade(bool on, float alpha) override;
    void loadMenuBackground(int32_t arena) override;
    void prepareArenaInfo(int32_t arena) override;
    void prepareLevelUp(int32_t level) override { note("level up " + std::to_string(level)); }
    bool reminderDue() override { return reminder; }
    int32_t reminderStates[2] = {0, 0};
    int32_t reminderState(int32_t which) override { return which == 0 || which == 1 ? reminderStates[which] : 0; }
    void setReminderState(int32_t which, int32_t state) override;
    BarValues bars;
    int32_t supportUnread = 0;
    BarValues barValues() override { return bars; }
    int32_t newsCountSeen() override { return newsSeen; }
    int32_t newsCountLatest() override { return newsLatest; }
    void setNewsCountSeen(int32_t count) override { newsSeen = count; }
    void setSupportUnread(int32_t count) override { supportUnread = count; }
    void saveLocalData() override { note("save"); }
    void sendShopOpened() override { note("shop opened"); }
    bool barRefresh = false;
    bool takeResourceBarRefresh() override { return std::exchange(barRefresh, false); }
    ClientLogic* clientLogic() override { return logic; }
    int32_t connectionMode() override { return connection; }
    void reportScreenShown(const char* name) override { note(std::string("screen ") + name); }
    void startTrainingBattle(bool swapped, const MatchSettings& options) override;
    void openChestConfirm(const ChestConfirmRequest& request) override;
    void openFreeChestBoost() override { note("push 64 1"); }
    void openChestSlotsFull(bool dailyLimit) override { note(std::string("push 65 1 limit ") + (dailyLimit ? "1" : "0")); }
    void showTooltip(const TooltipRequest& tooltip) override;
    bool tutorialPlayHook() override { return playHookTakes; }
    void setTutorialHintCounter(int32_t value) override { hintCounter = value; }
    float shownCrowns() override { return crownsShown; }
    int32_t crownsInFlight() override { return crownsFlying; }
    void raiseStoryBadgeRefresh() override { note("story badge"); }
    // The training options last asked for.
    std::vector<int32_t> trainingOptions;
    ScreenStateI* touchOwner = nullptr;
    void setHubTouchOwner(ScreenStateI* owner) override
    {
        touchOwner = owner;
        note("touch owner");
    }
    void endHubTouchOwner() override
    {
        touchOwner = nullptr;
        note("end drag");
    }
    void openCardInfo(int32_t unit, bool owned) override
    {
        note("card info " + std::to_string(unit) + (owned ? " owned" : " locked"));
    }
    void openProfileCard(int32_t unit, const VisitedProfile&) override
    {
        note("profile card " + std::to_string(unit));
    }
    void openMissingGems(const MissingGemsRequest& request) override
    {
        note("push 53 1 amount " + std::to_string(request.amount) + " reason " + std::to_string(request.reason));
    }
    void enqueueGemPopup(int32_t kind, int32_t amount) override
    {
        note("gem popup " + std::to_string(kind) + " " + std::to_string(amount));
    }
    void holdGemPopupQueue(bool hold) override { note(std::string("gem popup hold ") + (hold ? "1" : "0")); }
    void prepareCardInfo(int32_t unit, bool owned) override
    {
        note("card info " + std::to_string(unit) + (owned ? " owned" : " unowned"));
    }
    void prepareMissingGoldAmount(int32_t missingGold) override
    {
        note("prepare 52 amount " + std::to_string(missingGold));
    }
    void prepareMissingGoldCardUpgrade(int32_t missingGold, int32_t unit) override
    {
        note("prepare 52 card " + std::to_string(missingGold) + " " + std::to_string(unit));
    }
    void prepareMissingGoldCycleItem(int32_t missingGold, const LogicShopCycleItem*) override
    {
        note("prepare 52 cycle " + std::to_string(missingGold));
    }
    int32_t lastSeen = 0;
    int32_t unseen = 0;
    int64_t account = 0;
    int64_t accountId() override { return account; }
    bool tabLock = false;
    void setTabLock(bool locked) override
    {
        tabLock = locked;
        note(std::string("tab lock ") + (locked ? "1" : "0"));
    }
    void updateSocialBadge() override { note("social badge"); }
    void openPlayerInfo(int64_t id) override { note("player info " + std::to_string(id)); }
    int32_t socialLastSeen() override { return lastSeen; }
    void setSocialLastSeen(int32_t seconds) override { lastSeen = seconds; }
    int32_t socialUnseen() override { return unseen; }
    void setSocialUnseen(int32_t count) override { unseen = count; }

    bool billing = true;
    bool purchasePending = false;
    // Title and price text by product id.
    std::vector<std::pair<std::string, std::pair<std::string, std::string>>> products;
    bool confirmOnTop = false;
    bool hasBilling() override { return billing; }
    bool purchaseInProgress() override { return purchasePending; }
    void buyProduct(const std::string& productId) override { note("buy " + productId); }
    std::string productTitle(const std::string& productId) override;
    std::string productPrice(const std::string& productId) override;
    void prepareShopItem(int32_t mode, const LogicShopItemData* item) override;
    void prepareOfferChest(int32_t mode, const LogicShopItemData* chest, int32_t offer, int32_t card, int32_t low,
                           int32_t high, const std::string& header) override;
    void prepareCycleCard(const LogicShopCycleItem* item) override;
    void prepareCycleEpicDayGift(const LogicShopCycleItem* item) override;
    void prepareCycleGold(const LogicShopCycleItem* item) override;
    void prepareCycleGems(const LogicShopCycleItem* item) override;
    void prepareCycleChest(const LogicShopCycleItem* item) override;
    void prepareChestPreview(int32_t kind, int32_t type, int32_t arena, int32_t boost,
                             const std::string& about) override;
    bool shopConfirmOnTop() override { return confirmOnTop; }
    void fillCycleCard() override { note("fill cycle card"); }

    // Tutorial guide.
    int32_t nextStep = 0;
    int32_t tutorialNextStep() override { return nextStep; }

    // Chest scene and chest rewards.

    // Clan stream replays.
    void startReplayPlayback() override { note("replay playback"); }
    bool serverVersion = true;
    bool isServerVersion(int32_t, int32_t, int32_t) override { return serverVersion; }

    // Profiles, clan menus and friendly battles.
    void stopHomeForFriendlyBattle() override { note("friendly stop home"); }
    void startFriendlyBattle() override { note("friendly battle"); }
    void openClanCreate() override { note("clan create"); }
    std::string savedFriendlyText;
    std::string friendlyText() override { return savedFriendlyText; }
    void setFriendlyText(const std::string& text) override
    {
        savedFriendlyText = text;
        note("friendly text " + text);
    }
    void openClanInfo(int64_t clanId) override { note("clan info " + std::to_string(clanId)); }
    void openFriendlyChallenge(int64_t playerId, int32_t kind, const std::string& name, bool online) override
    {
        note("friendly " + std::to_string(playerId) + " " + std::to_string(kind) + " " + name + (online ? " online" : ""));
    }
    void openKickConfirm(class PlayerUI*, const std::string& name, int64_t playerId) override
    {
        note("kick " + name + " " + std::to_string(playerId));
    }

    // Challenges, replays and battle widgets.
    uint32_t replaySeen = 0;
    void setTvReplayEntry(int32_t first, int32_t second) override
    {
        note("tv entry " + std::to_string(first) + " " + std::to_string(second));
    }
    void openClanShare(int32_t kind, int32_t a, int32_t b, int32_t c, int32_t d) override
    {
        note("push 7 1 share " + std::to_string(kind) + " " + std::to_string(a) + " " + std::to_string(b) + " " +
             std::to_string(c) + " " + std::to_string(d));
    }
    uint32_t lastSeenReplayTime() override { return replaySeen; }
    void setLastSeenReplayTime(uint32_t seconds) override { replaySeen = seconds; }
    int32_t tvVersion[3] = {0, 0, 0};
    void currentTvVersion(int32_t& major, int32_t& build, int32_t& content) override
    {
        major = tvVersion[0];
        build = tvVersion[1];
        content = tvVersion[2];
    }
    int32_t feedVersions[2] = {0, 0};
    void replayFeedVersions(int32_t& received, int32_t& shown) override
    {
        received = feedVersions[0];
        shown = feedVersions[1];
    }
    void setReplayFeedVersions(int32_t received, int32_t shown) override
    {
        feedVersions[0] = received;
        feedVersions[1] = shown;
    }

    // Card information and purchase popups.
    void requestCards(int32_t card) override;

    // Device link and account binding.
    bool connectionExists = true;
    bool serverConnectionExists() override { return connectionExists; }
    void storeAccount(int32_t idHigh, int32_t idLow, const std::string& passToken) override;
    void reconnectAsStoredAccount(bool switching) override;
    void wipeStoredAccounts() override { note("wipe"); }

    // Progress road and information menus.
    void openArenaInfo(int32_t arena) override { note("arena info " + std::to_string(arena)); }
    void openSeasonEnd() override { note("season end"); }
    int32_t collectProgressChest(int32_t marker) override
    {
        note("collect progress chest " + std::to_string(marker));
        return progressChestCode;
    }
    int32_t progressChestCode = 0;
    std::vector<bool> collectedProgressChests() override { return collectedChests; }
    std::vector<bool> collectedChests;
    int32_t inboxSeen = 0;
    int32_t inboxSeenTime() override { return inboxSeen; }
    void setInboxSeenTime(int32_t seconds) override
    {
        inboxSeen = seconds;
        note("inbox seen " + std::to_string(seconds));
    }
    int32_t serverUnread = 0;
    int32_t inboxServerUnread() override { return serverUnread; }
    void sendInboxOpened() override { note("inbox opened"); }

    // Options, language, news and story.
    void showStoryTutorialBubble() override { note("story bubble"); }
    void dismissTutorialBubble() override { note("bubble dismissed"); }
    float levels[3] = {1.0f, 1.0f, 1.0f};
    bool vibration = true;
    int32_t language = 0;
    std::string version = "1.0.0";
    SupportLoginData login;
    float audioLevel(int32_t which) override { return which >= 0 && which < 3 ? levels[which] : 0.0f; }
    void setAudioLevel(int32_t which, float level) override;
    void setVibration(bool on) override;
    bool hapticsOn() override { return vibration; }
    int32_t languageIndex() override { return language; }
    std::string versionString() override { return version; }
    SupportLoginData loginData() override { return login; }
    void changeLanguage(int32_t index) override { note("language " + std::to_string(index)); }
    void requestQuit() override { note("quit"); }
    void setNewsCountLatest(int32_t count) override { newsLatest = count; }
    CollisionRecord conflict;
    CollisionRecord collisionRecord() override { return conflict; }
    void setCollisionState(int32_t state) override
    {
        conflict.state = state;
        note("collision " + std::to_string(state));
    }
    void resolveCollision(int32_t provider) override { note("resolve " + std::to_string(provider)); }
    void openChestReward(int32_t chest) override { note("chest reward " + std::to_string(chest)); }
    void openChestInfo(int32_t chest) override { note("chest info " + std::to_string(chest)); }
    void switchAccount(const std::string& deviceId, const std::string& userId) override
    {
        note("switch " + deviceId + " " + userId);
    }
    bool checkPending = false;
    bool collisionCheckPending() override { return checkPending; }

    // Clans and leaderboards.
    void takeClanSearchList() override { note("take clan list"); }
    int32_t clanSearchRowCount() override { return clanSearchRows; }
    void fillClanSearchRow(int32_t index, f::UINode*) override { note("clan row " + std::to_string(index)); }
    int32_t clanSearchRows = 0;
    // Leaderboards, clan popup and donations.
    void openClanFriendlyBattle() override { note("push 7 1 friendly"); }
};

}  // namespace kv
