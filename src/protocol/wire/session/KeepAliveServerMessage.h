/*
 * Declares a message whose encode() and decode() report success without touching the stream or
 * calling the base versions, unlike KeepAliveMessage, which runs the base step both ways.
 */
#pragma once

#include <cstdint>

#include "protocol/wire/base/QuillonMessage.h"

// The server's keep-alive reply; its payload is empty.
class KeepAliveServerMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 20108;
    static constexpr int32_t SERVICE_NODE = 1;

    KeepAliveServerMessage();
    ~KeepAliveServerMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;
};
