/*
 * Builds, keeps, sends and saves the items of a shop day. generateItems takes items for the day's
 * slots from the front of the slot-kind queues, has generateSlotQueue refill a queue that has run
 * empty, fills in the content and sorts the result into m_items. m_purchased runs parallel to
 * m_items, so code that changes the length of one must change the other. The queues outlive the
 * day and are stored only in the JSON form. Queue refills and the diamond roll start from the
 * seed, so the order of random draws is part of the result.
 */
#include "logic/shop/LogicShopCycle.h"

#include "foundation/data/json/LogicJSONArray.h"
#include "foundation/data/json/LogicJSONBoolean.h"
#include "foundation/data/json/LogicJSONHelper.h"
#include "foundation/data/json/LogicJSONNumber.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/system/Debugger.h"
#include "foundation/util/LogicIntArray.h"
#include "foundation/util/LogicRandom.h"
#include "foundation/util/WrapInt.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/shop/LogicShop.h"
#include "logic/shop/LogicShopCycleItem.h"
#include "logic/shop/LogicShopCycleItem_Chest.h"
#include "logic/shop/LogicShopCycleItem_EpicDayGift.h"
#include "logic/shop/LogicShopCycleItem_Gems.h"
#include "logic/shop/LogicShopCycleItem_Gold.h"
#include "logic/shop/LogicShopCycleItem_Spell.h"
#include "logic/shop/LogicShopHome.h"
#include "codec/ByteStream.h"

namespace {

// The smallest encoded item: kind id, five base fields and a flag.
constexpr int32_t SHOP_CYCLE_MIN_ITEM_BYTES = 7;

} // namespace

LogicShopCycle::LogicShopCycle() : m_sci(nullptr)
{
    ensureQueues();
}

LogicShopCycle::~LogicShopCycle()
{
    clearItems();
    deleteQueues();
    delete m_sci;
}

// The flag is found by the slot index the item carries, not by its place in the list, so an item
// still at the initial index -1 reads as not purchased.
bool LogicShopCycle::isItemPurchased(const LogicShopCycleItem* item) const
{
    return item != nullptr && m_purchased.get(item->getSlotIndex());
}

void LogicShopCycle::setItemPurchased(const LogicShopCycleItem* item)
{
    if (item != nullptr) {
        m_purchased.set(item->getSlotIndex(), true);
    }
}

// The old items are deleted before copying starts, so the argument must not be this cycle's own
// list. Null entries and failed clones are dropped, and a flag is added only together with a copy,
// which keeps both lists the same length.
void LogicShopCycle::setItems(const LogicShopItems& items)
{
    clearItems();
    for (int32_t i = 0; i < items.size(); ++i) {
        const LogicShopCycleItem* item = items.get(i);
        LogicShopCycleItem* copy = item != nullptr ? item->clone() : nullptr;
        if (copy != nullptr) {
            m_items.add(copy);
            m_purchased.add(false);
        }
    }
}

void LogicShopCycle::clearItems()
{
    m_items.deleteAll();
    m_purchased.clear();
}

void LogicShopCycle::clearQueues()
{
    for (int32_t i = 0; i < m_queues.size(); ++i) {
        m_queues.get(i)->deleteAll();
    }
}

void LogicShopCycle::deleteQueues()
{
    for (int32_t i = 0; i < m_queues.size(); ++i) {
        LogicShopItems* queue = m_queues.get(i);
        queue->deleteAll();
        delete queue;
    }
    m_queues.clear();
}

// Tops up without touching existing queues: three loaded queues gain two empty ones, seven stay
// seven. It has to follow deleteQueues before a queue is used by kind.
void LogicShopCycle::ensureQueues()
{
    while (m_queues.size() < SLOT_KIND_COUNT) {
        m_queues.add(new LogicShopItems());
    }
}

void LogicShopCycle::encode(ChecksumEncoder& encoder) const
{
    encoder.writeVInt(m_items.size());
    for (int32_t i = 0; i < m_items.size(); ++i) {
        const LogicShopCycleItem* item = m_items.get(i);
        encoder.writeVInt(item->getShopItemType());
        item->encode(encoder);
        encoder.writeBoolean(m_purchased.get(i));
    }
}

bool LogicShopCycle::decode(ByteStream& stream)
{
    clearItems();
    const int32_t count = stream.readVInt();
    // The byte test stops a large count before any item is allocated: with 20 bytes left at 7 per
    // item at most 2 items fit, so a count of 3 fails.
    if (count < 0 || count > MAX_ITEMS || count > stream.getBytesLeft() / SHOP_CYCLE_MIN_ITEM_BYTES) {
        stream.setReadError();
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        LogicShopCycleItem* item = LogicShopCycleItem::createByType(stream.readVInt());
        if (item == nullptr || !item->decode(stream)) {
            delete item;
            stream.setReadError();
            clearItems();
            return false;
        }
        m_items.add(item);
        m_purchased.add(stream.readBoolean());
    }
    if (stream.hasReadError()) {
        clearItems();
        return false;
    }
    return true;
}

// The list must hold no null entry. Queues meet this because generateSlotQueue fills the places it
// opened before it returns.
LogicJSONArray* LogicShopCycle::saveItemList(const LogicShopItems& items)
{
    auto* array = new LogicJSONArray(items.size());
    for (int32_t i = 0; i < items.size(); ++i) {
        const LogicShopCycleItem* item = items.get(i);
        auto* object = new LogicJSONObject();
        LogicJSONHelper::putInt(object, "sit", item->getShopItemType());
        item->saveToJSON(object);
        array->add(object);
    }
    return array;
}

LogicJSONObject* LogicShopCycle::saveToJSON() const
{
    auto* object = new LogicJSONObject();
    object->put("iod", saveItemList(m_items));
    auto* flags = new LogicJSONArray(m_purchased.size());
    for (int32_t i = 0; i < m_purchased.size(); ++i) {
        flags->add(new LogicJSONBoolean(m_purchased.get(i)));
    }
    object->put("sps", flags);
    auto* queues = new LogicJSONArray(m_queues.size());
    for (int32_t i = 0; i < m_queues.size(); ++i) {
        queues->add(saveItemList(*m_queues.get(i)));
    }
    object->put("scl", queues);
    LogicJSONHelper::writeIntArray(object, "sci", m_sci);
    return object;
}

// A missing list counts as an empty one and is no failure. One over the bound is skipped whole,
// while an unknown kind keeps the items read before it, so out can hold items even when the answer
// is false.
bool LogicShopCycle::loadItemList(const LogicJSONArray* array, LogicShopItems& out, int32_t maxItems)
{
    if (array == nullptr) {
        return true;
    }
    if (array->size() > maxItems) {
        Debugger::warning("shop cycle: saved list longer than the bound");
        return false;
    }
    for (int32_t i = 0; i < array->size(); ++i) {
        const LogicJSONObject* object = array->getJSONObject(i);
        LogicShopCycleItem* item =
            LogicShopCycleItem::createByType(LogicJSONHelper::getInt(object, "sit", 0));
        if (item == nullptr) {
            return false;
        }
        item->loadFromJSON(object);
        out.add(item);
    }
    return true;
}

bool LogicShopCycle::loadFromJSON(const LogicJSONObject* shopObject)
{
    const LogicJSONObject* object = shopObject != nullptr ? shopObject->getJSONObject("shop_v8") : nullptr;
    if (object == nullptr) {
        return true;
    }
    clearItems();
    deleteQueues();
    delete m_sci;
    m_sci = nullptr;

    bool whole = loadItemList(object->getJSONArray("iod"), m_items, MAX_ITEMS);
    LogicBoolArray flags;
    LogicJSONHelper::readBoolArray(object, "sps", &flags, false);
    // Flags missing at the end count as purchased; extra ones belong to no item.
    for (int32_t i = 0; i < m_items.size(); ++i) {
        // With six items and four flags, items 4 and 5 become purchased, so a lost flag cannot
        // make an item buyable a second time.
        m_purchased.add(i < flags.size() ? flags.get(i) : true);
    }

    if (const LogicJSONArray* queues = object->getJSONArray("scl"); queues != nullptr) {
        // A save with 20 queues loads the first 16 and reports false. The place in the array is
        // the slot kind, so a queue that fails to load still has to occupy its place.
        const int32_t count = queues->size() < MAX_QUEUES ? queues->size() : MAX_QUEUES;
        whole = whole && queues->size() <= MAX_QUEUES;
        for (int32_t i = 0; i < count; ++i) {
            auto* queue = new LogicShopItems();
            m_queues.add(queue);
            if (!loadItemList(queues->getJSONArray(i), *queue, MAX_QUEUE_ITEMS)) {
                whole = false;
            }
        }
    }
    ensureQueues();

    if (object->getJSONArray("sci") != nullptr) {
        m_sci = new LogicIntArray();
        LogicJSONHelper::readIntArray(object, "sci", m_sci);
    }
    return whole;
}

// Generation.

int32_t LogicShopCycle::getSlotCount(int32_t level)
{
    if (level >= LogicStaticData::getShopLevel4AvailableAtLevel()) {
        return LogicStaticData::getShopCycleSlotCountLevel4();
    }
    if (level >= LogicStaticData::getShopLevel3AvailableAtLevel()) {
        return LogicStaticData::getShopCycleSlotCountLevel3();
    }
    if (level >= LogicStaticData::getShopLevel2AvailableAtLevel()) {
        return LogicStaticData::getShopCycleSlotCountLevel2();
    }
    return LogicStaticData::getShopCycleSlotCountLevel1();
}

// The kind picks the queue a slot takes from. Three slots give kinds 0 1 2, four give 0 1 2 3,
// five give 0 1 2 2 3 and six give 0 1 2 2 3 4, so with five or six slots kind 2 serves two slots
// a day.
int32_t LogicShopCycle::getSlotKind(int32_t index, int32_t level)
{
    const int32_t count = getSlotCount(level);
    if (count < 1 || index < 0 || index >= count) {
        return -1;
    }
    switch (index) {
    case 0:
    case 1:
    case 2:
        return index;
    case 3:
        return count == 4 ? 3 : 2;
    case 4:
        return 3;
    case 5:
        return 4;
    default:
        return -1;
    }
}

namespace {

bool shopCycleRepeatsSpell(const LogicShopItems& picked, int32_t spell)
{
    for (int32_t i = 0; i < picked.size(); ++i) {
        const LogicShopCycleItem* item = picked.get(i);
        if (item->getShopItemType() == LogicShopCycleItem::TYPE_SPELL &&
            static_cast<const LogicShopCycleItem_Spell*>(item)->getSpell() == spell) {
            return true;
        }
    }
    return false;
}

// Free items first, then diamond prices, then cards by rarity and price.
int32_t shopCycleOrderKey(const LogicShopCycleItem* item)
{
    // With slot index -1 a free item gets -1 and one for 5 diamonds gets 4999. A card is
    // multiplied up: rarity 0 at 10 gold gives (0 + 99) * 1000 = 99000. Rarity adds 1 a step where
    // one gold adds 10, so among cards the price weighs more.
    const int32_t price = WrapInt::add(
        WrapInt::add(WrapInt::mul(item->getDiamondCost(), 1000), WrapInt::mul(item->getGoldCost(), 10)),
        item->getSlotIndex());
    if (item->getShopItemType() != LogicShopCycleItem::TYPE_SPELL) {
        return price;
    }
    const int32_t unit = static_cast<const LogicShopCycleItem_Spell*>(item)->getSpell();
    return WrapInt::mul(WrapInt::add(LogicStaticData::getUnitRarity(unit), price), 1000);
}

} // namespace

// Taking an item uses it up, so a second call with the same seed goes on with the next queue items
// and need not repeat the first result.
void LogicShopCycle::generateItems(LogicShopHome* home, int32_t seed, int32_t, bool epicDay)
{
    LogicClientAvatar* avatar = home != nullptr ? home->getAvatar() : nullptr;
    if (avatar == nullptr) {
        return;
    }
    LogicRandom random(seed);
    clearItems();

    int32_t rarityCounts[LogicStaticData::RARITY_COUNT] = {};
    bool diamondRollDone = false;
    bool epicKind2Done = false;
    LogicShopItems picked;
    const int32_t level = avatar->getExpLevel();
    if (m_sci == nullptr) {
        m_sci = new LogicIntArray();
    }
    const int32_t epic = LogicStaticData::getEpicRarity();

    const int32_t slots = LogicStaticData::getShopCycleSlotCountLevel4();
    for (int32_t i = 0; i < slots; ++i) {
        const int32_t kind = getSlotKind(i, level);
        if (kind == -1) {
            continue;
        }
        LogicShopCycleItem* item = nullptr;
        if (epicDay) {
            // On an epic day with six slots, slot 0 becomes the gift, slots 2, 4 and 5 become epic
            // cards, and slots 1 and 3 still take from their queues. Queues passed over this way
            // keep their items for a later day.
            if (kind == 3 || kind == 4 || (kind == 2 && !epicKind2Done)) {
                item = new LogicShopCycleItem_Spell(epic);
                epicKind2Done = epicKind2Done || kind == 2;
            } else if (kind == 0) {
                item = new LogicShopCycleItem_EpicDayGift(epic);
                item->generateContent(home, avatar, 0);
            }
        }
        if (item == nullptr) {
            LogicShopItems* queue = m_queues.get(kind);
            // Refilled only when empty, so one refill lasts as many takes as the cycle has places.
            // A cycle without places leaves the queue empty, and a slot that gets no item is left
            // out of the day.
            if (queue->size() == 0) {
                generateSlotQueue(seed, kind, level);
            }
            item = queue->remove(0);
            if (item == nullptr) {
                continue;
            }
        }

        auto* spell = item->getShopItemType() == LogicShopCycleItem::TYPE_SPELL
                          ? static_cast<LogicShopCycleItem_Spell*>(item)
                          : nullptr;
        if (spell != nullptr && !spell->hasContent()) {
            // Evens out the cards of the day, counting the rarity after the change. After one card
            // of rarity 0 the counts are 1 and 0, so a second one turns into rarity 1. With an
            // epic rarity of 2, an epic that follows another epic turns into rarity 0 if the day
            // has no such card yet.
            int32_t rarity = spell->getRarity();
            if (rarity == 1 && rarityCounts[1] > rarityCounts[0]) {
                rarity = 0;
            } else if (rarity == 0 && rarityCounts[0] > rarityCounts[1]) {
                rarity = 1;
            }
            if (rarity == epic && !epicDay) {
                if (rarityCounts[2] > rarityCounts[0]) {
                    rarity = 0;
                } else if (rarityCounts[2] > rarityCounts[1]) {
                    rarity = 1;
                }
            }
            spell->setRarity(rarity);
            if (rarity >= 0 && rarity < LogicStaticData::RARITY_COUNT) {
                ++rarityCounts[rarity];
            }
        }

        if (!item->hasContent()) {
            if (!diamondRollDone && (kind == 3 || kind == 4) && spell != nullptr &&
                spell->getRarity() != LogicStaticData::getLegendaryRarity()) {
                // One roll a day, won or lost, for the first card that qualifies: at a chance of
                // 30 the draws 0 to 29 win. Level 1 reads chance entry 0, and levels from 25 up
                // read entry 24.
                const int32_t draw = random.rand(100);
                const int32_t chanceLevel = level - 1 < 0 ? 0 : level - 1 > 24 ? 24 : level - 1;
                spell->setGemPrice(draw < LogicStaticData::getShopCycleSpellGemChance(chanceLevel));
                diamondRollDone = true;
            }
            item->generateContent(home, avatar, kind);
            if (spell != nullptr && i > 0) {
                // Draws again while the unit is already among today's cards, up to 50 draws
                // counting the first. After that the repeat is accepted, so the loop ends even
                // when few units fit.
                for (int32_t calls = 1; calls < 50 && shopCycleRepeatsSpell(picked, spell->getSpell()); ++calls) {
                    item->generateContent(home, avatar, kind);
                }
            }
        }
        picked.add(item);
    }

    // Order by key; a tie keeps the pick order.
    const int32_t count = picked.size();
    for (int32_t p = 0; p < count; ++p) {
        int32_t best = -1;
        int32_t bestKey = 0;
        for (int32_t j = 0; j < picked.size(); ++j) {
            const int32_t key = shopCycleOrderKey(picked.get(j));
            if (best == -1 || key < bestKey) {
                best = j;
                bestKey = key;
            }
        }
        LogicShopCycleItem* item = picked.remove(best);
        // The slot index must equal the place in m_items, since the purchased flags are looked up
        // by it. It is set only after the item was picked, because the old index is part of the
        // order key.
        item->setSlotIndex(p);
        m_items.add(item);
        m_purchased.add(false);
    }
}

void LogicShopCycle::placeSpecialItems(LogicRandom& random, int32_t kind, LogicShopItems& specials,
                                       LogicShopItems& places)
{
    const int32_t duration = places.size();
    if (kind == 0 && specials.size() > 0) {
        // A kind 0 cycle opens with a special item, so the first take after a refill yields one.
        // The others are scattered over the places below.
        places.set(0, specials.remove(LogicShop::drawIndex(random, specials.size())));
    }
    for (int32_t i = 0; i < specials.size(); ++i) {
        int32_t place = LogicShop::drawIndex(random, duration);
        for (int32_t occupied = 0; places.get(place) != nullptr && occupied < 100; ++occupied) {
            place = LogicShop::drawIndex(random, duration);
        }
        // The 101st draw is taken even when occupied; the item there goes.
        delete places.get(place);
        places.set(place, specials.get(i));
    }
    // Cleared without deleting, because places holds the items now.
    specials.clear();
}

void LogicShopCycle::generateSlotQueue(int32_t seed, int32_t kind, int32_t level)
{
    LogicShopItems* queue = m_queues.get(kind);
    if (queue == nullptr) {
        return;
    }
    // The draws below must keep their number and order, or the same seed gives another queue.
    LogicRandom random(seed);
    int32_t duration = LogicStaticData::getShopCycleSlotCycleDuration();
    // Capped at the bound the loader accepts, so a saved queue can be read back.
    duration = duration > MAX_QUEUE_ITEMS ? MAX_QUEUE_ITEMS : duration;

    LogicShopItems specials;
    if (kind == 0) {
        for (int32_t i = 0; i < LogicStaticData::getShopCycleSlotNumOfPayForGold(); ++i) {
            specials.add(new LogicShopCycleItem_Gold(false));
        }
        for (int32_t i = 0; i < LogicStaticData::getShopCycleSlotNumOfFreeGold(); ++i) {
            specials.add(new LogicShopCycleItem_Gold(true));
        }
        for (int32_t i = 0; i < LogicStaticData::getShopCycleSlotNumOfFreeGems(); ++i) {
            specials.add(new LogicShopCycleItem_Gems());
        }
        int32_t chest = -1;
        int32_t boost = 0;
        // The level 2 chest is tested first so that a level reaching both thresholds gets it.
        // Below both, chest stays -1 and no free chest is added.
        if (level >= LogicStaticData::getShopCycleLevel2FreeChestAvailableAtLevel()) {
            chest = LogicStaticData::getShopCycleLevel2FreeChestId();
            boost = LogicStaticData::getShopCycleLevel2FreeChestBoost();
        } else if (level >= LogicStaticData::getShopCycleLevel1FreeChestAvailableAtLevel()) {
            chest = LogicStaticData::getShopCycleLevel1FreeChestId();
            boost = LogicStaticData::getShopCycleLevel1FreeChestBoost();
        }
        if (chest >= 0) {
            for (int32_t i = 0; i < LogicStaticData::getShopCycleSlotNumOfFreeChests(); ++i) {
                specials.add(new LogicShopCycleItem_Chest(chest, boost));
            }
        }
    } else if (kind == 4 && LogicStaticData::getShopCycleSlotNumOfLegendaries() >= 1) {
        // These cards draw from the generator before the places are drawn. Without configured
        // legendaries kind 4 goes to the branch below instead and gets one epic card, like kind 3.
        for (int32_t i = 0; i < LogicStaticData::getShopCycleSlotNumOfLegendaries(); ++i) {
            auto* legendary = new LogicShopCycleItem_Spell(LogicStaticData::getLegendaryRarity());
            legendary->setLegendaryRarity(random.rand(2));
            specials.add(legendary);
        }
    } else if (kind == 3 || kind == 4) {
        specials.add(new LogicShopCycleItem_Spell(LogicStaticData::getEpicRarity()));
    }
    if (duration < 1) {
        // A cycle without places holds nothing, not even its special items.
        specials.deleteAll();
        return;
    }

    queue->ensureCapacity(duration);
    for (int32_t i = 0; i < duration; ++i) {
        queue->add(nullptr);
    }
    placeSpecialItems(random, kind, specials, *queue);
    for (int32_t i = 0; i < duration; ++i) {
        if (queue->get(i) != nullptr) {
            continue;
        }
        int32_t rarity;
        if (kind == 0 || kind == 1) {
            rarity = random.rand(2);
        } else if (kind == 2) {
            rarity = random.rand(3);
        } else {
            // This draw is thrown away but moves the generator on; dropping it would change the
            // rarities that follow. Kinds 3 and 4 then get rarity 1 or 2.
            random.rand(3);
            rarity = 1 + random.rand(2);
        }
        queue->set(i, new LogicShopCycleItem_Spell(rarity));
    }
}
