/*
 * Holds a reason number and the reported avatar's id, both stored by value and cleared by the
 * constructor and destruct.
 */
#pragma once

#include <cstdint>

#include "foundation/util/LogicLong.h"
#include "protocol/wire/base/QuillonMessage.h"

// Reports another player; the id travels as two VInts. This client never sends it.
class ReportUserMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 10117;
    static constexpr int32_t SERVICE_NODE = 1;

    ReportUserMessage();
    ~ReportUserMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    int32_t getReason() const { return m_reason; }
    void setReason(int32_t value) { m_reason = value; }
    const LogicLong& getReportedAvatarId() const { return m_reportedAvatarId; }
    // Copies the id, so the caller's object need not outlive the call.
    void setReportedAvatarId(const LogicLong& value) { m_reportedAvatarId = value; }

private:
    // Shared by the constructor and destruct, so a new field needs its default set in one place.
    void clearFields();

    int32_t m_reason;
    LogicLong m_reportedAvatarId;
};
