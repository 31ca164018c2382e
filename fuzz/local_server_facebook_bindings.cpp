// The local server's Facebook bindings file from the fuzzer: a damaged file
// reads as no bindings (and is set aside); a read list saves and reads back
// the same.
#include "server/AccountStore.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = [] {
        char name[] = "/tmp/kv_fuzz_fb_XXXXXX";
        const char* made = mkdtemp(name);
        return std::string(made != nullptr ? made : "/tmp");
    }();
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    if (FILE* file = std::fopen((folder + "/facebook").c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    AccountStore store(folder, [](const std::string&) {});
    const auto bindings = store.readFacebookBindings();
    if (bindings.empty())
        return 0;
    if (!store.saveFacebookBindings(bindings) || store.readFacebookBindings() != bindings)
        std::abort();
    return 0;
}
