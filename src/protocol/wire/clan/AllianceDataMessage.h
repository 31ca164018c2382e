/*
 * Message type 24301 for service node 11, whose whole content is one AllianceFullEntry held by
 * value.
 */
#pragma once

#include <cstdint>

#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/clan/AllianceFullEntry.h"

// A clan's full data.
class AllianceDataMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24301;
    static constexpr int32_t SERVICE_NODE = 11;

    AllianceDataMessage();
    ~AllianceDataMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const AllianceFullEntry& getEntry() const { return m_entry; }
    // There is no setter: a sender fills the entry in place through this reference, before calling
    // encode.
    AllianceFullEntry& getEntry() { return m_entry; }

private:
    void clearFields();

    AllianceFullEntry m_entry;
};
