/*
 * Runs web requests and hands their outcome to listeners. request() queues, update() starts queued
 * requests on the core while there is room, and the core reports back through storeResult() or
 * storeError(), which put a result in the store; dispatchResults() then calls the listeners.
 * init() comes first: without a core update() does nothing, and without a store no result is
 * delivered. The engine owns a request from request() until it is finished, while listeners are
 * borrowed.
 */
#include "online/web/NetworkEngine.h"

#include "online/web/CurlNetworkCore.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace f {

namespace {

// Live engines, so that a listener going away can be forgotten by all.
// Never destroyed: listeners with static storage forget themselves at exit.
std::mutex& liveEnginesLock() {
    static auto* lock = new std::mutex();
    return *lock;
}

std::vector<NetworkEngine*>& liveEngines() {
    static auto* engines = new std::vector<NetworkEngine*>();
    return *engines;
}

// The results being handed out by a dispatch in progress (main thread only).
std::vector<NetworkResult>* g_webDelivering = nullptr;

} // namespace

// Keeps a zero byte past the end that bodyLength does not count: 3 bytes give a body of 4 and a
// length of 3. A negative length, or a null pointer with a length, becomes an empty body.
void NetworkRequest::setBody(const void* bytes, int32_t length) {
    if (length < 0 || (length > 0 && bytes == nullptr)) {
        length = 0;
    }
    body.assign(static_cast<size_t>(length) + 1, 0);
    if (length > 0) {
        std::memcpy(body.data(), bytes, static_cast<size_t>(length));
    }
    bodyLength = length;
}

NetworkDataListener::~NetworkDataListener() {
    NetworkEngine::forgetEverywhere(this);
}

bool NetworkDataStore::hasCachedResponse(const NetworkRequest&) {
    return false;
}

void NetworkDataStore::store(const NetworkRequest&, NetworkResult&& result, bool) {
    m_results.push_back(std::move(result));
}

NetworkEngine::NetworkEngine() : m_maxConcurrent(kMaxConcurrent), m_reachable(1), m_cacheEnabled(0), m_dispatching(false) {
    std::lock_guard<std::mutex> guard(liveEnginesLock());
    liveEngines().push_back(this);
}

NetworkEngine::~NetworkEngine() {
    shutdown();
    std::lock_guard<std::mutex> guard(liveEnginesLock());
    auto& engines = liveEngines();
    engines.erase(std::remove(engines.begin(), engines.end(), this), engines.end());
}

// Requests queued before this call are deleted by shutdown(), so queue them afterwards. The store
// is in place before the core that reports into it.
void NetworkEngine::init(std::unique_ptr<NetworkDataStore> store, std::unique_ptr<NetworkCore> core) {
    shutdown();
    m_store = store ? std::move(store) : std::make_unique<NetworkDataStore>();
    m_cacheEnabled = 0;
    m_core = core ? std::move(core) : std::make_unique<CurlNetworkCore>(this);
}

// The core goes first because it was given pointers to the running requests, which are deleted
// next. Listeners get no call for requests or results dropped here.
void NetworkEngine::shutdown() {
    // The core cancels its transfers, which then store nothing.
    m_core.reset();
    for (NetworkRequest* request : m_running) {
        delete request;
    }
    m_running.clear();
    for (NetworkRequest* request : m_queue) {
        delete request;
    }
    m_queue.clear();
    lock();
    m_store.reset();
    unlock();
}

// The caller may still fill in the returned request, but only until the next update(), which can
// start, finish and delete it.
NetworkRequest* NetworkEngine::request(NetworkDataListener* listener, const char* url, int32_t tag, int32_t subTag,
                                       uint64_t userValue) {
    auto* request = new NetworkRequest();
    request->engine = this;
    request->listener = listener;
    request->info.tag = tag;
    request->info.subTag = subTag;
    request->info.userValue = userValue;
    request->url = url != nullptr ? url : "";
    m_queue.push_back(request);
    return request;
}

void NetworkEngine::update() {
    if (m_core == nullptr) {
        return;
    }
    // Finished transfers free their places before new ones start.
    m_core->poll();
    bool started = false;
    while (m_core->activeRequestCount() < m_maxConcurrent && !m_queue.empty()) {
        NetworkRequest* request = m_queue.front();
        m_queue.pop_front();
        if (m_cacheEnabled != 0 && request->cacheable && m_store != nullptr && m_store->hasCachedResponse(*request)) {
            delete request;
            continue;
        }
        // Listed before it starts, so that a core finishing it inside startRequest() finds it in
        // m_running. finish() deletes the request, so it must not be used after that call.
        m_running.push_back(request);
        m_core->startRequest(request);
        started = true;
    }
    if (started) {
        m_core->poll();
    }
}

void NetworkEngine::dispatchResults() {
    if (m_store == nullptr || m_store->results().empty() || m_dispatching) {
        return;
    }
    std::vector<NetworkResult> delivering;
    lock();
    // The swap leaves an empty list in the store: results that finish during the callbacks wait
    // there for the next dispatch and do not disturb the loop below. The lock is free again while
    // listeners run.
    delivering.swap(m_store->results());
    unlock();
    // Listeners may queue requests or go away while being called: forget()
    // clears them from this list too.
    m_dispatching = true;
    std::vector<NetworkResult>* outer = g_webDelivering;
    g_webDelivering = &delivering;
    for (NetworkResult& result : delivering) {
        NetworkDataListener* listener = result.listener;
        if (listener != nullptr) {
            if (result.error.kind != NetworkError::KindNone) {
                listener->onError(result.info, result.error);
            } else {
                listener->onDataReceived(result);
            }
        }
        // The body is freed right after the call, so a listener has to copy what it wants to keep.
        result.data.clear();
        result.data.shrink_to_fit();
        result.size = 0;
    }
    g_webDelivering = outer;
    m_dispatching = false;
}

// info and listener are copied because the result outlives the request. With the store gone the
// result is dropped, but the request is still deleted, so callers must not touch it afterwards.
void NetworkEngine::finish(NetworkRequest* request, NetworkResult&& result, bool cacheable) {
    result.info = request->info;
    result.listener = request->listener;
    m_running.erase(std::remove(m_running.begin(), m_running.end(), request), m_running.end());
    lock();
    if (m_store != nullptr) {
        m_store->store(*request, std::move(result), cacheable);
    }
    unlock();
    delete request;
}

void NetworkEngine::storeResult(NetworkRequest* request, std::vector<uint8_t>&& data, int32_t size, bool cacheable) {
    NetworkResult result;
    result.data = std::move(data);
    result.size = size;
    finish(request, std::move(result), cacheable);
}

void NetworkEngine::storeError(NetworkRequest* request, NetworkError&& error) {
    NetworkResult result;
    result.error = std::move(error);
    finish(request, std::move(result), false);
}

// Calls the listener directly from within the core's report, without passing through the store or
// waiting for dispatchResults().
void NetworkEngine::reportProgress(NetworkRequest* request, uint32_t received, uint32_t expected) {
    if (request != nullptr && request->listener != nullptr) {
        request->listener->onProgress(request->info, received, expected);
    }
}

// The pointer can sit in four places, one for each stage: queued, running, stored and being
// delivered. Only the pointer is cleared; the transfer goes on, and dispatchResults() skips its
// result.
void NetworkEngine::forget(const NetworkDataListener* listener) {
    if (listener == nullptr) {
        return;
    }
    for (NetworkRequest* request : m_queue) {
        if (request->listener == listener) {
            request->listener = nullptr;
        }
    }
    for (NetworkRequest* request : m_running) {
        if (request->listener == listener) {
            request->listener = nullptr;
        }
    }
    lock();
    if (m_store != nullptr) {
        for (NetworkResult& result : m_store->results()) {
            if (result.listener == listener) {
                result.listener = nullptr;
            }
        }
    }
    unlock();
    if (g_webDelivering != nullptr) {
        for (NetworkResult& result : *g_webDelivering) {
            if (result.listener == listener) {
                result.listener = nullptr;
            }
        }
    }
}

void NetworkEngine::forgetEverywhere(const NetworkDataListener* listener) {
    std::lock_guard<std::mutex> guard(liveEnginesLock());
    for (NetworkEngine* engine : liveEngines()) {
        engine->forget(listener);
    }
}

// Gives 5 when an interface other than loopback is up with an IPv4 or IPv6 address, and 0
// otherwise or when the list cannot be read. It shows that an address exists, not that a server
// can be reached.
int32_t getNetworkType() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return 0;
    }
    int32_t type = 0;
    for (ifaddrs* item = list; item != nullptr; item = item->ifa_next) {
        if (item->ifa_addr == nullptr || (item->ifa_flags & IFF_UP) == 0 || (item->ifa_flags & IFF_LOOPBACK) != 0) {
            continue;
        }
        const int family = item->ifa_addr->sa_family;
        if (family == AF_INET || family == AF_INET6) {
            type = 5;
            break;
        }
    }
    freeifaddrs(list);
    return type;
}

} // namespace f
