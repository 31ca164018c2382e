// Web API replies from the fuzzer: every client reads the body as a reply of
// each of its request types; the web profile and friend directory take what
// they read, and nothing ends the process.
#include "online/social/LoginProviders.h"
#include "online/web/OnlineController.h"
#include "online/web/WebProfile.h"

#include <cstddef>
#include <cstdint>

namespace {

struct QuietHooks : kv::Online::AppHooks {
    void applyServerBindings(const Json::Value&) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QuietHooks hooks;
    kv::Online::setAppHooks(&hooks);
    if (size < 2) {
        return 0;
    }
    kv::Online::Controller controller;
    controller.createApis();
    f::NetworkResult result;
    result.info.tag = data[0] % kv::Online::Controller::kApiCount;
    result.info.subTag = data[1] % 6;
    result.data.assign(data + 2, data + size);
    result.size = static_cast<int32_t>(size - 2);
    controller.onDataReceived(result);
    kv::webProfile() = kv::WebProfile();
    return 0;
}
