#pragma once

#include <cstdint>

#include "protocol/wire/base/QuillonMessage.h"

// The full battle state; the handler reads the raw payload itself, so the message encodes and decodes
// nothing.
class SectorStateMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 21903;
    static constexpr int32_t SERVICE_NODE = 16;

    SectorStateMessage();
    ~SectorStateMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;
};
