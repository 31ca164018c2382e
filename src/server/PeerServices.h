#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

class AllianceHeaderEntry;
class AvatarRankingEntry;
class LogicServerCommand;
class PeerConnection;
class PeerReplays;
class GamePeer;
class VisitedHomeDataMessage;

// One generated clan of the peer's world.
struct PeerClan {
    int32_t idLow = 0;
    std::string name;
    int32_t badge = 0;
    int32_t score = 0;
    std::vector<std::string> members;
    // 1 open, 2 closed (joined on request).
    int32_t type = 1;
    int32_t requiredScore = 0;
    // Position in the loaded regions (their code goes out).
    int32_t regionIndex = 0;
    int32_t donations = 0;
};

// A clan mail a member sent, for the members' inboxes.
struct PeerClanMail {
    int32_t clanHigh = 0;
    int32_t clanLow = 0;
    std::string clanName;
    int32_t badge = 0;
    int32_t senderLow = 0;
    std::string senderName;
    std::string text;
};

// The peer's answers to the client services: clan search and data, chat
// echoed into the clan stream, the global player ranking, and purchase
// validation. Its world (clans with members, ranked players) comes from a
// seed, so a test knows what to expect. Handlers run on the peer's reader
// threads; the world is read-only after construction.
class PeerServices {
public:
    static constexpr int32_t CLAN_COUNT = 100;
    static constexpr int32_t RANKED_PLAYERS = 200;
    static constexpr int32_t MAX_SEARCH_RESULTS = 64;
    static constexpr int32_t RANKING_TIMER_SECONDS = 3600;
    static constexpr int32_t LOCAL_RANKED_PLAYERS = 50;
    static constexpr int32_t RANKED_CLANS = 200;
    static constexpr int32_t LOCAL_RANKED_CLANS = 30;

    // The clan stream entry of a friendly battle a player posted: the message
    // type's payload (AllianceStreamEntryMessage), its id this + the player's
    // low id; the poster sees itself as "You", its clan mates by name.
    static constexpr int32_t CLAN_CHALLENGE_ENTRY_BASE = 60000;
    static std::vector<uint8_t> challengePostedPayload(int32_t accountLow, const std::string& text, int32_t* version,
                                                       const std::string& senderName = "You");
    // The same entry once the built-in AI (or a clan mate) took it, its
    // opponent named, and its removal when the player withdrew it
    // (AllianceStreamEntryRemovedMessage).
    static constexpr const char* CHALLENGE_TAKER_NAME = "Korvane AI";
    static std::vector<uint8_t> challengeTakenPayload(int32_t accountLow, const std::string& text, int32_t takerLow,
                                                      int32_t* version,
                                                      const std::string& takerName = CHALLENGE_TAKER_NAME,
                                                      const std::string& senderName = "You");
    static std::vector<uint8_t> challengeRemovedPayload(int32_t accountLow, int32_t* type, int32_t* version);
    // The clan stream entry of a replay a player shared (own battle or TV).
    // Clan mates' donations to a card request: two donors, the first twice
    // (AvatarStreamMessage); the donors and their cards below.
    static constexpr int32_t SAMPLE_DONATIONS[3][2] = {{99901, 2}, {99903, 3}, {99901, 1}};
    static std::vector<uint8_t> donationsPayload(int32_t card, int32_t* version);
    // The player's inbox, the answer to AskForAvatarStreamMessage
    // (AvatarStreamMessage): a clan kick-out, a clan mail and a system
    // message, the newest last; ids fixed per player, so a second answer
    // lists nothing twice.
    static constexpr int32_t INBOX_AGES[3] = {2 * 24 * 3600, 3 * 3600, 10 * 60};
    static constexpr int32_t INBOX_ENTRY_BASE = 90000;
    static std::vector<uint8_t> inboxPayload(int32_t accountLow, int32_t* version);
    static std::vector<uint8_t> replaySharedPayload(int32_t accountLow, int32_t replayLow, const std::string& text,
                                                    int32_t* version);

    PeerServices(GamePeer& peer, uint32_t seed);

    const std::vector<PeerClan>& clans() const { return m_clans; }
    static constexpr int32_t JOIN_FAILED_UNKNOWN_CLAN = 1;
    // Facebook ids "fb-<n>" (n from 1) name the ranked players that play;
    // their list goes out with this friend-list kind.
    static constexpr int32_t FACEBOOK_FRIEND_LIST_KIND = 1;
    static constexpr int32_t FACEBOOK_BOUND = 1;
    // Opening the inbox lists these items (title, body) and leaves none unread.
    static constexpr const char* INBOX_ITEMS[2][2] = {{"Welcome to Korvane", "Your first chest is waiting."},
                                                      {"Season news", "A new arena opens soon."}};
    // A join answers with this many stream entries: chat, a membership event, chat.
    static constexpr size_t JOIN_STREAM_ENTRIES = 3;
    static constexpr int32_t JOIN_EVENT_KIND = 3;

    // Store products the validation accepts, with the gems a purchase adds.
    void addKnownProduct(const std::string& productId, int32_t diamonds = 0);
    // Gem packs of the content pack's package table (pack slot 4, open):
    // each a known product with its gems. Returns how many were added.
    int32_t loadProducts();
    std::map<std::string, int32_t> knownProducts();
    // Transactions processed so far (a replay of one is refused).
    std::vector<std::string> processedTransactions();

    // Applies a server command to the saved account of the connection's
    // player before the game's home receives the same command, so what the
    // server grants survives the next home. Set before the peer starts.
    // Ids of the server commands this server sends, one sequence for all.
    int32_t nextServerCommandId() { return ++m_serverCommandIds; }

    using AccountCommandHook = std::function<void(PeerConnection& link, LogicServerCommand& command)>;
    void setAccountCommandHook(AccountCommandHook hook) { m_accountCommand = std::move(hook); }
    // After a server command that bought a chest: the claim that opens it
    // (a server command payload, already run on the saved home), or nothing.
    using PurchasedChestHook = std::function<std::vector<uint8_t>(PeerConnection& link)>;
    void setPurchasedChestHook(PurchasedChestHook hook) { m_purchasedChest = std::move(hook); }

    // The sample clan a fixture account may stand in: four members of roles
    // 1-4 beside the player, a clan chest, and a stream (chat, a card
    // request, a stranger's join request) sent at its first data request.
    static constexpr int32_t SAMPLE_CLAN_ID = 999;
    // A full clan: the named members and the player, the rest plain members
    // with ids from SAMPLE_FILLER_FIRST_ID ("Keeper 1", ...).
    static constexpr int32_t SAMPLE_CLAN_MEMBERS = 50;
    static constexpr int32_t SAMPLE_FILLER_FIRST_ID = 99800;
    static constexpr const char* SAMPLE_CLAN_NAME = "Keepers of Korvane";
    static constexpr int32_t SAMPLE_CLAN_BADGE = 7;
    static constexpr int32_t SAMPLE_CLAN_SCORE = 23456;
    static constexpr int32_t SAMPLE_CHEST_POINTS = 40;
    static constexpr int32_t SAMPLE_CHEST_SECONDS = 2 * 24 * 3600;
    static constexpr int32_t SAMPLE_REQUESTED_CARD = 0;
    static constexpr int32_t SAMPLE_JOIN_REQUEST_ID = 99950;
    static constexpr int32_t SAMPLE_CARD_REQUEST_ID = 99951;
    // The player of a connection: account low id and avatar name; false
    // when the connection has logged no one in.
    // A battle of a sample clan member ended with crowns: the clan chest's
    // refresh to send (the chest's points and the player's crowns in it).
    std::vector<uint8_t> sampleChestRefresh(int32_t accountLow, int32_t crowns, int32_t* type, int32_t* version);
    // The sample clan's stream also shares the first of these recordings
    // and a friendly battle's result with its replay (borrowed; set before
    // the peer starts).
    static constexpr int32_t SAMPLE_REPLAY_ENTRY_ID = 99960;
    static constexpr int32_t SAMPLE_RESULT_ENTRY_ID = 99961;
    // ... and, oldest, the first two-against-two recording, when there is one.
    static constexpr int32_t SAMPLE_TEAM_REPLAY_ENTRY_ID = 99962;
    static constexpr const char* SAMPLE_RIVAL_NAME = "Rex Rival";
    static constexpr const char* SAMPLE_RIVAL_PARTNER_NAME = "Rue Rival";
    static constexpr const char* SAMPLE_RIVAL_CLAN = "Night Owls";
    void setReplays(PeerReplays* replays) { m_replays = replays; }
    // A sample clan member's name and role by low id; false for others.
    static bool sampleMember(int32_t idLow, std::string& name, int32_t& role);
    // The member's role now (after accepted changes); 0 for others and for
    // members kicked out.
    int32_t sampleRole(int32_t idLow);
    // A kick of a sample clan member by a player of actorRole: true (and
    // the member leaves the clan for this run) when that role may kick the
    // member's; the client's own checks are only what it shows.
    bool kickSampleMember(int32_t actorRole, int32_t memberHigh, int32_t memberLow);
    using PlayerLookup = std::function<bool(PeerConnection& link, int32_t& idLow, std::string& name)>;
    void setPlayerLookup(PlayerLookup lookup) { m_playerLookup = std::move(lookup); }
    // Where the requests it ignores are told, one line each.
    void setLog(std::function<void(const std::string& line)> log) { m_log = std::move(log); }
    // The visit answer for the connection's own player, from its saved home
    // (avatar and current deck); false when no home reads.
    using OwnProfileLookup = std::function<bool(PeerConnection& link, VisitedHomeDataMessage& reply)>;
    void setOwnProfileLookup(OwnProfileLookup lookup) { m_ownProfileLookup = std::move(lookup); }
    // The clan role the connection's player has in the sample clan as its
    // saved home says; 0 for no one logged in; -1 for a home outside the
    // sample clan, which sees it as its co-leader (as when unset).
    using RoleLookup = std::function<int32_t(PeerConnection& link)>;
    void setRoleLookup(RoleLookup lookup) { m_roleLookup = std::move(lookup); }
    // The other players here whose homes are in the sample clan (low id and
    // name): members of it beside the seeded ones.
    using ClanMatesLookup = std::function<std::vector<std::pair<int32_t, std::string>>(PeerConnection& link)>;
    void setClanMatesLookup(ClanMatesLookup lookup) { m_clanMatesLookup = std::move(lookup); }
    // Role changes refused this run.
    int32_t roleChangesRefused() const { return m_roleChangesRefused.load(); }

    // A Facebook id bound to another account: that account as the answer
    // names it, with a pass token that logs in as it.
    struct BoundOwner {
        int32_t idLow = 0;
        std::string passToken;
        std::string name;
        int32_t score = 0;
        std::string clanName;
    };
    using BoundOwnerLookup = std::function<bool(int32_t idLow, BoundOwner& owner)>;
    void setBoundOwnerLookup(BoundOwnerLookup lookup) { m_boundOwnerLookup = std::move(lookup); }
    // The account a Facebook id is bound to (0: none).
    int32_t facebookOwner(const std::string& facebookId);
    // A Facebook id bound to an account (a sample's, or a conflict resolved
    // in favour of it); saved like every binding.
    void bindFacebookId(const std::string& facebookId, int32_t idLow);
    // The bindings kept from earlier runs, and where each change goes (called
    // outside the services' lock with the whole list).
    using FacebookBindingsSaver = std::function<void(const std::map<std::string, int32_t>& bindings)>;
    void setFacebookBindings(std::map<std::string, int32_t> bindings, FacebookBindingsSaver saver);

    // A member the player kicked leaves the sample clan for this run.
    void kickSampleMember(int32_t idLow);
    // A clan as the lists show it.
    static std::unique_ptr<AllianceHeaderEntry> listHeader(const PeerClan& clan);
    // A clan's region code: its position in the loaded regions (0: none).
    static int32_t regionCode(int32_t regionIndex);
    // The member values the clan screens read: role, donations, trophies,
    // rank, previous rank, gears and their timer, and the online flag.
    struct MemberValues {
        int32_t role = 1;
        int32_t donations = 0;
        int32_t trophies = 0;
        int32_t rank = 0;
        int32_t previousRank = 0;
        int32_t gears = 0;
        int32_t gearsTimer = 0;
        bool online = false;
    };
    // Member m of n of a generated clan (ranked by trophies, leader first).
    static MemberValues generatedMember(int32_t m, int32_t n);

    // Clans players found here: ids from this one on, this run only. A
    // creation is refused with CLAN_NAME_TAKEN when a clan already has the
    // name, with CLAN_NOT_CREATED for a name under 3 bytes or gold short of
    // the cost.
    static constexpr int32_t FIRST_FOUNDED_CLAN_ID = 5000;
    static constexpr int32_t CLAN_NAME_TAKEN = 1;
    static constexpr int32_t CLAN_NOT_CREATED = 2;
    struct FoundedClan {
        int32_t idLow = 0;
        std::string name;
        std::string description;
        int32_t badge = 0;
        int32_t clanType = 1;
        int32_t requiredScore = 0;
        int32_t location = 0;
        int32_t leaderLow = 0;
        std::string leaderName;
    };
    // The gold of the connection's player; false when no one is logged in.
    using GoldLookup = std::function<bool(PeerConnection& link, int32_t& gold)>;
    void setGoldLookup(GoldLookup lookup) { m_goldLookup = std::move(lookup); }
    // The current special offer's shop item of the connection's player (its
    // saved home's, never the client's word); false when there is none.
    using OfferLookup = std::function<bool(PeerConnection& link, int32_t& shopItemId)>;
    void setOfferLookup(OfferLookup lookup) { m_offerLookup = std::move(lookup); }
    std::vector<FoundedClan> foundedClans();
    // The sample clan's settings as its leaders last saved them this run
    // (description, badge, type, required trophies, region code).
    struct ClanSettings {
        std::string description = "The local server's sample clan";
        int32_t badge = SAMPLE_CLAN_BADGE;
        int32_t type = 1;
        int32_t requiredScore = 0;
        int32_t location = 0;
    };
    ClanSettings sampleSettings();
    // A clan mail as it reaches each member's inbox (AvatarStreamMessage with
    // one mail entry, the sender named).
    static std::vector<uint8_t> clanMailPayload(const PeerClanMail& mail, int32_t entryLow, int32_t* version);

    // A seeded friend (a sample clan member, a friend by the clan) challenges
    // the connection's player to a friendly battle: the avatar stream entry,
    // its id FRIEND_CHALLENGE_ENTRY_BASE + the friend's low id.
    static constexpr int32_t FRIEND_CHALLENGE_ENTRY_BASE = 70000;
    bool sendFriendChallenge(PeerConnection& link, int32_t friendLow, const std::string& message);
    // The avatar stream message of one friendly challenge (entry id, the
    // challenger's low id and name, the message).
    static std::vector<uint8_t> friendChallengePayload(int32_t entryLow, int32_t challengerLow, const std::string& name,
                                                       const std::string& message, int32_t* type, int32_t* version);
    // Friendly challenges the players accepted this run.
    int32_t friendlyAccepts() const { return m_friendlyAccepts.load(); }
    // The friend (a sample clan member) who challenges on the first look
    // at the sample clan's data when that is on, and the challenge's text.
    static constexpr int32_t CHALLENGING_FRIEND = 99902;
    static constexpr const char* FRIEND_CHALLENGE_TEXT = "Up for a friendly?";
    void setFriendChallenges(bool on) { m_friendChallenges = on; }
    // An accepted challenge's battle (after a seeded friend's acceptance is
    // answered); a challenge of another player (not a seeded friend) is
    // handed over unanswered: (link, challenger, challenge entry).
    using FriendlyAcceptHook = std::function<void(PeerConnection& link)>;
    using PlayerChallengeHook =
        std::function<void(PeerConnection& link, const LogicLong& challenger, const LogicLong& entry)>;
    void setPlayerChallengeAcceptHook(PlayerChallengeHook hook) { m_playerChallengeAccept = std::move(hook); }
    void setFriendlyAcceptHook(FriendlyAcceptHook hook) { m_friendlyAccept = std::move(hook); }
    // The player asked which of its Facebook friends play: their ranks, after
    // the answer went out.
    using FriendsAskedHook = std::function<void(PeerConnection& link, const std::vector<int32_t>& ranks)>;
    void setFacebookFriendsAskedHook(FriendsAskedHook hook) { m_friendsAsked = std::move(hook); }

private:
    void install(GamePeer& peer);
    void installSampleClan(GamePeer& peer);
    void installClanForms(GamePeer& peer);
    void installFriendlyChallenges(GamePeer& peer);
    void createClan(PeerConnection& link, FoundedClan clan);
    void sendFoundedClan(PeerConnection& link, const FoundedClan& clan);
    bool sendFoundedClanById(PeerConnection& link, int32_t idLow);
    // Leave, join requests and kicks of the clans of the peer's world.
    void installClanManagement(GamePeer& peer);
    // Local players, global and local clans (the region's are the clans of
    // even seed order with the sample clan among them).
    void installRankings(GamePeer& peer);
    void fillRankedPlayer(AvatarRankingEntry& entry, int32_t rank) const;
    std::vector<PeerClan> rankedClans(bool local) const;
    void sendSampleClan(PeerConnection& link);
    void sendSampleStream(PeerConnection& link);
    void joinSampleClan(PeerConnection& link);
    bool lookUpPlayer(PeerConnection& link, int32_t& idLow, std::string& name);

    std::vector<PeerClan> m_clans;
    std::mutex m_mutex;
    std::map<std::string, int32_t> m_products;
    std::atomic<int32_t> m_serverCommandIds{0};
    std::set<std::string> m_processed;
    AccountCommandHook m_accountCommand;
    PurchasedChestHook m_purchasedChest;
    PlayerLookup m_playerLookup;
    std::function<void(const std::string&)> m_log;
    OwnProfileLookup m_ownProfileLookup;
    RoleLookup m_roleLookup;
    ClanMatesLookup m_clanMatesLookup;
    std::atomic<int32_t> m_roleChangesRefused{0};
    BoundOwnerLookup m_boundOwnerLookup;
    // Facebook ids and the account each is bound to (this run).
    std::map<std::string, int32_t> m_facebookOwners;
    FacebookBindingsSaver m_facebookSaver;
    // Held from the copy to the write: saves land in the order of changes.
    std::mutex m_facebookSaveMutex;
    void saveFacebookOwners();
    // Connections that have had the sample clan's stream.
    std::set<int32_t> m_sampleStreamSent;
    std::map<int32_t, int32_t> m_sampleDonations;
    std::map<int32_t, int32_t> m_sampleRoles;
    std::map<int32_t, int32_t> m_sampleCrowns;
    // Sample clan members kicked (by low id) and the clan each connection
    // joined this run.
    std::set<int32_t> m_sampleKicked;
    // Players (by low id) who opened their inbox this run.
    std::set<int32_t> m_inboxOpened;
    std::map<int32_t, int32_t> m_joinedClan;
    int32_t m_sampleChestPoints = SAMPLE_CHEST_POINTS;
    std::atomic<int32_t> m_chatLines{0};
    PeerReplays* m_replays = nullptr;
    GoldLookup m_goldLookup;
    OfferLookup m_offerLookup;
    // Store products that buy the current offer: the starter pack (1) or a
    // special offer pack (2).
    std::map<std::string, int32_t> m_packProducts;
    std::atomic<int32_t> m_friendlyAccepts{0};
    bool m_friendChallenges = false;
    // Connections a friend has challenged.
    std::set<int32_t> m_friendChallenged;
    FriendlyAcceptHook m_friendlyAccept;
    PlayerChallengeHook m_playerChallengeAccept;
    FriendsAskedHook m_friendsAsked;
    std::map<int32_t, FoundedClan> m_foundedClans;
    // Null until a leader of the sample clan saves its settings.
    std::unique_ptr<ClanSettings> m_sampleSettings;
    // A settings change of the connection's clan, kept where its player may
    // make it (a founded clan's leader, the sample clan's co-leader); false
    // when the player's clan is none of those.
    bool storeClanSettings(PeerConnection& link, const ClanSettings& settings);
};
