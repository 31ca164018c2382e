/*
 * Holds the two values of a card donation, a data id and the id of a stream entry, and reports the
 * message type and service node through the base class interface.
 */
#pragma once

#include <cstdint>

#include "foundation/util/LogicLong.h"
#include "protocol/wire/base/QuillonMessage.h"

// Donates a card to a card request.
class DonateAllianceUnitMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 14310;
    static constexpr int32_t SERVICE_NODE = 11;

    DonateAllianceUnitMessage();
    ~DonateAllianceUnitMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    int32_t getSpellDataId() const { return m_spellDataId; }
    void setSpellDataId(int32_t value) { m_spellDataId = value; }
    // Returns a reference to the member itself, so a later decode, setStreamEntryId or destruct
    // changes what the caller sees through it.
    const LogicLong& getStreamEntryId() const { return m_streamEntryId; }
    void setStreamEntryId(const LogicLong& value) { m_streamEntryId = value; }

private:
    void clearFields();

    int32_t m_spellDataId;
    LogicLong m_streamEntryId;
};
