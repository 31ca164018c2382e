/*
 * Declares a message whose arrival is the whole information: type 24319 for service node 9, with
 * no data members and so no clearFields, unlike its failure counterpart.
 */
#pragma once

#include <cstdint>

#include "protocol/wire/base/QuillonMessage.h"

// The join request was sent.
class AllianceJoinRequestOkMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24319;
    static constexpr int32_t SERVICE_NODE = 9;

    AllianceJoinRequestOkMessage();
    ~AllianceJoinRequestOkMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;
};
