#pragma once

#include "online/web/NetworkEngine.h"

#include <cstdint>
#include <vector>

namespace f {

// The transport over libcurl's multi interface: poll() runs
// curl_multi_perform without waiting and stores every finished transfer in
// the engine. Only http and https leave, certificates are verified, every
// transfer has its request's time-out, and a body beyond the request's
// ceiling fails without being kept.
class CurlNetworkCore : public NetworkCore {
public:
    explicit CurlNetworkCore(NetworkEngine* engine);
    ~CurlNetworkCore() override;
    CurlNetworkCore(const CurlNetworkCore&) = delete;
    CurlNetworkCore& operator=(const CurlNetworkCore&) = delete;

    void startRequest(NetworkRequest* request) override;
    int32_t activeRequestCount() const override;
    void poll() override;

    struct Transfer;

    // Whether the URL names a scheme this client fetches (http, https).
    static bool isAllowedUrl(const char* url);

private:
    void complete(Transfer* transfer, int curlResult);

    NetworkEngine* m_engine;
    void* m_multi;
    std::vector<Transfer*> m_transfers;
};

} // namespace f
