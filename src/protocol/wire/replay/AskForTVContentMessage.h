/*
 * Defines a request that selects its content by a single number, which is 0 until setChannel() or
 * decode() changes it.
 */
#pragma once

#include <cstdint>

#include "protocol/wire/base/QuillonMessage.h"

// Asks for the replay feed of a channel.
class AskForTVContentMessage : public QuillonMessage {
public:
    // Also returned by getMessageType(), so the type can be had from the class alone or through a
    // base pointer.
    static constexpr int32_t MESSAGE_TYPE = 14402;
    static constexpr int32_t SERVICE_NODE = 33;

    AskForTVContentMessage();
    ~AskForTVContentMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    int32_t getChannel() const { return m_channel; }
    void setChannel(int32_t value) { m_channel = value; }

private:
    void clearFields();

    int32_t m_channel;
};
