/*
 * Keeps a tick count, a running value and a checksum that depends on the seed and on the order of
 * ticks and commands, so two battles fed the same sequence agree. writeState and readState must
 * keep the same field order.
 */
#include "server/PeerBattle.h"

#include "codec/ByteStream.h"
#include "codec/ChecksumEncoder.h"

PeerBattle::PeerBattle(int32_t seed) : m_ticks(0), m_state(0), m_value(0)
{
    reset(seed);
}

void PeerBattle::reset(int32_t seed)
{
    m_ticks = 0;
    m_state = 2166136261u;
    m_value = 0;
    mix(static_cast<uint32_t>(seed));
}

void PeerBattle::mix(uint32_t word)
{
    // One 32-bit FNV-1a step per byte, lowest byte first, wrapping in unsigned arithmetic.
    for (int32_t i = 0; i < 4; ++i) {
        m_state ^= (word >> (8 * i)) & 0xffu;
        m_state *= 16777619u;
    }
}

void PeerBattle::tick()
{
    ++m_ticks;
    mix(static_cast<uint32_t>(m_ticks));
}

void PeerBattle::apply(int32_t value)
{
    m_value += value;
    // The xor separates commands from ticks: apply(1) mixes 0x9e3779b8, while the first tick mixes
    // 1.
    mix(static_cast<uint32_t>(value) ^ 0x9e3779b9u);
}

int32_t PeerBattle::writeState(ChecksumEncoder& encoder, LogicClientAvatar*)
{
    encoder.writeVInt(m_ticks);
    encoder.writeInt(static_cast<int32_t>(m_state));
    encoder.writeVInt(m_value);
    return 1;
}

void PeerBattle::readState(ByteStream& stream, bool)
{
    const int32_t ticks = stream.readVInt();
    const int32_t state = stream.readInt();
    const int32_t value = stream.readVInt();
    // Fields are assigned only after all three reads succeed, so a truncated record leaves the
    // battle unchanged.
    if (stream.hasReadError())
        return;
    m_ticks = ticks;
    m_state = static_cast<uint32_t>(state);
    m_value = value;
}

int32_t PeerBattle::restore(const uint8_t* bytes, int32_t count)
{
    if (bytes == nullptr || count <= 0)
        return -1;
    ByteStream stream(bytes, count);
    readState(stream, true);
    return stream.hasReadError() ? -1 : stream.getOffset();
}

void PeerBattle::encodePayload(int32_t value, uint8_t out[4])
{
    const auto word = static_cast<uint32_t>(value);
    // Highest byte first: 258 becomes 0, 0, 1, 2.
    for (int32_t i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(word >> (24 - 8 * i));
}

bool PeerBattle::decodePayload(const uint8_t* payload, int32_t length, int32_t* value)
{
    if (payload == nullptr || length != 4)
        return false;
    uint32_t word = 0;
    for (int32_t i = 0; i < 4; ++i)
        word = (word << 8) | payload[i];
    *value = static_cast<int32_t>(word);
    return true;
}
