/*
 * Keeps a player's profile and applies the rules for changing it: gold and other counted items,
 * diamonds, experience and clan membership. Counted items sit in lists of owned entries, and
 * relative changes go through commodityCountChangeHelper, which limits the result and returns the
 * change that took effect, so addGold can keep free gold in step with the total. Gold and diamonds
 * are each stored as a total plus the free part of it. Chest, arena and score operations and the
 * plain encode and decode do nothing here; a derived class can build its own on encodeCommodities,
 * decodeCommodities and swapState.
 */
#include "logic/avatar/LogicAvatar.h"

#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/system/Debugger.h"
#include "foundation/util/LogicMath.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "codec/ByteStream.h"
#include "codec/ChecksumEncoder.h"

#include <utility>

namespace {

constexpr int32_t COMMODITY_LIST_CAPACITY = 8;

} // namespace

// m_allianceId has to be null before init runs, because init deletes it.
LogicAvatar::LogicAvatar() : m_listener(nullptr), m_level(nullptr), m_allianceId(nullptr)
{
    init();
    for (CommodityList*& list : m_commodities) {
        list = new CommodityList(COMMODITY_LIST_CAPACITY);
    }
}

// The lists hold raw pointers, so the entries are freed before the list itself. After destruct
// both steps meet null pointers and do nothing.
LogicAvatar::~LogicAvatar()
{
    for (int32_t type = 0; type < COMMODITY_TYPE_COUNT; ++type) {
        clearCommodityList(type);
        delete m_commodities[type];
    }
    delete m_allianceId;
    delete m_listener;
}

// Leaves the listener and the commodity lists as they are. The experience level starts at 1, the
// lowest value setExpLevel allows.
void LogicAvatar::init()
{
    m_name = String();
    m_nameSetByUser = false;
    m_nameChangeState = -1;
    m_playerId = LogicLong();
    m_accountId = LogicLong();
    m_avatarId = LogicLong();
    m_diamonds = 0;
    m_freeDiamonds = 0;
    m_diamondsPurchased = 0;
    m_level = nullptr;
    delete m_allianceId;
    m_allianceId = nullptr;
    m_allianceBadge = -1;
    m_allianceRole = 0;
    m_allianceName = String();
    m_expLevel = 1;
    m_expPoints = 0;
    m_score = 0;
    m_reservedInt0 = 0;
    m_reservedInt1 = 0;
    m_bestSeasonId = 0;
    m_bestSeasonRank = 0;
    m_bestSeasonScore = 0;
    m_lastSeasonId = 0;
    m_lastSeasonRank = 0;
    m_lastSeasonScore = 0;
    m_lastSeasonPrestigeGain = 0;
    m_prestige = 0;
}

// Sets each list pointer to null after freeing it so that the destructor can still run later. The
// listener stays held until then.
void LogicAvatar::destruct()
{
    for (int32_t type = 0; type < COMMODITY_TYPE_COUNT; ++type) {
        clearCommodityList(type);
        delete m_commodities[type];
        m_commodities[type] = nullptr;
    }
    init();
}

bool LogicAvatar::encode(ChecksumEncoder&) const
{
    return true;
}

bool LogicAvatar::decode(ByteStream&)
{
    return true;
}

void LogicAvatar::setLevel(LogicRealtimeListener* level)
{
    m_level = level;
}

bool LogicAvatar::isAccountIdUnset() const
{
    return false;
}

int32_t LogicAvatar::getFreeChestDataKind() const
{
    return 0;
}

int32_t LogicAvatar::getFreeChestType() const
{
    return 0;
}

int32_t LogicAvatar::getCrownChestDataKind() const
{
    return 0;
}

int32_t LogicAvatar::getCrownChestType() const
{
    return 0;
}

int32_t LogicAvatar::getBattleChestDataKind() const
{
    return 0;
}

int32_t LogicAvatar::getRewardChestType() const
{
    return 0;
}

int32_t LogicAvatar::drawBattleChestType(int32_t)
{
    return 0;
}

int32_t LogicAvatar::getChestArena() const
{
    return 0;
}

int32_t LogicAvatar::getCrownCount() const
{
    return 0;
}

void LogicAvatar::setCrownCount(int32_t) {}

int32_t LogicAvatar::getArena() const
{
    return 0;
}

// Hook for derived classes. addExpPoints calls it before storing the new level, so getExpLevel
// still gives the old one.
void LogicAvatar::onExpLevelReached(int32_t, int32_t) {}

// encode is virtual, so the checksum covers what the derived class writes; a new encoder on each
// call keeps earlier results out.
int32_t LogicAvatar::getChecksum() const
{
    ChecksumEncoder encoder;
    encode(encoder);
    return encoder.getCheckSum();
}

void LogicAvatar::changeScore(int32_t) {}

void LogicAvatar::updateArena() {}

bool LogicAvatar::setName(const String& name)
{
    // The limit counts bytes, not characters, so a name with multi-byte characters reaches it
    // sooner.
    if (name.getByteLength() > MAX_NAME_BYTES) {
        Debugger::error("LogicAvatar::setName: name too long");
        return false;
    }
    m_name = name;
    return true;
}

void LogicAvatar::setChangeListener(LogicAvatarChangeListener* listener)
{
    // Setting the listener already held must do nothing, or the object would be deleted and then
    // stored again.
    if (listener != m_listener) {
        if (m_listener != nullptr) {
            m_listener->destruct();
            delete m_listener;
        }
        m_listener = listener;
    }
}

bool LogicAvatar::isValidCommodityType(int32_t type)
{
    return type >= 0 && type < COMMODITY_TYPE_COUNT;
}

// Frees the entries but keeps the list for reuse. The null check covers lists already released by
// destruct; type must be in 0..6, since it is not checked here.
void LogicAvatar::clearCommodityList(int32_t type)
{
    CommodityList* list = m_commodities[type];
    if (list == nullptr) {
        return;
    }
    for (int32_t i = 0; i < list->size(); ++i) {
        delete list->get(i);
    }
    list->clear();
}

// Searches linearly by id. The returned entry belongs to the list and stays valid until
// clearCommodityList frees it, even if the list grows, because the list stores pointers.
LogicAvatar::Commodity* LogicAvatar::findOrAddCommodity(int32_t type, int32_t dataId)
{
    CommodityList* list = m_commodities[type];
    if (list == nullptr) {
        return nullptr;
    }
    for (int32_t i = 0; i < list->size(); ++i) {
        if (list->get(i)->dataId == dataId) {
            return list->get(i);
        }
    }
    if (list->size() >= MAX_COMMODITY_ENTRIES) {
        Debugger::error("LogicAvatar: commodity list full");
        return nullptr;
    }
    Commodity* entry = new Commodity{dataId, 0};
    list->add(entry);
    return entry;
}

// An id without an entry reads as 0, the same as a stored 0, and the lookup adds no entry.
int32_t LogicAvatar::getCommodityCount(int32_t type, int32_t dataId) const
{
    if (!isValidCommodityType(type)) {
        Debugger::error("LogicAvatar::validateCommodityType.");
        return 0;
    }
    const CommodityList* list = m_commodities[type];
    for (int32_t i = 0; list != nullptr && i < list->size(); ++i) {
        if (list->get(i)->dataId == dataId) {
            return list->get(i)->count;
        }
    }
    return 0;
}

int32_t LogicAvatar::getCommodityEntryCount(int32_t type) const
{
    return isValidCommodityType(type) && m_commodities[type] != nullptr ? m_commodities[type]->size() : 0;
}

// Sets an absolute count without applying the resource cap, and reports it only if it differs from
// the old one, with 0 as the last argument.
void LogicAvatar::setCommodityCount(int32_t type, int32_t dataId, int32_t count)
{
    if (!isValidCommodityType(type)) {
        Debugger::error("LogicAvatar::validateCommodityType.");
        return;
    }
    Commodity* entry = findOrAddCommodity(type, dataId);
    if (entry == nullptr) {
        return;
    }
    const int32_t before = entry->count;
    entry->count = count;
    if (before != count && m_listener != nullptr) {
        m_listener->commodityCountChanged(type, dataId, count, 0);
    }
}

// Applies a relative change in steps: saturate to int32, lower free gold if needed, cap resource
// gains, then store and report. The listener is called even if the cap leaves a change of 0.
int32_t LogicAvatar::commodityCountChangeHelper(int32_t type, int32_t dataId, int32_t delta, int32_t source)
{
    if (!isValidCommodityType(type)) {
        Debugger::error("LogicAvatar::commodityCountChangeHelper: illegal commodity type");
        return 0;
    }
    if (delta == 0) {
        return 0;
    }
    Commodity* entry = findOrAddCommodity(type, dataId);
    if (entry == nullptr) {
        return 0;
    }
    const int32_t old = entry->count;
    // Counts saturate instead of wrapping; the change returned is the one
    // that took effect.
    int32_t count = LogicMath::saturate(static_cast<int64_t>(old) + delta);
    if (count != static_cast<int64_t>(old) + delta) {
        delta = count - old;
    }
    // Free gold may not exceed total gold, so paid gold is spent first: with 100 gold of which 60
    // are free, spending 30 leaves free gold at 60, while spending 70 leaves 30 gold and lowers
    // free gold to 30.
    if (dataId == GOLD && count < getFreeGold()) {
        setCommodityCount(TYPE_RESOURCES, FREE_GOLD, count);
    }
    // Losses skip the cap. 4999990 gold plus 50 is stored as 5000000, and the change returned is
    // 10.
    if (type == TYPE_RESOURCES && delta > 0) {
        count = LogicMath::min(count, RESOURCE_CAP);
        delta = count - old;
    }
    entry->count = count;
    if (m_listener != nullptr) {
        m_listener->commodityCountChanged(type, dataId, count, source);
    }
    return delta;
}

void LogicAvatar::addGold(int32_t gold, int32_t source, bool notify)
{
    if (gold == 0) {
        return;
    }
    Debugger::doAssert(gold > 0, "LogicAvatar::addGold negative gold");
    // Free gold is a part of the total, so it grows by the change that took effect: if the cap
    // lets only 10 of 50 through, it gains 10 too. goldAdded still gets the requested amount.
    const int32_t change = commodityCountChangeHelper(TYPE_RESOURCES, GOLD, gold, source);
    if (change > 0) {
        commodityCountChangeHelper(TYPE_RESOURCES, FREE_GOLD, change, source);
    }
    if (notify && m_listener != nullptr) {
        m_listener->goldAdded(gold, source);
    }
}

// Splits the amount in thousandths by the two weights, then credits the paid part to gold alone
// and the free part to both counts through addGold. 100 gold with paid weight 1 and free weight 2
// gives a ratio of 666, so 66 free and 34 paid.
void LogicAvatar::receiveGold(int32_t gold, int32_t paidWeight, int32_t freeWeight, int32_t source, int32_t detail1,
                              int32_t detail2, int32_t detail3)
{
    if (gold < 1) {
        Debugger::warning("avatar::receiveGold: negative gold!");
        return;
    }
    // Stands when the weights sum to less than 1: the whole amount then counts as free.
    int32_t freePart = gold;
    const int64_t weights = static_cast<int64_t>(paidWeight) + freeWeight;
    if (weights < 1) {
        addGold(gold, source, false);
    } else {
        // 64-bit intermediates: ratio x gold passes int32 from about 2.1
        // million gold on, and the weights may be any diamond counts.
        // A negative weight would make the free part negative and credit
        // more paid gold than was received; the share stays within 0..1000.
        int64_t ratio = static_cast<int64_t>(freeWeight) * 1000 / weights;
        ratio = ratio < 0 ? 0 : ratio > 1000 ? 1000 : ratio;
        const int64_t scaled = ratio * gold;
        // The division rounds down and the paid part is the remainder, so the two parts sum to
        // gold exactly.
        freePart = static_cast<int32_t>(scaled / 1000);
        const int32_t paidPart = gold - freePart;
        if (paidPart > 0) {
            commodityCountChangeHelper(TYPE_RESOURCES, GOLD, paidPart, source);
        }
        if (scaled >= 1000) {
            // goldReceived below reports the whole amount, so addGold is told not to send
            // goldAdded as well.
            addGold(freePart, source, false);
        }
    }
    if (m_listener != nullptr) {
        m_listener->goldReceived(gold, freePart, source, detail1, detail2, detail3);
    }
}

// Spends paid diamonds first: free ones are lowered only when the total falls below them. From 100
// with 30 free, using 80 leaves 20, all free. The listener is not called here.
void LogicAvatar::useDiamonds(int32_t count)
{
    Debugger::doAssert(count >= 0, "LogicAvatar::useDiamonds negative amount");
    m_diamonds = LogicMath::saturate(static_cast<int64_t>(m_diamonds) - count);
    if (m_freeDiamonds > m_diamonds) {
        m_freeDiamonds = m_diamonds;
    }
}

// Both totals rise by the same amount, so the paid share, their difference, stays the same unless
// a sum saturates.
void LogicAvatar::addDiamonds(int32_t count, int32_t source)
{
    if (count <= 0) {
        return;
    }
    m_diamonds = LogicMath::saturate(static_cast<int64_t>(m_diamonds) + count);
    m_freeDiamonds = LogicMath::saturate(static_cast<int64_t>(m_freeDiamonds) + count);
    if (m_listener != nullptr) {
        m_listener->diamondsAdded(count, source);
    }
}

// Takes a negative count and adds it; zero and positive counts are ignored. The listener receives
// the negative number as given.
void LogicAvatar::removeDiamonds(int32_t count, int32_t source)
{
    if (count >= 0) {
        return;
    }
    m_diamonds = LogicMath::saturate(static_cast<int64_t>(m_diamonds) + count);
    m_freeDiamonds = LogicMath::saturate(static_cast<int64_t>(m_freeDiamonds) + count);
    if (m_listener != nullptr) {
        m_listener->diamondsRemoved(count, source);
    }
}

void LogicAvatar::addPurchasedDiamonds(int32_t count)
{
    m_diamondsPurchased = LogicMath::saturate(static_cast<int64_t>(m_diamondsPurchased) + count);
}

void LogicAvatar::setExpLevel(int32_t level)
{
    m_expLevel = LogicMath::clamp(level, 1, getMaxExpLevel());
}

// Keeps the level looked up within 0..24: at the highest level, 25, the requirement for 24 is
// returned.
int32_t LogicAvatar::getRequiredExpPoints() const
{
    const int32_t last = getMaxExpLevel() - 1;
    return LogicStaticData::getExpLevelNeededExp(m_expLevel > last || m_expLevel < 0 ? last : m_expLevel);
}

// Levels up as often as the points allow, carrying the surplus over. With 10 points held, 50 added
// and needs of 20 and then 100, the sum of 60 gains one level, and the remaining 40 stay as points
// of the new level.
void LogicAvatar::addExpPoints(int32_t source, int32_t points, int32_t detail)
{
    if (points == 0 || m_expLevel >= getMaxExpLevel()) {
        return;
    }
    const int32_t before = m_expPoints;
    if (points < 1) {
        // A negative amount changes nothing, but the listener is still called, with 0 points.
        if (m_listener != nullptr) {
            m_listener->expPointsAdded(source, 0);
        }
        return;
    }
    int32_t toAdd = points;
    int32_t levelsGained = 0;
    for (int32_t i = 0; i < getMaxExpLevel() && toAdd > 0; ++i) {
        m_expPoints = LogicMath::saturate(static_cast<int64_t>(m_expPoints) + toAdd);
        if (m_expLevel >= getMaxExpLevel()) {
            break;
        }
        const int32_t need = getRequiredExpPoints();
        if (m_expPoints < need) {
            break;
        }
        const int32_t level = m_expLevel + 1;
        onExpLevelReached(level, detail);
        setExpLevel(level);
        ++levelsGained;
        // Taken before the reset to 0, because the surplus is derived from it; the next pass adds
        // that surplus to the emptied points.
        const int32_t reached = m_expPoints;
        m_expPoints = 0;
        // Points beyond the last level are dropped.
        toAdd = level >= getMaxExpLevel() ? 0 : reached - need;
    }
    if (m_listener == nullptr) {
        return;
    }
    if (levelsGained > 0) {
        setExpLevel(m_expLevel);
        // The first argument compares stored points, not points earned, so it can be negative: 90
        // held before and 5 after gives -85.
        m_listener->expLevelsGained(m_expPoints - before, levelsGained, 0);
    } else {
        m_listener->expPointsAdded(source, m_expPoints - before);
    }
}

void LogicAvatar::setAllianceId(LogicLong* id)
{
    // Passing the id already held must not free it.
    if (id != m_allianceId) {
        delete m_allianceId;
        m_allianceId = id;
    }
}

// An id with a negative half counts as no clan, just like null.
bool LogicAvatar::isInAlliance() const
{
    return m_allianceId != nullptr && m_allianceId->higherInt >= 0 && m_allianceId->lowerInt >= 0;
}

bool LogicAvatar::setAllianceName(const String& name)
{
    if (name.getByteLength() > MAX_ALLIANCE_NAME_BYTES) {
        Debugger::error("LogicAvatar::setAllianceName: name too long");
        return false;
    }
    m_allianceName = name;
    return true;
}

// Swapping the pointers moves ownership of the lists and the clan id, so each avatar later frees
// what it ended up with. A new field of the wire form has to be added here too, or it would stay
// behind in the scratch avatar.
void LogicAvatar::swapState(LogicAvatar& other)
{
    std::swap(m_name, other.m_name);
    std::swap(m_nameSetByUser, other.m_nameSetByUser);
    std::swap(m_nameChangeState, other.m_nameChangeState);
    std::swap(m_playerId, other.m_playerId);
    std::swap(m_accountId, other.m_accountId);
    std::swap(m_avatarId, other.m_avatarId);
    std::swap(m_diamonds, other.m_diamonds);
    std::swap(m_freeDiamonds, other.m_freeDiamonds);
    std::swap(m_diamondsPurchased, other.m_diamondsPurchased);
    for (int32_t type = 0; type < COMMODITY_TYPE_COUNT; ++type) {
        std::swap(m_commodities[type], other.m_commodities[type]);
    }
    std::swap(m_allianceId, other.m_allianceId);
    std::swap(m_allianceBadge, other.m_allianceBadge);
    std::swap(m_allianceRole, other.m_allianceRole);
    std::swap(m_allianceName, other.m_allianceName);
    std::swap(m_expLevel, other.m_expLevel);
    std::swap(m_expPoints, other.m_expPoints);
    std::swap(m_score, other.m_score);
    std::swap(m_reservedInt0, other.m_reservedInt0);
    std::swap(m_reservedInt1, other.m_reservedInt1);
    std::swap(m_bestSeasonId, other.m_bestSeasonId);
    std::swap(m_bestSeasonRank, other.m_bestSeasonRank);
    std::swap(m_bestSeasonScore, other.m_bestSeasonScore);
    std::swap(m_lastSeasonId, other.m_lastSeasonId);
    std::swap(m_lastSeasonRank, other.m_lastSeasonRank);
    std::swap(m_lastSeasonScore, other.m_lastSeasonScore);
    std::swap(m_lastSeasonPrestigeGain, other.m_lastSeasonPrestigeGain);
    std::swap(m_prestige, other.m_prestige);
}

// Writes the number of lists, then for each list its entry count and its pairs of id and count. A
// null list is written as empty to keep the seven positions.
void LogicAvatar::encodeCommodities(ChecksumEncoder& encoder) const
{
    encoder.writeVInt(COMMODITY_TYPE_COUNT);
    for (const CommodityList* list : m_commodities) {
        const int32_t count = list != nullptr ? list->size() : 0;
        encoder.writeVInt(count);
        for (int32_t i = 0; i < count; ++i) {
            encoder.writeVInt(list->get(i)->dataId);
            encoder.writeVInt(list->get(i)->count);
        }
    }
}

// Replaces the lists while reading, so a failure can leave some already overwritten. The lists
// must exist, which rules out a call after destruct.
bool LogicAvatar::decodeCommodities(ByteStream& stream)
{
    const int32_t lists = stream.readVInt();
    if (lists != COMMODITY_TYPE_COUNT) {
        Debugger::error(String::format("received commodity count:%d, client commodity count:%d", lists,
                                       COMMODITY_TYPE_COUNT));
    }
    for (int32_t type = 0; type < COMMODITY_TYPE_COUNT; ++type) {
        clearCommodityList(type);
        const int32_t count = stream.readVInt();
        // An entry takes at least two bytes.
        if (count < 0 || count > MAX_COMMODITY_ENTRIES || count > stream.getBytesLeft() / 2) {
            stream.setReadError();
            return false;
        }
        // Space is reserved only after the checks above: with 9 bytes left a count over 4 is
        // already refused, so a corrupt count cannot cause a large allocation.
        m_commodities[type]->ensureCapacity(count);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t dataId = stream.readVInt();
            const int32_t value = stream.readVInt();
            m_commodities[type]->add(new Commodity{dataId, value});
        }
    }
    return !stream.hasReadError();
}
