/*
 * Loads a challenge with its two card pools and its events, and draws a random event or deck from
 * them. A pick sums the weights that qualify, rolls against the total and walks the running sum to
 * the entry hit. Deck drawing works on a filtered copy of the side's pool, because picking zeroes
 * weights there. The deck size is settled first, then one card is drawn per run of equal groups,
 * then the remainder from all groups. The order and number of rolls shape the result, so
 * reordering them changes the draws.
 */
#include "foundation/data/tables/LogicChallengeData.h"

#include "foundation/data/tables/LogicCardPool.h"
#include "foundation/data/tables/LogicHomeAccess.h"
#include "foundation/util/LogicIntArray.h"
#include "foundation/data/json/LogicJSONArray.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/util/LogicRandom.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/data/tables/LogicStaticDataReader.h"
#include "foundation/util/WrapInt.h"

#include <cstddef>
#include <memory>

namespace {

// Group -1 as the argument matches every entry, whatever its own group.
bool inGroup(const LogicCardPool::Entry& entry, int32_t group)
{
    return group == -1 || entry.m_group == group;
}

} // namespace

LogicChallengeData::LogicChallengeData()
    : m_id(0),
      m_definitionId(0),
      m_probability(0),
      m_type(0),
      m_world(0),
      m_ai(0),
      m_pPlayerPool(nullptr),
      m_pEnemyPool(nullptr)
{
}

LogicChallengeData::~LogicChallengeData()
{
    delete m_pPlayerPool;
    delete m_pEnemyPool;
}

void LogicChallengeData::load(const LogicJSONObject* element, LogicStaticDataReader& reader)
{
    m_id = reader.getInt(element, "Id");
    m_definitionId = reader.getInt(element, "DefId");
    m_world = reader.getInt(element, "World");
    m_type = reader.getInt(element, "Type");
    m_ai = reader.getInt(element, "AI");
    m_name = reader.getString(element, "Name");
    m_description = reader.getString(element, "Desc");
    m_icon = reader.getString(element, "Icon");
    m_probability = reader.getInt(element, "Prob");

    // Both pools are owned here, so a repeated load has to free the old ones; nulling them avoids
    // a second delete by the destructor should loading stop early.
    delete m_pPlayerPool;
    delete m_pEnemyPool;
    m_pPlayerPool = nullptr;
    m_pEnemyPool = nullptr;
    {
        const LogicJSONObject* deck = reader.getObject(element, "Deck");
        LogicStaticDataReader::Scope scope(reader, "Deck");
        m_pPlayerPool = loadPool(deck, reader);
    }
    {
        const LogicJSONObject* deck = reader.getObject(element, "DeckEnemy");
        LogicStaticDataReader::Scope scope(reader, "DeckEnemy");
        m_pEnemyPool = loadPool(deck, reader);
    }

    const LogicJSONArray* events = reader.getArray(element, "Events");
    LogicStaticDataReader::Scope scope(reader, "Events");
    m_events.clear();
    m_events.reserve(static_cast<std::size_t>(LogicStaticDataReader::sizeOf(events)));
    for (int32_t i = 0; i < LogicStaticDataReader::sizeOf(events); ++i) {
        LogicStaticDataReader::Scope eventScope(reader, i);
        const LogicJSONObject* event = reader.getObjectAt(events, i);
        const int32_t id = reader.getInt(event, "Id");
        const int32_t probability = reader.getInt(event, "Prob");
        const int32_t variation = reader.getInt(event, "Variation", 0);
        m_events.emplace_back(id, probability, variation);
    }
}

LogicCardPool* LogicChallengeData::loadPool(const LogicJSONObject* deck, LogicStaticDataReader& reader)
{
    const int32_t minCards = reader.getInt(deck, "CardsMin");
    // A minimum of -1 counts as no pool, and drawDeck then returns null for that side.
    if (deck == nullptr || minCards == -1) {
        return nullptr;
    }
    const int32_t maxCards = reader.getInt(deck, "CardsMax");
    const int32_t extraChance = reader.getInt(deck, "CardsProb");
    const LogicJSONArray* units = reader.getArray(deck, "Units");
    const int32_t count = LogicStaticDataReader::sizeOf(units);

    LogicCardPool* pool = new LogicCardPool();
    pool->init(count, minCards, maxCards, extraChance);
    LogicStaticDataReader::Scope scope(reader, "Units");
    for (int32_t i = 0; i < count; ++i) {
        LogicStaticDataReader::Scope unitScope(reader, i);
        const LogicJSONObject* unit = reader.getObjectAt(units, i);
        const int32_t id = reader.getInt(unit, "Id");
        const int32_t weight = reader.getInt(unit, "Prob");
        const int32_t group = reader.getInt(unit, "Group", 0);
        pool->addEntry(id, weight, group);
    }
    return pool;
}

const LogicCardPool* LogicChallengeData::getPool(int32_t side) const
{
    return side == SIDE_PLAYER ? m_pPlayerPool : side == SIDE_ENEMY ? m_pEnemyPool : nullptr;
}

const LogicChallengeEventData* LogicChallengeData::getEvent(int32_t index) const
{
    return index >= 0 && index < getEventCount() ? &m_events[static_cast<std::size_t>(index)] : nullptr;
}

bool LogicChallengeData::isEventAvailable(int32_t eventId, int32_t arena)
{
    if (eventId < 0) {
        return true;
    }
    // An id past the items table names no item the player can have.
    if (eventId >= LogicStaticData::getItemCount()) {
        return false;
    }
    const int32_t level = LogicStaticData::getItemAvailableAtLevel(eventId);
    // Level -1 means no arena requirement, and other negative levels never pass. Level 5 is closed
    // in arena 4 and open from arena 5 on.
    return level == -1 || (level >= 0 && level <= arena);
}

LogicChallengeEventData* LogicChallengeData::drawEvent(const LogicHomeAccess& home, LogicRandom& random) const
{
    const int32_t arena = home.getArenaIndex();
    int32_t total = 0;
    for (const LogicChallengeEventData& event : m_events) {
        if (isEventAvailable(event.m_id, arena)) {
            total = WrapInt::add(total, event.m_probability);
        }
    }
    // Drawn even when total is 0, which leaves the generator as it is.
    const int32_t roll = random.rand(total);
    int32_t running = 0;
    for (const LogicChallengeEventData& event : m_events) {
        // The filter must be the same in both passes, or the running sum would not end at total.
        if (!isEventAvailable(event.m_id, arena)) {
            continue;
        }
        running = WrapInt::add(running, event.m_probability);
        // Weights 30 and 70 with a roll of 45: 30 is not above it, 100 is, so the second event is
        // taken.
        if (roll < running) {
            return new LogicChallengeEventData(event.m_id, event.m_probability, event.m_variation);
        }
    }
    // Reached when no event is available, for one; the caller gets an object with id -1 rather
    // than null and owns it either way.
    return new LogicChallengeEventData(-1, 100, 0);
}

LogicCardPool* LogicChallengeData::drawDeck(const LogicHomeAccess& home, LogicRandom& random, int32_t side,
                                            const LogicIntArray* bonuses) const
{
    const LogicCardPool* pool = getPool(side);
    if (pool == nullptr) {
        return nullptr;
    }
    // A private copy holds the weights that drawFromGroup zeroes, and is freed on every return
    // path.
    std::unique_ptr<LogicCardPool> available(pool->cloneOwned(home, bonuses));
    const int32_t owned = available->getEntryCount();
    const int32_t chance = available->getExtraChance();
    int32_t minimum = available->getMinCards();
    // A player owning 5 cards with a minimum of 8 gets a minimum of 5 and draws normally; with
    // none owned it becomes 1, which leads to the fill branch below. The enemy side keeps its full
    // minimum.
    if (side == SIDE_PLAYER && owned < minimum) {
        minimum = owned == 0 ? 1 : owned;
    }

    LogicCardPool* deck = new LogicCardPool();
    if (owned < minimum) {
        // Too few owned cards: every owned one, then the pool's own entries
        // from position owned on, passing over the owned ones. The deck can
        // never hold more than the pool, so no more room than that is taken.
        const int32_t capacity = minimum < pool->getEntryCount() ? minimum : pool->getEntryCount();
        deck->init(capacity, minimum, minimum, chance);
        for (int32_t i = 0; i < owned; ++i) {
            deck->addEntry(available->getUnitAt(i), 0, 0);
        }
        // Each skipped card moves the limit on by one. With a minimum of 4, a pool of units 1 to 6
        // and units 1 and 4 owned, 3 is added, 4 is skipped and raises the limit to 5, then 5 is
        // added: the deck is 1, 4, 3, 5. The 64-bit type keeps the increment from overflowing.
        int64_t limit = minimum;
        for (int32_t i = owned; i < limit && i < pool->getEntryCount(); ++i) {
            const int32_t unit = pool->getUnitAt(i);
            if (available->contains(unit)) {
                ++limit;
            } else {
                deck->addEntry(unit, 0, 0);
            }
        }
        return deck;
    }

    int32_t count = minimum;
    // A minimum above the maximum is used as it stands, with no roll.
    if (minimum <= available->getMaxCards()) {
        for (;;) {
            const int32_t roll = random.rand(100);
            // Minimum 6, maximum 8 and chance 50 with rolls 20 and 70 give 7 cards. The roll is
            // made before the maximum is tested, so a full count still uses one up.
            if (roll < chance && count < available->getMaxCards()) {
                ++count;
            } else {
                break;
            }
        }
    }
    deck->init(count, count, count, chance);
    drawByGroups(count, *deck, *available, random);
    return deck;
}

void LogicChallengeData::drawByGroups(int32_t count, LogicCardPool& deck, LogicCardPool& available,
                                      LogicRandom& random)
{
    // One draw for every change of group along the pool, even past count.
    int32_t previous = -1;
    // Groups 0, 0, 1, 0 count as three changes and so three draws. Leading entries of group -1
    // equal the start value and cause none.
    for (int32_t i = 0; i < available.getEntryCount(); ++i) {
        const int32_t group = available.getEntry(i)->m_group;
        if (group != previous) {
            // May take count below zero when there are more changes than cards; the deck then
            // grows past its reserved room and the fill below is skipped.
            count -= drawFromGroup(group, 1, deck, available, random);
            previous = group;
        }
    }
    if (count > 0) {
        drawFromGroup(-1, count, deck, available, random);
    }
}

int32_t LogicChallengeData::drawFromGroup(int32_t group, int32_t n, LogicCardPool& deck, LogicCardPool& available,
                                          LogicRandom& random)
{
    int32_t total = 0;
    int32_t matching = 0;
    for (int32_t i = 0; i < available.getEntryCount(); ++i) {
        const LogicCardPool::Entry& entry = *available.getEntry(i);
        if (inGroup(entry, group)) {
            total = WrapInt::add(total, entry.m_weight);
            ++matching;
        }
    }
    // Returns before a roll, so an exhausted group leaves the generator untouched.
    if (matching == 0 || total == 0 || n <= 0) {
        return 0;
    }

    int32_t drawn = 0;
    // Ends when the weights run out; the cards drawn until then stand.
    while (n > 0 && total != 0) {
        const int32_t roll = random.rand(total);
        int32_t running = 0;
        LogicCardPool::Entry* picked = nullptr;
        for (int32_t i = 0; i < available.getEntryCount(); ++i) {
            LogicCardPool::Entry& entry = *available.getEntry(i);
            if (!inGroup(entry, group)) {
                continue;
            }
            running = WrapInt::add(running, entry.m_weight);
            // Weights 100, 50, 50 and a roll of 120 pick the second entry, as 150 is the first sum
            // above it. The strict comparison also passes over cards already drawn, since their
            // weight of 0 doesn't raise the sum.
            if (roll < running) {
                picked = &entry;
                break;
            }
        }
        // Only negative weights leave a roll unmatched; drawing again would
        // roll the same value forever.
        if (picked == nullptr) {
            break;
        }
        deck.addEntry(picked->m_unit, 0, 0);
        // Has to precede the zeroing, which would otherwise leave the drawn weight in total and
        // let later rolls fall past the last entry.
        total = WrapInt::sub(total, picked->m_weight);
        picked->m_weight = 0;
        --n;
        ++drawn;
    }
    // Can be less than n; drawByGroups subtracts it, so a card a group couldn't supply is left to
    // the final draw.
    return drawn;
}
