/*
 * Declares a message whose own content is one member id. A sender sets the id and calls encode; a
 * receiver calls decode and then reads it.
 */
#pragma once

#include <cstdint>

#include "foundation/util/LogicLong.h"
#include "protocol/wire/base/QuillonMessage.h"

// A member was removed by the player.
class KickAllianceMemberOkMessage : public QuillonMessage {
public:
    // Returned by the virtual getMessageType, so code that holds the message through its base
    // class can tell which one it is.
    static constexpr int32_t MESSAGE_TYPE = 24307;
    static constexpr int32_t SERVICE_NODE = 11;

    KickAllianceMemberOkMessage();
    ~KickAllianceMemberOkMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const LogicLong& getMemberId() const { return m_memberId; }
    void setMemberId(const LogicLong& value) { m_memberId = value; }

private:
    void clearFields();

    LogicLong m_memberId;
};
