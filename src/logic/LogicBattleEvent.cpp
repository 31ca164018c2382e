/*
 * Holds one battle event and moves it through a byte stream. Writing and reading use the same
 * order: type, id, ticks, coords, params. Since nothing names the fields in the stream, a change
 * to one side needs the same change in the other. Reading bounds each list separately.
 */
#include "logic/LogicBattleEvent.h"

#include "foundation/system/Debugger.h"
#include "foundation/text/String.h"
#include "codec/ByteStream.h"
#include "codec/LogicLongCodec.h"

LogicBattleEvent::LogicBattleEvent() : m_type(0), m_ticks(2), m_coords(4), m_params(MAX_PARAMS) {}

LogicBattleEvent::LogicBattleEvent(const LogicLong& accountId) : LogicBattleEvent()
{
    m_id = accountId;
}

// The sender's id is kept, so a cleared event can be refilled for the same account.
void LogicBattleEvent::clear()
{
    m_type = 0;
    m_ticks.clear();
    m_coords.clear();
    m_params.clear();
}

int32_t LogicBattleEvent::getParam(int32_t index) const
{
    return index >= 0 && index < m_params.size() ? m_params.get(index) : 0;
}

void LogicBattleEvent::setParam(int32_t index, int32_t value)
{
    if (index < 0 || index >= MAX_PARAMS) {
        Debugger::error(String::format("logic battle event: max params allowed:%d", MAX_PARAMS));
        return;
    }
    // On an empty list, setting index 3 first adds four zeros and then overwrites the last,
    // leaving a size of 4.
    while (m_params.size() <= index) {
        m_params.add(0);
    }
    m_params.set(index, value);
}

void LogicBattleEvent::encode(ChecksumEncoder* encoder) const
{
    encoder->writeByte(m_type);
    LogicLongCodec::encode(encoder, &m_id);
    LogicList<int32_t>::encode(encoder, &m_ticks);
    LogicList<int32_t>::encode(encoder, &m_coords);
    LogicList<int32_t>::encode(encoder, &m_params);
}

namespace {

// A list from the other player: the count is clamped to 0..100000 and must
// fit in the bytes left (a VInt takes at least one), only the first keep
// values are stored and the rest are read and dropped.
void decodeBattleEventList(ByteStream* stream, LogicList<int32_t>* list, int32_t keep)
{
    int32_t count = stream->readVInt();
    if (count < 0) {
        count = 0;
    } else if (count > 100000) {
        count = 100000;
    }
    if (count > stream->getBytesLeft()) {
        stream->setReadError();
        return;
    }
    // Values past keep must still be read, or the next list would start in the middle of this one.
    // With five values and a keep of 2, the last three are dropped.
    for (int32_t i = 0; i < count && !stream->hasReadError(); ++i) {
        const int32_t value = stream->readVInt();
        if (i < keep) {
            list->add(value);
        }
    }
}

} // namespace

// The lists are emptied first because the list reader only appends; a reused event would otherwise
// mix old and new values.
void LogicBattleEvent::decode(ByteStream* stream)
{
    m_ticks.clear();
    m_coords.clear();
    m_params.clear();
    m_type = static_cast<int8_t>(stream->readByte());
    LogicLongCodec::decode(stream, &m_id);
    decodeBattleEventList(stream, &m_ticks, MAX_TICKS);
    decodeBattleEventList(stream, &m_coords, MAX_COORDS);
    decodeBattleEventList(stream, &m_params, MAX_PARAMS);
}
