#pragma once

#include <cstdint>
#include <memory>

#include "protocol/wire/base/QuillonMessage.h"

class AllianceMemberEntry;

// A member joined or changed: one member entry.
class AllianceMemberMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24308;
    static constexpr int32_t SERVICE_NODE = 11;

    AllianceMemberMessage();
    ~AllianceMemberMessage() override;

    // False without a member: the payload has no way to leave it out.
    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const AllianceMemberEntry* getMember() const { return m_member.get(); }
    void setMember(std::unique_ptr<AllianceMemberEntry> value);
    std::unique_ptr<AllianceMemberEntry> takeMember();

private:
    std::unique_ptr<AllianceMemberEntry> m_member;
};
