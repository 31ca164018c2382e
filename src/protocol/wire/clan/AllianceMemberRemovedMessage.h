/*
 * Declares the notice that a member is gone, type 24309 for service node 11. It holds just the
 * member's id, whereas AllianceMemberMessage carries a full entry.
 */
#pragma once

#include <cstdint>

#include "foundation/util/LogicLong.h"
#include "protocol/wire/base/QuillonMessage.h"

// A member left the clan.
class AllianceMemberRemovedMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24309;
    static constexpr int32_t SERVICE_NODE = 11;

    AllianceMemberRemovedMessage();
    ~AllianceMemberRemovedMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    // Refers to the message's own field, so copy the id if it must outlive the message.
    const LogicLong& getMemberId() const { return m_memberId; }
    void setMemberId(const LogicLong& value) { m_memberId = value; }

private:
    void clearFields();

    LogicLong m_memberId;
};
