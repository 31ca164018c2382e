/*
 * Declares the counterpart of OpponentLeftMatchNotificationMessage; both lack fields and share
 * node 27, so only the type, 20802 here against 20801, tells a return from a departure.
 */
#pragma once

#include <cstdint>

#include "protocol/wire/base/QuillonMessage.h"

// The opponent came back to the running match.
class OpponentRejoinsMatchNotificationMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 20802;
    static constexpr int32_t SERVICE_NODE = 27;

    OpponentRejoinsMatchNotificationMessage();
    ~OpponentRejoinsMatchNotificationMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;
};
