/*
 * Declares a message that owns its host string and session bytes and passes both on by move, while
 * the getters only lend them.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "foundation/text/String.h"
#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/base/WireFields.h"

class String;

// Opens the battle datagram channel: server port and host, the session id and the nonce text.
class UdpConnectionInfoMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24112;
    static constexpr int32_t SERVICE_NODE = 27;

    UdpConnectionInfoMessage();
    ~UdpConnectionInfoMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    int32_t getServerPort() const { return m_serverPort; }
    void setServerPort(int32_t value) { m_serverPort = value; }
    // Lent, not given: null when no host is held, and no longer valid once the host is replaced,
    // cleared or destroyed.
    const String* getServerHost() const { return m_serverHost.get(); }
    void setServerHost(std::unique_ptr<String> value);
    std::unique_ptr<String> takeServerHost();
    const WireBytes& getSessionId() const { return m_sessionId; }
    void setSessionId(WireBytes value) { m_sessionId = std::move(value); }
    // Puts a fresh empty WireBytes in place of the old value, so the message stays in a known
    // state after the bytes have left.
    WireBytes takeSessionId() { return std::exchange(m_sessionId, WireBytes()); }
    const String& getNonce() const { return m_nonce; }
    void setNonce(const String& value);

private:
    void clearFields();

    // Has no initialiser here; the constructor sets it to 0 through clearFields.
    int32_t m_serverPort;
    std::unique_ptr<String> m_serverHost;
    WireBytes m_sessionId;
    String m_nonce;
};
