#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kv {

// The client's versions as the version file states them: lines
// "version=<major>", "minor=<content>", "build=<build>"; other lines are
// ignored and a missing key leaves 0.
struct ClientVersions {
    int32_t major = 0;
    int32_t content = 0;
    int32_t build = 0;
};

// Lines are assembled in a buffer of LineBuffer bytes; the rest of a longer
// line is dropped. A value is the run of leading digits after "=" (at most
// 16 of them), saturated at the largest 32-bit value instead of wrapping.
constexpr size_t VersionLineBuffer = 128;
ClientVersions parseVersionFile(const uint8_t* bytes, size_t size);

// The "sha" text member of the fingerprint file, or "FileNotFound" when the
// file is missing or holds no such member.
std::string parseContentHash(const uint8_t* bytes, size_t size);

// "<app version> (<app build>) - <major>.<build>.<server data version>".
std::string formatVersionString(const std::string& appVersion, const std::string& appBuild,
                                const ClientVersions& versions, int32_t serverDataVersion);

// Reads "/version.number" from the core pack (slot 0) and "/fingerprint.json"
// from the content pack (slot 4) and hands the versions to the session; in
// connection mode 0 (the local server) the three numbers go out as 0.
// Returns what was read.
struct ClientVersionInfo {
    ClientVersions versions;
    std::string contentHash;
};
ClientVersionInfo readVersionInfo(int32_t connectionMode);
const ClientVersionInfo& lastVersionInfo();

}  // namespace kv
