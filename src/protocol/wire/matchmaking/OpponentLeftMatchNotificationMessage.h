/*
 * Declares a notice without fields, so a receiver must know from its own state which match is
 * meant. Its type 20801 sits beside 20802 of OpponentRejoinsMatchNotificationMessage, on the same
 * node 27.
 */
#pragma once

#include <cstdint>

#include "protocol/wire/base/QuillonMessage.h"

// The opponent left the running match.
class OpponentLeftMatchNotificationMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 20801;
    static constexpr int32_t SERVICE_NODE = 27;

    OpponentLeftMatchNotificationMessage();
    ~OpponentLeftMatchNotificationMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;
};
