#pragma once

#include <cstddef>
#include <cstdint>

namespace kv {

// Little-endian values of a file in memory, front to back. The first fault
// sticks: every later read gives zero and moves nothing, so a loader reads
// a whole record and asks once.
class LittleEndianReader {
public:
    enum Fault {
        FAULT_NONE = 0,
        FAULT_TRUNCATED,  // a read past the end
        FAULT_COUNT,      // a negative count, or more records than the bytes left can hold
        FAULT_VALUE,      // a float that is not finite, or a value the caller refused
    };

    LittleEndianReader(const uint8_t* bytes, size_t size) : m_bytes(bytes), m_left(size) {}

    size_t left() const { return m_left; }
    int fault() const { return m_fault; }
    bool ok() const { return m_fault == FAULT_NONE; }
    // Keeps the first fault.
    void fail(int fault);

    uint32_t u32();
    int32_t i32() { return static_cast<int32_t>(u32()); }
    uint8_t u8();
    // A float that must be finite.
    float finite();
    void finite(float* out, int count);
    // Copies n bytes out (false, and nothing taken, past the end).
    bool take(void* out, size_t n);
    void skip(size_t n);
    // A count of records of at least `minBytes` each; 0 after a fault.
    uint32_t count(uint32_t minBytes);

private:
    const uint8_t* m_bytes;
    size_t m_left;
    int m_fault = FAULT_NONE;
};

} // namespace kv
