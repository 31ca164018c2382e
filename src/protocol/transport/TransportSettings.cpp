/*
 * Builds the connection's key settings from built-in texts, then lets environment values replace
 * them. Both ways of setting the public key end in setServerPublicKey, which copies the bytes and
 * raises the flag together.
 */
#include "protocol/transport/TransportSettings.h"

#include <cstdlib>
#include <cstring>

namespace {

// Our own texts: 12 and 5 ASCII characters.
constexpr const char* kDefaultNetworkKey = "vR7kQ2mXp9Lt";
constexpr const char* kDefaultConnectionNonce = "kv4Zq";

// Returns 0 to 15 for either letter case, or -1: 'c' and 'C' both give 12.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

TransportSettings::TransportSettings()
    : m_networkKey(kDefaultNetworkKey)
    , m_connectionNonce(kDefaultConnectionNonce)
    , m_hasServerPublicKey(false)
    , m_serverPublicKey()
{
}

TransportSettings TransportSettings::fromEnvironment()
{
    TransportSettings settings;
    // An empty variable counts as unset, so the default stays.
    if (const char* key = std::getenv("KV_NETWORK_KEY"); key != nullptr && *key != '\0')
        settings.setNetworkKey(String(key));
    if (const char* nonce = std::getenv("KV_NETWORK_NONCE"); nonce != nullptr && *nonce != '\0')
        settings.setConnectionNonce(String(nonce));
    if (const char* publicKey = std::getenv("KV_SERVER_PUBLIC_KEY"); publicKey != nullptr)
        settings.setServerPublicKeyHex(publicKey);
    return settings;
}

void TransportSettings::setServerPublicKey(const uint8_t* key)
{
    std::memcpy(m_serverPublicKey, key, PUBLIC_KEY_BYTES);
    m_hasServerPublicKey = true;
}

bool TransportSettings::setServerPublicKeyHex(const char* hex)
{
    // The exact length keeps every index below, up to 63, inside the text.
    if (hex == nullptr || std::strlen(hex) != 2 * PUBLIC_KEY_BYTES)
        return false;
    // Decoded into a local first, so a bad digit halfway leaves the stored key untouched.
    uint8_t key[PUBLIC_KEY_BYTES];
    for (int32_t k = 0; k < PUBLIC_KEY_BYTES; ++k) {
        int high = hexDigit(hex[2 * k]);
        int low = hexDigit(hex[2 * k + 1]);
        if (high < 0 || low < 0)
            return false;
        // For example, "3f" becomes 3 * 16 + 15 = 63.
        key[k] = static_cast<uint8_t>(high * 16 + low);
    }
    setServerPublicKey(key);
    return true;
}

void TransportSettings::clearServerPublicKey()
{
    std::memset(m_serverPublicKey, 0, PUBLIC_KEY_BYTES);
    m_hasServerPublicKey = false;
}
