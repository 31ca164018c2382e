// Social-service replies and game-centre player files from the fuzzer: sign-in
// answers, friend lists and player records read as defaults when malformed.
#include "online/social/LoginProviders.h"
#include "online/social/Providers.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte selects the reply tag, so an empty input has nothing to offer, and size - 1
    // below would wrap around.
    if (size < 1) {
        return 0;
    }
    kv::ProviderFacebook provider([](kv::ProviderFacebook*) { return std::unique_ptr<kv::IFacebook>(); });
    kv::FacebookHttp bridge(&provider, nullptr, "http://127.0.0.1:1");
    f::NetworkResult result;
    // The low bit picks tag 1 or 2: a first byte of 7 gives 2, 8 gives 1.
    result.info.tag = 1 + (data[0] & 1);
    result.data.assign(data + 1, data + size);
    result.size = static_cast<int32_t>(size - 1);
    bridge.onDataReceived(result);

    // Made once per process; later inputs reuse the same path.
    static const std::string path = [] {
        char name[] = "/tmp/kv_fuzz_gc_XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) {
            close(fd);
        }
        return std::string(name);
    }();
    // Opening with "wb" truncates, so a short input keeps no tail of a longer one before it.
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, file);
        std::fclose(file);
        kv::GameCenterStandIn standIn;
        standIn.loadPlayerFile(path);
    }
    return 0;
}
