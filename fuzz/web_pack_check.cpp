// Downloaded content packs from the fuzzer: the check before a pack replaces
// the stored one must stay inside the bytes it is given.
#include "online/web/DataDownloader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string why;
    kv::DataDownloader::verifyPack(data, size, why);
    return 0;
}
