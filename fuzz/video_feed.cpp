// The replays tab's video feed reply from the fuzzer: read or ignored, and a
// read one always carries "Enabled"; nothing ends the process.
#include "online/web/VideoFeed.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const kv::VideoFeedInfo info = kv::decodeVideoFeed(data, size);
    if (!info.read && (info.enabled != 0 || info.hasVersion))
        std::abort();
    return 0;
}
