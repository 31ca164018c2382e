/*
 * Declares a message with no payload fields, told apart from CancelChallengeMessage by identity:
 * type 14423 on node 9 here, against type 14123 on node 11 there.
 */
#pragma once

#include <cstdint>

#include "protocol/wire/base/QuillonMessage.h"

// Cancels the waiting friendly challenge.
class CancelFriendlyChallengeMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 14423;
    static constexpr int32_t SERVICE_NODE = 9;

    CancelFriendlyChallengeMessage();
    ~CancelFriendlyChallengeMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;
};
