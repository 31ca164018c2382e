/*
 * Holds one integer status, which is 0 after construction and is cleared again by destruct.
 */
#pragma once

#include <cstdint>

#include "protocol/wire/base/QuillonMessage.h"

// The player's chat ban status. No header flag: the payload is the status alone.
class ChatAccountBanStatusMessage : public QuillonMessage {
public:
    // Static, so the type can be compared without creating a message; getMessageType gives the
    // same value through a base pointer.
    static constexpr int32_t MESSAGE_TYPE = 20118;
    static constexpr int32_t SERVICE_NODE = 1;

    ChatAccountBanStatusMessage();
    ~ChatAccountBanStatusMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    int32_t getStatus() const { return m_status; }
    void setStatus(int32_t value) { m_status = value; }

private:
    void clearFields();

    // Left uninitialized here and set to 0 by clearFields in the constructor.
    int32_t m_status;
};
