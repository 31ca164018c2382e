#pragma once

#include <cstdint>

#include "protocol/wire/base/QuillonMessage.h"

// The first message over the battle datagram channel; no fields of its own.
class UdpCheckConnectionMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 10108;
    static constexpr int32_t SERVICE_NODE = 1;

    UdpCheckConnectionMessage();
    ~UdpCheckConnectionMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;
};
