// The local server's account save decoder on arbitrary bytes: it refuses
// with a reason or accepts, never crashes, and every accepted save written
// back is the same bytes.
#include "server/AccountStore.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    AccountStore::Record record;
    std::string reason;
    if (!AccountStore::decode(bytes, record, reason)) {
        if (reason.empty())
            std::abort();
        return 0;
    }
    if (AccountStore::encode(record) != bytes)
        std::abort();
    return 0;
}
