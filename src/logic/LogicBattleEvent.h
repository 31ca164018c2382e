#pragma once

#include <cstdint>

#include "foundation/util/LogicLong.h"
#include "codec/LogicList.h"

class ByteStream;
class ChecksumEncoder;

// A battle event players exchange through the server during a battle (aim
// preview, emoji): a type, the sender's account id and three int lists.
class LogicBattleEvent {
public:
    // What a decoded event keeps of each list.
    static constexpr int32_t MAX_TICKS = 2;
    static constexpr int32_t MAX_COORDS = 4;
    static constexpr int32_t MAX_PARAMS = 6;

    LogicBattleEvent();
    explicit LogicBattleEvent(const LogicLong& accountId);

    // Empties the lists and zeroes the type.
    void clear();

    LogicLong* getId() { return &m_id; }
    const LogicLong& getId() const { return m_id; }
    void setId(const LogicLong& id) { m_id = id; }
    void setType(int32_t type) { m_type = static_cast<int8_t>(type); }
    int32_t getType() const { return m_type; }

    // 0 outside the list.
    int32_t getParam(int32_t index) const;
    // Indexes 0..5; the list grows with zeros up to the index. A higher
    // index stores nothing and reports an error.
    void setParam(int32_t index, int32_t value);

    LogicList<int32_t>& getTicks() { return m_ticks; }
    LogicList<int32_t>& getCoords() { return m_coords; }
    LogicList<int32_t>& getParams() { return m_params; }
    const LogicList<int32_t>& getParams() const { return m_params; }

    void encode(ChecksumEncoder* encoder) const;
    // Keeps at most 2 ticks, 4 coords and 6 params; a list count beyond the
    // bytes left refuses the event. Failures stay in the stream's read error.
    void decode(ByteStream* stream);

private:
    LogicLong m_id;
    int8_t m_type;
    LogicList<int32_t> m_ticks;
    LogicList<int32_t> m_coords;
    LogicList<int32_t> m_params;
};
