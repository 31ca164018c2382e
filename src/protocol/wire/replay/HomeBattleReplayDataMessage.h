/*
 * Stores a number and the bytes of a replay, which the message keeps until they are replaced,
 * cleared or taken.
 */
#pragma once

#include <cstdint>
#include <utility>

#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/base/WireFields.h"

// A replay's recorded data: a 4-byte little-endian length and a zlib stream.
class HomeBattleReplayDataMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24114;
    static constexpr int32_t SERVICE_NODE = 9;

    HomeBattleReplayDataMessage();
    ~HomeBattleReplayDataMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    int32_t getValue() const { return m_value; }
    void setValue(int32_t value) { m_value = value; }
    const WireBytes& getReplayData() const { return m_replayData; }
    // Taken by value and moved into the member, so a caller can hand its bytes over with
    // std::move().
    void setReplayData(WireBytes value) { m_replayData = std::move(value); }
    // A default-constructed WireBytes takes the place of the returned one, so the message can be
    // filled again.
    WireBytes takeReplayData() { return std::exchange(m_replayData, WireBytes()); }

private:
    void clearFields();

    int32_t m_value;
    WireBytes m_replayData;
};
