/*
 * Declares a message with one int payload, set before encode or filled by decode.
 */
#pragma once

#include <cstdint>

#include "protocol/wire/base/QuillonMessage.h"

// How many players are online.
class PlayersOnlineMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 20110;
    static constexpr int32_t SERVICE_NODE = 32;

    PlayersOnlineMessage();
    ~PlayersOnlineMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    int32_t getPlayersOnline() const { return m_playersOnline; }
    void setPlayersOnline(int32_t value) { m_playersOnline = value; }

private:
    void clearFields();

    // Holds -1 until setPlayersOnline or decode stores a count. It has no initializer here, so the
    // constructor has to call clearFields.
    int32_t m_playersOnline;
};
