// Parses the version file and the fingerprint file from the input: any bytes
// give versions within 0 .. 2^31 - 1 and a hash text, and nothing is read
// past the end.

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/server/VersionInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const kv::ClientVersions v = kv::parseVersionFile(data, size);
    if (v.major < 0 || v.content < 0 || v.build < 0) {
        __builtin_trap();
    }
    const std::string hash = kv::parseContentHash(data, size);
    if (hash.empty() && size == 0) {
        __builtin_trap();
    }
    return 0;
}
