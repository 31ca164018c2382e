#include "logic/LogicBattleEvent.h"

#include "foundation/system/Debugger.h"
#include "foundation/text/String.h"
#include "protocol/codec/ByteStream.h"
#include "protocol/codec/LogicLongCodec.h"

LogicBattleEvent::LogicBattleEvent() : m_type(0), m_ticks(2), m_coords(4), m_params(MAX_PARAMS) {}

LogicBattleEvent::LogicBattleEvent(const LogicLong& accountId) : LogicBattleEvent()
{
    m_id = accountId;
}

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

void LogicBattleEvent::decode(ByteStream* stream)
{
    m_ticks.clear();
    m_coords.clear();
    m_params.clear();
    m_type = static_cast<int8_t>(stream->readByte());
    LogicLongCodec::decode(stream, &m_id);
    LogicList<int32_t>::decode(stream, &m_ticks);
    LogicList<int32_t>::decode(stream, &m_coords);
    LogicList<int32_t>::decode(stream, &m_params);
}
