#pragma once

#include "logic/LogicArrayList.h"
#include "logic/time/LogicTimer.h"

#include <cstdint>

class ByteStream;
class ChecksumEncoder;
class LogicAvatar;
class LogicChest;
class LogicClanChest;
class LogicHomeChangeListener;
class LogicJSONObject;

// Every chest of a home: four battle-chest slots, the free chest made every
// four hours, the star chest earned with ten crowns, a purchased chest, the
// clan crown chest and the last clan chest record, with the season values and
// the flag that holds chest openings while a reward claim is pending. Owns
// every chest it holds.
class LogicClientHome {
public:
    static constexpr int32_t SLOT_COUNT = 4;
    static constexpr int32_t MAX_STAR_COUNT = 10;
    static constexpr int32_t FREE_CHEST_BOOST = 100;
    static constexpr int32_t MAX_FREE_CHESTS_BOOSTED = 2;
    // Slot entries a decoder reads before calling the count absurd.
    static constexpr int32_t MAX_DECODED_SLOTS = 64;

    LogicClientHome();
    ~LogicClientHome();
    LogicClientHome(const LogicClientHome&) = delete;
    LogicClientHome& operator=(const LogicClientHome&) = delete;

    static constexpr int32_t getChestSlotCount() { return SLOT_COUNT; }
    // Null outside 0..3 or for an empty slot.
    LogicChest* getChestSlot(int32_t index) const;
    int32_t findChestSlotById(int32_t id) const;
    LogicChest* getChestById(int32_t id) const;
    int32_t getOccupiedSlotCount() const;
    bool hasFreeSlot() const { return getOccupiedSlotCount() < SLOT_COUNT; }
    int32_t getUnlockingChestCount() const;
    int32_t getUnlockedChestCount() const;
    bool hasFreeWorker() const;
    int32_t getWaitingChestCount() const;
    // Takes ownership and stores the chest at slot (-1: the first empty one).
    // False when every slot is full, the slot is taken or out of range: the
    // chest then stays the caller's.
    [[nodiscard]] bool putChestInSlot(LogicChest* chest, int32_t slot, bool autoUnlock);
    void removeSlotChestById(int32_t timestamp, int32_t id);
    // New chest (caller owns) with the next running id.
    LogicChest* createChest(int32_t dataId, int32_t type, int32_t level);

    bool hasFreeChest() const { return m_pFreeChest != nullptr; }
    LogicChest* getFreeChest() const { return m_pFreeChest; }
    // 0 no free chest, 1 a free chest with the timer running, 2 with it ended.
    int32_t getFreeChestState() const;
    // Deletes the free chest and counts it; nothing without one.
    void collectFreeChest(int32_t timestamp);
    int32_t getFreeChestCount() const { return m_freeChestCount; }
    void setFreeChestCount(int32_t count) { m_freeChestCount = count; }
    const LogicTimer& getFreeChestTimer() const { return m_freeChestTimer; }
    int32_t getFreeChestsBoosted() const { return m_freeChestsBoosted; }
    void setFreeChestsBoosted(int32_t count);

    bool hasStarChest() const { return m_pStarChest != nullptr; }
    LogicChest* getStarChest() const { return m_pStarChest; }
    static constexpr int32_t getMaxStarCount() { return MAX_STAR_COUNT; }
    int32_t getStarCount() const { return m_starCount; }
    bool isStarCooldown() const { return m_starCooldown; }
    int32_t getStarTimerSeconds() const { return m_starChestTimer.getRemainingSeconds(); }
    const LogicTimer& getStarChestTimer() const { return m_starChestTimer; }
    void addStars(LogicAvatar* avatar, int32_t count);
    void collectStarChest(LogicAvatar* avatar, int32_t timestamp);
    void starMultiWinChestTimer(LogicAvatar* avatar, int32_t elapsed);

    // cardReward: low half a card id, high half a count.
    void chestPurchased(LogicHomeChangeListener* listener, int32_t type, int32_t level, int32_t gold, int32_t gems,
                        int32_t dataId, int32_t source, int64_t cardReward, int32_t boost);
    void chestPurchasedWithoutCards(LogicHomeChangeListener* listener, int32_t type, int32_t level, int32_t gold,
                                    int32_t gems, int32_t dataId, int32_t source, int32_t boost);
    LogicChest* getPurchasedChest() const { return m_pPurchasedChest; }
    void deletePurchasedChest();

    // New chest (caller owns), null for a negative level; variants 0 and 1
    // mark it as coming from the clan.
    LogicChest* createClanCrownChest(const LogicAvatar* avatar, int32_t level, int32_t variant);
    // Takes ownership; the held one is deleted.
    void setClanCrownChest(LogicChest* chest);
    LogicChest* getClanCrownChest() const { return m_pClanCrownChest; }
    void collectClanCrownChest(LogicAvatar* avatar);
    // Takes ownership; the held record is deleted.
    void setLastClanChest(LogicClanChest* record);
    LogicClanChest* getLastClanChest() const { return m_pLastClanChest; }
    void setLastClanChestClaimed(bool claimed) { m_lastClanChestClaimed = claimed; }
    bool isLastClanChestClaimed() const { return m_lastClanChestClaimed; }

    bool isRewardPending() const { return m_rewardPending; }
    void setRewardPending(bool pending) { m_rewardPending = pending; }
    int32_t getRunningChestId() const { return m_runningChestId; }
    int32_t getSeasonChest() const { return m_seasonChest; }
    void setSeasonChest(int32_t value) { m_seasonChest = value; }
    int32_t getSeasonBoost() const { return m_seasonBoost; }
    void setSeasonBoost(int32_t value) { m_seasonBoost = value; }

    void tick(LogicHomeChangeListener* listener, LogicAvatar* avatar);
    void fastForward(LogicAvatar* avatar, int32_t seconds, int32_t timestamp);
    // Deletes every chest but the purchased one; both timers reset, no crowns.
    void clear();
    // clear, then every field back to its initial value.
    void destruct();

    void encode(ChecksumEncoder& encoder) const;
    // False on a read error or an absurd count; the record is then empty.
    bool decode(ByteStream& stream);
    // The "chests" object.
    void saveToJSON(LogicJSONObject* object) const;
    void loadFromJSON(const LogicJSONObject* object);

private:
    void init();
    void createFreeChest(LogicAvatar* avatar);
    void restartFreeChestTimer(LogicAvatar* avatar, int32_t elapsed);
    void createStarChest(LogicAvatar* avatar);
    void deleteSlotChests();

    LogicArrayList<LogicChest*> m_chestSlots;
    int32_t m_runningChestId;
    int32_t m_freeChestCount;
    int32_t m_starCount;
    bool m_rewardPending;
    bool m_starCooldown;
    LogicTimer m_freeChestTimer;
    LogicTimer m_starChestTimer;
    LogicChest* m_pFreeChest;
    LogicChest* m_pStarChest;
    LogicChest* m_pPurchasedChest;
    LogicChest* m_pClanCrownChest;
    LogicClanChest* m_pLastClanChest;
    bool m_lastClanChestClaimed;
    int32_t m_seasonChest;
    int32_t m_seasonBoost;
    int32_t m_freeChestsBoosted;
};
