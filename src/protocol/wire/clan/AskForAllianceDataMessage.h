/*
 * Declares the request for one clan's data, type 14302 for service node 11. Set the clan id before
 * encoding, because a new message holds only a default one.
 */
#pragma once

#include <cstdint>

#include "foundation/util/LogicLong.h"
#include "protocol/wire/base/QuillonMessage.h"

// Asks for a clan's full data.
class AskForAllianceDataMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 14302;
    static constexpr int32_t SERVICE_NODE = 11;

    AskForAllianceDataMessage();
    ~AskForAllianceDataMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    // The reference follows later changes made by setAllianceId, decode or destruct.
    const LogicLong& getAllianceId() const { return m_allianceId; }
    void setAllianceId(const LogicLong& value) { m_allianceId = value; }

private:
    void clearFields();

    LogicLong m_allianceId;
};
