#pragma once

#include <cstddef>
#include <cstdint>

// FNV-1a hash over bytes, 32 or 64 bits wide: the digests that pin a whole
// run. Integers go in byte by byte in a stated order, never as host memory,
// so a digest is the same on every machine.
template <typename Word>
class Fnv1a {
    static_assert(sizeof(Word) == 4 || sizeof(Word) == 8, "FNV-1a is 32 or 64 bits wide");

public:
    static constexpr Word OFFSET_BASIS =
        sizeof(Word) == 8 ? static_cast<Word>(0xCBF29CE484222325ull) : static_cast<Word>(2166136261u);
    static constexpr Word PRIME =
        sizeof(Word) == 8 ? static_cast<Word>(0x100000001B3ull) : static_cast<Word>(16777619u);

    constexpr Fnv1a() = default;
    // Another starting value; some pinned digests began from their own.
    explicit constexpr Fnv1a(Word start) : m_value(start) {}

    constexpr void addByte(uint8_t byte) { m_value = (m_value ^ byte) * PRIME; }

    void addBytes(const void* data, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) {
            addByte(bytes[i]);
        }
    }

    // Low byte first.
    constexpr void addInt32(int32_t value) { addLittleEndian(static_cast<uint32_t>(value), 4); }
    constexpr void addInt64(int64_t value) { addLittleEndian(static_cast<uint64_t>(value), 8); }

    // High byte first.
    constexpr void addInt32BigEndian(int32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8) {
            addByte(static_cast<uint8_t>(static_cast<uint32_t>(value) >> shift));
        }
    }

    constexpr Word value() const { return m_value; }

private:
    constexpr void addLittleEndian(uint64_t bits, int count)
    {
        for (int i = 0; i < count; ++i) {
            addByte(static_cast<uint8_t>(bits >> (8 * i)));
        }
    }

    Word m_value = OFFSET_BASIS;
};

using Fnv1a32 = Fnv1a<uint32_t>;
using Fnv1a64 = Fnv1a<uint64_t>;
