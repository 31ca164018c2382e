/*
 * Declares a message that owns one byte field, which can be lent, replaced or moved out.
 */
#pragma once

#include <cstdint>
#include <utility>

#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/base/WireFields.h"

// The server's hello of the key exchange.
class ServerHelloMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 20100;
    static constexpr int32_t SERVICE_NODE = 1;

    ServerHelloMessage();
    ~ServerHelloMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const WireBytes& getSessionKey() const { return m_sessionKey; }
    void setSessionKey(WireBytes value) { m_sessionKey = std::move(value); }
    // The exchange puts a fresh WireBytes in the member, so its state after the call does not
    // depend on what a plain move leaves behind.
    WireBytes takeSessionKey() { return std::exchange(m_sessionKey, WireBytes()); }

private:
    void clearFields();

    WireBytes m_sessionKey;
};
