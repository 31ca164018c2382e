#pragma once

#include "online/web/NetworkEngine.h"
#include "online/web/WebApi.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Json {
class Value;
}

namespace kv::Online {

// What the web side asks of the layers above it (login providers, the save
// file, the own avatar, toasts). The default answers through the login
// providers and does nothing else; the application core replaces it.
class AppHooks {
public:
    virtual ~AppHooks() = default;
    virtual void applyServerBindings(const Json::Value& data);
    virtual void writeLocalSave() {}
    virtual bool ownAvatarHasClan() { return false; }
    virtual void showToast(const std::string& text) { (void)text; }
    // The members of a request's "Auth0": the session's account, so the
    // server can tell who asks (none without a session).
    virtual void writeAuth(std::string& json) { (void)json; }
    // The social list's highest score, each time it is set: kept in the
    // save file for the online layer (nothing reads it back).
    virtual void publishSocialMaximum(int32_t score) { (void)score; }
};

// Null restores the default.
void setAppHooks(AppHooks* hooks);
AppHooks& appHooks();

struct FriendRecord {
    int32_t provider = 0;
    std::string idProvider;
    std::string idInternal;
    float trophies = 0.0f;
    uint8_t level = 0;
};

// Friends the web API reported, consulted by the login providers.
class FriendDirectory {
public:
    static constexpr int64_t kStaleSeconds = 600;

    void removeProvider(int32_t provider);
    // Appends a copy unless an entry has the same idInternal; every add marks
    // the directory updated.
    void add(const FriendRecord& record);
    bool isStale() const;
    void clear();

    int64_t updated() const { return m_updated; }
    int32_t flags() const { return m_flags; }
    void clearFlags() { m_flags = 0; }
    const std::vector<FriendRecord>& entries() const { return m_entries; }

private:
    int64_t m_updated = 0;
    int32_t m_flags = 0;
    std::vector<FriendRecord> m_entries;
};

// A web request kept for a later session; nothing makes one yet.
class PendingEntry {
public:
    virtual ~PendingEntry() = default;
    virtual void serialize(std::vector<uint8_t>& out) const = 0;
    int32_t state = 0;
};

// Owns the API clients and routes every reply to the client named by the
// request's tag.
class Controller : public f::NetworkDataListener {
public:
    static constexpr int32_t kApiCount = 9;
    static constexpr const char* kPendingFileName = "pndng.bin";

    Controller();
    ~Controller() override;

    // Where requests go: the engine and "http://" + host + "/".
    void attach(f::NetworkEngine* engine, const std::string& baseUrl);
    f::NetworkEngine* engine() const { return m_engine; }
    const std::string& baseUrl() const { return m_baseUrl; }

    void createApis();
    Api* createApi(int32_t type);
    Api* getApi(int32_t type) const;
    ApiUser* user() const { return static_cast<ApiUser*>(getApi(Api::TypeUser)); }
    ApiShop* shop() const { return static_cast<ApiShop*>(getApi(Api::TypeShop)); }
    ApiSocial* social() const { return static_cast<ApiSocial*>(getApi(Api::TypeSocial)); }
    void setListener(int32_t type, Api::Listener* listener);

    // Queues a request to the base URL + path, routed back by apiType.
    f::NetworkRequest* send(int32_t apiType, int32_t requestType, uint64_t userValue, const std::string& path,
                            int32_t method, int32_t contentType, const std::string* body);
    // As send, to an absolute URL.
    f::NetworkRequest* sendTo(int32_t apiType, int32_t requestType, uint64_t userValue, const std::string& url,
                              int32_t method, int32_t contentType, const void* body, int32_t bodyLength);

    void onDataReceived(const f::NetworkResult& result) override;
    void onError(const f::NetworkRequestInfo& info, const f::NetworkError& error) override;
    void onProgress(const f::NetworkRequestInfo&, uint32_t, uint32_t) override {}

    // Writes the pending file, deletes the clients and the friend directory.
    void shutdown();
    void writePending();
    std::map<uint64_t, std::unique_ptr<PendingEntry>>& pending() { return m_pending; }
    void setPendingDirty(bool dirty) { m_pendingDirty = dirty; }

    FriendDirectory& friends() { return m_friends; }
    std::string& webRefId() { return m_webRefId; }

private:
    std::vector<std::unique_ptr<Api>> m_apis;
    std::map<uint64_t, std::unique_ptr<PendingEntry>> m_pending;
    bool m_pendingDirty = false;
    FriendDirectory m_friends;
    std::string m_webRefId;
    f::NetworkEngine* m_engine = nullptr;
    std::string m_baseUrl;
};

Controller& controller();
f::NetworkEngine* networkEngine();

// The web API host ("host[:port]"); set before bringUp.
void setApiHost(const std::string& host);
const std::string& apiHost();

// Start-up, once per frame, exit.
void bringUp();
void pump();
void shutDown();

} // namespace kv::Online
