#pragma once

#include <cstdint>

#include "foundation/text/String.h"

// Key material of the game connection, and the switch of the key exchange.
// The texts start at built-in defaults; an environment value replaces them
// ("KV_NETWORK_KEY", "KV_NETWORK_NONCE", and "KV_SERVER_PUBLIC_KEY" as 64
// hex digits, which turns the key exchange on). The client and the game peer
// read the same settings. None of these values is ever logged.
class TransportSettings {
public:
    static constexpr int32_t PUBLIC_KEY_BYTES = 32;

    TransportSettings();

    // Defaults, then whatever the environment sets. A malformed public key
    // is ignored (the exchange stays off).
    static TransportSettings fromEnvironment();

    const String& getNetworkKey() const { return m_networkKey; }
    const String& getConnectionNonce() const { return m_connectionNonce; }
    void setNetworkKey(const String& key) { m_networkKey = key; }
    void setConnectionNonce(const String& nonce) { m_connectionNonce = nonce; }

    bool hasServerPublicKey() const { return m_hasServerPublicKey; }
    // 32 bytes; all zero while none is set.
    const uint8_t* getServerPublicKey() const { return m_serverPublicKey; }
    void setServerPublicKey(const uint8_t* key);
    // 64 hex digits; false (and nothing changes) otherwise.
    bool setServerPublicKeyHex(const char* hex);
    void clearServerPublicKey();

private:
    String m_networkKey;
    String m_connectionNonce;
    bool m_hasServerPublicKey;
    uint8_t m_serverPublicKey[PUBLIC_KEY_BYTES];
};
