#pragma once

#include <cstdint>

#include "logic/LogicRealtimeListener.h"

// A stand-in battle for both ends of the test connection: a tick counter, a
// seeded checksum that every tick and command moves, and a small state
// record. Command payloads are one int added to the battle's value.
class PeerBattle : public LogicRealtimeListener {
public:
    static constexpr int32_t COMMAND_TYPE = 1;

    explicit PeerBattle(int32_t seed = 1);
    // Back to the start of a battle with this seed.
    void reset(int32_t seed);

    void tick() override;
    int32_t getChecksum() override { return static_cast<int32_t>(m_state); }
    int32_t getLogicType() override { return LOGIC_TYPE_BATTLE; }
    // Ticks, state word and value; returns 1.
    int32_t writeState(ChecksumEncoder& encoder, LogicClientAvatar* avatar) override;
    void readState(ByteStream& stream, bool live) override;
    LogicAvatarModifier* getAvatarModifier() override { return nullptr; }

    // Reads the record from raw bytes; the bytes read, or -1.
    int32_t restore(const uint8_t* bytes, int32_t count);
    void apply(int32_t value);
    // The payload of a command that adds value.
    static void encodePayload(int32_t value, uint8_t out[4]);
    static bool decodePayload(const uint8_t* payload, int32_t length, int32_t* value);

    int32_t getTicks() const { return m_ticks; }
    int32_t getValue() const { return m_value; }

private:
    void mix(uint32_t word);

    int32_t m_ticks;
    uint32_t m_state;
    int32_t m_value;
};
