/*
 * Declares a message whose number and replay id are set through plain setters before encode, or
 * filled by decode and read through the getters. Message type and service node are class constants
 * returned by virtual getters, so code holding only a base reference can still ask for them.
 */
#pragma once

#include <cstdint>

#include "foundation/util/LogicLong.h"
#include "protocol/wire/base/QuillonMessage.h"

// A replay was viewed; the value is written before the id. This client never sends it.
class HomeBattleReplayViewedMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 14117;
    static constexpr int32_t SERVICE_NODE = 9;

    HomeBattleReplayViewedMessage();
    ~HomeBattleReplayViewedMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    int32_t getValue() const { return m_value; }
    void setValue(int32_t value) { m_value = value; }
    const LogicLong& getReplayId() const { return m_replayId; }
    void setReplayId(const LogicLong& value) { m_replayId = value; }

private:
    void clearFields();

    int32_t m_value;
    LogicLong m_replayId;
};
