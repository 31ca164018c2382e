/*
 * Keeps a player's shop state and moves it from one shop day to the next. On a new day
 * generateShop() shows the outgoing stock to the avatar's listener, notes the old offer's id,
 * picks a new special offer, builds the cycle items and reports the result. Offer timing lives in
 * day counters on the avatar, so picking an offer also changes avatar resources. Between days,
 * tick() runs the timer and can swap in a starter pack when the arena rises. The state is saved as
 * JSON or as a stream, and decode() fills a scratch shop and swaps it in.
 */
#include "logic/shop/LogicShop.h"

#include "foundation/data/json/LogicJSONArray.h"
#include "foundation/data/json/LogicJSONHelper.h"
#include "foundation/data/json/LogicJSONNumber.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/system/Debugger.h"
#include "foundation/util/LogicRandom.h"
#include "foundation/util/WrapInt.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/cards/LogicSpell.h"
#include "logic/shop/LogicShopCycle.h"
#include "logic/shop/LogicShopCycleItem.h"
#include "logic/shop/LogicShopHome.h"
#include "logic/shop/LogicShopItemInfo.h"
#include "logic/shop/LogicShopItemInfoSpecialOfferChest.h"
#include "logic/shop/LogicShopItemInfoSpecialOfferPack.h"
#include "logic/shop/LogicShopItemInfoSpecialOfferStarterPack.h"
#include "codec/ByteStream.h"

#include <utility>

namespace {

// The position in this array is the rarity, so reordering the keys would load saved queues into
// the wrong rarity.
const char* const kShopRarityQueueKeys[LogicShop::RARITY_QUEUE_COUNT] = {"shop_cycle0", "shop_cycle1", "shop_cycle2",
                                                                         "shop_cycle3"};

// Writes the count before the values, the layout shopReadIntList() expects.
void shopWriteIntList(ChecksumEncoder& encoder, const LogicIntArray& list)
{
    encoder.writeVInt(list.size());
    for (int32_t i = 0; i < list.size(); ++i) {
        encoder.writeVInt(list.get(i));
    }
}

// The count is checked before any memory is reserved. A VInt takes at least one byte, so a count
// of 50 with 10 bytes left cannot be genuine and fails the stream. When a later value fails to
// read, the list may be left partly filled, so callers must drop it on false.
bool shopReadIntList(ByteStream& stream, LogicIntArray& list)
{
    list.clear();
    const int32_t count = stream.readVInt();
    if (count < 0 || count > LogicShop::MAX_PURCHASE_LIST || count > stream.getBytesLeft()) {
        stream.setReadError();
        return false;
    }
    list.ensureCapacity(count);
    for (int32_t i = 0; i < count; ++i) {
        list.add(stream.readVInt());
    }
    return !stream.hasReadError();
}

// An empty list still puts an empty array under its key.
void shopPutIntList(LogicJSONObject* object, const char* key, const LogicIntArray& list)
{
    auto* array = new LogicJSONArray(list.size());
    for (int32_t i = 0; i < list.size(); ++i) {
        array->add(new LogicJSONNumber(list.get(i)));
    }
    object->put(key, array);
}

// Refills the list from the key; false when the saved list was cut to the
// bound.
bool shopLoadIntList(const LogicJSONObject* object, const char* key, LogicIntArray& list, int32_t maxCount)
{
    LogicIntArray read;
    LogicJSONHelper::readIntArray(object, key, &read);
    list.clear();
    // Keeps the front of the list: with a bound of 3, five saved values load as the first three
    // and the result is false.
    const int32_t count = read.size() < maxCount ? read.size() : maxCount;
    list.ensureCapacity(count);
    for (int32_t i = 0; i < count; ++i) {
        list.add(read.get(i));
    }
    return read.size() <= maxCount;
}

// Keeps the order of first insertion. The unlocked lists use it, so a pack that is offered again
// is still recorded once.
void shopAddUnique(LogicIntArray& list, int32_t value)
{
    if (list.indexOf(value) < 0) {
        list.add(value);
    }
}

int32_t shopOfferCounter(const LogicClientAvatar* avatar, int32_t resource)
{
    return avatar->getResourceCount(resource);
}

// Takes a difference, not a new value. A caller that wants a counter to reach a certain day must
// subtract the current count first.
void shopChangeCounter(LogicClientAvatar* avatar, int32_t resource, int32_t delta, int32_t reason)
{
    avatar->commodityCountChangeHelper(LogicAvatar::TYPE_RESOURCES, resource, delta, reason);
}

} // namespace

// The two pointers are set here because init() does not touch them.
LogicShop::LogicShop() : m_pCycle(new LogicShopCycle()), m_pSpecialOffer(nullptr)
{
    init();
}

LogicShop::~LogicShop()
{
    delete m_pCycle;
    delete m_pSpecialOffer;
}

// Resets the plain state only; the cycle and the special offer are left to the caller. The ids and
// the last arena start at -1 because 0 and up count as real values in the checks elsewhere.
void LogicShop::init()
{
    for (LogicIntArray& queue : m_rarityQueues) {
        queue.clear();
    }
    m_shopSeed = 0;
    m_runningSeed = 0;
    m_shopTimer.reset();
    m_shopDay = 0;
    m_shopDaySeen = 0;
    m_lastOfferId = -1;
    m_lastOfferChestId = -1;
    m_lastOfferPackId = -1;
    m_lastArena = -1;
    m_starterPacksPurchased.clear();
    m_starterPacksUnlocked.clear();
    m_specialOfferPacksPurchased.clear();
    m_specialOfferPacksUnlocked.clear();
    m_timestampLast = 0;
    m_timestampCur = 0;
    m_specialOfferLastTimestamp = 0;
    m_epicDay = false;
    m_dayOfYear = 0;
}

// Leaves the shop without a cycle, which is why other methods test m_pCycle for null.
// generateShop(), setShopItems() and loadFromJSON() create a new one when they need it.
void LogicShop::destruct()
{
    delete m_pCycle;
    m_pCycle = nullptr;
    deleteSpecialOffer();
    init();
}

// Clears the pointer as well, so it can be called repeatedly and before a new offer is stored.
void LogicShop::deleteSpecialOffer()
{
    if (m_pSpecialOffer != nullptr) {
        m_pSpecialOffer->reset();
        delete m_pSpecialOffer;
        m_pSpecialOffer = nullptr;
    }
}

// With no rarities, the candidate loop in generateSpecialOffer() does not run, so this base class
// draws no cards for offers. LogicGameShop overrides this together with the hooks below.
int32_t LogicShop::getOfferRarityCount() const
{
    return 0;
}

int32_t LogicShop::getOfferRarity(int32_t) const
{
    return 0;
}

void LogicShop::generateShopCycleQueue(LogicRandom&, int32_t, LogicIntArray&) {}

// -1 stands for no unit, since unit ids start at 0.
int32_t LogicShop::pickShopCycleSpell(LogicShopHome*, int32_t, bool)
{
    return -1;
}

// An override hands over ownership of the spell: generateSpecialOffer() deletes what it receives.
// Null means no card of that rarity and is skipped.
LogicSpell* LogicShop::pickOfferSpell(LogicShopHome*, LogicClientAvatar*, LogicRandom*, int32_t)
{
    return nullptr;
}

// The static empty list gives callers a valid reference even after destruct() has removed the
// cycle.
const LogicShopItems& LogicShop::getCycleItems() const
{
    static const LogicShopItems kNoItems;
    return m_pCycle != nullptr ? m_pCycle->getItems() : kNoItems;
}

void LogicShop::clearCycleQueues()
{
    if (m_pCycle != nullptr) {
        m_pCycle->clearQueues();
    }
}

// A rarity out of range is reported and then answered with queue 0, so whatever the caller does
// next acts on that queue.
LogicIntArray& LogicShop::getShopCycleForRarity(int32_t rarity)
{
    if (rarity < 0 || rarity >= RARITY_QUEUE_COUNT) {
        Debugger::error("LogicClientHome::getShopCycleForRarity(), shouldn't get here");
        return m_rarityQueues[0];
    }
    return m_rarityQueues[rarity];
}

// Clamps the draw to 0 through count - 1: for a count of 5, anything above 4 becomes 4. A count of
// 0 also gives 0, so callers must make sure the list has an entry before indexing with the result.
int32_t LogicShop::drawIndex(LogicRandom& random, int32_t count)
{
    const int32_t drawn = random.rand(count);
    const int32_t index = drawn < count - 1 ? drawn : count - 1;
    return index < 0 ? 0 : index;
}

// Gives a different seed per call within a shop day. With a shop seed of 100 and a running seed of
// 0, the first calls give 101 and 102. Once the running seed has reached MAX_RUNNING_SEED it goes
// back to 0, and that call returns the shop seed itself.
int32_t LogicShop::getNextRunningSeed()
{
    m_runningSeed = m_runningSeed > MAX_RUNNING_SEED - 1 ? 0 : m_runningSeed + 1;
    return WrapInt::add(m_shopSeed, m_runningSeed);
}

// Persistence.

void LogicShop::saveToJSON(LogicJSONObject* object) const
{
    LogicJSONHelper::putInt(object, "shop_seed", m_shopSeed);
    LogicJSONHelper::putInt(object, "running_seed", m_runningSeed);
    LogicJSONHelper::putInt(object, "shop_day", m_shopDay);
    LogicJSONHelper::putInt(object, "day_of_year", m_dayOfYear);
    LogicJSONHelper::putInt(object, "shop_day_seen", m_shopDaySeen);
    LogicJSONHelper::putInt(object, "shop_so_last", m_lastOfferId);
    LogicJSONHelper::putInt(object, "shop_so_ch_last", m_lastOfferChestId);
    LogicJSONHelper::putInt(object, "shop_so_pa_last", m_lastOfferPackId);
    object->put("shop_timer", m_shopTimer.saveToJSON());
    // The type is stored beside the offer because loadFromJSON() must create the right class
    // before it can read the fields. Without an offer both keys are absent, and the type then
    // loads as 0, meaning none.
    if (m_pSpecialOffer != nullptr) {
        LogicJSONHelper::putInt(object, "shop_items_v4_special_offer_type", m_pSpecialOffer->getType());
        object->put("shop_items_v4_special_offer", m_pSpecialOffer->saveToJSON());
    }
    LogicJSONHelper::putInt(object, "shop_last_arena", m_lastArena);
    shopPutIntList(object, "starter_packs_purchased", m_starterPacksPurchased);
    shopPutIntList(object, "starter_packs_unlocked", m_starterPacksUnlocked);
    shopPutIntList(object, "special_offer_packs_purchased", m_specialOfferPacksPurchased);
    shopPutIntList(object, "special_offer_packs_unlocked", m_specialOfferPacksUnlocked);
    LogicJSONHelper::putInt(object, "timestamp_last", m_timestampLast);
    LogicJSONHelper::putInt(object, "timestamp_cur", m_timestampCur);
    LogicJSONHelper::putInt(object, "special_offer_last_timestamp", m_specialOfferLastTimestamp);
    LogicJSONHelper::putBool(object, "shop_today_is_epic_day", m_epicDay);
    if (m_pCycle != nullptr) {
        object->put("shop_v8", m_pCycle->saveToJSON());
    }
    // The queues are kept in JSON only. encode() does not write them, so a shop that has been
    // decoded starts with empty queues.
    for (int32_t i = 0; i < RARITY_QUEUE_COUNT; ++i) {
        LogicJSONHelper::writeIntArray(object, kShopRarityQueueKeys[i], &m_rarityQueues[i]);
    }
}

bool LogicShop::loadFromJSON(const LogicJSONObject* object)
{
    // Turns false when something was cut or dropped, but loading carries on, so one bad list does
    // not cost the player the rest of the shop.
    bool whole = true;
    m_shopSeed = LogicJSONHelper::getInt(object, "shop_seed", 0);
    m_runningSeed = LogicJSONHelper::getInt(object, "running_seed", 0);
    m_shopDay = LogicJSONHelper::getInt(object, "shop_day", 0);
    m_dayOfYear = LogicJSONHelper::getInt(object, "day_of_year", 0);
    m_shopDaySeen = LogicJSONHelper::getInt(object, "shop_day_seen", 0);
    m_lastOfferId = LogicJSONHelper::getInt(object, "shop_so_last", 0);
    m_lastOfferChestId = LogicJSONHelper::getInt(object, "shop_so_ch_last", 0);
    m_lastOfferPackId = LogicJSONHelper::getInt(object, "shop_so_pa_last", 0);
    m_shopTimer.loadFromJSON(object != nullptr ? object->getJSONObject("shop_timer") : nullptr);

    // The current offer goes first, so a save without an offer leaves none behind.
    deleteSpecialOffer();
    const int32_t offerType = LogicJSONHelper::getInt(object, "shop_items_v4_special_offer_type", 0);
    if (offerType != 0) {
        m_pSpecialOffer = LogicShopItemInfo::create(offerType);
        if (m_pSpecialOffer == nullptr) {
            Debugger::warning("shop: unknown special offer type");
            whole = false;
        } else {
            m_pSpecialOffer->loadFromJSON(object->getJSONObject("shop_items_v4_special_offer"));
            // An offer that no longer passes its own check is removed without marking the load as
            // incomplete, unlike an unknown type.
            if (!m_pSpecialOffer->isValid()) {
                deleteSpecialOffer();
            }
        }
    }

    m_lastArena = LogicJSONHelper::getInt(object, "shop_last_arena", 0);
    // The call stands before "&& whole" on purpose. The other way round, an earlier failure would
    // short-circuit and this list would not be read at all.
    whole = shopLoadIntList(object, "starter_packs_purchased", m_starterPacksPurchased, MAX_PURCHASE_LIST) && whole;
    whole = shopLoadIntList(object, "starter_packs_unlocked", m_starterPacksUnlocked, MAX_PURCHASE_LIST) && whole;
    whole = shopLoadIntList(object, "special_offer_packs_purchased", m_specialOfferPacksPurchased,
                            MAX_PURCHASE_LIST) &&
            whole;
    whole = shopLoadIntList(object, "special_offer_packs_unlocked", m_specialOfferPacksUnlocked, MAX_PURCHASE_LIST) &&
            whole;
    m_timestampLast = LogicJSONHelper::getInt(object, "timestamp_last", 0);
    m_timestampCur = LogicJSONHelper::getInt(object, "timestamp_cur", 0);
    m_specialOfferLastTimestamp = LogicJSONHelper::getInt(object, "special_offer_last_timestamp", 0);
    m_epicDay = LogicJSONHelper::getBool(object, "shop_today_is_epic_day");

    // The cycle is null after destruct().
    if (m_pCycle == nullptr) {
        m_pCycle = new LogicShopCycle();
    }
    whole = m_pCycle->loadFromJSON(object) && whole;

    // A reload replaces the queues rather than appending to them; a unit id
    // outside the table is dropped before anything indexes with it.
    for (int32_t i = 0; i < RARITY_QUEUE_COUNT; ++i) {
        LogicIntArray read;
        // The bound is the size of a full queue, which holds a unit at most twice.
        whole = shopLoadIntList(object, kShopRarityQueueKeys[i], read, 2 * LogicStaticData::UNIT_COUNT) && whole;
        m_rarityQueues[i].clear();
        for (int32_t j = 0; j < read.size(); ++j) {
            const int32_t unit = read.get(j);
            if (unit >= 0 && unit < LogicStaticData::UNIT_COUNT) {
                m_rarityQueues[i].add(unit);
            } else {
                whole = false;
            }
        }
    }
    if (!whole) {
        Debugger::warning("shop: saved shop not read whole");
    }
    return whole;
}

// The field order is the format: decode() reads the same sequence, so a field added or moved here
// must change there too.
void LogicShop::encode(ChecksumEncoder& encoder) const
{
    encoder.writeVInt(m_shopSeed);
    encoder.writeVInt(m_runningSeed);
    encoder.writeVInt(m_shopDay);
    encoder.writeVInt(m_shopDaySeen);
    encoder.writeVInt(m_lastOfferId);
    encoder.writeVInt(m_lastOfferChestId);
    encoder.writeVInt(m_lastOfferPackId);
    m_shopTimer.encode(encoder);
    // The flag tells decode() whether an offer type and body follow.
    encoder.writeBoolean(m_pSpecialOffer != nullptr);
    if (m_pSpecialOffer != nullptr) {
        encoder.writeVInt(m_pSpecialOffer->getType());
        m_pSpecialOffer->encode(encoder);
    }
    encoder.writeVInt(m_lastArena);
    shopWriteIntList(encoder, m_starterPacksPurchased);
    shopWriteIntList(encoder, m_starterPacksUnlocked);
    shopWriteIntList(encoder, m_specialOfferPacksPurchased);
    shopWriteIntList(encoder, m_specialOfferPacksUnlocked);
    encoder.writeVInt(m_timestampLast);
    encoder.writeVInt(m_timestampCur);
    encoder.writeVInt(m_specialOfferLastTimestamp);
    encoder.writeBoolean(m_epicDay);
    encoder.writeVInt(m_dayOfYear);
    if (m_pCycle != nullptr) {
        m_pCycle->encode(encoder);
    } else {
        // Takes the cycle's place in the stream, because decode() hands the stream to a cycle at
        // this point whether or not the writer had one.
        encoder.writeVInt(0);
    }
}

bool LogicShop::decode(ByteStream& stream)
{
    // Read into a scratch shop, so a stream that fails half-way leaves this
    // one as it was.
    LogicShop read;
    // Single reads are not checked one by one; the hasReadError() test at the end covers them
    // before anything is swapped in.
    read.m_shopSeed = stream.readVInt();
    read.m_runningSeed = stream.readVInt();
    read.m_shopDay = stream.readVInt();
    read.m_shopDaySeen = stream.readVInt();
    read.m_lastOfferId = stream.readVInt();
    read.m_lastOfferChestId = stream.readVInt();
    read.m_lastOfferPackId = stream.readVInt();
    bool ok = read.m_shopTimer.decode(stream);
    if (ok && stream.readBoolean()) {
        // An unknown type must end the read. The length of its body is not known, so the fields
        // after it could not be found.
        read.m_pSpecialOffer = LogicShopItemInfo::create(stream.readVInt());
        ok = read.m_pSpecialOffer != nullptr && read.m_pSpecialOffer->decode(stream);
    }
    if (ok) {
        read.m_lastArena = stream.readVInt();
        ok = shopReadIntList(stream, read.m_starterPacksPurchased) &&
             shopReadIntList(stream, read.m_starterPacksUnlocked) &&
             shopReadIntList(stream, read.m_specialOfferPacksPurchased) &&
             shopReadIntList(stream, read.m_specialOfferPacksUnlocked);
    }
    if (ok) {
        read.m_timestampLast = stream.readVInt();
        read.m_timestampCur = stream.readVInt();
        read.m_specialOfferLastTimestamp = stream.readVInt();
        read.m_epicDay = stream.readBoolean();
        read.m_dayOfYear = stream.readVInt();
        // The scratch shop's constructor made this cycle, so it is not null even if this shop has
        // lost its own.
        ok = read.m_pCycle->decode(stream);
    }
    if (!ok || stream.hasReadError()) {
        // Marks the stream as failed for causes it could not notice itself, such as an unknown
        // offer type, so later reads by the caller see the failure.
        stream.setReadError();
        return false;
    }
    // After the swap the scratch shop holds the old cycle and offer, and its destructor frees
    // them.
    swapState(read);
    return true;
}

// Each data member has to be listed here. One that is left out would be decoded into the scratch
// shop and lost with it. Swapping the pointers moves ownership without copying. LogicGameShop adds
// no fields, so this also serves it; a subclass with state of its own would need more.
void LogicShop::swapState(LogicShop& other)
{
    std::swap(m_pCycle, other.m_pCycle);
    for (int32_t i = 0; i < RARITY_QUEUE_COUNT; ++i) {
        std::swap(m_rarityQueues[i], other.m_rarityQueues[i]);
    }
    std::swap(m_pSpecialOffer, other.m_pSpecialOffer);
    std::swap(m_shopSeed, other.m_shopSeed);
    std::swap(m_runningSeed, other.m_runningSeed);
    std::swap(m_shopTimer, other.m_shopTimer);
    std::swap(m_shopDay, other.m_shopDay);
    std::swap(m_shopDaySeen, other.m_shopDaySeen);
    std::swap(m_lastOfferId, other.m_lastOfferId);
    std::swap(m_lastOfferChestId, other.m_lastOfferChestId);
    std::swap(m_lastOfferPackId, other.m_lastOfferPackId);
    std::swap(m_lastArena, other.m_lastArena);
    std::swap(m_starterPacksPurchased, other.m_starterPacksPurchased);
    std::swap(m_starterPacksUnlocked, other.m_starterPacksUnlocked);
    std::swap(m_specialOfferPacksPurchased, other.m_specialOfferPacksPurchased);
    std::swap(m_specialOfferPacksUnlocked, other.m_specialOfferPacksUnlocked);
    std::swap(m_timestampLast, other.m_timestampLast);
    std::swap(m_timestampCur, other.m_timestampCur);
    std::swap(m_specialOfferLastTimestamp, other.m_specialOfferLastTimestamp);
    std::swap(m_epicDay, other.m_epicDay);
    std::swap(m_dayOfYear, other.m_dayOfYear);
}

// Shop days.

void LogicShop::generateShop(LogicShopHome* home, int32_t seed, int32_t day)
{
    // Without a home or an avatar the cycle is still built, but no listener is told and the old
    // special offer stays.
    LogicClientAvatar* avatar = home != nullptr ? home->getAvatar() : nullptr;
    LogicAvatarChangeListener* listener = avatar != nullptr ? avatar->getChangeListener() : nullptr;
    if (m_pCycle == nullptr) {
        m_pCycle = new LogicShopCycle();
    }
    // Read per call: the rules may be reloaded while the process runs.
    const bool eventEnabled = LogicStaticData::isShopEpicDayEventEnabled();
    const int32_t eventWeekday = LogicStaticData::getShopEpicDayEventWeekdayIndex();
    const bool eventForced = LogicStaticData::isShopEpicDayEventForceEnabled();
    // Must come before any change, while the outgoing items and offer still exist for the listener
    // to look at.
    if (listener != nullptr) {
        listener->shopWillRefresh(&m_pCycle->getItems(), m_pSpecialOffer);
    }
    // The enabled flag rules both cases: forcing has no effect while the event is off. With
    // weekday index 6, day 6 is an epic day, and day 5 is one only when forced.
    m_epicDay = eventEnabled && (eventWeekday == day || eventForced);
    // Has to run before generateSpecialOffer(), which deletes the offer read here and uses the
    // stored ids to avoid showing the same chest or pack again.
    updateLastOfferIds();
    // Taken before generateItems() replaces the stock, because the listener is told the old count.
    const int32_t oldItemCount = m_pCycle->getItemCount();

    // This generator serves the offer only. The cycle gets the seed itself, so the number of draws
    // the offer needs does not shift the rolls for the items.
    LogicRandom random(seed);
    generateSpecialOffer(home, avatar, random);
    m_pCycle->generateItems(home, seed, day, m_epicDay);
    for (int32_t i = 0; i < m_pCycle->getItemCount(); ++i) {
        // Stamps the stored day of the year, not the day argument, so setShopDay() must already
        // have stored a new date for the items to carry it.
        m_pCycle->getItem(i)->setDay(m_dayOfYear);
    }
    notifyRefreshed(avatar, true, seed, oldItemCount);
    // The seeds change last. A call to getNextRunningSeed() during generation or from the listener
    // still counts from the outgoing day's seed.
    m_shopSeed = seed;
    m_runningSeed = 0;
}

void LogicShop::updateLastOfferIds()
{
    // A day without an offer clears only the general id. The last chest and pack ids stay, so the
    // chest shown before the gap is still not repeated after it.
    if (m_pSpecialOffer == nullptr) {
        m_lastOfferId = -1;
        return;
    }
    const int32_t id = m_pSpecialOffer->getId();
    if (id < 0) {
        return;
    }
    m_lastOfferId = id;
    if (LogicStaticData::isSpecialOfferChestItem(id)) {
        m_lastOfferChestId = id;
    } else if (LogicStaticData::isSpecialOfferPackItem(id)) {
        m_lastOfferPackId = id;
    }
}

// Two different days are compared. The epic request count is refilled when the shop day changes,
// while the result tells whether the day of the year changed. Going from shop day 3 to 3 with day
// of year 40 to 41 returns true without a refill. The timer restarts in both cases.
bool LogicShop::setShopDay(LogicShopHome* home, int32_t seconds, int32_t day, int32_t dayOfYear)
{
    const int32_t previousDayOfYear = m_dayOfYear;
    // Compared before m_shopDay is overwritten below; afterwards the two would be equal.
    if (m_shopDay != day && home != nullptr) {
        home->setEpicRequestCount(LogicStaticData::getDailyEpicRequestCount());
    }
    m_shopDay = day;
    m_dayOfYear = dayOfYear;
    LogicClientAvatar* avatar = home != nullptr ? home->getAvatar() : nullptr;
    LogicAvatarChangeListener* listener = avatar != nullptr ? avatar->getChangeListener() : nullptr;
    m_shopTimer.start(seconds, listener != nullptr ? listener->getCurrentTimestamp() : -1);
    return previousDayOfYear != m_dayOfYear;
}

// The list is const but the items it points to are stamped with the day. The offer is cloned, so
// the caller keeps its own. It must not be this shop's current offer, which is deleted before the
// clone is made.
void LogicShop::setShopItems(const LogicShopItems& items, const LogicShopItemInfo* offer)
{
    for (int32_t i = 0; i < items.size(); ++i) {
        if (LogicShopCycleItem* item = items.get(i); item != nullptr) {
            item->setDay(m_dayOfYear);
        }
    }
    if (m_pCycle == nullptr) {
        m_pCycle = new LogicShopCycle();
    }
    m_pCycle->setItems(items);
    deleteSpecialOffer();
    m_pSpecialOffer = LogicShopItemInfo::clone(offer);
}

void LogicShop::tick(LogicShopHome* home, LogicClientAvatar* avatar)
{
    m_shopTimer.tick();
    checkArenaChange(home, avatar);
}

// Shifts the current timestamp into the last one. generateSpecialOffer() reads the current
// timestamp as its "now", so this has to run before generateShop() for the time away to be
// measured.
bool LogicShop::fastForward(LogicClientAvatar*, int32_t seconds, int32_t timestamp)
{
    const bool finished = m_shopTimer.fastForward(seconds, timestamp);
    m_timestampLast = m_timestampCur;
    m_timestampCur = timestamp;
    return finished;
}

// Purchases.

void LogicShop::onSpecialOfferPurchased(int32_t id)
{
    // Counts only for the offer on display. A purchase of an offer that has since been replaced
    // changes no count.
    if (m_pSpecialOffer != nullptr && m_pSpecialOffer->getId() == id) {
        m_pSpecialOffer->addPurchase();
    }
}

// With noRecord the pack stays off the purchased list, and so can be offered again, but the count
// of the current offer still goes up.
void LogicShop::setStarterPackPurchased(int32_t id, bool noRecord)
{
    if (!noRecord) {
        m_starterPacksPurchased.add(id);
    }
    onSpecialOfferPurchased(id);
}

void LogicShop::setSpecialOfferPackPurchased(int32_t id, bool noRecord)
{
    if (!noRecord) {
        m_specialOfferPacksPurchased.add(id);
    }
    onSpecialOfferPurchased(id);
}

// A pack on this list is left out by both generateSpecialOffer() and unlockStarterPackForArena().
bool LogicShop::isStarterPackPurchased(int32_t id) const
{
    return m_starterPacksPurchased.indexOf(id) >= 0;
}

bool LogicShop::isSpecialOfferPackPurchased(int32_t) const
{
    return false;
}

// Answers -1 unless the id is that of the offer on display, as do the two count getters below.
int32_t LogicShop::getOfferSpellId(int32_t id) const
{
    return m_pSpecialOffer != nullptr && m_pSpecialOffer->getId() == id ? m_pSpecialOffer->getSpellId() : -1;
}

int32_t LogicShop::getOfferSpellCountMin(int32_t id) const
{
    return m_pSpecialOffer != nullptr && m_pSpecialOffer->getId() == id ? m_pSpecialOffer->getSpellCountMin() : -1;
}

int32_t LogicShop::getOfferSpellCountMax(int32_t id) const
{
    return m_pSpecialOffer != nullptr && m_pSpecialOffer->getId() == id ? m_pSpecialOffer->getSpellCountMax() : -1;
}

// No offer counts as sold out. With a limit of 1, the first purchase sells it out.
bool LogicShop::isSpecialOfferSoldOut() const
{
    return m_pSpecialOffer == nullptr || m_pSpecialOffer->getLimit() <= m_pSpecialOffer->getPurchaseCount();
}

// Offers.

int32_t LogicShop::getOfferDayResource(int32_t id)
{
    // The avatar counter that holds the offer day on which this kind is next due. -1 means the
    // item has no counter: getOfferState() then takes day 0 as its scheduled day, and the
    // scheduling loop leaves it alone.
    if (LogicStaticData::isStarterPackItem(id)) {
        return STARTER_PACK_DAY;
    }
    if (LogicStaticData::isSpecialOfferChestItem(id)) {
        return SPECIAL_OFFER_CHEST_DAY;
    }
    if (LogicStaticData::isSpecialOfferPackItem(id)) {
        return SPECIAL_OFFER_PACK_DAY;
    }
    return -1;
}

// Compares today's offer day with the scheduled one for an item whose trophy limit the avatar has
// reached. With a scheduled day of 10, day 9 gives neither flag, day 10 gives due, and day 11
// gives due and pending. A counter of 0 means the kind was never scheduled.
LogicShop::OfferState LogicShop::getOfferState(const LogicClientAvatar* avatar, int32_t dayResource, int32_t id)
{
    OfferState state;
    if (avatar == nullptr || id < 0 || !LogicStaticData::isShopItemEnabled(id)) {
        return state;
    }
    const int32_t today = shopOfferCounter(avatar, OFFER_DAY);
    const int32_t scheduled = dayResource == -1 ? 0 : shopOfferCounter(avatar, dayResource);
    state.unlocked = avatar->getMaxScore() >= LogicStaticData::getShopItemTrophyLimit(id);
    state.pending = state.unlocked && ((dayResource != -1 && scheduled == 0) || today > scheduled);
    state.due = state.unlocked && today >= scheduled;
    // A chest or pack that was never scheduled is held back when a starting delay is set. It stays
    // pending, so generateSpecialOffer() gives it a first date instead of showing it at once.
    if (state.due && scheduled == 0 && LogicStaticData::getOfferCycleDeadzoneStartOnRelease() >= 1 &&
        (LogicStaticData::isSpecialOfferChestItem(id) || LogicStaticData::isSpecialOfferPackItem(id))) {
        state.due = false;
    }
    return state;
}

// Works in steps that must keep their order: advance the offer day, draw candidate cards, sort the
// items into due and pending, choose one, move the day counters, then build the offer. The draws
// come from one generator, so adding or reordering a draw changes the outcome for a given seed.
void LogicShop::generateSpecialOffer(LogicShopHome* home, LogicClientAvatar* avatar, LogicRandom& random)
{
    // Leaves before the old offer is deleted, so without an avatar it stays on display.
    if (avatar == nullptr) {
        return;
    }
    deleteSpecialOffer();

    // Advance the offer day.
    const int32_t cur = m_timestampCur;
    const int32_t last = m_specialOfferLastTimestamp;
    // Both timestamps must be positive before a time away can be worked out.
    const bool firstTime = !(last >= 1 && cur > 0);
    int32_t daysAway = 0;
    if (!firstTime) {
        const int32_t away = WrapInt::sub(cur, last);
        // Only more than two days (172800 seconds) counts as being away. Exactly two days gives 0
        // and the normal step of one; 259200 seconds gives 3.
        daysAway = away > 172800 ? away / 86400 : 0;
    }
    m_specialOfferLastTimestamp = cur;
    int32_t today = shopOfferCounter(avatar, OFFER_DAY);
    const int32_t maxDaysAhead = LogicStaticData::getOfferCycleMaxDaysBetweenOfferTypes();
    int32_t step = 1;
    if (firstTime || daysAway != 0) {
        // The distance to the closest scheduled day still ahead, or -1 when there is none.
        int32_t nearest = -1;
        for (int32_t resource : {STARTER_PACK_DAY, SPECIAL_OFFER_CHEST_DAY, SPECIAL_OFFER_PACK_DAY}) {
            const int32_t counter = shopOfferCounter(avatar, resource);
            if (counter > today && counter > 0) {
                const int32_t ahead = WrapInt::sub(counter, today);
                if (nearest == -1 || ahead < nearest) {
                    nearest = ahead;
                }
            }
        }
        // A returning player moves on by the days missed but not past the next scheduled offer.
        // Away for 5 days on offer day 10, with counters 12, 17 and 0, the nearest is 2 ahead, so
        // the step is 2 and the offer of day 12 comes due. With nothing ahead, the step is 1.
        if (firstTime || nearest < 1) {
            step = nearest >= 1 ? nearest : 1;
        } else {
            step = daysAway < nearest ? daysAway : nearest;
        }
        step = step < maxDaysAhead ? step : maxDaysAhead;
    }
    shopChangeCounter(avatar, OFFER_DAY, step, OFFER_DAY_ADVANCED);
    // Read back from the avatar, so the rest works with the value really stored.
    today = shopOfferCounter(avatar, OFFER_DAY);

    // Candidate cards, one draw per offer rarity.
    LogicArrayList<LogicSpell*> candidates;
    // The spells belong to this method until the loop at its end. An early return added in between
    // would leak them.
    for (int32_t i = 0; i < getOfferRarityCount(); ++i) {
        if (LogicSpell* spell = pickOfferSpell(home, avatar, &random, getOfferRarity(i)); spell != nullptr) {
            candidates.add(spell);
        }
    }
    auto hasCandidateOfRarity = [&candidates](int32_t rarity) {
        for (int32_t i = 0; i < candidates.size(); ++i) {
            const int32_t unit = candidates.get(i)->getDataId();
            if (unit != -1 && LogicStaticData::getUnitRarity(unit) == rarity) {
                return true;
            }
        }
        return false;
    };

    LogicIntArray ids;
    LogicStaticData::getSpecialOfferIds(ids);
    LogicIntArray dueChests;
    LogicIntArray duePacks;
    LogicIntArray dueStarterPacks;
    LogicIntArray pending;
    for (int32_t i = 0; i < ids.size(); ++i) {
        const int32_t id = ids.get(i);
        const bool starterPack = LogicStaticData::isStarterPackItem(id);
        const bool offerChest = LogicStaticData::isSpecialOfferChestItem(id);
        const bool offerPack = LogicStaticData::isSpecialOfferPackItem(id);
        // A purchased starter pack does not come back, while chests and packs are only barred from
        // following themselves.
        if (starterPack && (!LogicStaticData::getStarterPacksEnabled() || isStarterPackPurchased(id))) {
            continue;
        }
        if (offerChest && (!LogicStaticData::getSpecialOfferChestsEnabled() || id == m_lastOfferChestId)) {
            continue;
        }
        if (offerPack && (!LogicStaticData::getSpecialOfferPacksEnabled() || id == m_lastOfferPackId)) {
            continue;
        }
        // The last spell element decides whether a fitting card exists.
        bool eligible = true;
        // An item without a spell element (kind 0) needs no card and stays eligible.
        const int32_t elements = LogicStaticData::getShopItemElementCount(id);
        for (int32_t e = 0; e < elements; ++e) {
            if (LogicStaticData::getShopItemElementKind(id, e) == 0) {
                eligible = hasCandidateOfRarity(LogicStaticData::getShopItemElementRarity(id, e)) &&
                           LogicStaticData::getShopItemElementLimitMin(id, e) >= 1 &&
                           LogicStaticData::getShopItemElementLimitMax(id, e) >= 1;
            }
        }
        if (!eligible) {
            continue;
        }
        const OfferState state = getOfferState(avatar, getOfferDayResource(id), id);
        if (state.due) {
            if (starterPack) {
                dueStarterPacks.add(id);
            } else if (offerChest) {
                dueChests.add(id);
            } else if (offerPack) {
                duePacks.add(id);
            } else {
                // An item of no known kind has day 0 as its scheduled day, so it is due once
                // unlocked and ends up here. getSpecialOfferIds() is expected to give only the
                // three kinds.
                Debugger::doAssert(false, "Unhandled shop type.");
            }
        } else if (state.pending) {
            // Reached by items that are not due, such as a chest held back before its first date.
            // Due items join the list only if chosen.
            pending.add(id);
        }
    }

    // When no card could be drawn and no chest qualified although its day has come, the chest day
    // moves on by one, so chest day 12 becomes 13.
    if (candidates.size() == 0 && dueChests.size() == 0 && today >= shopOfferCounter(avatar, SPECIAL_OFFER_CHEST_DAY)) {
        shopChangeCounter(avatar, SPECIAL_OFFER_CHEST_DAY, 1, OFFER_DAY_RESCHEDULED);
    }

    // Choose the offer.
    int32_t chosen = -1;
    // Starter packs go before chests, and chests before packs. The pack with the highest trophy
    // limit is the favourite; on a tie the earlier one stays.
    if (dueStarterPacks.size() > 0) {
        const int32_t count = dueStarterPacks.size();
        int32_t best = 0;
        int32_t second = -1;
        for (int32_t i = 1; i < count; ++i) {
            if (LogicStaticData::getShopItemTrophyLimit(dueStarterPacks.get(i)) >
                LogicStaticData::getShopItemTrophyLimit(dueStarterPacks.get(best))) {
                second = best;
                best = i;
            }
        }
        int32_t pick = best;
        // Half the time the favourite is taken. Otherwise the draw covers the whole list, and
        // landing on the favourite gives way to the one it displaced, if there was one. A single
        // pack has nothing to give way to and is taken.
        if (random.rand(2) == 0) {
            pick = drawIndex(random, count);
            if (pick == best && second >= 0) {
                pick = second;
            }
        }
        chosen = dueStarterPacks.get(pick);
    } else if (dueChests.size() > 0) {
        chosen = dueChests.get(drawIndex(random, dueChests.size()));
    } else if (duePacks.size() > 0) {
        chosen = duePacks.get(drawIndex(random, duePacks.size()));
    }

    const int32_t cycleDays = LogicStaticData::getOfferCycleDuration();
    const int32_t deadzoneStart = LogicStaticData::getOfferCycleDeadzoneStart();
    const int32_t deadzoneEnd = LogicStaticData::getOfferCycleDeadzoneEnd();
    const int32_t startOnRelease = LogicStaticData::getOfferCycleDeadzoneStartOnRelease();
    const int32_t pushMin = LogicStaticData::getOfferCyclePushSameDayOfferMin();
    const int32_t pushMax = LogicStaticData::getOfferCyclePushSameDayOfferMax();
    int32_t push = pushMin;
    // Equal bounds skip the draw, so rand() is not called with 0. Bounds of 2 and 5 give 2 plus
    // rand(3).
    if (pushMax != pushMin) {
        push = WrapInt::add(push, random.rand(WrapInt::sub(pushMax, pushMin)));
    }

    if (chosen >= 0) {
        // A kind that was due but lost is put off, so it does not compete again right away. The
        // push is added to its own counter: chest day 12 with a push of 2 becomes 14.
        if (dueChests.size() > 0 && !LogicStaticData::isSpecialOfferChestItem(chosen)) {
            shopChangeCounter(avatar, SPECIAL_OFFER_CHEST_DAY, push, OFFER_DAY_RESCHEDULED);
        }
        if (duePacks.size() > 0 && !LogicStaticData::isSpecialOfferPackItem(chosen)) {
            shopChangeCounter(avatar, SPECIAL_OFFER_PACK_DAY, push, OFFER_DAY_RESCHEDULED);
        }
        if (dueStarterPacks.size() > 0 && !LogicStaticData::isStarterPackItem(chosen)) {
            shopChangeCounter(avatar, STARTER_PACK_DAY, push, OFFER_DAY_RESCHEDULED);
        }
        // The chosen item needs a next date too, so it goes through the scheduling below.
        pending.add(chosen);
    }

    // Schedule the pending items within the next cycle.
    const int32_t window = WrapInt::sub(WrapInt::sub(cycleDays, deadzoneEnd), deadzoneStart);
    const int32_t horizon = WrapInt::add(WrapInt::add(today, cycleDays), 1);
    for (int32_t i = 0; i < pending.size(); ++i) {
        const int32_t id = pending.get(i);
        const int32_t resource = getOfferDayResource(id);
        // Used when the dead zones fill the whole cycle and leave no window to draw from.
        int32_t delay = cycleDays / 2;
        if (window >= 1) {
            delay = WrapInt::add(random.rand(window), deadzoneStart);
        }
        // Read afresh for each item, because an earlier pending item of the same kind may just
        // have moved the shared counter.
        const int32_t counter = resource == -1 ? 0 : shopOfferCounter(avatar, resource);
        // With the numbers above and a draw of 4, the delay is 6 and the target is 20 + 2 + 3 + 6
        // = 31.
        int32_t target = WrapInt::add(WrapInt::add(WrapInt::add(today, deadzoneStart), deadzoneEnd), delay);
        if (counter == 0 &&
            (LogicStaticData::isSpecialOfferChestItem(id) || LogicStaticData::isSpecialOfferPackItem(id))) {
            target = WrapInt::add(today, startOnRelease);
        }
        // Items of other kinds have no counter to move.
        if (resource != -1 && counter <= horizon && target <= horizon) {
            shopChangeCounter(avatar, resource, WrapInt::sub(target, counter), OFFER_DAY_ADVANCED);
        }
    }

    const int32_t latest = WrapInt::add(today, maxDaysAhead);
    // Last step of the scheduling, so it also limits the dates set above. With at most 7 days
    // ahead on day 20, a counter of 31 is pulled back by 4 to 27.
    for (int32_t resource : {STARTER_PACK_DAY, SPECIAL_OFFER_CHEST_DAY, SPECIAL_OFFER_PACK_DAY}) {
        const int32_t counter = shopOfferCounter(avatar, resource);
        if (WrapInt::sub(counter, today) > maxDaysAhead) {
            shopChangeCounter(avatar, resource, WrapInt::sub(latest, counter), OFFER_DAY_RESCHEDULED);
        }
    }

    // The offer with its card, the last fitting candidate winning.
    if (chosen >= 0) {
        int32_t spellId = -1;
        int32_t countMin = 0;
        int32_t countMax = 0;
        const int32_t elements = LogicStaticData::getShopItemElementCount(chosen);
        for (int32_t e = 0; e < elements; ++e) {
            if (LogicStaticData::getShopItemElementKind(chosen, e) != 0) {
                continue;
            }
            const int32_t rarity = LogicStaticData::getShopItemElementRarity(chosen, e);
            for (int32_t c = 0; c < candidates.size(); ++c) {
                const int32_t unit = candidates.get(c)->getDataId();
                if (LogicStaticData::getUnitRarity(unit) == rarity) {
                    // The unit and its limits are set together so that they come from the same
                    // element. If the item has no spell element, the unit stays -1.
                    spellId = unit;
                    countMin = LogicStaticData::getShopItemElementLimitMin(chosen, e);
                    countMax = LogicStaticData::getShopItemElementLimitMax(chosen, e);
                }
            }
        }
        if (LogicStaticData::isSpecialOfferChestItem(chosen)) {
            m_pSpecialOffer = new LogicShopItemInfoSpecialOfferChest(chosen, spellId, countMin, countMax);
        } else if (LogicStaticData::isSpecialOfferPackItem(chosen)) {
            m_pSpecialOffer = new LogicShopItemInfoSpecialOfferPack(chosen, spellId, countMin, countMax);
            shopAddUnique(m_specialOfferPacksUnlocked, chosen);
        } else if (LogicStaticData::isStarterPackItem(chosen)) {
            m_pSpecialOffer = new LogicShopItemInfoSpecialOfferStarterPack(chosen);
            // Recording the pack here keeps unlockStarterPackForArena() from offering it a second
            // time.
            shopAddUnique(m_starterPacksUnlocked, chosen);
        } else {
            Debugger::error("Unhandled Special Offer type");
        }
    }

    // The offer stores only the unit id, so the candidate spells are no longer needed.
    for (int32_t i = 0; i < candidates.size(); ++i) {
        delete candidates.get(i);
    }
}

void LogicShop::unlockStarterPackForArena(LogicShopHome* home, LogicClientAvatar* avatar, int32_t arena)
{
    // Called when the arena rises, so the offer may change in the middle of a shop day. A pack
    // that was already unlocked or purchased is not offered again by this path.
    if (home == nullptr || avatar == nullptr || !LogicStaticData::getStarterPacksEnabled()) {
        return;
    }
    const int32_t id = LogicStaticData::getStarterPackForArena(arena);
    if (id == -1 || isStarterPackPurchased(id) || m_starterPacksUnlocked.indexOf(id) >= 0) {
        return;
    }
    if (avatar->getMaxScore() < LogicStaticData::getShopItemTrophyLimit(id)) {
        Debugger::warning(String::format(
            "[SPECIALOFFER] Player reached correct arena %i but didn't have enough score for starterpack %s", arena,
            LogicStaticData::getShopItemName(id).c_str()));
        return;
    }
    // A starter pack on display stays if its trophy limit is above what the new arena needs: a
    // limit of 2000 outlasts an arena at 1700 but not one at 2000.
    const int32_t offerId = m_pSpecialOffer != nullptr ? m_pSpecialOffer->getId() : -1;
    if (offerId >= 0 && LogicStaticData::isStarterPackItem(offerId) &&
        LogicStaticData::getShopItemTrophyLimit(offerId) > LogicStaticData::getArenaNeededPoints(arena)) {
        return;
    }
    if (!LogicStaticData::isShopItemEnabled(id)) {
        return;
    }
    const int32_t today = shopOfferCounter(avatar, OFFER_DAY);
    // Moves the starter pack day to tomorrow. On day 20 with a counter of 26 the change is -5,
    // giving 21. This must happen before the return below, so that a pack that cannot be shown now
    // comes due tomorrow.
    shopChangeCounter(avatar, STARTER_PACK_DAY,
                      WrapInt::sub(WrapInt::add(today, 1), shopOfferCounter(avatar, STARTER_PACK_DAY)),
                      OFFER_DAY_RESCHEDULED);
    // A chest or pack that can still be bought is not taken away from the player.
    if (offerId >= 0 &&
        (LogicStaticData::isSpecialOfferChestItem(offerId) || LogicStaticData::isSpecialOfferPackItem(offerId)) &&
        m_pSpecialOffer->getLimit() > m_pSpecialOffer->getPurchaseCount()) {
        return;
    }
    deleteSpecialOffer();
    m_pSpecialOffer = new LogicShopItemInfoSpecialOfferStarterPack(id);
    shopAddUnique(m_starterPacksUnlocked, id);
    // False and the zeros tell the listener that this is a change within the day, with no new seed
    // and no old item count.
    notifyRefreshed(avatar, false, 0, 0);
}

// Call it once the new stock is in place. The id passed on is the one updateLastOfferIds() stored,
// which on a new day belongs to the offer just replaced.
void LogicShop::notifyRefreshed(LogicClientAvatar* avatar, bool newDay, int32_t seed, int32_t oldItemCount)
{
    LogicAvatarChangeListener* listener = avatar != nullptr ? avatar->getChangeListener() : nullptr;
    if (listener != nullptr) {
        listener->shopRefreshed(&getCycleItems(), m_lastOfferId, m_pSpecialOffer, newDay, seed, oldItemCount,
                                avatar->getMaxScore());
    }
}

// Runs on each tick. It compares the points the arenas need, not their ids, so only a climb
// counts. The first call, with the last arena still at -1, just records where the avatar is.
void LogicShop::checkArenaChange(LogicShopHome* home, LogicClientAvatar* avatar)
{
    if (home == nullptr || avatar == nullptr || avatar->getArena() < 0) {
        return;
    }
    const int32_t arena = avatar->getArena();
    if (m_lastArena >= 0 &&
        LogicStaticData::getArenaNeededPoints(m_lastArena) < LogicStaticData::getArenaNeededPoints(arena)) {
        unlockStarterPackForArena(home, avatar, arena);
    }
    // Recorded on a fall too, and also when the unlock returned early, so one climb leads to one
    // attempt and not one per tick.
    m_lastArena = arena;
}
