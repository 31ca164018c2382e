/*
 * Holds the same two values as JoinAllianceMessage plus an optional text. The text has one owner
 * at a time: setMessage gives it to the message and takeMessage hands it back to the caller.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/util/LogicLong.h"
#include "protocol/wire/base/QuillonMessage.h"

// Named here without its definition. The destructor is defined in the source file because
// unique_ptr needs the full type to delete the string.
class String;

// Asks to join a clan that is not open.
class RequestJoinAllianceMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 14317;
    static constexpr int32_t SERVICE_NODE = 9;

    RequestJoinAllianceMessage();
    ~RequestJoinAllianceMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const LogicLong& getAllianceId() const { return m_allianceId; }
    void setAllianceId(const LogicLong& value) { m_allianceId = value; }
    // For looking at the text while the message keeps it; use takeMessage when the text must
    // outlive the message.
    const String* getMessage() const { return m_message.get(); }
    void setMessage(std::unique_ptr<String> value);
    std::unique_ptr<String> takeMessage();
    int32_t getJoinValue() const { return m_joinValue; }
    void setJoinValue(int32_t value) { m_joinValue = value; }

private:
    void clearFields();

    LogicLong m_allianceId;
    std::unique_ptr<String> m_message;
    int32_t m_joinValue;
};
