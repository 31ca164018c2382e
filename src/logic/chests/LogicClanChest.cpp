/*
 * Keeps one clan chest record as a set of integers and carries it through two forms, a compact
 * byte stream and a JSON object. The stream has no field names, so encode and decode must list the
 * fields in the same order and with the same widths, while JSON finds each field by its key.
 * clone() is built on the stream pair, so a field left out of both would come back as 0 in the
 * copy.
 */
#include "logic/chests/LogicClanChest.h"

#include "foundation/data/json/LogicJSONHelper.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/text/String.h"
#include "codec/ByteStream.h"
#include "codec/ChecksumEncoder.h"

LogicClanChest::LogicClanChest()
{
    reset();
}

void LogicClanChest::reset()
{
    m_state = 0;
    m_tl = 0;
    m_p = 0;
    m_ps = 0;
    m_id = 0;
    m_st = 0;
    m_et = 0;
    m_evT = 0;
    m_nevT = 0;
}

LogicClanChest* LogicClanChest::clone() const
{
    ByteStream stream(64);
    encode(stream);
    // encode leaves the offset behind the last byte written; reading has to start at the first.
    stream.resetOffset();
    LogicClanChest* copy = new LogicClanChest();
    copy->decode(stream);
    return copy;
}

// st and et go as fixed-width ints and the rest as variable-length ones; changing a write without
// its read would shift the fields after it.
void LogicClanChest::encode(ChecksumEncoder& encoder) const
{
    encoder.writeVInt(m_state);
    encoder.writeVInt(m_tl);
    encoder.writeVInt(m_p);
    encoder.writeInt(m_st);
    encoder.writeInt(m_et);
    encoder.writeVInt(m_id);
    encoder.writeVInt(m_evT);
    encoder.writeVInt(m_nevT);
    encoder.writeVInt(m_ps);
}

bool LogicClanChest::decode(ByteStream& stream)
{
    // The reads go into a local record, so a stream that ends halfway cannot leave this one half
    // old and half new.
    LogicClanChest read;
    read.m_state = stream.readVInt();
    read.m_tl = stream.readVInt();
    read.m_p = stream.readVInt();
    read.m_st = stream.readInt();
    read.m_et = stream.readInt();
    read.m_id = stream.readVInt();
    read.m_evT = stream.readVInt();
    read.m_nevT = stream.readVInt();
    read.m_ps = stream.readVInt();
    if (stream.hasReadError()) {
        return false;
    }
    *this = read;
    return true;
}

void LogicClanChest::saveToJSON(LogicJSONObject* object) const
{
    LogicJSONHelper::putInt(object, "state", m_state);
    LogicJSONHelper::putInt(object, "tl", m_tl);
    LogicJSONHelper::putInt(object, "p", m_p);
    LogicJSONHelper::putInt(object, "st", m_st);
    LogicJSONHelper::putInt(object, "et", m_et);
    LogicJSONHelper::putInt(object, "id", m_id);
    LogicJSONHelper::putInt(object, "ev_t", m_evT);
    LogicJSONHelper::putInt(object, "nev_t", m_nevT);
    LogicJSONHelper::putInt(object, "ps", m_ps);
}

// A missing key gives 0, the value reset() sets, so loading replaces the whole record.
void LogicClanChest::loadFromJSON(const LogicJSONObject* object)
{
    m_state = LogicJSONHelper::getInt(object, "state", 0);
    m_tl = LogicJSONHelper::getInt(object, "tl", 0);
    m_p = LogicJSONHelper::getInt(object, "p", 0);
    m_st = LogicJSONHelper::getInt(object, "st", 0);
    m_et = LogicJSONHelper::getInt(object, "et", 0);
    m_id = LogicJSONHelper::getInt(object, "id", 0);
    m_evT = LogicJSONHelper::getInt(object, "ev_t", 0);
    m_nevT = LogicJSONHelper::getInt(object, "nev_t", 0);
    m_ps = LogicJSONHelper::getInt(object, "ps", 0);
}
