/*
 * Declares a message that adds no fields to QuillonMessage; its identity is type 14123 on service
 * node 11, which code holding a base reference reads through the two virtual getters.
 */
#pragma once

#include <cstdint>

#include "protocol/wire/base/QuillonMessage.h"

// Withdraws the player's own friendly battle in the clan.
class CancelChallengeMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 14123;
    static constexpr int32_t SERVICE_NODE = 11;

    CancelChallengeMessage();
    ~CancelChallengeMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;
};
