#pragma once

#include "foundation/util/LogicIntArray.h"
#include "logic/time/LogicTimer.h"

#include <cstdint>

class ByteStream;
class ChecksumEncoder;
class LogicClientAvatar;
class LogicJSONObject;
class LogicRandom;
class LogicShopCycle;
class LogicShopHome;
class LogicShopItemInfo;
class LogicShopItems;
class LogicSpell;

// The player's daily shop: the seed and weekday of the shop day, its timer,
// today's items (the cycle), the special offer, and the starter packs and
// offer packs unlocked or bought. A shop day is a pure function of the home,
// the avatar and the seed, so client and server build the same one.
class LogicShop {
public:
    static constexpr int32_t RARITY_QUEUE_COUNT = 4;
    static constexpr int32_t MAX_RUNNING_SEED = 10000;
    // Longest purchase list a saved or received shop may hold.
    static constexpr int32_t MAX_PURCHASE_LIST = 1024;

    // Offer day counters, avatar resources.
    static constexpr int32_t OFFER_DAY = 5000023;
    static constexpr int32_t STARTER_PACK_DAY = 5000024;
    static constexpr int32_t SPECIAL_OFFER_PACK_DAY = 5000025;
    static constexpr int32_t SPECIAL_OFFER_CHEST_DAY = 5000026;
    // Reasons the counters change with.
    static constexpr int32_t OFFER_DAY_ADVANCED = 26;
    static constexpr int32_t OFFER_DAY_RESCHEDULED = 27;

    LogicShop();
    virtual ~LogicShop();
    LogicShop(const LogicShop&) = delete;
    LogicShop& operator=(const LogicShop&) = delete;

    // Deletes the cycle and the offer and returns every field to its initial
    // value; the shop then has no cycle until a load or a new day.
    virtual void destruct();
    // Rarities whose card a special offer may carry.
    virtual int32_t getOfferRarityCount() const;
    virtual int32_t getOfferRarity(int32_t index) const;
    // Refills an empty rarity queue.
    virtual void generateShopCycleQueue(LogicRandom& random, int32_t rarity, LogicIntArray& queue);
    // The unit of a card item; -1 when none fits.
    virtual int32_t pickShopCycleSpell(LogicShopHome* home, int32_t rarity, bool ownedOnly);
    // New card (caller owns) holding only the unit of an offer's card; null
    // when none fits.
    virtual LogicSpell* pickOfferSpell(LogicShopHome* home, LogicClientAvatar* avatar, LogicRandom* random,
                                       int32_t rarity);

    // Persistence. Both loaders replace the whole state only when they read
    // it whole (the decoder), or keep what they read whole (the JSON loader,
    // which then answers false).
    void saveToJSON(LogicJSONObject* object) const;
    bool loadFromJSON(const LogicJSONObject* object);
    void encode(ChecksumEncoder& encoder) const;
    bool decode(ByteStream& stream);

    // A whole shop day built from the seed.
    void generateShop(LogicShopHome* home, int32_t seed, int32_t day);
    // The server's shop day, first half: true when the day of year changed.
    bool setShopDay(LogicShopHome* home, int32_t seconds, int32_t day, int32_t dayOfYear);
    // Second half: copies of the items and of the offer (null for none).
    void setShopItems(const LogicShopItems& items, const LogicShopItemInfo* offer);
    void tick(LogicShopHome* home, LogicClientAvatar* avatar);
    // True when the shop timer ran out.
    bool fastForward(LogicClientAvatar* avatar, int32_t seconds, int32_t timestamp);
    int32_t getRemainingSeconds() const { return m_shopTimer.getRemainingSeconds(); }
    const LogicTimer& getShopTimer() const { return m_shopTimer; }

    // Seeds.
    int32_t getShopSeed() const { return m_shopSeed; }
    int32_t getRunningSeed() const { return m_runningSeed; }
    // Counts the day's purchases 1..10000, then 0 again; the shop seed plus
    // that count.
    int32_t getNextRunningSeed();

    // Null only after destruct.
    LogicShopCycle* getCycle() const { return m_pCycle; }
    // Today's items; an empty list without a cycle.
    const LogicShopItems& getCycleItems() const;
    int32_t getShopDay() const { return m_shopDay; }
    int32_t getShopDaySeen() const { return m_shopDaySeen; }
    void setShopDaySeen(int32_t value) { m_shopDaySeen = value; }
    int32_t getDayOfYear() const { return m_dayOfYear; }
    bool isEpicDay() const { return m_epicDay; }
    // Deletes every queued item of the slot-kind queues.
    void clearCycleQueues();
    // The rarity's unit queue 0..3; another rarity is reported and gives the
    // common queue.
    LogicIntArray& getShopCycleForRarity(int32_t rarity);

    // Special offer.
    const LogicShopItemInfo* getSpecialOffer() const { return m_pSpecialOffer; }
    int32_t getLastOfferId() const { return m_lastOfferId; }
    int32_t getLastOfferChestId() const { return m_lastOfferChestId; }
    int32_t getLastOfferPackId() const { return m_lastOfferPackId; }
    int32_t getLastArena() const { return m_lastArena; }
    int32_t getSpecialOfferLastTimestamp() const { return m_specialOfferLastTimestamp; }
    int32_t getTimestampLast() const { return m_timestampLast; }
    int32_t getTimestampCur() const { return m_timestampCur; }

    // Purchases.
    void onSpecialOfferPurchased(int32_t id);
    void setStarterPackPurchased(int32_t id, bool noRecord);
    void setSpecialOfferPackPurchased(int32_t id, bool noRecord);
    bool isStarterPackPurchased(int32_t id) const;
    bool hasUnlockedStarterPacks() const { return m_starterPacksUnlocked.size() > 0; }
    // Always false, as on the server: a pack counts as bought only through
    // its offer's purchase count, so packs may be offered again.
    bool isSpecialOfferPackPurchased(int32_t id) const;
    const LogicIntArray& getStarterPacksPurchased() const { return m_starterPacksPurchased; }
    const LogicIntArray& getStarterPacksUnlocked() const { return m_starterPacksUnlocked; }
    const LogicIntArray& getSpecialOfferPacksPurchased() const { return m_specialOfferPacksPurchased; }
    const LogicIntArray& getSpecialOfferPacksUnlocked() const { return m_specialOfferPacksUnlocked; }
    // The offer's card fields when it is the offer with that id; -1 otherwise.
    int32_t getOfferSpellId(int32_t id) const;
    int32_t getOfferSpellCountMin(int32_t id) const;
    int32_t getOfferSpellCountMax(int32_t id) const;
    bool isSpecialOfferSoldOut() const;

    // Offers.
    // The counter that paces offers of the shop item; -1 for other items.
    static int32_t getOfferDayResource(int32_t id);
    struct OfferState {
        bool unlocked = false;
        bool due = false;
        bool pending = false;
    };
    static OfferState getOfferState(const LogicClientAvatar* avatar, int32_t dayResource, int32_t id);
    void generateSpecialOffer(LogicShopHome* home, LogicClientAvatar* avatar, LogicRandom& random);
    void unlockStarterPackForArena(LogicShopHome* home, LogicClientAvatar* avatar, int32_t arena);
    void checkArenaChange(LogicShopHome* home, LogicClientAvatar* avatar);

    // min(rand(count), count - 1) for count >= 1. The generator's one
    // negative state would give a negative draw: it takes entry 0 instead.
    static int32_t drawIndex(LogicRandom& random, int32_t count);
    // The offers of the day count as seen (the shop was opened).
    void updateLastOfferIds();

private:
    void init();
    void deleteSpecialOffer();
    void swapState(LogicShop& other);
    void notifyRefreshed(LogicClientAvatar* avatar, bool newDay, int32_t seed, int32_t oldItemCount);

    LogicShopCycle* m_pCycle;
    LogicIntArray m_rarityQueues[RARITY_QUEUE_COUNT];
    LogicShopItemInfo* m_pSpecialOffer;
    int32_t m_shopSeed;
    int32_t m_runningSeed;
    LogicTimer m_shopTimer;
    int32_t m_shopDay;
    int32_t m_shopDaySeen;
    int32_t m_lastOfferId;
    int32_t m_lastOfferChestId;
    int32_t m_lastOfferPackId;
    int32_t m_lastArena;
    LogicIntArray m_starterPacksPurchased;
    LogicIntArray m_starterPacksUnlocked;
    LogicIntArray m_specialOfferPacksPurchased;
    LogicIntArray m_specialOfferPacksUnlocked;
    int32_t m_timestampLast;
    int32_t m_timestampCur;
    int32_t m_specialOfferLastTimestamp;
    bool m_epicDay;
    int32_t m_dayOfYear;
};
