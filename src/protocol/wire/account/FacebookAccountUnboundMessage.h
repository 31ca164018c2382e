/*
 * Declares message type 24214, which adds no fields, so the type number carries the meaning.
 */
#pragma once

#include <cstdint>

#include "protocol/wire/base/QuillonMessage.h"

// The Facebook login was unbound.
class FacebookAccountUnboundMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24214;
    static constexpr int32_t SERVICE_NODE = 10;

    FacebookAccountUnboundMessage();
    ~FacebookAccountUnboundMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    // With no fields to reset, this only forwards to the base.
    void destruct() override;
};
