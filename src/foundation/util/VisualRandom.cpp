#include "foundation/util/VisualRandom.h"

#include <cstdlib>
#include <ctime>
#include <mutex>

namespace kv {

namespace {

struct VisualRandomTable {
    VisualRandomTable() { fillTable(1); }
    void fillTable(uint32_t seed)
    {
        // The C generator is the process's: one thread's pass at a time, so
        // the table is the seed's sequence.
        static std::mutex fillLock;
        const std::lock_guard<std::mutex> held(fillLock);
        std::srand(seed);
        for (float& v : values) {
            v = static_cast<float>(std::rand() & 0x3FFF) / 16384.0f;
        }
        cursor = 0;
    }
    float values[VisualRandom::SIZE];
    uint32_t cursor = 0;
};

VisualRandomTable& visualRandomTable()
{
    thread_local VisualRandomTable table;
    return table;
}

} // namespace

void VisualRandom::fill(uint32_t seed)
{
    visualRandomTable().fillTable(seed);
}

void VisualRandom::fillFromClock()
{
    fill(static_cast<uint32_t>(std::time(nullptr) % 86400));
}

float VisualRandom::next()
{
    VisualRandomTable& t = visualRandomTable();
    return t.values[++t.cursor & (SIZE - 1)];
}

float VisualRandom::at(uint32_t index)
{
    return visualRandomTable().values[index & (SIZE - 1)];
}

uint32_t& VisualRandom::cursor()
{
    return visualRandomTable().cursor;
}

} // namespace kv
