/*
 * Declares a notice with no state of its own, so there are no accessors; type 24125 and node 7 are
 * available statically or, on an instance, through the virtual getters.
 */
#pragma once

#include <cstdint>

#include "protocol/wire/base/QuillonMessage.h"

// Matchmaking was cancelled.
class CancelMatchmakeDoneMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24125;
    static constexpr int32_t SERVICE_NODE = 7;

    CancelMatchmakeDoneMessage();
    ~CancelMatchmakeDoneMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;
};
