/*
 * A message with a clan id and one integer, both reached through inline accessors. Its service
 * node is 9, as in the create and request-to-join messages, while the leave message uses 11.
 */
#pragma once

#include <cstdint>

#include "foundation/util/LogicLong.h"
#include "protocol/wire/base/QuillonMessage.h"

// Joins an open clan.
class JoinAllianceMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 14305;
    static constexpr int32_t SERVICE_NODE = 9;

    JoinAllianceMessage();
    ~JoinAllianceMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const LogicLong& getAllianceId() const { return m_allianceId; }
    void setAllianceId(const LogicLong& value) { m_allianceId = value; }
    int32_t getJoinValue() const { return m_joinValue; }
    void setJoinValue(int32_t value) { m_joinValue = value; }

private:
    // Run by both the constructor and destruct, so a new field needs its starting value set in
    // this one place.
    void clearFields();

    LogicLong m_allianceId;
    int32_t m_joinValue;
};
