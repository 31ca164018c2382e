#pragma once

#include "logic/LogicArrayList.h"

#include <cstdint>

class ByteStream;
class ChecksumEncoder;
class LogicAvatar;
class LogicHomeChangeListener;
class LogicJSONObject;
class LogicLong;
class LogicRewardBundle;
class LogicSpell;
class LogicTimer;

// One chest of a home: kind, type, arena level, boost and unlock timer,
// origin, an optional ranking origin, cards fixed in advance and, once the
// server has decided them, its rewards.
class LogicChest {
public:
    using SpellList = LogicArrayList<LogicSpell*>;

    // Cards one chest may hold; the decoder refuses more, so nothing beyond
    // it is ever stored.
    static constexpr int32_t MAX_SPELLS = 128;
    static constexpr int32_t BATTLE_CHEST_DATA_ID = 1;

    LogicChest();
    LogicChest(int32_t dataId, int32_t type, int32_t level);
    ~LogicChest();
    LogicChest(const LogicChest&) = delete;
    LogicChest& operator=(const LogicChest&) = delete;

    // Deletes the cards, group id, timer and rewards; back to the initial values.
    void destruct();
    // New chest (caller owns) read back from this chest's byte-stream form,
    // so without its rewards.
    LogicChest* clone() const;

    int32_t getDataId() const { return m_dataId; }
    bool isValid() const { return m_dataId != -1; }
    int32_t getType() const { return m_type; }
    int32_t getLevel() const { return m_level; }
    int32_t getId() const { return m_id; }
    void setId(int32_t id) { m_id = id; }
    int32_t getSlot() const { return m_slot; }
    void setSlot(int32_t slot) { m_slot = slot; }
    int32_t getSource() const { return m_source; }
    void setSource(int32_t source) { m_source = source; }
    int32_t getBoost() const { return m_boost; }
    void setBoost(int32_t boost) { m_boost = boost; }
    bool isBoostEnabled() const { return m_boostEnabled; }
    void setBoostEnabled(bool enabled) { m_boostEnabled = enabled; }
    int32_t getCrownCount() const { return m_crownCount; }
    void setCrownCount(int32_t count) { m_crownCount = count; }
    int32_t getSurvivalGroup() const { return m_survivalGroup; }
    bool isSurvival() const { return m_survival; }
    void setSurvival(bool survival, int32_t group);
    bool hasRank() const { return m_hasRank; }
    int32_t getRank() const { return m_rank; }
    // Null without a rank.
    const LogicLong* getGroupId() const { return m_pGroupId; }
    void setRank(int32_t rank);
    // Takes ownership of groupId (null allowed) and marks the rank valid.
    void setRank(int32_t rank, LogicLong* groupId);
    bool isUnlocked() const { return m_unlocked; }
    void setUnlocked(bool unlocked) { m_unlocked = unlocked; }
    bool isNew() const { return m_new; }
    void setNew(bool isNew) { m_new = isNew; }
    bool isOpenedEarly() const { return m_openedEarly; }
    int32_t getSpeedUpSeconds() const { return m_speedUpSeconds; }
    int32_t getSpeedUpCost() const { return m_speedUpCost; }
    // Whether the change was handed to the home's change listener.
    bool isReported() const { return m_reported; }
    void setReported(bool reported) { m_reported = reported; }
    // Null while the server has not decided them.
    const LogicRewardBundle* getReward() const { return m_pReward; }
    // Takes ownership; the held bundle is deleted.
    void setReward(LogicRewardBundle* reward);
    // Null without a card list.
    const SpellList* getSpells() const { return m_pSpells; }

    bool isUnlocking() const { return m_pUnlockTimer != nullptr; }
    const LogicTimer* getUnlockTimer() const { return m_pUnlockTimer; }
    // Starts a running unlock timer of seconds (replacing any held one).
    void startTimer(int32_t seconds, int32_t timestamp);
    // 0 without a timer.
    int32_t getRemainingUnlockSeconds() const;
    // The full unlock time of a battle chest of this type and boost.
    int32_t getUnlockSeconds() const;
    bool hasNextTier() const;
    bool canStartUnlocking() const;
    // Raises the boost a tier and starts the unlock timer of that tier; a
    // refused start is reported and changes nothing.
    void startUnlocking(int32_t timestamp);
    void tick(const LogicAvatar* avatar);
    void fastForward(const LogicAvatar* avatar, int32_t seconds, int32_t timestamp);
    // Unlocks at once, recording the seconds that were left and the cost.
    bool openWithTimer(int32_t cost);
    // Unlocks at the next boost tier; a running timer goes on.
    bool openAtNextTier(int32_t cost);
    void notifyChanged(LogicHomeChangeListener* listener, int32_t reason);
    // Appends a card of the id for a count above 0. False (nothing added) for
    // an id outside the unit table or a full list.
    bool addCardReward(int32_t dataId, int32_t count);

    // The byte-stream form leaves the rewards out.
    void encode(ChecksumEncoder& encoder) const;
    // False on a read error or a bad card; the chest then stays as it was.
    bool decode(ByteStream& stream);
    void saveToJSON(LogicJSONObject* object) const;
    void loadFromJSON(const LogicJSONObject* object);

private:
    void init(int32_t dataId, int32_t type, int32_t level);
    void deleteOwned();
    void deleteSpells();
    void unlockWhenTimerEnds();
    bool readFrom(ByteStream& stream);
    // Everything but the rewards, which the byte-stream form does not carry.
    void swapStreamState(LogicChest& other);

    int32_t m_dataId;
    int32_t m_level;
    int32_t m_type;
    LogicTimer* m_pUnlockTimer;
    int32_t m_id;
    int32_t m_slot;
    int32_t m_source;
    LogicLong* m_pGroupId;
    int32_t m_rank;
    int32_t m_crownCount;
    int32_t m_survivalGroup;
    int32_t m_boost;
    bool m_boostEnabled;
    int32_t m_speedUpSeconds;
    int32_t m_speedUpCost;
    LogicRewardBundle* m_pReward;
    bool m_reported;
    bool m_unlocked;
    bool m_new;
    bool m_hasRank;
    bool m_survival;
    bool m_openedEarly;
    SpellList* m_pSpells;
};
