/*
 * Hashes a set of named resources into one SHA-256 hex string and wraps such a string as JSON.
 */
#include "tools/lib/ContentFingerprint.h"

#include <sodium.h>

namespace kv {

std::string contentFingerprint(const std::map<std::string, std::vector<uint8_t>>& resources)
{
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    for (const auto& [name, bytes] : resources) {
        const uint32_t length = static_cast<uint32_t>(bytes.size());
        // The zero byte ends the name and the length bounds the content, so bytes can't shift
        // between them unnoticed. A length of 300 gives 0, 44, 1, 0, 0.
        const uint8_t head[5] = {0, static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                                 static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 24)};
        crypto_hash_sha256_update(&state, reinterpret_cast<const uint8_t*>(name.data()), name.size());
        crypto_hash_sha256_update(&state, head, sizeof head);
        // An empty resource still counts through its name and length.
        if (!bytes.empty()) {
            crypto_hash_sha256_update(&state, bytes.data(), bytes.size());
        }
    }
    uint8_t digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, digest);
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : digest) {
        // High half first, so 0x3f becomes 3f.
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    return text;
}

std::string contentFingerprintJson(const std::string& fingerprint) { return "{\"sha\":\"" + fingerprint + "\"}\n"; }

}  // namespace kv
