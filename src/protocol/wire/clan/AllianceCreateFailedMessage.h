/*
 * Message type 24332 for service node 11, with a single int as its content.
 */
#pragma once

#include <cstdint>

#include "protocol/wire/base/QuillonMessage.h"

// Creating a clan failed.
class AllianceCreateFailedMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24332;
    static constexpr int32_t SERVICE_NODE = 11;

    AllianceCreateFailedMessage();
    ~AllianceCreateFailedMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    int32_t getReason() const { return m_reason; }
    void setReason(int32_t value) { m_reason = value; }

private:
    void clearFields();

    // Has no initialiser; the constructor sets it to 0 through clearFields.
    int32_t m_reason;
};
