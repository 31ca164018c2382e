/*
 * Declares a request whose only field of its own is a tick, set before encode or read after
 * decode.
 */
#pragma once

#include <cstdint>

#include "protocol/wire/base/QuillonMessage.h"

// Asks for the full battle state while out of sync.
class RequestSectorStateMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 12903;
    static constexpr int32_t SERVICE_NODE = 27;

    RequestSectorStateMessage();
    ~RequestSectorStateMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    int32_t getTick() const { return m_tick; }
    void setTick(int32_t value) { m_tick = value; }

private:
    void clearFields();

    // Has no initialiser, so the constructor must keep calling clearFields for a new message to
    // start at tick 0.
    int32_t m_tick;
};
