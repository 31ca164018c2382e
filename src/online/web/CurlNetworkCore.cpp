/*
 * Runs HTTP requests for the engine on one curl multi handle, each carried by a heap-allocated
 * Transfer that ties together the easy handle, the request and the body so far. startRequest sets
 * the options and adds the handle; poll drives the transfers, and the header and write callbacks
 * run inside it. A finished transfer goes to complete, which stores one result or one error in the
 * engine and then frees it. curl holds raw pointers into the Transfer, so it must outlive its easy
 * handle.
 */
#include "online/web/CurlNetworkCore.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace f {

// What one running request needs until complete or the destructor frees it. curl keeps its address
// as callback context and private pointer, so it must not move, which is why m_transfers holds
// pointers and not values.
struct CurlNetworkCore::Transfer {
    NetworkEngine* engine = nullptr;
    NetworkRequest* request = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::vector<uint8_t> buffer;
    // The body's file when the request streams to one.
    std::FILE* file = nullptr;
    std::string filePath;
    // The errno of the first failed write or flush, 0 while none has failed.
    int fileError = 0;
    // The announced body length, 0 both for an empty body and for an unknown length; announced
    // tells the two apart.
    int64_t expected = 0;
    bool announced = false;
    bool responded = false;
    bool tooLarge = false;
    // Bytes kept, not bytes sent: what is cut beyond the announced length is not counted.
    uint64_t received = 0;
    char errorText[CURL_ERROR_SIZE] = {};
};

namespace {

void curlWebGlobalInit() {
    // However many cores are built, and on whichever threads, the global set-up runs once.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

uint32_t clampWebCount(uint64_t value) {
    // Progress is reported in 32 bits, so 5 GiB shows as 0xffffffff instead of wrapping round to 1
    // GiB.
    return value > 0xffffffffu ? 0xffffffffu : static_cast<uint32_t>(value);
}

// The status line and headers are in: learn the announced length once.
void curlWebResponseSeen(CurlNetworkCore::Transfer* transfer) {
    // Both callbacks come here, the write callback with every chunk, so calls after the first
    // final status return at once.
    if (transfer->responded) {
        return;
    }
    long status = 0;
    curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200) {
        return;  // an interim reply (100 Continue): the real one follows
    }
    transfer->responded = true;
    curl_off_t length = -1;
    curl_easy_getinfo(transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    transfer->announced = length >= 0;
    transfer->expected = length > 0 ? length : 0;
    // Refuses on the announced length alone, before any body byte is kept. A length equal to the
    // ceiling still passes.
    if (static_cast<uint64_t>(transfer->expected) > transfer->request->maxBodyBytes) {
        transfer->tooLarge = true;
        return;
    }
    // The ceiling test above bounds this reservation. A body bound for a file never enters the
    // buffer, so none is made for it.
    if (transfer->announced && transfer->file == nullptr) {
        transfer->buffer.reserve(static_cast<size_t>(transfer->expected));
    }
    transfer->engine->reportProgress(transfer->request, 0, clampWebCount(static_cast<uint64_t>(transfer->expected)));
}

size_t curlWebHeader(char* data, size_t size, size_t count, void* context) {
    auto* transfer = static_cast<CurlNetworkCore::Transfer*>(context);
    const size_t n = size * count;
    // curl passes one complete header line per call. The blank line that closes the headers is
    // "\r\n" or "\n", hence at most two bytes.
    if (n <= 2 && (n == 0 || data[0] == '\r' || data[0] == '\n')) {
        curlWebResponseSeen(transfer);
        if (transfer->tooLarge) {
            return 0;  // aborts the transfer before any of the body is kept
        }
    }
    return n;
}

size_t curlWebWrite(char* data, size_t size, size_t count, void* context) {
    auto* transfer = static_cast<CurlNetworkCore::Transfer*>(context);
    const size_t n = size * count;
    curlWebResponseSeen(transfer);
    if (transfer->tooLarge) {
        return 0;
    }
    uint64_t take = n;
    if (transfer->announced) {
        // A body longer than announced is cut at the announced length.
        const uint64_t room = static_cast<uint64_t>(transfer->expected) - transfer->received;
        take = std::min<uint64_t>(take, room);
    }
    // Catches a body of unannounced length, whose size shows only as it arrives. With a ceiling of
    // 100 and 80 received, a chunk of 30 is refused whole, not trimmed.
    if (transfer->received + take > transfer->request->maxBodyBytes) {
        transfer->tooLarge = true;
        return 0;
    }
    if (take > 0 && transfer->file != nullptr) {
        if (std::fwrite(data, 1, static_cast<size_t>(take), transfer->file) != take) {
            // EIO stands in when the failed write left errno at 0, since a fileError of 0 would
            // read as success in complete.
            transfer->fileError = errno != 0 ? errno : EIO;
            return 0;
        }
    } else if (take > 0) {
        transfer->buffer.insert(transfer->buffer.end(), data, data + take);
    }
    if (take > 0) {
        transfer->received += take;
        transfer->engine->reportProgress(transfer->request, clampWebCount(transfer->received),
                                         clampWebCount(static_cast<uint64_t>(transfer->expected)));
    }
    // The whole chunk is claimed even when part of it was cut, because curl treats a smaller
    // number as a write error and ends the transfer.
    return n;
}

bool curlWebStartsWithNoCase(const char* text, const char* prefix) {
    for (; *prefix != 0; ++text, ++prefix) {
        if (*text == 0) {
            return false;
        }
        char c = *text;
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != *prefix) {
            return false;
        }
    }
    return true;
}

} // namespace

bool CurlNetworkCore::isAllowedUrl(const char* url) {
    if (url == nullptr) {
        return false;
    }
    for (const char* p = url; *p != 0; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c <= 0x20 || c >= 0x7f) {
            return false;  // URLs are ASCII without spaces or controls
        }
    }
    return curlWebStartsWithNoCase(url, "http://") || curlWebStartsWithNoCase(url, "https://");
}

CurlNetworkCore::CurlNetworkCore(NetworkEngine* engine) : m_engine(engine), m_multi(nullptr) {
    // libcurl's global set-up has to come before its other calls, so the multi handle is made
    // after it and not in the initialiser list.
    curlWebGlobalInit();
    m_multi = curl_multi_init();
}

CurlNetworkCore::~CurlNetworkCore() {
    // Transfers still running are cancelled and store nothing.
    for (Transfer* transfer : m_transfers) {
        // The file is closed before it is removed, so a partly written body does not stay on disk.
        if (transfer->file != nullptr) {
            std::fclose(transfer->file);
            std::remove(transfer->filePath.c_str());
        }
        // The order matters: an easy handle leaves the multi handle before it is cleaned up, and
        // its header list and Transfer go once it no longer uses them.
        curl_multi_remove_handle(static_cast<CURLM*>(m_multi), transfer->easy);
        curl_easy_cleanup(transfer->easy);
        curl_slist_free_all(transfer->headers);
        delete transfer;
    }
    m_transfers.clear();
    if (m_multi != nullptr) {
        curl_multi_cleanup(static_cast<CURLM*>(m_multi));
    }
}

int32_t CurlNetworkCore::activeRequestCount() const {
    return static_cast<int32_t>(m_transfers.size());
}

// Either stores an error within this call or hands the request to curl, where it advances with the
// next poll. The request pointer is kept and read again in complete, so the request must stay
// alive until then.
void CurlNetworkCore::startRequest(NetworkRequest* request) {
    if (!isAllowedUrl(request->url.c_str())) {
        NetworkError error;
        error.kind = NetworkError::KindTransport;
        error.code = 1;
        error.text = "refused URL: only http and https are fetched";
        m_engine->storeError(request, std::move(error));
        return;
    }
    std::FILE* file = nullptr;
    if (!request->bodyFile.empty()) {
        // Opened before anything is sent, so a path that cannot be written fails without network
        // traffic. Mode "wb" empties an existing file of that name.
        file = std::fopen(request->bodyFile.c_str(), "wb");
        if (file == nullptr) {
            NetworkError error;
            error.kind = NetworkError::KindTransport;
            error.code = 1;
            error.text = std::string("cannot store the reply body: ") + std::strerror(errno);
            m_engine->storeError(request, std::move(error));
            return;
        }
    }
    auto* transfer = new Transfer();
    transfer->engine = m_engine;
    transfer->request = request;
    transfer->file = file;
    transfer->filePath = request->bodyFile;
    CURL* easy = curl_easy_init();
    transfer->easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, request->url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Keeps curl from using signals for its time-outs, which would disturb other threads of the
    // process.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate name the host being called; checking the peer alone
    // would accept a valid certificate issued for another host.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Limits the whole transfer, connecting included, and not just idle time. curl takes 0 as no
    // limit.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request->timeoutMs));
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &curlWebHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &curlWebWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer);
    // Lets curl refuse by announced size on its own account. Huge ceilings skip the option,
    // because the largest uint64_t would turn negative in the signed curl_off_t.
    if (request->maxBodyBytes < (uint64_t(1) << 62)) {
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request->maxBodyBytes));
    }
    // This is how poll gets from a finished easy handle back to its Transfer.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer);

    curl_slist* headers = nullptr;
    switch (request->contentType) {
    case NetworkRequest::ContentJson: headers = curl_slist_append(headers, "Content-Type: application/json"); break;
    case NetworkRequest::ContentText: headers = curl_slist_append(headers, "Content-Type: text/plain"); break;
    case NetworkRequest::ContentForm:
        headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
        break;
    default: break;
    }
    // Indexed by request->method, so the order here must agree with the enum's values.
    static const char* const kMethodNames[] = {"GET", "POST", "PUT", "DELETE"};
    if (request->method == NetworkRequest::MethodGet) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        headers = curl_slist_append(headers, "Cache-Control: no-cache");
        headers = curl_slist_append(headers, "Pragma: no-cache");
        headers = curl_slist_append(headers, "Expires: -1");
    } else if (request->method >= NetworkRequest::MethodPost && request->method <= NetworkRequest::MethodDelete) {
        static const char kEmptyWebBody[1] = {0};
        // curl does not copy the body, so request->body must stay unchanged until the transfer
        // ends. An empty body still gets a non-null pointer, since with a null one curl would turn
        // to its read callback for the data.
        const char* body = request->body.empty() ? kEmptyWebBody : reinterpret_cast<const char*>(request->body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request->bodyLength));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body);
        // CURLOPT_POSTFIELDS makes the request a POST. PUT and DELETE keep that way of sending a
        // body and replace just the method word.
        if (request->method != NetworkRequest::MethodPost) {
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, kMethodNames[request->method]);
        }
        // The body goes at once rather than after a 100 Continue round.
        headers = curl_slist_append(headers, "Expect:");
    }
    // A header with a line break is dropped silently and the request goes out without it.
    for (const std::string& line : request->extraHeaders) {
        // One header per line: a line break would smuggle in another.
        if (line.find_first_of("\r\n") == std::string::npos) {
            headers = curl_slist_append(headers, line.c_str());
        }
    }
    // curl uses the list without copying it, so the Transfer keeps it until the easy handle is
    // gone.
    transfer->headers = headers;
    if (headers != nullptr) {
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    }
    m_transfers.push_back(transfer);
    curl_multi_add_handle(static_cast<CURLM*>(m_multi), easy);
}

// Never waits: it lets curl do what it can at once, then hands finished transfers to complete. A
// message not read in this call stays in curl's queue for the next one.
void CurlNetworkCore::poll() {
    if (m_transfers.empty()) {
        return;
    }
    auto* multi = static_cast<CURLM*>(m_multi);
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    // Bounded: each message names one finished transfer of ours.
    for (size_t guard = 0; guard <= m_transfers.size() + 1; ++guard) {
        CURLMsg* message = curl_multi_info_read(multi, &left);
        if (message == nullptr) {
            break;
        }
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        Transfer* transfer = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
        // The message belongs to curl and is no longer valid once its handle is removed, so the
        // result is copied out before complete runs.
        const int result = static_cast<int>(message->data.result);
        if (transfer != nullptr) {
            complete(transfer, result);
        }
    }
}

// Takes the transfer off the list first, so activeRequestCount no longer includes it when the
// engine learns the outcome. Causes are tested from the specific to the general: a callback that
// aborts makes curl report a mere write error, so fileError and tooLarge are looked at before
// curlResult.
void CurlNetworkCore::complete(Transfer* transfer, int curlResult) {
    m_transfers.erase(std::remove(m_transfers.begin(), m_transfers.end(), transfer), m_transfers.end());
    auto* multi = static_cast<CURLM*>(m_multi);
    curl_multi_remove_handle(multi, transfer->easy);
    long status = 0;
    curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
    NetworkRequest* request = transfer->request;
    if (transfer->file != nullptr) {
        // Buffered bytes may fail only at the flush, on a full disk for instance, so a transfer
        // that curl calls complete can still fail here. An earlier error is kept.
        if (std::fflush(transfer->file) != 0 && transfer->fileError == 0) {
            transfer->fileError = errno != 0 ? errno : EIO;
        }
        std::fclose(transfer->file);
        transfer->file = nullptr;
    }
    // Only a 2xx reply counts. Redirects are not followed, as that curl option is left off, so a
    // 302 ends as an HTTP status error.
    const bool delivered = transfer->fileError == 0 && !transfer->tooLarge && curlResult == CURLE_OK &&
                           status >= 200 && status < 300;
    // The body of an error page was streamed to the file like any other, so it is deleted here;
    // the file has been closed by now.
    if (!delivered && !request->bodyFile.empty()) {
        std::remove(request->bodyFile.c_str());
    }
    if (transfer->fileError != 0) {
        NetworkError error;
        error.kind = NetworkError::KindTransport;
        error.code = 1;
        error.text = std::string("cannot store the reply body: ") + std::strerror(transfer->fileError);
        m_engine->storeError(request, std::move(error));
    } else if (transfer->tooLarge || curlResult == CURLE_FILESIZE_EXCEEDED) {
        NetworkError error;
        error.kind = NetworkError::KindTransport;
        error.code = 1;
        error.text = "reply body above the request's ceiling";
        m_engine->storeError(request, std::move(error));
    } else if (curlResult != CURLE_OK) {
        NetworkError error;
        error.kind = NetworkError::KindTransport;
        error.code = 1;
        // curl does not fill the error buffer for every failure, so an empty one falls back to the
        // general text for the code.
        error.text = transfer->errorText[0] != 0 ? transfer->errorText
                                                 : curl_easy_strerror(static_cast<CURLcode>(curlResult));
        m_engine->storeError(request, std::move(error));
    } else if (status < 200 || status >= 300) {
        NetworkError error;
        error.kind = NetworkError::KindHttpStatus;
        error.code = static_cast<int32_t>(status);
        m_engine->storeError(request, std::move(error));
    } else {
        // A body streamed to a file reports size 0 with an empty buffer; its reader must look in
        // bodyFile.
        const auto size = request->bodyFile.empty() ? static_cast<int32_t>(transfer->received) : 0;
        m_engine->storeResult(request, std::move(transfer->buffer), size, request->cacheable);
    }
    // Freed last, because the branches above still read the error text and the buffer from the
    // Transfer.
    curl_easy_cleanup(transfer->easy);
    curl_slist_free_all(transfer->headers);
    delete transfer;
}

} // namespace f
