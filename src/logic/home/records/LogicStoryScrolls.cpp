/*
 * Keeps a list of scroll ids whose upper bits hold a read mark, and draws new ids by rarity, level
 * and what the list already holds. Lookups by id mask an entry to its low 24 bits, so read and
 * unread entries match alike. The byte stream and JSON carry the raw entries, mark included.
 */
#include "logic/home/records/LogicStoryScrolls.h"

#include "foundation/data/json/LogicJSONHelper.h"
#include "foundation/text/String.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/tables/LogicScrollData.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/util/LogicMersenneTwister.h"
#include "codec/ByteStream.h"

// Stops at the first match; an id that is not in the list changes nothing.
void LogicStoryScrolls::markRead(int32_t id)
{
    for (int32_t i = 0; i < m_scrolls.size(); ++i) {
        if ((m_scrolls.get(i) & 0xFFFFFF) == id) {
            m_scrolls.set(i, id | READ_FLAG);
            return;
        }
    }
}

int32_t LogicStoryScrolls::getUnreadCount() const
{
    int32_t count = 0;
    for (int32_t i = 0; i < m_scrolls.size(); ++i) {
        // Any bit above 23 counts as read, not just READ_FLAG.
        if ((static_cast<uint32_t>(m_scrolls.get(i)) >> 24) == 0) {
            ++count;
        }
    }
    return count;
}

bool LogicStoryScrolls::contains(int32_t id) const
{
    for (int32_t i = 0; i < m_scrolls.size(); ++i) {
        if ((m_scrolls.get(i) & 0xFFFFFF) == id) {
            return true;
        }
    }
    return false;
}

int32_t LogicStoryScrolls::drawScroll(LogicMersenneTwister& random, int32_t weightRow, int32_t level) const
{
    if (m_scrolls.size() == 0) {
        return 0;
    }
    int32_t sum = 0;
    for (int32_t rarity = 0; rarity < 4; ++rarity) {
        sum += LogicStaticData::getChestDropRate(weightRow, rarity);
    }
    // Returning before rand leaves the generator untouched, so a row without rates costs no draw.
    if (sum == 0) {
        return -1;
    }
    const int32_t x = random.rand(10000);
    // The rates are parts of 10000, and the part left over draws nothing. With rates 500, 300, 150
    // and 50 the sum is 1000: x below 9000 gives -1, 9000 to 9499 rarity 0, 9500 to 9799 rarity 1.
    int32_t acc = 10000 - sum;
    if (x < acc) {
        return -1;
    }
    int32_t bucket = 0;
    for (int32_t rarity = 0; rarity < 4; ++rarity) {
        acc += LogicStaticData::getChestDropRate(weightRow, rarity);
        if (x < acc) {
            bucket = rarity;
            break;
        }
    }
    LogicArrayList<int32_t> candidates;
    for (int32_t i = 0; i < LogicStaticData::getScrollCount(); ++i) {
        const LogicScrollData* scroll = LogicStaticData::getScroll(i);
        if (scroll->m_rarity == bucket && scroll->m_availAtLevel <= level && !contains(scroll->m_id)) {
            candidates.add(scroll->m_id);
        }
    }
    if (candidates.size() == 0) {
        return -1;
    }
    return candidates.get(random.rand(candidates.size()));
}

void LogicStoryScrolls::encode(ChecksumEncoder& encoder) const
{
    encoder.writeVInt(m_scrolls.size());
    for (int32_t i = 0; i < m_scrolls.size(); ++i) {
        encoder.writeVInt(m_scrolls.get(i));
    }
}

bool LogicStoryScrolls::decode(ByteStream& stream)
{
    m_scrolls.clear();
    const int32_t count = stream.readVInt();
    // Every entry takes at least one byte.
    if (count < 0 || count > MAX_SCROLLS || count > stream.getBytesLeft()) {
        stream.setReadError();
        return false;
    }
    // The count is already bounded here, so a corrupt one cannot reserve a huge buffer.
    m_scrolls.ensureCapacity(count);
    for (int32_t i = 0; i < count; ++i) {
        m_scrolls.add(stream.readVInt());
    }
    return !stream.hasReadError();
}

void LogicStoryScrolls::saveToJSON(LogicJSONObject* object) const
{
    LogicJSONHelper::writeIntArray(object, "sto_d", &m_scrolls);
}

void LogicStoryScrolls::loadFromJSON(const LogicJSONObject* object)
{
    m_scrolls.clear();
    LogicJSONHelper::readIntArray(object, "sto_d", &m_scrolls);
}
