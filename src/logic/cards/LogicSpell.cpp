/*
 * Holds one card's state and the rules that turn spare cards into levels. Costs and limits come
 * from LogicStaticData, looked up by data id, so the card stores only its level and count. Cards
 * enter through addCards, are measured against the cost of a level, and leave through upgrade,
 * with m_upgradable kept as a marker beside that. The card travels in a full stream form, a
 * compact stream form and JSON. Both stream readers change the card only once the whole read has
 * succeeded, while the JSON loader writes straight into the fields.
 */
#include "logic/cards/LogicSpell.h"

#include "foundation/data/json/LogicJSONHelper.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/system/Debugger.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/text/String.h"
#include "foundation/util/LogicMath.h"
#include "codec/ByteStream.h"
#include "codec/ChecksumEncoder.h"

// A blank card. The id -1 stands for no card and is accepted by isValidDataId, so a blank card can
// be encoded and decoded again.
LogicSpell::LogicSpell()
    : m_dataId(-1),
      m_level(1),
      m_time(-1),
      m_count(0),
      m_score(0),
      m_upgradable(false),
      m_newFound(false),
      m_newCount(0),
      m_statCount(0)
{
}

LogicSpell::~LogicSpell() = default;

// Assigning a fresh card puts the constructor's defaults back and leaves the object usable.
void LogicSpell::destruct()
{
    *this = LogicSpell();
}

// The implicit copy is enough because the fields are plain values and the card owns nothing else.
LogicSpell* LogicSpell::clone() const
{
    return new LogicSpell(*this);
}

bool LogicSpell::isSameData(int32_t dataId) const
{
    // Without the first test two blank cards, both holding -1, would count as the same card.
    return dataId != -1 && dataId == m_dataId;
}

void LogicSpell::setCount(int32_t count)
{
    Debugger::doAssert(count >= 0, "LogicSpell::setCount negative count");
    m_count = count;
}

void LogicSpell::addScore(int32_t amount)
{
    // The sum is made in unsigned arithmetic because signed overflow is undefined in C++. A score
    // of 30 with an amount of -50 gives -20 and is stored as 0.
    const int32_t score = static_cast<int32_t>(static_cast<uint32_t>(m_score) + static_cast<uint32_t>(amount));
    m_score = score > 0 ? score : 0;
}

// The order must match decode exactly, since the stream carries no field names. The two flags
// stand together at the end.
void LogicSpell::encode(ChecksumEncoder& encoder) const
{
    encoder.writeVInt(m_dataId);
    encoder.writeVInt(m_level);
    encoder.writeVInt(m_time);
    encoder.writeVInt(m_count);
    encoder.writeVInt(m_score);
    encoder.writeVInt(m_newCount);
    encoder.writeVInt(m_statCount);
    encoder.writeBoolean(m_upgradable);
    encoder.writeBoolean(m_newFound);
}

bool LogicSpell::decode(ByteStream& stream)
{
    // Reading into a scratch card keeps this one untouched until the read is known to be good.
    LogicSpell read;
    read.m_dataId = stream.readVInt();
    read.m_level = stream.readVInt();
    read.m_time = stream.readVInt();
    read.m_count = stream.readVInt();
    read.m_score = stream.readVInt();
    read.m_newCount = stream.readVInt();
    read.m_statCount = stream.readVInt();
    read.m_upgradable = stream.readBoolean();
    read.m_newFound = stream.readBoolean();
    if (!isValidDataId(read.m_dataId)) {
        // A bad id is turned into a stream error, so callers further up that test only the stream
        // also see the failure.
        stream.setReadError();
    }
    if (stream.hasReadError()) {
        return false;
    }
    *this = read;
    return true;
}

void LogicSpell::saveToJSON(LogicJSONObject* object) const
{
    LogicJSONHelper::putInt(object, "d", m_dataId);
    LogicJSONHelper::putInt(object, "t", m_time);
    LogicJSONHelper::putInt(object, "c", m_count);
    LogicJSONHelper::putInt(object, "s", m_score);
    LogicJSONHelper::putInt(object, "l", m_level);
    LogicJSONHelper::putInt(object, "newf", m_newFound ? 1 : 0);
    LogicJSONHelper::putInt(object, "newc", m_newCount);
    LogicJSONHelper::putInt(object, "newu", m_upgradable ? 1 : 0);
    LogicJSONHelper::putInt(object, "rcnt", m_statCount);
}

// Missing keys give 0 here, unlike the constructor's level of 1 and time of -1. There is no way
// back to the old values once loading has begun.
void LogicSpell::loadFromJSON(const LogicJSONObject* object)
{
    m_dataId = LogicJSONHelper::getInt(object, "d", 0);
    if (!isValidDataId(m_dataId)) {
        Debugger::error("LogicSpell::loadFromJSON: data id outside the unit table");
        m_dataId = -1;
    }
    m_time = LogicJSONHelper::getInt(object, "t", 0);
    m_count = LogicJSONHelper::getInt(object, "c", 0);
    m_score = LogicJSONHelper::getInt(object, "s", 0);
    m_level = LogicJSONHelper::getInt(object, "l", 0);
    m_newFound = LogicJSONHelper::getInt(object, "newf", 0) != 0;
    m_newCount = LogicJSONHelper::getInt(object, "newc", 0);
    m_upgradable = LogicJSONHelper::getInt(object, "newu", 0) != 0;
    m_statCount = LogicJSONHelper::getInt(object, "rcnt", 0);
}

bool LogicSpell::setDataId(int32_t dataId)
{
    if (!isValidDataId(dataId)) {
        Debugger::error("LogicSpell::setDataId: data id outside the unit table");
        return false;
    }
    m_dataId = dataId;
    return true;
}

int32_t LogicSpell::getRarity() const
{
    return LogicStaticData::getUnitRarity(m_dataId);
}

int32_t LogicSpell::getMaxLevel() const
{
    return LogicStaticData::getUnitMaxLevel(m_dataId);
}

int32_t LogicSpell::getUpgradeCost() const
{
    // The clamp keeps the lookup from asking for a level above the maximum once the card is there.
    return LogicStaticData::getUnitUpgradeCardCount(LogicMath::min(m_level + 1, getMaxLevel()), m_dataId);
}

bool LogicSpell::isMaxLevel() const
{
    return m_level >= getMaxLevel();
}

bool LogicSpell::canUpgrade() const
{
    return m_count >= getUpgradeCost() && m_level < getMaxLevel();
}

void LogicSpell::upgrade()
{
    if (!canUpgrade()) {
        return;
    }
    // The cost depends on m_level, so it has to be taken off before the level rises. The marker is
    // worked out last, from the new level and the remaining count.
    m_count -= getUpgradeCost();
    m_level += 1;
    m_upgradable = canUpgrade();
}

int32_t LogicSpell::getUpgradeExp() const
{
    return LogicStaticData::getRarityUpgradeExp(getRarity(), m_level + 1);
}

int32_t LogicSpell::getCardsToMax() const
{
    // The sum is kept in 64 bits and cut to the int32 range only at the end, so large table values
    // cannot overflow on the way. At level 3 with a maximum of 5 it adds the counts of levels 3, 4
    // and 5.
    int64_t sum = 0;
    const int32_t maxLevel = getMaxLevel();
    // Levels below 0 need no cards: a level read from outside starts the walk at 0, not 2^31 steps away.
    for (int32_t level = LogicMath::max(m_level, 0); level <= maxLevel; ++level) {
        sum += LogicStaticData::getUnitUpgradeCardCount(level, m_dataId);
    }
    return LogicMath::saturate(sum);
}

bool LogicSpell::hasCardsForMaxLevel() const
{
    int64_t sum = 0;
    const int32_t maxLevel = getMaxLevel();
    // Stops one level earlier than getCardsToMax: at level 3 with a maximum of 5 it adds levels 3
    // and 4 only. At the maximum the sum is 0.
    for (int32_t level = LogicMath::max(m_level, 0); level < maxLevel; ++level) {
        sum += LogicStaticData::getUnitUpgradeCardCount(level, m_dataId);
    }
    return m_count >= sum;
}

int32_t LogicSpell::getReachableLevel() const
{
    const int32_t levelCount = LogicStaticData::getRarityLevelCount(getRarity());
    int32_t level = m_level;
    int32_t cards = m_count;
    // Works on local copies, so the card itself is not upgraded. With 50 cards and needs of 20, 25
    // and 40, it spends 20 and 25, has 5 left and stops two levels up.
    while (level < levelCount) {
        const int32_t needed = LogicStaticData::getUnitUpgradeCardCount(level, m_dataId);
        if (cards < needed) {
            break;
        }
        cards -= needed;
        ++level;
    }
    return level;
}

int32_t LogicSpell::addCards(int32_t count)
{
    // Room is what getCardsToMax allows beyond the cards already held, and never negative. With
    // 100 to the maximum, 90 held and 25 added, room is 10, the count becomes 100 and 15 are
    // returned.
    const int32_t room = LogicMath::max(LogicMath::saturate(static_cast<int64_t>(getCardsToMax()) - m_count), 0);
    const int32_t taken = LogicMath::min(room, count);
    const int32_t before = m_count;
    m_count = LogicMath::saturate(static_cast<int64_t>(m_count) + taken);
    if (taken > 0) {
        const int32_t cost = getUpgradeCost();
        const bool atMax = m_level >= getMaxLevel();
        // The marker is raised only when this addition crosses the cost. With a cost of 20, going
        // from 15 to 25 sets it, while going on from 25 to 30 leaves it as it was.
        if (!atMax && before < cost && m_count >= cost) {
            m_upgradable = true;
        }
        if (m_count < cost || atMax) {
            m_upgradable = false;
        }
    }
    return room < count ? count - room : 0;
}

void LogicSpell::encodeCompact(ChecksumEncoder& encoder) const
{
    encoder.writeVInt(m_dataId);
    encoder.writeVInt(m_level);
    encoder.writeVInt(m_score);
}

bool LogicSpell::decodeCompact(ByteStream& stream)
{
    // Locals hold the three values until they are checked. Time, count and the markers are not in
    // this form and keep what the card had.
    const int32_t dataId = stream.readVInt();
    const int32_t level = stream.readVInt();
    const int32_t score = stream.readVInt();
    if (!isValidDataId(dataId)) {
        stream.setReadError();
    }
    if (stream.hasReadError()) {
        return false;
    }
    m_dataId = dataId;
    m_level = level;
    m_score = score;
    return true;
}

LogicSpell* LogicSpell::createFromJSON(const LogicJSONNode* node)
{
    // The type has to be tested before the cast to an object. An object without keys is what a
    // deck saves for an empty slot, so it yields no card.
    if (node == nullptr || node->getJSONNodeType() != LogicJSONNode::JSON_NODE_TYPE_OBJECT ||
        static_cast<const LogicJSONObject*>(node)->getObjectCount() < 1) {
        return nullptr;
    }
    LogicSpell* spell = new LogicSpell();
    spell->loadFromJSON(static_cast<const LogicJSONObject*>(node));
    return spell;
}
