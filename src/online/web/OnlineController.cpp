/*
 * Brings the web side up, drives it and takes it down, around one process-wide engine and one
 * Controller. Requests leave through send or sendTo with the client's type as tag and the
 * Controller as listener; pump starts them and hands out the results, which the tag leads back to
 * that client. The Controller only borrows the engine, so shutDown has to detach it. Friends and
 * pending entries live in the Controller as well, and the pending ones are written to a file on
 * the way out.
 */
#include "online/web/OnlineController.h"

#include "foundation/system/File.h"
#include "online/social/LoginProviders.h"
#include "online/web/ImageCache.h"
#include "online/web/PictureTextures.h"
#include "online/web/WebJson.h"

#include <algorithm>
#include <cstring>

namespace kv::Online {

namespace {

AppHooks g_defaultWebHooks;
AppHooks* g_webHooks = nullptr;
// Null before bringUp and after shutDown; networkEngine() then returns null, which callers have to
// expect.
std::unique_ptr<f::NetworkEngine> g_webEngine;

std::string& webApiHostSetting() {
    // The game's own web service; the game peer answers here on loopback.
    static std::string host = "127.0.0.1:8380";
    return host;
}

void appendWebBytes(std::vector<uint8_t>& out, const void* bytes, size_t length) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    out.insert(out.end(), p, p + length);
}

} // namespace

void AppHooks::applyServerBindings(const Json::Value& data) {
    LoginProviders::applyServerBindings(data);
}

void setAppHooks(AppHooks* hooks) {
    // Only the pointer is kept, so the hooks must stay alive until null or another object is set.
    g_webHooks = hooks;
}

AppHooks& appHooks() {
    return g_webHooks != nullptr ? *g_webHooks : g_defaultWebHooks;
}

// --- friend directory ---

void FriendDirectory::removeProvider(int32_t provider) {
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [provider](const FriendRecord& r) { return r.provider == provider; }),
                    m_entries.end());
}

void FriendDirectory::add(const FriendRecord& record) {
    for (const FriendRecord& existing : m_entries) {
        // An id already listed, under whichever provider, returns before the flag and the time are
        // set.
        if (existing.idInternal == record.idInternal) {
            return;
        }
    }
    m_entries.push_back(record);
    m_flags |= 1;
    m_updated = webNow();
}

bool FriendDirectory::isStale() const {
    // Strictly more: at exactly 600 seconds the directory still counts as fresh.
    return webNow() - m_updated > kStaleSeconds;
}

void FriendDirectory::clear() {
    // The flags and the time of the last add stay, so an emptied directory can still count as
    // fresh.
    m_entries.clear();
}

// --- controller ---

Controller::Controller() = default;

Controller::~Controller() = default;

void Controller::attach(f::NetworkEngine* engine, const std::string& baseUrl) {
    m_engine = engine;
    m_baseUrl = baseUrl;
}

void Controller::createApis() {
    // Deleting the old clients also loses the listeners set on them, so setListener has to be
    // called again afterwards. Types 1 and 3 are not created here; their slots stay null.
    m_apis.clear();
    m_apis.resize(kApiCount);
    for (int32_t type : {0, 2, 4, 5, 6, 7, 8}) {
        createApi(type);
    }
}

Api* Controller::createApi(int32_t type) {
    if (type < 0 || type >= kApiCount) {
        return nullptr;
    }
    if (m_apis.size() < static_cast<size_t>(kApiCount)) {
        m_apis.resize(kApiCount);
    }
    std::unique_ptr<Api> api;
    switch (type) {
    case Api::TypeAdmin: api = std::make_unique<ApiAdmin>(this); break;
    case Api::TypeUser: api = std::make_unique<ApiUser>(this); break;
    case Api::TypeReward: api = std::make_unique<ApiReward>(this); break;
    case Api::TypeShop: api = std::make_unique<ApiShop>(this); break;
    case Api::TypeSocial: api = std::make_unique<ApiSocial>(this); break;
    case Api::TypeClan: api = std::make_unique<ApiClan>(this); break;
    case Api::TypeCheat: api = std::make_unique<ApiCheat>(this); break;
    default: break;
    }
    // A type without a case leaves its slot alone, and the return value is whatever the slot
    // holds. For the others the previous client is deleted here, so pointers to it must not be
    // kept.
    if (api != nullptr) {
        m_apis[type] = std::move(api);
    }
    return m_apis[type].get();
}

Api* Controller::getApi(int32_t type) const {
    // Tested against the actual size, not kApiCount: before createApis and after shutdown the list
    // is empty and each type gives null.
    if (type < 0 || static_cast<size_t>(type) >= m_apis.size()) {
        return nullptr;
    }
    return m_apis[type].get();
}

void Controller::setListener(int32_t type, Api::Listener* listener) {
    if (Api* api = getApi(type)) {
        api->setListener(listener);
    }
}

f::NetworkRequest* Controller::send(int32_t apiType, int32_t requestType, uint64_t userValue, const std::string& path,
                                    int32_t method, int32_t contentType, const std::string* body) {
    return sendTo(apiType, requestType, userValue, m_baseUrl + path, method, contentType,
                  body != nullptr ? body->data() : nullptr, body != nullptr ? static_cast<int32_t>(body->size()) : 0);
}

f::NetworkRequest* Controller::sendTo(int32_t apiType, int32_t requestType, uint64_t userValue, const std::string& url,
                                      int32_t method, int32_t contentType, const void* body, int32_t bodyLength) {
    if (m_engine == nullptr) {
        return nullptr;
    }
    // The request is only queued at this point, so its fields can still be set, here and by the
    // caller, until the engine's update starts it.
    f::NetworkRequest* request = m_engine->request(this, url.c_str(), apiType, requestType, userValue);
    request->method = method;
    request->contentType = contentType;
    request->maxBodyBytes = f::NetworkRequest::kApiBodyCeiling;
    // For a GET the body arguments are ignored.
    if (method != f::NetworkRequest::MethodGet) {
        request->setBody(body, bodyLength);
    }
    return request;
}

void Controller::onDataReceived(const f::NetworkResult& result) {
    // Only the clients use this listener, each with its own type: anything
    // else is dropped.
    if (Api* api = getApi(result.info.tag)) {
        api->onResponse(result);
    }
}

void Controller::onError(const f::NetworkRequestInfo& info, const f::NetworkError& error) {
    // A tag without a client, as after shutdown, drops the error.
    if (Api* api = getApi(info.tag)) {
        api->onError(info, error);
    }
}

void Controller::shutdown() {
    writePending();
    m_apis.clear();
    m_friends.clear();
}

void Controller::writePending() {
    // Whoever adds to pending() must also set the dirty flag; without it nothing is written and
    // the entries stay in memory.
    if (!m_pendingDirty) {
        return;
    }
    std::vector<uint8_t> image;
    // Layout: version and count in 4 bytes each, then per entry an 8-byte key, an 8-byte length
    // and the data, all in the machine's own byte order. Three entries of 10 bytes make 8 + 3 * 26
    // = 86 bytes.
    const int32_t version = 1;
    const auto count = static_cast<int32_t>(m_pending.size());
    appendWebBytes(image, &version, sizeof(version));
    appendWebBytes(image, &count, sizeof(count));
    for (auto& [key, entry] : m_pending) {
        std::vector<uint8_t> data;
        entry->serialize(data);
        entry->state = 2;
        const uint64_t length = data.size();
        appendWebBytes(image, &key, sizeof(key));
        appendWebBytes(image, &length, sizeof(length));
        appendWebBytes(image, data.data(), data.size());
    }
    // Best effort: a failure leaves any older file as it was.
    f::File::writeWholeFile(kPendingFileName, f::File::LocationDocuments, image.data(), image.size());
    m_pending.clear();
    m_pendingDirty = false;
}

Controller& controller() {
    static Controller instance;
    return instance;
}

f::NetworkEngine* networkEngine() {
    return g_webEngine.get();
}

void setApiHost(const std::string& host) {
    webApiHostSetting() = host;
}

const std::string& apiHost() {
    return webApiHostSetting();
}

void bringUp() {
    g_webEngine = std::make_unique<f::NetworkEngine>();
    g_webEngine->init();
    // The host is read once here, so a later setApiHost does not change the base URL. The closing
    // slash is needed because the clients' paths start without one, as in "api/user/".
    controller().attach(g_webEngine.get(), "http://" + apiHost() + "/");
    controller().createApis();
    imageCache().setTextureService(&pictureTextures());
    imageCache().startUp();
}

void pump() {
    if (g_webEngine != nullptr) {
        g_webEngine->update();
        g_webEngine->dispatchResults();
    }
}

void shutDown() {
    controller().shutdown();
    // Released while the texture service is still set, so that textures can be given back through
    // it.
    imageCache().release();
    imageCache().setTextureService(nullptr);
    if (g_webEngine != nullptr) {
        g_webEngine->shutdown();
        g_webEngine.reset();
    }
    // The Controller is a static and outlives the engine; with the pointer cleared, a later sendTo
    // returns null instead of using the deleted engine.
    controller().attach(nullptr, std::string());
}

} // namespace kv::Online
