/*
 * Declares the request to change a member's role, type 14306 for service node 11. Both fields
 * should be set before encoding, as encode does not notice one left at its default.
 */
#pragma once

#include <cstdint>

#include "foundation/util/LogicLong.h"
#include "protocol/wire/base/QuillonMessage.h"

// Changes a member's role.
class ChangeAllianceMemberRoleMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 14306;
    static constexpr int32_t SERVICE_NODE = 11;

    ChangeAllianceMemberRoleMessage();
    ~ChangeAllianceMemberRoleMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const LogicLong& getMemberId() const { return m_memberId; }
    void setMemberId(const LogicLong& value) { m_memberId = value; }
    int32_t getRole() const { return m_role; }
    void setRole(int32_t value) { m_role = value; }

private:
    void clearFields();

    LogicLong m_memberId;
    // A plain integer, so the type does not limit it to known roles.
    int32_t m_role;
};
