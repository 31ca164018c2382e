/*
 * Declares a message whose type alone is the signal: it adds no members, so there is nothing to
 * set before encode or to read after decode.
 */
#pragma once

#include <cstdint>

#include "protocol/wire/base/QuillonMessage.h"

// Stops the home logic before a battle starts.
class StopHomeLogicMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24106;
    static constexpr int32_t SERVICE_NODE = 9;

    StopHomeLogicMessage();
    ~StopHomeLogicMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;
};
