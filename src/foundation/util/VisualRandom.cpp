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

namespace {

// MurmurHash3's finaliser: every input bit reaches every output bit.
uint32_t mixBits(uint32_t h)
{
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

} // namespace

float keyedVisualRandom(uint32_t first, uint32_t second)
{
    const uint32_t h = mixBits(first ^ mixBits(second + 0x9E3779B9u));
    // The top 14 bits: the table's steps of 1/16384.
    return static_cast<float>(h >> 18) / 16384.0f;
}

} // namespace kv
