/*
 * Declares the message that carries a clan's settings after a change, under type 24324 and service
 * node 11. A sender fills the fields through the setters and then calls encode; a receiver calls
 * decode, checks its result and then uses the getters.
 */
#pragma once

#include <cstdint>
#include <optional>

#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "protocol/wire/base/QuillonMessage.h"

// The clan's settings changed.
class AllianceFullEntryUpdateMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24324;
    static constexpr int32_t SERVICE_NODE = 11;

    AllianceFullEntryUpdateMessage();
    ~AllianceFullEntryUpdateMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    // The reference points into the message, so its text changes with setDescription, decode or
    // destruct.
    const String& getDescription() const { return m_description; }
    void setDescription(const String& value);
    int32_t getUpdateValueA() const { return m_updateValueA; }
    void setUpdateValueA(int32_t value) { m_updateValueA = value; }
    int32_t getUpdateValueB() const { return m_updateValueB; }
    void setUpdateValueB(int32_t value) { m_updateValueB = value; }
    int32_t getLocation() const { return m_location; }
    void setLocation(int32_t value) { m_location = value; }
    int32_t getRequiredScore() const { return m_requiredScore; }
    void setRequiredScore(int32_t value) { m_requiredScore = value; }
    int32_t getBadge() const { return m_badge; }
    void setBadge(int32_t value) { m_badge = value; }
    int32_t getAllianceType() const { return m_allianceType; }
    void setAllianceType(int32_t value) { m_allianceType = value; }
    // An empty optional means that no id is present, which is also the state after construction
    // and destruct.
    const std::optional<LogicLong>& getOptionalId() const { return m_optionalId; }
    void setOptionalId(std::optional<LogicLong> value) { m_optionalId = value; }

private:
    void clearFields();

    String m_description;
    // The integers have no initialisers here and get their first values from clearFields in the
    // constructor. A new field needs a line there as well as in encode and decode.
    int32_t m_updateValueA;
    int32_t m_updateValueB;
    int32_t m_location;
    int32_t m_requiredScore;
    int32_t m_badge;
    int32_t m_allianceType;
    std::optional<LogicLong> m_optionalId;
};
