/*
 * Declares the request for joinable clans, type 14303 for service node 11. It offers no setters,
 * so a caller cannot pass filters such as a search text through it.
 */
#pragma once

#include <cstdint>

#include "protocol/wire/base/QuillonMessage.h"

// Asks for clans the player may join.
class AskForJoinableAlliancesListMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 14303;
    static constexpr int32_t SERVICE_NODE = 11;

    AskForJoinableAlliancesListMessage();
    ~AskForJoinableAlliancesListMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;
};
