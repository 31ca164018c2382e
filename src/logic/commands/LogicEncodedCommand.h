#pragma once

#include "foundation/util/LogicLong.h"
#include "logic/LogicArrayList.h"

#include <cstdint>

class ByteStream;
class ChecksumEncoder;

// A command in transport form, as it waits in queues and travels in
// messages: its type, three ticks, the issuing account and the command's own
// encoding (the payload, owned).
class LogicEncodedCommand {
public:
    using List = LogicArrayList<LogicEncodedCommand*>;

    static constexpr int32_t MAX_PAYLOAD_BYTES = 900000;
    // sortTick of a battle command whose execution failed.
    static constexpr int32_t SORT_TICK_FAILED = -2;

    LogicEncodedCommand();
    ~LogicEncodedCommand();
    LogicEncodedCommand(const LogicEncodedCommand&) = delete;
    LogicEncodedCommand& operator=(const LogicEncodedCommand&) = delete;

    // Frees the payload; every tick and the type back to -1, executor (0, 0).
    void clear();
    // New record (caller owns) with the same fields and a copy of the payload.
    LogicEncodedCommand* clone() const;

    // Type, the three ticks as vints, then the payload with writeBytes. The
    // executor is not part of it: the receiver takes it from the payload.
    void encode(ChecksumEncoder& encoder) const;
    // New record (caller owns), or null when the type is not allowed (only
    // the type consumed) or the stream met an error.
    static LogicEncodedCommand* decode(ByteStream& stream, bool allowDebug, bool allowServer);

    // A vint count and each record, with the checksum switched off around them.
    static void encodeList(ChecksumEncoder& encoder, const List& list);
    // Clears (and frees) list, then reads a count and that many records with
    // every type allowed. False on a bad count or a stream error; list is
    // then empty.
    static bool decodeList(ByteStream& stream, List& list);
    // Frees every record and empties the list.
    static void clearList(List& list);

    int32_t getType() const { return m_type; }
    void setType(int32_t type) { m_type = type; }
    int32_t getSortTick() const { return m_sortTick; }
    void setSortTick(int32_t tick) { m_sortTick = tick; }
    int32_t getGivenTick() const { return m_givenTick; }
    void setGivenTick(int32_t tick) { m_givenTick = tick; }
    int32_t getExecuteTick() const { return m_executeTick; }
    void setExecuteTick(int32_t tick) { m_executeTick = tick; }
    const LogicLong& getExecutor() const { return m_executor; }
    void setExecutor(const LogicLong& id) { m_executor = id; }

    const uint8_t* getPayload() const { return m_payload; }
    int32_t getPayloadLength() const { return m_payloadLength; }
    // Copies length bytes (null: no payload).
    void setPayload(const uint8_t* bytes, int32_t length);
    // Takes ownership of an array made with new[].
    void adoptPayload(uint8_t* bytes, int32_t length);

private:
    int32_t m_type;
    int32_t m_sortTick;
    int32_t m_givenTick;
    int32_t m_executeTick;
    LogicLong m_executor;
    uint8_t* m_payload;
    int32_t m_payloadLength;
};
