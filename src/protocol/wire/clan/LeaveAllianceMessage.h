/*
 * Declares a message with no payload of its own: it has no fields to set, clear or read, and its
 * type number tells what is asked.
 */
#pragma once

#include <cstdint>

#include "protocol/wire/base/QuillonMessage.h"

// Leaves the clan.
class LeaveAllianceMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 14308;
    static constexpr int32_t SERVICE_NODE = 11;

    LeaveAllianceMessage();
    ~LeaveAllianceMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;
};
