#pragma once

#include "foundation/system/Lockable.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace f {

class NetworkEngine;
class NetworkDataListener;

// The caller's identification of a request, copied unchanged into its result.
struct NetworkRequestInfo {
    int32_t tag = 0;
    int32_t subTag = 0;
    uint64_t userValue = 0;
};

struct NetworkError {
    enum Kind { KindNone = 0, KindHttpStatus = 1, KindTransport = 4 };
    int32_t kind = KindNone;
    // The HTTP status for kind 1; 1 for kind 4.
    int32_t code = 0;
    // What the transport said about a failure; empty otherwise.
    std::string text;
};

// One queued or running request; the engine owns it until its result is stored.
struct NetworkRequest {
    enum Method { MethodGet = 0, MethodPost = 1, MethodPut = 2, MethodDelete = 3 };
    enum ContentType { ContentNone = 0, ContentJson = 1, ContentText = 2, ContentForm = 3 };
    // Body ceilings per kind of reply: a larger body fails before it is kept.
    static constexpr uint64_t kApiBodyCeiling = 1u << 20;
    static constexpr uint64_t kImageBodyCeiling = 4u << 20;
    static constexpr uint64_t kPackBodyCeiling = 256u << 20;
    static constexpr int32_t kDefaultTimeoutMs = 30000;

    NetworkEngine* engine = nullptr;
    NetworkDataListener* listener = nullptr;
    NetworkRequestInfo info;
    std::string url;
    // bodyLength bytes followed by a NUL that is not counted.
    std::vector<uint8_t> body;
    int32_t bodyLength = 0;
    int32_t method = MethodGet;
    bool cacheable = false;
    int32_t contentType = ContentNone;
    uint64_t maxBodyBytes = kApiBodyCeiling;
    int32_t timeoutMs = kDefaultTimeoutMs;
    // Further "Name: value" header lines (a bearer token, for one).
    std::vector<std::string> extraHeaders;
    // When set, the reply body is written to this file instead of memory
    // (the result's data stays empty and its size 0); a failed transfer
    // removes the file.
    std::string bodyFile;

    void setBody(const void* bytes, int32_t length);
};

// A finished transfer as the listener sees it.
struct NetworkResult {
    std::vector<uint8_t> data;
    int32_t size = 0;
    NetworkRequestInfo info;
    NetworkError error;
    NetworkDataListener* listener = nullptr;
};

// Every receiver of HTTP results. A listener that goes away while requests
// naming it are queued, running or stored is forgotten by them: its
// destructor clears it from every live engine.
class NetworkDataListener {
public:
    NetworkDataListener() = default;
    NetworkDataListener(const NetworkDataListener&) = delete;
    NetworkDataListener& operator=(const NetworkDataListener&) = delete;
    virtual ~NetworkDataListener();

    virtual void onDataReceived(const NetworkResult& result) = 0;
    virtual void onError(const NetworkRequestInfo& info, const NetworkError& error) = 0;
    virtual void onProgress(const NetworkRequestInfo& info, uint32_t received, uint32_t expected) = 0;
};

// Result inbox; a caching store may override the cache queries.
class NetworkDataStore {
public:
    virtual ~NetworkDataStore() = default;
    virtual bool hasCachedResponse(const NetworkRequest& request);
    virtual void store(const NetworkRequest& request, NetworkResult&& result, bool cacheable);

    std::vector<NetworkResult>& results() { return m_results; }

private:
    std::vector<NetworkResult> m_results;
};

// The transport. poll() moves running transfers on without blocking and
// reports finished ones through the engine's storeResult/storeError.
class NetworkCore {
public:
    virtual ~NetworkCore() = default;
    virtual void startRequest(NetworkRequest* request) = 0;
    virtual int32_t activeRequestCount() const = 0;
    virtual void updateReachability() {}
    virtual void poll() {}
};

// The one HTTP request service: requests are queued by callers, started from
// update() (four at most in flight) and their results handed to listeners in
// dispatchResults(), both called from the frame's pump on the main thread.
class NetworkEngine : public Lockable {
public:
    static constexpr int32_t kMaxConcurrent = 4;

    NetworkEngine();
    ~NetworkEngine() override;

    // A null store gives the default one; a null core the libcurl transport.
    void init(std::unique_ptr<NetworkDataStore> store = nullptr, std::unique_ptr<NetworkCore> core = nullptr);
    // Cancels what runs; queued requests never start, no result is delivered.
    void shutdown();
    bool isInitialised() const { return m_core != nullptr; }

    NetworkRequest* request(NetworkDataListener* listener, const char* url, int32_t tag, int32_t subTag,
                            uint64_t userValue);
    void update();
    void dispatchResults();

    // Transport side: ownership of request (and data) passes to the engine.
    void storeResult(NetworkRequest* request, std::vector<uint8_t>&& data, int32_t size, bool cacheable);
    void storeError(NetworkRequest* request, NetworkError&& error);
    // Progress of a running transfer, passed on to its listener when it has one.
    void reportProgress(NetworkRequest* request, uint32_t received, uint32_t expected);

    // Clears listener from every queued, running and stored request.
    void forget(const NetworkDataListener* listener);
    // forget() on every live engine (listener destructors).
    static void forgetEverywhere(const NetworkDataListener* listener);

    int32_t queuedCount() const { return static_cast<int32_t>(m_queue.size()); }
    int32_t runningCount() const { return static_cast<int32_t>(m_running.size()); }
    NetworkCore* core() { return m_core.get(); }
    int32_t maxConcurrent() const { return m_maxConcurrent; }
    bool reachable() const { return m_reachable != 0; }
    void setReachable(bool value) { m_reachable = value ? 1 : 0; }

private:
    void finish(NetworkRequest* request, NetworkResult&& result, bool cacheable);

    std::unique_ptr<NetworkCore> m_core;
    std::deque<NetworkRequest*> m_queue;
    std::vector<NetworkRequest*> m_running;
    std::unique_ptr<NetworkDataStore> m_store;
    int32_t m_maxConcurrent;
    uint8_t m_reachable;
    uint8_t m_cacheEnabled;
    bool m_dispatching;
};

// Connection type for analytics: 0 when no interface other than loopback is
// up, else 5 (a local network; the kind of radio is not known here).
int32_t getNetworkType();

} // namespace f
