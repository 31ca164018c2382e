/*
 * Keeps one card's values and converts them to and from two forms: a byte stream, where position
 * alone identifies a field, and a JSON object, where a short key does. A new field therefore has
 * to be added to both pairs of methods, and at the same position in encode and decode.
 */
#include "logic/LogicSpell.h"

#include "foundation/system/Debugger.h"
#include "foundation/data/json/LogicJSONHelper.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/text/String.h"
#include "protocol/codec/ByteStream.h"
#include "protocol/codec/ChecksumEncoder.h"

// The data id of -1 stands for no card, and the level starts at 1.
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

void LogicSpell::destruct()
{
    *this = LogicSpell();
}

LogicSpell* LogicSpell::clone() const
{
    return new LogicSpell(*this);
}

// A card without data matches nothing, not even a query for -1.
bool LogicSpell::isSameData(int32_t dataId) const
{
    return dataId != -1 && dataId == m_dataId;
}

void LogicSpell::setCount(int32_t count)
{
    Debugger::doAssert(count >= 0, "LogicSpell::setCount negative count");
    m_count = count;
}

void LogicSpell::addScore(int32_t amount)
{
    // Added in unsigned so that an overflow wraps instead of being undefined. A score of 5 with -8
    // gives -3 and is stored as 0; 2147483647 with 1 wraps negative and also ends at 0.
    const int32_t score = static_cast<int32_t>(static_cast<uint32_t>(m_score) + static_cast<uint32_t>(amount));
    m_score = score > 0 ? score : 0;
}

void LogicSpell::encode(ChecksumEncoder& encoder) const
{
    // This order differs from the member order: both counts come before the two flags.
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

// Each field is overwritten, so a reused card keeps nothing of its earlier values.
void LogicSpell::decode(ByteStream& stream)
{
    m_dataId = stream.readVInt();
    m_level = stream.readVInt();
    m_time = stream.readVInt();
    m_count = stream.readVInt();
    m_score = stream.readVInt();
    m_newCount = stream.readVInt();
    m_statCount = stream.readVInt();
    m_upgradable = stream.readBoolean();
    m_newFound = stream.readBoolean();
}

// Flags are stored as the integers 1 and 0.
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

// A missing key gives 0, not the constructor's value: without "l" the level is 0 rather than 1,
// and without "d" the data id is 0 rather than -1.
void LogicSpell::loadFromJSON(const LogicJSONObject* object)
{
    m_dataId = LogicJSONHelper::getInt(object, "d", 0);
    m_time = LogicJSONHelper::getInt(object, "t", 0);
    m_count = LogicJSONHelper::getInt(object, "c", 0);
    m_score = LogicJSONHelper::getInt(object, "s", 0);
    m_level = LogicJSONHelper::getInt(object, "l", 0);
    m_newFound = LogicJSONHelper::getInt(object, "newf", 0) != 0;
    m_newCount = LogicJSONHelper::getInt(object, "newc", 0);
    m_upgradable = LogicJSONHelper::getInt(object, "newu", 0) != 0;
    m_statCount = LogicJSONHelper::getInt(object, "rcnt", 0);
}
