#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/AccountStore.h"
#include "protocol/transport/TransportSettings.h"

class PeerConnection;
class PeerReplays;
class PeerServices;
struct PeerClanMail;
struct PeerFrame;
class LogicCommand;
class LogicLong;
class LogicGameHome;
class LogicServerCommand;
class GamePeer;
class SocialStandIn;
namespace Json {
class Value;
}
namespace localweb {
class LocalWebServer;
}

// The game's local server: accounts kept between runs (AccountStore), the
// home from the sample rules, home turns and commands run as the shared
// rules run them, matchmaking (two waiting players against each other, else
// the built-in AI), the battle simulated here with heartbeats every 15
// ticks, the clients' checksums checked against ours, the result and
// rewards applied to each player's home and the next home sent. The static
// rules and the battle data must be loaded before start().
class LocalServer {
public:
    static constexpr int32_t HEARTBEAT_INTERVAL = 15;
    static constexpr int32_t COMMAND_DELAY = 30;
    // Accelerated battles run at most this far past the tick gate.
    static constexpr int32_t GATE_LEAD = 15;
    // The account that plays the built-in AI's side.
    static constexpr int32_t COMPUTER_ACCOUNT = 0x7fff0000;
    static constexpr int32_t REFUSED_LOGIN_CODE = 3;
    // Reasons of a refused name change: a name not allowed here (refused
    // list, empty, too long), one another account has.
    static constexpr int32_t NAME_REFUSED = 0;
    static constexpr int32_t NAME_IN_USE = 1;

    struct Options {
        std::string host = "127.0.0.1";
        // 0: an ephemeral port. A port in use falls back to an ephemeral one.
        int32_t port = 0;
        // Empty: AccountStore::defaultFolder().
        std::string dataFolder;
        // Battle k of this run (counted from 0) plays seed + k; 0: every
        // battle a new seed from the count kept with the accounts. Set, the
        // chests it opens draw from it too (not from the home's tick).
        int32_t seed = 0;
        // 0: a battle ends by its own rules; else also at this tick.
        int32_t battleTicks = 0;
        // How long a player waits for another before the AI takes the seat.
        int32_t opponentWaitMilliseconds = 2000;
        // How long a friendly battle posted to the clan stands open (the
        // player may withdraw it) before the AI takes it.
        int32_t challengeWaitMilliseconds = 0;
        // How long a direct friendly challenge to a friend waits for its
        // answer before it expires (its sender is told).
        int32_t friendlyExpiryMilliseconds = 60000;
        // How long the challenge of the seeded friend that withdraws its
        // challenges stands before it does.
        int32_t seededWithdrawMilliseconds = 5000;
        // Every stored replay is sent with data that cannot be read (what a
        // client does with a damaged recording).
        bool damagedReplays = false;
        // Every stored replay is sent ending early: 1 its packed bytes cut
        // in half, 2 the first half of its recording packed (0: whole).
        int32_t cutReplays = 0;
        // The video feed the HTTP side serves: "disabled", "enabled", "new"
        // (a page version) or "broken".
        std::string videoFeed = "disabled";
        // No 60 Hz pacing: ticks as fast as they compute (held by the gate).
        bool accelerated = false;
        // New accounts start past the tutorial, named "Player N" (its battles,
        // menus and the name entry are behind them): what the flows straight
        // to matchmaking play.
        bool newPlayersPastTutorial = false;
        // Players' debug commands (cheats) run on their homes; off, they are
        // dropped as a real server drops them. Only builds that decode them
        // (debug commands on) can run them.
        bool cheats = false;
        std::string contentUrl = "http://content.invalid";
        // A content pack file to serve over HTTP on a loopback port beside
        // the game port (the login replies then name it as the content
        // address, so the client's content check passes).
        std::string contentPackPath;
        // Content files served beside the pack under "/content/" (the story
        // scroll files), read from this folder when the pack is served.
        std::string contentFolder;
        // Names a player may not take (compared without letter case).
        std::vector<std::string> refusedNames = {"admin", "moderator", "support", "korvane"};
        // A sample clan friend challenges each player to a friendly battle
        // right after the player's first look at the sample clan's data (the
        // player then knows the friend).
        bool friendChallenges = false;
        // A league season that has ended: every login runs its result on
        // the saved home and sends it after the home (the command itself
        // applies a season once). Id 0: no season ended.
        struct SeasonResult {
            int32_t id = 0;
            int32_t score = 0;
            int32_t rank = 0;
            int32_t prestigeGain = 0;
        };
        SeasonResult endedSeason;
        // The date (seconds since 1970) the shop's clock starts at in place
        // of the system clock's, running on from there: a run's deals then
        // stay the same on any day (a run that starts near midnight sees the
        // day end). 0: the system clock.
        int64_t shopDate = 0;
        // The shop's clock itself (seconds since 1970), read in place of the
        // above when set: a test that steps over midnight.
        std::function<int64_t()> shopClock;
        std::function<void(const std::string& line)> log;
    };

    // What the server saw of one battle, for tests and the log.
    struct BattleReport {
        int32_t id = 0;
        int32_t seed = 0;
        bool againstComputer = false;
        int32_t ticks = 0;
        int32_t crowns[2] = {0, 0};
        int32_t checksumsCompared = 0;
        int32_t checksumMismatches = 0;
        int32_t commandsRun = 0;
        int32_t commandsRefused = 0;
        // States a client asked for again mid-battle: each a client that
        // left the battle it shares with us.
        int32_t statesResent = 0;
        // A friendly battle: no trophies, chest, gold or battle counts.
        bool friendly = false;
    };

    explicit LocalServer(const Options& options, const TransportSettings& settings = TransportSettings());
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    // Listens (another ephemeral port when the asked one is taken) and
    // starts the worker; false with the reason when nothing could be had.
    bool start(std::string& error);
    // Closes every connection, finishes the worker, saves every account.
    void stop();
    int32_t getPort() const;
    // The content version this server tells at login (read at start).
    int32_t contentVersion() const { return m_contentVersion; }
    const std::string& getHost() const { return m_options.host; }
    // True when the asked port was taken and another one is used.
    bool portFellBack() const { return m_portFellBack; }

    // Accelerated battles advance while their tick is below gate() +
    // GATE_LEAD (the client's own battle tick; an in-process client); a
    // negative gate (no battle on the client yet) counts as 0. Called on the
    // server's worker thread.
    void setTickGate(std::function<int32_t()> gate);
    // Battle commands read from clients so far (taken or refused): with an
    // in-process client, what is still on its way.
    int32_t commandsReceived() const { return m_commandsReceived.load(); }
    // Home turns that carried commands, handled and saved so far.
    int32_t homeTurnsSaved() const { return m_homeTurnsSaved.load(); }

    std::vector<BattleReport> battleReports();
    int32_t battlesRunning();
    int32_t accountsCreated() const { return m_accountsCreated.load(); }
    // Passes the worker has made: it runs when a frame came, a connection
    // closed or a timer of its (a tick, a wait) fell due, so an idle server
    // makes none.
    int64_t workerPasses() const { return m_workerPasses.load(); }
    bool waitForBattleReports(size_t count, std::chrono::milliseconds timeout);

    GamePeer& peer() { return *m_peer; }
    PeerServices& services() { return *m_services; }
    PeerReplays& replays() { return *m_replays; }

    // Device link: a code for the account (shown on its device), which
    // another logged-in player enters to receive the account with a new pass
    // token (the old one stops working). Empty when the disk refused.
    std::string issueLinkCode(int32_t idHigh, int32_t idLow);
    // The link's error answers: an unknown, expired or own code; a failure
    // of this server (the client asks to try later).
    static constexpr int32_t LINK_WRONG_CODE = 1;
    static constexpr int32_t LINK_OWN_ACCOUNT = 2;
    static constexpr int32_t LINK_TRY_LATER = 4;
    // The content address the login replies name.
    const std::string& getContentUrl() const { return m_options.contentUrl; }

private:
    struct Account;
    struct Player;
    struct Room;
    struct Outgoing {
        std::shared_ptr<PeerConnection> connection;
        int32_t type;
        int32_t version;
        std::vector<uint8_t> payload;
        bool close = false;
    };

    void install();
    void serveContentFolder();
    // The web API's user check (a body of the client's): a conflict when the
    // provider id is bound to an account other than the asking one.
    std::string answerUserCheck(const std::string& body);
    // The resolve of a conflict this account was told of: the Facebook id
    // moves to it. Nothing of the body but its proof is trusted.
    std::string answerUserResolve(const std::string& body);
    // The asking account (its pass token checked) and the parsed body; false
    // for anything else.
    bool readUserRequest(const std::string& body, Json::Value& request, int32_t& idLow);
    // The local social network: sign-in, friends, pictures.
    void installSocialStandIn();
    void onLogin(PeerConnection& connection, const PeerFrame& frame);
    // The player's home takes the TV version its client asks the list with.
    void onTvAsked(int32_t connection, int32_t major, int32_t build, int32_t content);
    // A server command the peer's services send, applied to the saved home.
    void applyToAccount(PeerConnection& connection, LogicServerCommand& command);
    void onTurn(PeerConnection& connection, const PeerFrame& frame, bool homeLogicStopped);
    void onSectorCommand(PeerConnection& connection, const PeerFrame& frame);
    void onStateRequest(PeerConnection& connection);
    void onGoHome(PeerConnection& connection);
    void onCancelMatchmake(PeerConnection& connection);
    void onCancelChallenge(PeerConnection& connection);
    // A clan mate takes a friendly battle posted in the clan stream.
    void onAcceptClanChallenge(PeerConnection& connection, const PeerFrame& frame);
    // The answers to a direct challenge: the challenged player declines it
    // (or does not know the challenger), the challenger withdraws it.
    void onChallengeAnswer(PeerConnection& connection, const LogicLong& challenger, const LogicLong& entry,
                           int32_t reason);
    void onCancelFriendly(PeerConnection& connection);
    void onChangeName(PeerConnection& connection, const PeerFrame& frame);
    void onLinkCode(PeerConnection& connection, const PeerFrame& frame);
    void onLinkConfirm(PeerConnection& connection, const PeerFrame& frame);
    // With m_mutex held.
    void sendLinkErrorLocked(Player& player, int32_t error);
    // A frame of a logged-in player: handle runs with m_mutex held and the
    // player's log name; the answers go out after.
    void onPlayerFrame(PeerConnection& connection, const std::function<void(Player&, const std::string&)>& handle);
    // With m_mutex held: NAME_REFUSED, NAME_IN_USE, or -1 when the account may take the name.
    int32_t nameRefusalLocked(int32_t accountLow, const std::string& name);
    // With m_mutex held: runs the command on the saved home and saves it; false when it failed.
    bool applyToAccountLocked(Account& account, LogicServerCommand& command);
    // With m_mutex held: the ended season's result, run on the saved home
    // and sent to the player.
    void sendSeasonEndLocked(Player& player);
    // With m_mutex held: the next home is the whole saved one.
    void forgetRewardsLocked(Account& account);
    // Seconds since 1970 the shop's days follow.
    int64_t shopClockLocked() const;
    // Deals a player on the home the next shop day once the day ended.
    void dealShopDayLocked(Player& player);
    void openCollectedChest(Account& account, LogicGameHome& home, const LogicCommand& collected,
                            std::vector<std::vector<uint8_t>>& claims);
    void onBattleEvent(PeerConnection& connection, const PeerFrame& frame);
    void workerLoop();
    // With m_mutex held: the worker's next pass comes at the latest then.
    void dueAtLocked(std::chrono::steady_clock::time_point due);
    // With m_mutex held.
    void matchmakeLocked(std::chrono::steady_clock::time_point now);
    // Posted friendly battles whose wait is over go to the built-in AI,
    // unless a clan mate is here to take them.
    void takeChallengesLocked(std::chrono::steady_clock::time_point now);
    // The other players at home in the player's clan (none outside a clan).
    std::vector<std::shared_ptr<Player>> clanMatesLocked(const Player& player);
    // A direct challenge to a friend: delivered to a player here, answered
    // by a seeded friend, or failed with its reason.
    void challengeDirectLocked(const std::shared_ptr<Player>& player, const LogicLong& target,
                               const std::string& text);
    // The player's open direct challenge ends: its sender is told the reason
    // (none: -1), the challenged player's stream loses it.
    void endDirectChallengeLocked(Player& challenger, int32_t reason);
    void sendFriendlyFailureLocked(Player& player, int32_t reason, const LogicLong& first, const LogicLong& second);
    // Direct challenges whose answer did not come in time, and seeded
    // friends' challenges their friend withdraws.
    void expireChallengesLocked(std::chrono::steady_clock::time_point now);
    // The player named these Facebook friends: the challenging ones challenge.
    void onFacebookFriendsAsked(PeerConnection& connection, const std::vector<int32_t>& ranks);
    // The player's stream loses a seeded friend's challenge.
    void removeSeededChallengeLocked(Player& player, int32_t friendLow);
    void startRoomLocked(std::shared_ptr<Player> a, std::shared_ptr<Player> b, bool friendly = false);
    // A friendly challenge the connection's player accepted: the battle
    // against the challenger, or the built-in AI in a seeded friend's place.
    void startFriendlyBattle(PeerConnection& connection);
    // Another player's challenge the connection's player accepted: both
    // are told, and the battle between them starts.
    void acceptPlayerChallenge(PeerConnection& connection, const LogicLong& challenger, const LogicLong& entry);
    // With m_mutex held: the connected player of an account; its avatar's name.
    std::shared_ptr<Player> playerOfAccountLocked(int32_t idLow);
    static std::string nameOfLocked(const Account& account);
    bool stepRoomLocked(Room& room, std::chrono::steady_clock::time_point now);
    void finishRoomLocked(Room& room, int32_t forfeitSide);
    // The finished battle goes into its players' battle logs (with the
    // trophy change each side's log shows).
    void logPlayedBattleLocked(Room& room, const int32_t changes[2]);
    void dropClosedLocked();
    void sendStateLocked(Room& room, Player& player);
    void sendHomeLocked(Player& player);
    void queue(const std::shared_ptr<PeerConnection>& connection, int32_t type, int32_t version,
               std::vector<uint8_t> payload);
    void flush();
    std::shared_ptr<Player> playerOf(PeerConnection& connection);
    // m_mutex for a frame's handler, ahead of the worker's next slice.
    std::unique_lock<std::mutex> lockForFrame();
    void say(const std::string& line) const;
    // With m_mutex held: the mail into the inbox of every member online.
    void deliverClanMailLocked(const PeerClanMail& mail);
    int32_t m_clanMails = 0;

    Options m_options;
    // Where the shop's clock started from a fixed date.
    std::chrono::steady_clock::time_point m_shopClockStart = std::chrono::steady_clock::now();
    int32_t m_contentVersion = 0;  // of the rules played here, told at login
    std::unique_ptr<GamePeer> m_peer;
    std::unique_ptr<AccountStore> m_store;
    std::unique_ptr<localweb::LocalWebServer> m_web;
    std::unique_ptr<SocialStandIn> m_social;
    // The Facebook id each account was last told is bound elsewhere: what
    // its resolve may take over.
    std::mutex m_conflictMutex;
    std::map<int32_t, std::string> m_toldConflicts;
    std::unique_ptr<PeerServices> m_services;
    std::unique_ptr<PeerReplays> m_replays;
    bool m_portFellBack = false;

    std::mutex m_mutex;
    std::atomic<int32_t> m_framesWaiting{0};
    std::condition_variable m_changed;
    // With m_mutex: something came for the worker since its pass began; the
    // earliest time a pass has work without it.
    bool m_workerCalled = false;
    std::chrono::steady_clock::time_point m_workerDue = std::chrono::steady_clock::time_point::max();
    std::atomic<int64_t> m_workerPasses{0};
    std::map<int32_t, std::shared_ptr<Player>> m_players; // by connection index
    std::vector<std::shared_ptr<Room>> m_rooms;
    std::vector<BattleReport> m_reports;
    std::vector<Outgoing> m_outbox;
    std::mutex m_sendMutex;
    int32_t m_nextBattle = 0;
    std::atomic<int32_t> m_commandsReceived{0};
    std::atomic<int32_t> m_homeTurnsSaved{0};
    int32_t m_firstBattle = 0;
    int32_t m_highestAccount = 0;
    std::atomic<int32_t> m_accountsCreated{0};
    std::function<int32_t()> m_gate;
    // Every account's name (letter case folded) and its account, read from
    // the saves at the first name change.
    std::map<std::string, int32_t> m_names;
    bool m_namesRead = false;
    // Pass tokens handed out for another's login (a bound Facebook id): the
    // first login with one makes it the account's token.
    std::map<int32_t, std::vector<uint8_t>> m_offeredTokens;

    std::atomic<bool> m_running{false};
    std::thread m_worker;
};
