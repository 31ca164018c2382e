/*
 * Holds one avatar id and one status by value, to be set before encode or read after decode.
 */
#pragma once

#include <cstdint>

#include "foundation/util/LogicLong.h"
#include "protocol/wire/base/QuillonMessage.h"

// A friend's online status changed.
class AvatarOnlineStatusUpdated : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 20206;
    static constexpr int32_t SERVICE_NODE = 9;

    AvatarOnlineStatusUpdated();
    ~AvatarOnlineStatusUpdated() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    // Returns a reference into the message, so copy the id if it must outlive destruct or the next
    // decode.
    const LogicLong& getAvatarId() const { return m_avatarId; }
    void setAvatarId(const LogicLong& value) { m_avatarId = value; }
    int32_t getStatus() const { return m_status; }
    void setStatus(int32_t value) { m_status = value; }

private:
    void clearFields();

    LogicLong m_avatarId;
    // Has no initializer; the constructor sets it through clearFields.
    int32_t m_status;
};
