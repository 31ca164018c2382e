#pragma once

#include <cstdint>

#include "protocol/wire/base/QuillonMessage.h"

// Keep-alive sent over TCP every few seconds; no fields of its own.
class KeepAliveMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 10108;
    static constexpr int32_t SERVICE_NODE = 1;

    KeepAliveMessage();
    ~KeepAliveMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;
};
