/*
 * Declares a failure notice that holds a reason and up to two ids, set before encode() or filled
 * by decode().
 */
#pragma once

#include <cstdint>
#include <optional>

#include "foundation/util/LogicLong.h"
#include "protocol/wire/base/QuillonMessage.h"

// A friendly challenge failed.
class FriendlyChallengeFailedMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24421;
    static constexpr int32_t SERVICE_NODE = 9;

    FriendlyChallengeFailedMessage();
    ~FriendlyChallengeFailedMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    int32_t getReason() const { return m_reason; }
    void setReason(int32_t value) { m_reason = value; }
    const LogicLong& getFirstId() const { return m_firstId; }
    void setFirstId(const LogicLong& value) { m_firstId = value; }
    // The optional can be empty, as it is in a new message, so test it before reading the id.
    const std::optional<LogicLong>& getSecondId() const { return m_secondId; }
    void setSecondId(std::optional<LogicLong> value) { m_secondId = value; }

private:
    // Resets all three fields; a field added to the class belongs here too, or it would keep old
    // data after destruct().
    void clearFields();

    // Has no initialiser here; the constructor gives it -1 through clearFields().
    int32_t m_reason;
    LogicLong m_firstId;
    std::optional<LogicLong> m_secondId;
};
