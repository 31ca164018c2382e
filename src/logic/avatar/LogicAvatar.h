#pragma once

#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "logic/LogicArrayList.h"

#include <cstdint>

class ByteStream;
class ChecksumEncoder;
class LogicAvatarChangeListener;
class LogicRealtimeListener;

// The player's profile in the shared rules: ids and name, diamonds, seven
// lists of counted commodities, experience, score, clan and season results.
// Every change is reported to the owned change listener. Only
// LogicClientAvatar is ever created; the virtual operations here answer 0.
class LogicAvatar {
public:
    static constexpr int32_t COMMODITY_TYPE_COUNT = 7;
    // Entries one list may hold; the wire decoder refuses more, so nothing
    // beyond it is ever stored.
    static constexpr int32_t MAX_COMMODITY_ENTRIES = 1024;
    static constexpr int32_t MAX_NAME_BYTES = 200;
    static constexpr int32_t MAX_ALLIANCE_NAME_BYTES = 900000;
    static constexpr int32_t RESOURCE_CAP = 5000000;

    // Data ids of class 5.
    static constexpr int32_t GOLD = 5000001;
    static constexpr int32_t FREE_GOLD = 5000002;
    static constexpr int32_t DAILY_WIN_REWARDS = 5000004;
    static constexpr int32_t CHEST_COUNT = 5000005;
    static constexpr int32_t CROWN_COUNT = 5000006;
    static constexpr int32_t MAX_SCORE = 5000011;
    static constexpr int32_t MAX_SPELLS_FOUND = 5000012;
    static constexpr int32_t THREE_CROWN_WINS = 5000013;
    static constexpr int32_t DONATIONS_PER_WEEK = 5000014;
    static constexpr int32_t TOTAL_DONATIONS = 5000015;
    static constexpr int32_t MAX_SPELL_COUNT = 5000016;
    static constexpr int32_t LAST_TOURNAMENT_ID = 5000017;
    static constexpr int32_t CHEST_BAG_LOW = 5000020;
    static constexpr int32_t CHEST_BAG_HIGH = 5000021;
    static constexpr int32_t CHEST_LOOP = 5000022;
    static constexpr int32_t SEASON_BEST_SCORE = 5000027;

    static constexpr int32_t TYPE_RESOURCES = 0;
    static constexpr int32_t TYPE_STATISTICS = 4;
    static constexpr int32_t TYPE_PENDING_SPELLS = 5;

    LogicAvatar();
    virtual ~LogicAvatar();
    LogicAvatar(const LogicAvatar&) = delete;
    LogicAvatar& operator=(const LogicAvatar&) = delete;

    // Frees the lists (only destruction may follow) and resets the fields.
    virtual void destruct();
    // False when a byte stream could not store everything.
    virtual bool encode(ChecksumEncoder& encoder) const;
    // False on a read error; the avatar then stays as it was.
    virtual bool decode(ByteStream& stream);
    virtual void setLevel(LogicRealtimeListener* level);
    virtual bool isAccountIdUnset() const;
    virtual int32_t getFreeChestDataKind() const;
    virtual int32_t getFreeChestType() const;
    virtual int32_t getCrownChestDataKind() const;
    virtual int32_t getCrownChestType() const;
    virtual int32_t getBattleChestDataKind() const;
    virtual int32_t getRewardChestType() const;
    virtual int32_t drawBattleChestType(int32_t seed);
    virtual int32_t getChestArena() const;
    virtual int32_t getCrownCount() const;
    virtual void setCrownCount(int32_t count);
    virtual int32_t getArena() const;
    virtual void onExpLevelReached(int32_t level, int32_t detail);
    // Checksum of the wire form.
    virtual int32_t getChecksum() const;
    virtual void changeScore(int32_t delta);
    virtual void updateArena();

    // Identity.
    const LogicLong* getPlayerId() const { return &m_playerId; }
    const LogicLong* getAccountId() const { return &m_accountId; }
    const LogicLong* getAvatarId() const { return &m_avatarId; }
    void setPlayerId(const LogicLong& id) { m_playerId = id; }
    void setAccountId(const LogicLong& id) { m_accountId = id; }
    void setAvatarId(const LogicLong& id) { m_avatarId = id; }
    const String& getName() const { return m_name; }
    // False (nothing stored) for a name the wire decoder would refuse.
    bool setName(const String& name);
    bool isNameSetByUser() const { return m_nameSetByUser; }
    void setNameSetByUser(bool set) { m_nameSetByUser = set; }
    int32_t getNameChangeState() const { return m_nameChangeState; }
    void setNameChangeState(int32_t state) { m_nameChangeState = state; }
    LogicRealtimeListener* getLevel() const { return m_level; }

    // Takes ownership; a different held listener is destructed and deleted.
    void setChangeListener(LogicAvatarChangeListener* listener);
    LogicAvatarChangeListener* getChangeListener() const { return m_listener; }

    // Commodities. A type outside 0..6 is reported and touches nothing.
    int32_t getCommodityCount(int32_t type, int32_t dataId) const;
    void setCommodityCount(int32_t type, int32_t dataId, int32_t count);
    // Adds delta; returns the change that took effect.
    int32_t commodityCountChangeHelper(int32_t type, int32_t dataId, int32_t delta, int32_t source);
    // Entries of one list (0 for a bad type).
    int32_t getCommodityEntryCount(int32_t type) const;
    int32_t getResourceCount(int32_t dataId) const { return getCommodityCount(TYPE_RESOURCES, dataId); }
    bool hasEnoughResources(int32_t dataId, int32_t amount) const { return getResourceCount(dataId) >= amount; }
    int32_t getGold() const { return getResourceCount(GOLD); }
    int32_t getFreeGold() const { return getResourceCount(FREE_GOLD); }
    static constexpr int32_t getResourceCap() { return RESOURCE_CAP; }
    int32_t getDailyWinRewardCount() const { return getResourceCount(DAILY_WIN_REWARDS); }
    void setDailyWinRewardCount(int32_t count) { setCommodityCount(TYPE_RESOURCES, DAILY_WIN_REWARDS, count); }
    int32_t getMaxScore() const { return getCommodityCount(TYPE_STATISTICS, MAX_SCORE); }
    int32_t getSeasonBestScore() const { return getCommodityCount(TYPE_STATISTICS, SEASON_BEST_SCORE); }
    void setSeasonBestScore(int32_t score) { setCommodityCount(TYPE_STATISTICS, SEASON_BEST_SCORE, score); }
    int32_t getDonationsPerWeek() const { return getCommodityCount(TYPE_STATISTICS, DONATIONS_PER_WEEK); }
    int32_t getTotalDonations() const { return getCommodityCount(TYPE_STATISTICS, TOTAL_DONATIONS); }
    void setTotalDonations(int32_t count) { setCommodityCount(TYPE_STATISTICS, TOTAL_DONATIONS, count); }
    int32_t getLastTournamentId() const { return getCommodityCount(TYPE_STATISTICS, LAST_TOURNAMENT_ID); }
    void setLastTournamentId(int32_t id) { setCommodityCount(TYPE_STATISTICS, LAST_TOURNAMENT_ID, id); }

    // Gold: split into paid and free parts by the weights of its origin.
    void receiveGold(int32_t gold, int32_t paidWeight, int32_t freeWeight, int32_t source, int32_t detail1,
                     int32_t detail2, int32_t detail3);
    void addGold(int32_t gold, int32_t source, bool notify);

    // Diamonds.
    int32_t getDiamonds() const { return m_diamonds; }
    void setDiamonds(int32_t diamonds) { m_diamonds = diamonds; }
    int32_t getFreeDiamonds() const { return m_freeDiamonds; }
    void setFreeDiamonds(int32_t diamonds) { m_freeDiamonds = diamonds; }
    int32_t getDiamondsPurchased() const { return m_diamondsPurchased; }
    bool hasEnoughDiamonds(int32_t count) const { return m_diamonds >= count; }
    void useDiamonds(int32_t count);
    void addDiamonds(int32_t count, int32_t source);
    void removeDiamonds(int32_t count, int32_t source);
    void addPurchasedDiamonds(int32_t count);

    // Experience.
    int32_t getExpLevel() const { return m_expLevel; }
    void setExpLevel(int32_t level);
    int32_t getExpPoints() const { return m_expPoints; }
    void setExpPoints(int32_t points) { m_expPoints = points; }
    static constexpr int32_t getMaxExpLevel() { return 25; }
    int32_t getRequiredExpPoints() const;
    void addExpPoints(int32_t source, int32_t points, int32_t detail);

    // Clan.
    const LogicLong* getAllianceId() const { return m_allianceId; }
    // Takes ownership of id (null: no clan); the old one is freed.
    void setAllianceId(LogicLong* id);
    bool isInAlliance() const;
    const String& getAllianceName() const { return m_allianceName; }
    // False (nothing stored) for a name the wire decoder would refuse.
    bool setAllianceName(const String& name);
    int32_t getAllianceBadge() const { return m_allianceBadge; }
    void setAllianceBadge(int32_t badge) { m_allianceBadge = badge; }
    int32_t getAllianceRole() const { return m_allianceRole; }
    void setAllianceRole(int32_t role) { m_allianceRole = role; }

    // Score and season.
    int32_t getScore() const { return m_score; }
    // Stores the score directly: no arena update, no report.
    void setScore(int32_t score) { m_score = score; }
    int32_t getBestSeasonId() const { return m_bestSeasonId; }
    void setBestSeasonId(int32_t value) { m_bestSeasonId = value; }
    int32_t getBestSeasonRank() const { return m_bestSeasonRank; }
    void setBestSeasonRank(int32_t value) { m_bestSeasonRank = value; }
    int32_t getBestSeasonScore() const { return m_bestSeasonScore; }
    void setBestSeasonScore(int32_t value) { m_bestSeasonScore = value; }
    int32_t getLastSeasonId() const { return m_lastSeasonId; }
    void setLastSeasonId(int32_t value) { m_lastSeasonId = value; }
    int32_t getLastSeasonRank() const { return m_lastSeasonRank; }
    void setLastSeasonRank(int32_t value) { m_lastSeasonRank = value; }
    int32_t getLastSeasonScore() const { return m_lastSeasonScore; }
    void setLastSeasonScore(int32_t value) { m_lastSeasonScore = value; }
    int32_t getLastSeasonPrestigeGain() const { return m_lastSeasonPrestigeGain; }
    void setLastSeasonPrestigeGain(int32_t value) { m_lastSeasonPrestigeGain = value; }
    int32_t getPrestige() const { return m_prestige; }
    void setPrestige(int32_t value) { m_prestige = value; }
    int32_t getReservedInt(int32_t index) const { return index == 0 ? m_reservedInt0 : m_reservedInt1; }
    void setReservedInt(int32_t index, int32_t value) { (index == 0 ? m_reservedInt0 : m_reservedInt1) = value; }

protected:
    struct Commodity {
        int32_t dataId;
        int32_t count;
    };
    using CommodityList = LogicArrayList<Commodity*>;

    static bool isValidCommodityType(int32_t type);
    void clearCommodityList(int32_t type);
    // The entry of the id, appended (count 0) when absent; null when the list
    // is full.
    Commodity* findOrAddCommodity(int32_t type, int32_t dataId);
    // Exchanges every field but the listener and the level with other, so a
    // decoder can read into a scratch avatar and keep the result only whole.
    void swapState(LogicAvatar& other);
    // Writes and reads the commodity lists of the wire form.
    void encodeCommodities(ChecksumEncoder& encoder) const;
    bool decodeCommodities(ByteStream& stream);

    String m_name;
    bool m_nameSetByUser;
    int32_t m_nameChangeState;
    LogicLong m_playerId;
    LogicLong m_accountId;
    LogicLong m_avatarId;
    int32_t m_diamonds;
    int32_t m_freeDiamonds;
    int32_t m_diamondsPurchased;
    CommodityList* m_commodities[COMMODITY_TYPE_COUNT];
    LogicAvatarChangeListener* m_listener;
    LogicRealtimeListener* m_level;
    LogicLong* m_allianceId;
    int32_t m_allianceBadge;
    int32_t m_allianceRole;
    String m_allianceName;
    int32_t m_expLevel;
    int32_t m_expPoints;
    int32_t m_score;
    int32_t m_reservedInt0;
    int32_t m_reservedInt1;
    int32_t m_bestSeasonId;
    int32_t m_bestSeasonRank;
    int32_t m_bestSeasonScore;
    int32_t m_lastSeasonId;
    int32_t m_lastSeasonRank;
    int32_t m_lastSeasonScore;
    int32_t m_lastSeasonPrestigeGain;
    int32_t m_prestige;

private:
    // Every field of the table but the lists to its initial value.
    void init();
};
