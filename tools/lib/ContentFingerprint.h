#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kv {

// The content fingerprint a pack carries as "/fingerprint.json": the
// SHA-256 (lower-case hex) of its other resources, each as its name, a zero
// byte, its length (4 bytes, little-endian) and its bytes, in name order.
// Any changed, added or removed resource changes it.
std::string contentFingerprint(const std::map<std::string, std::vector<uint8_t>>& resources);

// The file itself: {"sha":"<fingerprint>"} and a newline.
std::string contentFingerprintJson(const std::string& fingerprint);

}  // namespace kv
