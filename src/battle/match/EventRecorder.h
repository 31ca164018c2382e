#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv {

class GameEvent;

// The battle's own drops and events as a byte stream: a 16-byte header
// (seed, both first players' levels, battle level), then per record its
// type byte, tick and body, and 255 when the battle ends. Little-endian.
class EventRecorder {
public:
    static constexpr size_t HEADER_SIZE = 16;
    static constexpr uint8_t END_MARK = 255;

    void start(uint32_t seed, int32_t level0, int32_t level1, int32_t battleLevel);
    void add(const GameEvent& event, int32_t tick);
    // Appends the end mark once; a started recording handed out unfinished
    // gets it here too.
    void finish();
    bool finished() const { return m_finished; }
    void clear()
    {
        m_bytes.clear();
        m_finished = false;
    }

    size_t size() const { return m_bytes.size(); }
    const uint8_t* bytes() const { return m_bytes.data(); }
    const std::vector<uint8_t>& data() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    bool m_finished = false;
};

} // namespace kv
