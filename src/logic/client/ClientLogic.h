#pragma once

#include "logic/client/ClientMessaging.h"
#include "logic/time/LogicTimer.h"

#include <atomic>
#include <cstdint>

class LogicBattleEvent;
class LogicClanChest;
class LogicCommand;
class LogicGameBattle;
class LogicGameHome;
class LogicLong;
class LogicRealtimeListener;
class LogicShopCycleItem;
class QuillonMessage;

namespace kv {

class ClientAppFlow;
class ClientBattleView;
class ClientPlatform;
class ClientSession;
class Match;

// The neighbours the client logic reaches through interfaces; each must
// outlive it. A null member means the built-in null one.
struct ClientServices {
    ClientSession* session = nullptr;
    ClientAppFlow* appFlow = nullptr;
    ClientPlatform* platform = nullptr;
    ClientMessaging* messaging = nullptr;
    ClientBattleView* battleView = nullptr;
};

// The glue between the screens and the rules: holds the player's home and
// the running battle, turns player actions into checked, submitted commands,
// answers the screens' questions about the home, reacts to a lost connection
// and to the app going to the background, and plans local notifications.
// Main thread only, except the logic type word and the published battle,
// which the session's network threads read.
class ClientLogic {
public:
    // Client states: the one set the logic, the server set-up's hooks and
    // the login screen read. 5 to 8 are set by the server-event handler.
    static constexpr int32_t STATE_NONE = 0;
    static constexpr int32_t STATE_HOME = 1;             // the home logic runs
    static constexpr int32_t STATE_BATTLE = 2;           // a server battle's logic runs
    static constexpr int32_t STATE_OFFLINE = 3;          // offline debug mode, a replay, loading
    static constexpr int32_t STATE_CONNECTION_LOST = 4;
    static constexpr int32_t STATE_LOGIN_STOPPED = 5;
    static constexpr int32_t STATE_LOGIN_REFUSED = 6;
    static constexpr int32_t STATE_NEW_CONTENT = 7;      // new content to download
    static constexpr int32_t STATE_MAINTENANCE = 8;
    // Earlier names of the same states.
    static constexpr int32_t STATE_OFFLINE_BATTLE = STATE_BATTLE;
    static constexpr int32_t STATE_LOADING = STATE_OFFLINE;
    // Logic type words the session reads.
    static constexpr int32_t LOGIC_TYPE_HOME = 1;
    static constexpr int32_t LOGIC_TYPE_LOADING = 4;
    // Longest background stay that is caught up instead of reconnecting.
    static constexpr int32_t MAX_BACKGROUND_SECONDS = 55;
    // Result of the purchase actions when the diamonds do not suffice (or
    // there is nothing to buy).
    static constexpr int32_t CANNOT_AFFORD = -1;

    // Donation statuses.
    static constexpr int32_t DONATE_OK = 0;
    static constexpr int32_t DONATE_NOT_OWNED = 1;
    static constexpr int32_t DONATE_REQUEST_FULL = 2;
    static constexpr int32_t DONATE_REFUSED = 3;
    static constexpr int32_t DONATE_WAITING = 4;
    static constexpr int32_t DONATE_OWN_REQUEST = 5;
    static constexpr int32_t DONATE_NO_HOME = 6;
    // Results of applyBattleEvent: applied, ignored (no sender, no battle or
    // a type the client does not show), or refused for a value out of range.
    static constexpr int32_t EVENT_APPLIED = 0;
    static constexpr int32_t EVENT_IGNORED = 1;
    static constexpr int32_t EVENT_BAD_PLAYER = 2;
    static constexpr int32_t EVENT_MISSING_VALUES = 3;
    static constexpr int32_t EVENT_BAD_CARD = 4;
    static constexpr int32_t EVENT_BAD_TICK = 5;
    static constexpr int32_t EVENT_BAD_EMOJI = 6;
    // Battle event types the client sends and shows.
    static constexpr int32_t EVENT_TYPE_AIM = 2;
    static constexpr int32_t EVENT_TYPE_EMOJI = 3;
    // Emoji ids: 0..9 icons, 10..18 texts.
    static constexpr int32_t MAX_EMOJI = 18;
    // How far past the battle's tick an aim preview may point (a minute):
    // the screen adds lead times to it and divides by what is left.
    static constexpr int32_t MAX_AIM_TICKS_AHEAD = 3600;

    // What the battle set-up tells createBattle.
    struct BattleSettings {
        // 0 and 1: a battle the server runs (matchmade, resumed): the
        // session steps it in client state 2 and its seed comes with the
        // battle's state. 2 and 3: a local battle (training, preset) the
        // runner steps with the match's own seed while the home runs on.
        int32_t mode = 0;
        // The match's random seed (used by local battles).
        int32_t seed = 0;
        int32_t playerCount = 2;
        // The match the battle's native logic drives (not owned; null: none).
        Match* match = nullptr;
    };

    struct DonationStatus {
        // Cards needed for the next level in the upper 32 bits, cards owned
        // in the lower.
        int64_t cards = 0;
        int32_t status = DONATE_NO_HOME;
    };

    explicit ClientLogic(const ClientServices& services = {});
    // Releases home and battle.
    ~ClientLogic();
    ClientLogic(const ClientLogic&) = delete;
    ClientLogic& operator=(const ClientLogic&) = delete;

    // The game's command table: a new, reset command (caller owns), or null
    // for a type not in it.
    static LogicCommand* createCommand(int32_t type);
    // Creates the command of a raw record and decodes the payload (the bytes
    // stay the caller's). Null for an unknown type or a refused payload.
    static LogicCommand* decodeCommand(int32_t type, const uint8_t* payload, int32_t length);
    // A received raw record as a message (caller owns), or null; see
    // ClientMessaging for who keeps the bytes.
    QuillonMessage* decodeMessage(ClientMessaging::RawRecord& record) const;
    // Hands a message (which stays the caller's) to the game's
    // server-message dispatcher.
    void handleServerMessage(QuillonMessage& message) const;

    // Submits a command (which stays the caller's) through the session: the
    // session's refusal code, or the attach's code (the slot then cleared).
    int32_t submitCommand(LogicCommand& command);

    // Life cycle.
    void reset();
    // Takes ownership of home (null keeps the current one); a replaced home
    // is released.
    void enterHome(LogicGameHome* home);
    void enterLoading();
    void releaseHomeAndBattle(bool withBattle);
    void tickGlobalTimer();
    LogicTimer& getGlobalTimer() { return m_globalTimer; }

    // A new battle logic for the next match, current and published; a
    // replaced one is destroyed. An offline battle (mode 0 or 1) runs with
    // seed 0 in client state 2. The session is set running.
    LogicGameBattle* createBattle(const BattleSettings& settings);
    // Takes a battle (owned, published to the session's threads); a replaced
    // one is destroyed.
    void setBattle(LogicRealtimeListener* battle);
    LogicRealtimeListener* getBattle() const { return m_battle; }
    // Any thread.
    LogicRealtimeListener* getPublishedBattle() const { return m_publishedBattle.load(); }
    void destroyBattle();

    // The current battle when it is the game's battle logic, else null.
    LogicGameBattle* getGameBattle() const;
    LogicGameHome* getHome() const { return m_home; }
    int32_t getClientState() const { return m_clientState; }
    void setClientState(int32_t state) { m_clientState = state; }
    // Any thread.
    int32_t getLogicType() const { return m_logicType.load(); }
    ClientSession& getSession() const { return *m_session; }
    ClientAppFlow& getAppFlow() const { return *m_appFlow; }
    ClientPlatform& getPlatform() const { return *m_platform; }
    ClientMessaging& getMessaging() const { return *m_messaging; }
    ClientBattleView& getBattleView() const { return *m_battleView; }

    // Queries.
    int32_t getSpellRequestCooldownSeconds() const;
    // The server's clock: the device's Unix seconds plus the home's offset.
    int64_t getServerSeconds() const;
    bool isOwnAlliance(const LogicLong& id) const;
    DonationStatus getDonationStatus(int64_t requester, int32_t spell, int32_t received) const;
    int32_t getSeasonChest() const;
    int32_t getSeasonBoost() const;
    bool isTutorialComplete() const;
    // The level slot a unit shows over its head: the owned card's at home,
    // else its rarity's offset alone.
    int32_t getUnitDisplayLevel(int32_t unit) const;

    // Battle actions. A card play (level -1: the deck's) goes out at once;
    // the submission's code.
    int32_t sendDoSpellCommand(int32_t spell, int32_t px, int32_t py, int32_t ex, int32_t ey);
    // Messages to the other players, from the own account.
    void sendEmojiBattleEvent(int32_t emoji);
    // The aim preview of a card being dragged: tick, unit, then the launch
    // window's four values.
    void sendAimBattleEvent(const int32_t values[6]);
    // A received event, applied for its sender's player index in the
    // current battle; EVENT_IGNORED without a battle.
    int32_t onBattleEventReceived(const LogicBattleEvent& event);
    // Shows another player's event. Its values come from that player:
    // anything out of range is refused (reported, nothing shown).
    int32_t applyBattleEvent(int32_t player, const LogicBattleEvent& event);

    // Player actions (see each command for its codes).
    int32_t upgradeSpell(int32_t spell, bool checkOnly);
    int32_t buyResources(int32_t amount, bool checkOnly);
    int32_t spellPageOpened(int32_t value);
    // Chooses saved deck index (kept to 0-4).
    int32_t selectDeck(int32_t index);
    // Moves the collection card at collectionIndex into deck slot.
    int32_t swapSpells(int32_t collectionIndex, int32_t slot);
    int32_t sendSocialButtonPressedCommand(int32_t button);
    int32_t shopOpened();
    // 1 when a chest was there to collect (and was submitted), else 0.
    int32_t collectFreeChest();
    int32_t collectMultiWinChest();
    int32_t claimAchievementReward(int32_t achievement);
    int32_t unlockBattleChest(int32_t slot);
    int32_t speedUpBattleChest(int32_t slot, bool open, bool raiseTier);
    int32_t sendCollectBattleChestCommand(int32_t slot);
    int32_t visitStoryHome(int32_t story);
    int32_t completeChallenge(int32_t challenge, int32_t outcome);
    int32_t completeTutorialStep(int32_t step);
    // 1 when submitted (code 0), else 0 with the check's code in code.
    int32_t collectProgressChest(int32_t& code);
    // The same for the road's reward marker `index`.
    int32_t collectProgressChest(int32_t index, int32_t& code);
    // 1 when the check passed and the command was submitted, else 0.
    int32_t boostChest();
    int32_t collectSeasonChest();
    int32_t collectChallengeChest();
    int32_t collectClanChest();
    int32_t updateLastSeenClanCrownChest(const LogicClanChest& clanChest, bool value);
    int32_t resetChallengeLoses();
    int32_t buyChest(int32_t chest, int32_t arena, int32_t shopItem, bool checkOnly);
    int32_t buyChestAlternative(int32_t chest, int32_t arena, int32_t shopItem, bool checkOnly);
    int32_t buyResourcePack(int32_t pack, bool checkOnly);
    // The item of the home's shop (its price and currency decide the command).
    int32_t buyShopCycleItem(const LogicShopCycleItem* item, bool checkOnly);
    void requestVisitHome(int32_t high, int32_t low);

    // Connection and app life cycle.
    void handleConnectionLost();
    // Entering (true) or leaving the background.
    void onAppStateChanged(bool background);
    void scheduleLocalNotifications();

private:
    // 1 without a home, else the submission's code.
    int32_t submitAtHome(LogicCommand& command);
    // Check-only on the home first; submits only when that returns 0.
    int32_t checkThenSubmit(LogicCommand& command);
    // The check's code when checkOnly, else the submission's.
    int32_t checkOrSubmit(LogicCommand& command, bool checkOnly);
    // Wraps command (taken) in a gold purchase when the avatar lacks gold
    // for goldCost; null (command freed) when the diamonds do not suffice.
    LogicCommand* coverGoldCost(LogicCommand* command, int32_t goldCost);

    // At the connection checks a home without a finished tutorial counts as
    // in the tutorial; no home counts as finished.
    bool isTutorialFinishedForConnection() const;

    ClientSession* m_session;
    ClientAppFlow* m_appFlow;
    ClientPlatform* m_platform;
    ClientMessaging* m_messaging;
    ClientBattleView* m_battleView;
    LogicGameHome* m_home;
    LogicRealtimeListener* m_battle;
    std::atomic<LogicRealtimeListener*> m_publishedBattle;
    std::atomic<int32_t> m_logicType;
    int32_t m_clientState;
    int64_t m_backgroundSince;
    LogicTimer m_globalTimer;
};

} // namespace kv
