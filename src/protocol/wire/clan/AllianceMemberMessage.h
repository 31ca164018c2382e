#pragma once

#include <cstdint>
#include <utility>

#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/base/WireFields.h"

// A member joined or changed; the member record travels as the raw tail of the payload until it exists on
// this side.
class AllianceMemberMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24308;
    static constexpr int32_t SERVICE_NODE = 11;

    AllianceMemberMessage();
    ~AllianceMemberMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const WireBytes& getMemberTail() const { return m_memberTail; }
    void setMemberTail(WireBytes value) { m_memberTail = std::move(value); }
    WireBytes takeMemberTail() { return std::exchange(m_memberTail, WireBytes()); }

private:
    void clearFields();

    WireBytes m_memberTail;
};
