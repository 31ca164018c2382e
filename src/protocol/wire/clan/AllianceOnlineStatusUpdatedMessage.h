/*
 * Declares the online count message, type 20207 for service node 9. It carries only the total, not
 * which members are online.
 */
#pragma once

#include <cstdint>

#include "protocol/wire/base/QuillonMessage.h"

// How many clan members are online.
class AllianceOnlineStatusUpdatedMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 20207;
    static constexpr int32_t SERVICE_NODE = 9;

    AllianceOnlineStatusUpdatedMessage();
    ~AllianceOnlineStatusUpdatedMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    int32_t getOnlineCount() const { return m_onlineCount; }
    void setOnlineCount(int32_t value) { m_onlineCount = value; }

private:
    void clearFields();

    // Set to 0 by the constructor through clearFields, and replaced as a whole by decode, not
    // added to.
    int32_t m_onlineCount;
};
