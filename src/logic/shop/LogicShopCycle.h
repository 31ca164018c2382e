#pragma once

#include "logic/LogicBoolArray.h"
#include "logic/shop/LogicShopItems.h"

#include <cstdint>

class ByteStream;
class ChecksumEncoder;
class LogicIntArray;
class LogicJSONArray;
class LogicJSONObject;
class LogicRandom;
class LogicShopHome;

// Today's items with their purchased flags, and the five slot-kind queues
// from which the days take their items. Owns every item it holds.
class LogicShopCycle {
public:
    static constexpr int32_t SLOT_KIND_COUNT = 5;
    // Bounds of what a saved or received cycle may hold.
    static constexpr int32_t MAX_ITEMS = 256;
    static constexpr int32_t MAX_QUEUE_ITEMS = 100000;
    static constexpr int32_t MAX_QUEUES = 16;

    LogicShopCycle();
    ~LogicShopCycle();
    LogicShopCycle(const LogicShopCycle&) = delete;
    LogicShopCycle& operator=(const LogicShopCycle&) = delete;

    const LogicShopItems& getItems() const { return m_items; }
    int32_t getItemCount() const { return m_items.size(); }
    LogicShopCycleItem* getItem(int32_t index) const { return m_items.get(index); }
    // By the item's slot index; false for an index outside the list.
    bool isItemPurchased(const LogicShopCycleItem* item) const;
    void setItemPurchased(const LogicShopCycleItem* item);
    // Replaces the items with copies of the given ones, none purchased.
    void setItems(const LogicShopItems& items);
    void clearItems();
    // Deletes every queued item; the five queues stay, empty.
    void clearQueues();
    int32_t getQueueCount() const { return m_queues.size(); }
    // Null outside 0..getQueueCount()-1.
    LogicShopItems* getQueue(int32_t kind) const { return m_queues.get(kind); }
    // Null when absent.
    const LogicIntArray* getSci() const { return m_sci; }

    // Items with their kind ids and purchased flags; the queues and "sci"
    // are not part of this form.
    void encode(ChecksumEncoder& encoder) const;
    // False on a read error, an unknown kind or a count over the bound; the
    // cycle is then left empty.
    bool decode(ByteStream& stream);
    // New "shop_v8" object (caller owns).
    LogicJSONObject* saveToJSON() const;
    // Replaces the cycle with the shop object's "shop_v8"; nothing when the
    // key is absent. An unknown item kind ends its list there (the items
    // before it stay) and the result is false; the cycle always ends whole:
    // one flag per item, at least five queues.
    bool loadFromJSON(const LogicJSONObject* shopObject);

    // Generation.
    // Replaces the items with a new day's items from the seed; nothing
    // without a home or its avatar. The weekday is not used.
    void generateItems(LogicShopHome* home, int32_t seed, int32_t weekday, bool epicDay);
    // Slots of a day at an experience level.
    static int32_t getSlotCount(int32_t level);
    // Kind 0..4 of a slot; -1 for a slot the level does not have.
    static int32_t getSlotKind(int32_t index, int32_t level);
    // Refills the kind's empty queue with a whole cycle from the seed.
    void generateSlotQueue(int32_t seed, int32_t kind, int32_t level);

private:
    void deleteQueues();
    void ensureQueues();
    // Appends the items of a saved list; false at an unknown kind.
    static bool loadItemList(const LogicJSONArray* array, LogicShopItems& out, int32_t maxItems);
    static LogicJSONArray* saveItemList(const LogicShopItems& items);
    // Places the kind's special items of a queue cycle into places.
    static void placeSpecialItems(LogicRandom& random, int32_t kind, LogicShopItems& specials, LogicShopItems& places);

    LogicShopItems m_items;
    LogicBoolArray m_purchased;
    LogicArrayList<LogicShopItems*> m_queues;
    LogicIntArray* m_sci;
};
