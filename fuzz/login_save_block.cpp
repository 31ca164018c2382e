// Login-provider blocks of the save file from the fuzzer: a damaged block
// changes no provider, a good one loads, and reading stays inside the bytes.
#include "online/social/LoginProviders.h"
#include "online/social/Providers.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool made = [] {
        kv::LoginProviderFactories factories;
        factories.facebook = [](kv::ProviderFacebook*) { return std::unique_ptr<kv::IFacebook>(); };
        factories.gameCenter = [] { return std::unique_ptr<kv::GameCenterBridge>(); };
        kv::setLoginProviderFactories(factories);
        return true;
    }();
    (void)made;
    kv::LoginProviders::create();
    const int32_t version = size > 0 ? (data[0] & 1 ? 8 : 7) : 8;
    size_t consumed = 0;
    const bool loaded = kv::LoginProviders::loadBlock(data, size, version, &consumed);
    if (loaded && consumed > size) {
        __builtin_trap();
    }
    if (!loaded && (kv::LoginProviders::getState(0) != 0 || kv::LoginProviders::getState(1) != 1)) {
        __builtin_trap();
    }
    // What loaded saves again without trouble.
    std::vector<uint8_t> again;
    kv::LoginProviders::saveBlock(again);
    kv::LoginProviders::destroy();
    return 0;
}
