/*
 * Queues the request for the video feed with the registered listener, decodes the reply, and
 * builds the page address for a language.
 */
#include "online/web/VideoFeed.h"

#include <json/json.h>

#include "foundation/localisation/Localization.h"
#include "online/web/NetworkEngine.h"
#include "online/web/NewsFeed.h"
#include "online/web/OnlineController.h"
#include "online/web/WebJson.h"

namespace kv {
namespace {

constexpr int32_t kLanguageWithoutPage = 22;

f::NetworkDataListener*& feedListener()
{
    static f::NetworkDataListener* listener = nullptr;
    return listener;
}

} // namespace

VideoFeedInfo decodeVideoFeed(const uint8_t* body, size_t size)
{
    VideoFeedInfo info;
    // Testing the size first also keeps the cast to int32_t below in range.
    if (body == nullptr || size == 0 || size > kVideoFeedBodyCeiling) {
        return info;
    }
    Json::Value root;
    if (!Online::parseJsonResponse(body, static_cast<int32_t>(size), root, kVideoFeedDepthLimit) || !root.isObject()) {
        return info;
    }
    const Json::Value& enabled = root["Enabled"];
    const Json::Value& version = root["Version"];
    // A missing member reads as null, which only "Version" may be. {"Enabled":1} gives enabled 1,
    // hasVersion false and version 0; {"Enabled":true} is not read, since a boolean is no integer.
    if (enabled.isNull() || !enabled.isInt() || !(version.isNull() || version.isInt())) {
        return info;
    }
    // Set only after the last check, so the early returns leave it false.
    info.read = true;
    info.enabled = enabled.asInt();
    info.hasVersion = !version.isNull();
    info.version = info.hasVersion ? version.asInt() : 0;
    return info;
}

void setVideoFeedListener(f::NetworkDataListener* listener) { feedListener() = listener; }

f::NetworkRequest* requestVideoFeed(f::NetworkEngine* engine)
{
    if (engine == nullptr)
        engine = Online::networkEngine();
    f::NetworkDataListener* listener = feedListener();
    if (listener == nullptr || newsHost().empty() || engine == nullptr)
        return nullptr;
    const std::string url = newsHost() + "/vidlark.json";
    f::NetworkRequest* request = engine->request(listener, url.c_str(), 0, kVideoFeedRequestType, 0);
    // Lowers the default of 1 MiB to 16 KiB before the transfer starts.
    if (request != nullptr)
        request->maxBodyBytes = kVideoFeedBodyCeiling;
    return request;
}

std::string videoPageAddress(const std::string& host, int32_t language)
{
    // Language 22 skips the lookup; like a null or empty code it ends in "/vidlark_en.html".
    const char* code = language == kLanguageWithoutPage ? nullptr : Localization::getLanguageCode(language);
    return host + "/vidlark_" + (code != nullptr && code[0] != '\0' ? code : "en") + ".html";
}

} // namespace kv
