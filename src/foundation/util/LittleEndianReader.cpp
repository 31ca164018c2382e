/*
 * Decodes values from a byte range while tracking the bytes left. Data reads go through take,
 * which does the bounds check: u8 and u32 call it, and i32, finite and count build on u32.
 */
#include "foundation/util/LittleEndianReader.h"

#include <cmath>
#include <cstring>

namespace kv {

void LittleEndianReader::fail(int fault)
{
    if (m_fault == FAULT_NONE) {
        m_fault = fault;
    }
}

bool LittleEndianReader::take(void* out, size_t n)
{
    if (m_fault != FAULT_NONE) {
        return false;
    }
    // Comparing against the bytes left, instead of adding n to the pointer, cannot overflow for a
    // huge n.
    if (n > m_left) {
        fail(FAULT_TRUNCATED);
        return false;
    }
    if (n != 0) {
        std::memcpy(out, m_bytes, n);
    }
    m_bytes += n;
    m_left -= n;
    return true;
}

void LittleEndianReader::skip(size_t n)
{
    if (m_fault == FAULT_NONE && n > m_left) {
        fail(FAULT_TRUNCATED);
    }
    if (m_fault == FAULT_NONE) {
        m_bytes += n;
        m_left -= n;
    }
}

uint32_t LittleEndianReader::u32()
{
    uint8_t b[4] = {0, 0, 0, 0};
    if (!take(b, 4)) {
        return 0;
    }
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}

uint8_t LittleEndianReader::u8()
{
    uint8_t b = 0;
    take(&b, 1);
    return b;
}

float LittleEndianReader::finite()
{
    const uint32_t bits = u32();
    float f;
    std::memcpy(&f, &bits, 4);
    // After an earlier fault the bits are 0, which is a finite 0.0, so this adds no fault of its
    // own.
    if (!std::isfinite(f)) {
        fail(FAULT_VALUE);
        return 0.0f;
    }
    return f;
}

void LittleEndianReader::finite(float* out, int count)
{
    for (int i = 0; i < count; ++i) {
        out[i] = finite();
    }
}

uint32_t LittleEndianReader::count(uint32_t minBytes)
{
    const int32_t n = i32();
    if (m_fault != FAULT_NONE) {
        return 0;
    }
    // The product needs 64 bits: 0x40000000 records of 4 bytes would wrap to 0 in 32 bits and
    // pass.
    if (n < 0 || static_cast<uint64_t>(n) * minBytes > m_left) {
        fail(FAULT_COUNT);
        return 0;
    }
    return static_cast<uint32_t>(n);
}

} // namespace kv
