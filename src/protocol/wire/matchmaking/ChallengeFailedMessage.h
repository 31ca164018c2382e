/*
 * Declares a failure notice without any detail fields, unlike FriendlyChallengeFailedMessage,
 * which shares node 9 but has type 24421 and carries a reason and ids.
 */
#pragma once

#include <cstdint>

#include "protocol/wire/base/QuillonMessage.h"

// The friendly battle could not start.
class ChallengeFailedMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24669;
    static constexpr int32_t SERVICE_NODE = 9;

    ChallengeFailedMessage();
    ~ChallengeFailedMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;
};
