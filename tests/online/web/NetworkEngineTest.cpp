/*
 * Tests the network engine twice over: with a transport that the test drives by hand, to pin
 * queueing and delivery order, and with the libcurl transport against loopback servers, to pin
 * what replies and failures turn into. A request waits in the queue until update hands it to the
 * transport, the transport stores a result when the transfer ends, and dispatchResults then calls
 * the listener. A returned request may therefore still be configured until the next update.
 * Failures reach the listener as kind 1 with the HTTP status as code, or as kind 4 when the
 * transfer itself was refused or broke off.
 */
#include "online/web/CurlNetworkCore.h"
#include "online/web/NetworkEngine.h"
#include "server/LoopbackHttpServer.h"
#include "support/WebPump.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>

namespace {

using localweb::LoopbackHttpServer;
using kvtest::RecordingWebListener;

// A transport that only records what it was asked to start; the test ends
// transfers by hand.
class ScriptedWebCore : public f::NetworkCore {
public:
    // The list of started requests belongs to the test and must outlive this object; it keeps
    // finished requests too, while m_running holds only those in flight.
    explicit ScriptedWebCore(std::vector<f::NetworkRequest*>* started) : m_started(started) {}
    void startRequest(f::NetworkRequest* request) override {
        m_started->push_back(request);
        m_running.push_back(request);
    }
    int32_t activeRequestCount() const override { return static_cast<int32_t>(m_running.size()); }
    void finishOk(f::NetworkRequest* request, const std::string& body) {
        // The request leaves the running list before its result is stored, so its place is already
        // free by then. It has to be running: erasing the end iterator is undefined.
        m_running.erase(std::find(m_running.begin(), m_running.end(), request));
        std::vector<uint8_t> data(body.begin(), body.end());
        request->engine->storeResult(request, std::move(data), static_cast<int32_t>(body.size()), false);
    }

private:
    std::vector<f::NetworkRequest*>* m_started;
    std::vector<f::NetworkRequest*> m_running;
};

struct ScriptedEngineFixture {
    std::vector<f::NetworkRequest*> started;
    ScriptedWebCore* core = nullptr;
    // Declared last and so destroyed first, while the list that the transport writes to still
    // exists.
    f::NetworkEngine engine;
    ScriptedEngineFixture() {
        auto owned = std::make_unique<ScriptedWebCore>(&started);
        // The engine takes ownership of the transport; this plain pointer lets the test end
        // transfers and is valid only as long as the engine keeps it.
        core = owned.get();
        engine.init(nullptr, std::move(owned));
    }
};

TEST(WebEngineQueue, FourStartPerFrameAndTheRestFollowInOrderAsTransfersEnd) {
    ScriptedEngineFixture fx;
    RecordingWebListener listener;
    for (int i = 0; i < 6; ++i) {
        // The loop number is passed as the subTag, so the checks below can tell which request was
        // started.
        fx.engine.request(&listener, "http://127.0.0.1/x", 0, i, 0);
    }
    EXPECT_TRUE(fx.started.empty()) << "nothing leaves before the frame's update";
    fx.engine.update();
    ASSERT_EQ(fx.started.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(fx.started[i]->info.subTag, i);
    }
    fx.engine.update();
    EXPECT_EQ(fx.started.size(), 4u) << "no place has come free";
    // One finished transfer frees one place, so the next update starts exactly one request, number
    // 4.
    fx.core->finishOk(fx.started[2], "two");
    EXPECT_TRUE(listener.outcomes.empty()) << "results wait for the dispatch";
    fx.engine.update();
    ASSERT_EQ(fx.started.size(), 5u);
    EXPECT_EQ(fx.started[4]->info.subTag, 4);
    // Two places come free but only request 5 is still waiting, so the total stops at six.
    fx.core->finishOk(fx.started[0], "zero");
    fx.core->finishOk(fx.started[1], "one");
    fx.engine.update();
    ASSERT_EQ(fx.started.size(), 6u);
    EXPECT_EQ(fx.started[5]->info.subTag, 5);
    fx.engine.dispatchResults();
    // The three results were stored across two updates, and a single dispatch delivers them all.
    ASSERT_EQ(listener.outcomes.size(), 3u);
    // In the order the transfers ended.
    EXPECT_EQ(listener.outcomes[0].data, "two");
    EXPECT_EQ(listener.outcomes[1].data, "zero");
    EXPECT_EQ(listener.outcomes[2].data, "one");
    EXPECT_EQ(listener.outcomes[1].info.subTag, 0);
}

TEST(WebEngineQueue, AListenerThatGoesAwayIsNeverCalled) {
    ScriptedEngineFixture fx;
    auto doomed = std::make_unique<RecordingWebListener>();
    RecordingWebListener survivor;
    fx.engine.request(doomed.get(), "http://127.0.0.1/a", 0, 0, 0);
    fx.engine.request(&survivor, "http://127.0.0.1/b", 0, 1, 0);
    fx.engine.request(doomed.get(), "http://127.0.0.1/c", 0, 2, 0);
    fx.engine.update();
    fx.core->finishOk(fx.started[0], "a");
    doomed.reset();  // one result stored, one running
    // The transport goes on and ends both remaining transfers. Neither the stored result of a nor
    // the late one of c may be called through the dead pointer, so only b arrives.
    fx.core->finishOk(fx.started[1], "b");
    fx.core->finishOk(fx.started[2], "c");
    fx.engine.dispatchResults();
    ASSERT_EQ(survivor.outcomes.size(), 1u);
    EXPECT_EQ(survivor.outcomes[0].data, "b");
}

TEST(WebEngineQueue, AListenerMayQueueDuringDispatchAndTheRequestWaitsForTheNextUpdate) {
    ScriptedEngineFixture fx;
    struct Chaining : RecordingWebListener {
        f::NetworkEngine* engine = nullptr;
        void onDataReceived(const f::NetworkResult& result) override {
            RecordingWebListener::onDataReceived(result);
            // Queues from inside the callback, while the engine is still handing out results. The
            // new request must neither start at once nor disturb that dispatch.
            engine->request(this, "http://127.0.0.1/next", 0, 9, 0);
        }
    } listener;
    listener.engine = &fx.engine;
    fx.engine.request(&listener, "http://127.0.0.1/first", 0, 0, 0);
    fx.engine.update();
    fx.core->finishOk(fx.started[0], "");
    fx.engine.dispatchResults();
    EXPECT_EQ(fx.started.size(), 1u);
    EXPECT_EQ(fx.engine.queuedCount(), 1);
    fx.engine.update();
    ASSERT_EQ(fx.started.size(), 2u);
    EXPECT_EQ(fx.started[1]->info.subTag, 9);
}

// The libcurl transport against the loopback server.
struct CurlWebFixture : ::testing::Test {
    LoopbackHttpServer server;
    f::NetworkEngine engine;
    RecordingWebListener listener;
    void SetUp() override { engine.init(); }
    // Runs one request to its end and returns the outcome. The limits are set after the request is
    // queued, which works because nothing starts before the pump's first update. The listener is
    // shared by all fetches of a test, so completion is judged by its outcome count growing; if it
    // does not grow, an empty outcome is returned instead of an earlier one.
    RecordingWebListener::Outcome fetch(const std::string& path, uint64_t ceiling = f::NetworkRequest::kApiBodyCeiling,
                                        int timeoutMs = f::NetworkRequest::kDefaultTimeoutMs) {
        const size_t before = listener.outcomes.size();
        f::NetworkRequest* request = engine.request(&listener, server.url(path).c_str(), 3, 4, 5);
        request->maxBodyBytes = ceiling;
        request->timeoutMs = timeoutMs;
        const bool done = kvtest::pumpWebUntil(engine, [&] { return listener.outcomes.size() > before; });
        EXPECT_TRUE(done) << path;
        return done ? listener.outcomes.back() : RecordingWebListener::Outcome();
    }
};

TEST_F(CurlWebFixture, RepliesBecomeDataOrTheRightKindOfError) {
    using Mode = LoopbackHttpServer::Mode;
    struct Case {
        const char* path;
        int status;
        std::string body;
        Mode mode;
        bool ok;
        int kind;
        int code;
        std::string expected;
    };
    const std::string big(5000, 'q');
    // Statuses outside the success range give kind 1 with the status as code, and their bodies are
    // dropped. A body that breaks off gives kind 4 with code 1, although the status was 200. An
    // empty body with status 200 is a success.
    const Case cases[] = {
        {"/plain", 200, "hello", Mode::Normal, true, 0, 0, "hello"},
        {"/empty", 200, "", Mode::Normal, true, 0, 0, ""},
        {"/missing", 404, "gone", Mode::Normal, false, 1, 404, ""},
        {"/broken", 500, "oops", Mode::Normal, false, 1, 500, ""},
        {"/created", 201, "made", Mode::Normal, true, 0, 0, "made"},
        // The success range's edges: 299 is data, 300 already an error.
        {"/last-success", 299, "edge", Mode::Normal, true, 0, 0, "edge"},
        {"/choices", 300, "pick one", Mode::Normal, false, 1, 300, ""},
        {"/chunked", 200, big, Mode::Chunked, true, 0, 0, big},  // no announced length: kept whole
        {"/cut", 200, big, Mode::Cut, false, 4, 1, ""},
    };
    for (const Case& c : cases) {
        LoopbackHttpServer::Reply reply;
        reply.status = c.status;
        reply.body = c.body;
        reply.mode = c.mode;
        server.script(c.path, reply);
        const auto outcome = fetch(c.path);
        EXPECT_EQ(outcome.ok, c.ok) << c.path;
        EXPECT_EQ(outcome.error.kind, c.kind) << c.path;
        EXPECT_EQ(outcome.error.code, c.code) << c.path;
        EXPECT_EQ(outcome.data, c.expected) << c.path;
        EXPECT_EQ(outcome.size, static_cast<int32_t>(c.expected.size())) << c.path;
        // The three numbers that fetch passes must come back unchanged in the result, for failures
        // as well as successes.
        EXPECT_EQ(outcome.info.tag, 3);
        EXPECT_EQ(outcome.info.subTag, 4);
        EXPECT_EQ(outcome.info.userValue, 5u);
    }
}

TEST_F(CurlWebFixture, BodiesAboveTheCeilingFailWithoutBeingKept) {
    LoopbackHttpServer::Reply announced;
    announced.mode = LoopbackHttpServer::Mode::Sized;
    announced.streamBytes = 64u << 20;  // announced at once, far above the ceiling
    server.script("/huge", announced);
    auto outcome = fetch("/huge", 1u << 20);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error.kind, 4);
    // The announced 64 MiB exceed the 1 MiB ceiling, so the transfer ends on the header alone and
    // no progress is reported.
    EXPECT_EQ(listener.progressCalls, 0) << "refused before the body was taken";

    LoopbackHttpServer::Reply streamed;
    streamed.mode = LoopbackHttpServer::Mode::Chunked;
    // A chunked reply announces no length, so the ceiling can only be applied while the bytes
    // arrive: here 3000 of them against a limit of 1000.
    streamed.body = std::string(3000, 'z');
    server.script("/long", streamed);
    outcome = fetch("/long", 1000);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error.kind, 4);
    EXPECT_EQ(outcome.error.code, 1);
}

// A body streamed to a file never sits in memory: the result carries only
// its size; a body that does not arrive whole leaves no file.
TEST_F(CurlWebFixture, ABodyFileTakesTheBodyInsteadOfMemory) {
    // An array and not a pointer to a literal, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/kv_body_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string file = std::string(pattern) + "/body";
    LoopbackHttpServer::Reply sized;
    sized.mode = LoopbackHttpServer::Mode::Sized;
    sized.streamBytes = 8u << 20;
    server.script("/big", sized);
    LoopbackHttpServer::Reply cut;
    cut.mode = LoopbackHttpServer::Mode::Cut;
    cut.body = std::string(4000, 'c');
    server.script("/cut", cut);
    // Both transfers use the same file path, so the second starts with the complete file of the
    // first in place. After the cut reply that one must be gone too.
    for (const char* path : {"/big", "/cut"}) {
        SCOPED_TRACE(path);
        const size_t before = listener.outcomes.size();
        f::NetworkRequest* request = engine.request(&listener, server.url(path).c_str(), 0, 0, 0);
        // The ceiling also applies to a body that goes to a file; 16 MiB leaves room for the 8 MiB
        // reply.
        request->maxBodyBytes = 16u << 20;
        request->bodyFile = file;
        ASSERT_TRUE(kvtest::pumpWebUntil(engine, [&] { return listener.outcomes.size() > before; }));
        const auto& outcome = listener.outcomes.back();
        if (std::string(path) == "/big") {
            ASSERT_TRUE(outcome.ok);
            EXPECT_TRUE(outcome.data.empty());
            // The result reports neither data nor a byte count for a streamed body, so the length
            // is read from the file itself.
            EXPECT_EQ(outcome.size, 0);
            EXPECT_EQ(std::filesystem::file_size(file), 8u << 20);
        } else {
            EXPECT_FALSE(outcome.ok);
            EXPECT_FALSE(std::filesystem::exists(file));
        }
    }
    std::filesystem::remove_all(pattern);
}

TEST_F(CurlWebFixture, OnlyHttpAndHttpsLeave) {
    // The last address has an allowed scheme and is refused for its unescaped space. Refusals come
    // back through the normal dispatch, one outcome per request, so a listener needs no separate
    // path for them.
    const char* refused[] = {"ftp://127.0.0.1/x", "file:///etc/passwd", "gopher://127.0.0.1/", "", "http://127.0.0.1/a b"};
    for (const char* url : refused) {
        engine.request(&listener, url, 0, 0, 0);
    }
    ASSERT_TRUE(kvtest::pumpWebUntil(engine, [&] { return listener.outcomes.size() == 5; }));
    for (const auto& outcome : listener.outcomes) {
        EXPECT_EQ(outcome.error.kind, 4);
        EXPECT_EQ(outcome.error.code, 1);
    }
    EXPECT_EQ(server.requestCount(), 0u);
    // The scheme is compared without regard to case. This only asks the check and sends nothing.
    EXPECT_TRUE(f::CurlNetworkCore::isAllowedUrl("HTTPS://example.invalid/"));
}

TEST_F(CurlWebFixture, GetCarriesNoCacheHeadersAndPostsCarryExactlyTheirBody) {
    server.script("/get", 200, "ok");
    server.script("/post", 200, "ok");
    server.script("/put", 200, "ok");
    engine.request(&listener, server.url("/get").c_str(), 0, 0, 0);
    f::NetworkRequest* post = engine.request(&listener, server.url("/post").c_str(), 0, 1, 0);
    post->method = f::NetworkRequest::MethodPost;
    post->contentType = f::NetworkRequest::ContentJson;
    const char json[] = "{\"A\":1}garbage";
    // The length decides, not the terminator: the first 7 characters are the whole JSON object,
    // and the text after it must not be sent.
    post->setBody(json, 7);
    f::NetworkRequest* put = engine.request(&listener, server.url("/put").c_str(), 0, 2, 0);
    put->method = f::NetworkRequest::MethodPut;
    put->contentType = f::NetworkRequest::ContentText;
    put->setBody("abc", 3);
    ASSERT_TRUE(kvtest::pumpWebUntil(engine, [&] { return listener.outcomes.size() == 3; }));
    auto recorded = server.requests();
    ASSERT_EQ(recorded.size(), 3u);
    // The three transfers run side by side and may arrive in any order. Sorting by path puts them
    // as /get, /post, /put for the checks below.
    std::sort(recorded.begin(), recorded.end(), [](auto& a, auto& b) { return a.path < b.path; });
    const auto& get = recorded[0];
    EXPECT_EQ(get.method, "GET");
    EXPECT_EQ(get.header("Cache-Control"), "no-cache");
    EXPECT_EQ(get.header("Pragma"), "no-cache");
    EXPECT_EQ(get.header("Expires"), "-1");
    EXPECT_TRUE(get.body.empty());
    EXPECT_FALSE(get.hasHeader("Content-Type"));
    const auto& posted = recorded[1];
    EXPECT_EQ(posted.method, "POST");
    EXPECT_EQ(posted.header("Content-Type"), "application/json");
    EXPECT_EQ(posted.body, "{\"A\":1}");
    // The no-cache headers belong to GET requests, so the POST must not carry them.
    EXPECT_FALSE(posted.hasHeader("Pragma"));
    const auto& putted = recorded[2];
    EXPECT_EQ(putted.method, "PUT");
    EXPECT_EQ(putted.header("Content-Type"), "text/plain");
    EXPECT_EQ(putted.body, "abc");
}

TEST_F(CurlWebFixture, ASilentServerTimesOutAsATransportFailureAndTheFrameNeverWaits) {
    LoopbackHttpServer::Reply never;
    never.mode = LoopbackHttpServer::Mode::Never;
    server.script("/never", never);
    // The timeout of 300 ms is longer than the 200 ms allowed for the frame below, so a frame that
    // waited for this transfer to end would be caught.
    engine.request(&listener, server.url("/never").c_str(), 0, 0, 0)->timeoutMs = 300;
    // One frame's pump returns at once although the reply is far off.
    const auto start = std::chrono::steady_clock::now();
    engine.update();
    engine.dispatchResults();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    ASSERT_TRUE(kvtest::pumpWebUntil(engine, [&] { return !listener.outcomes.empty(); }));
    EXPECT_EQ(listener.outcomes[0].error.kind, 4);
    EXPECT_FALSE(listener.outcomes[0].error.text.empty());
}

TEST_F(CurlWebFixture, ShutdownCancelsTransfersInFlightAndDeliversNothing) {
    LoopbackHttpServer::Reply late;
    late.mode = LoopbackHttpServer::Mode::Late;
    late.delayMs = 300;
    late.body = "late";
    server.script("/late", late);
    engine.request(&listener, server.url("/late").c_str(), 0, 0, 0);
    engine.request(&listener, server.url("/late").c_str(), 0, 1, 0);
    engine.update();
    // One update has started both transfers, and their replies are 300 ms away, so the shutdown
    // meets them in flight.
    EXPECT_EQ(engine.core()->activeRequestCount(), 2);
    engine.shutdown();
    // Pumping after the shutdown has to be harmless and must not bring out a result for the
    // cancelled transfers.
    engine.update();
    engine.dispatchResults();
    EXPECT_TRUE(listener.outcomes.empty());
}

TEST(WebNetworkType, IsNoneOrLocalNetwork) {
    const int type = f::getNetworkType();
    // Which of the two values comes back depends on the machine, so both are accepted.
    EXPECT_TRUE(type == 0 || type == 5) << type;
}

} // namespace

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace {

// A TLS server on loopback whose certificate nobody vouches for: the client
// must refuse it.
TEST(WebTls, AServerWithAnUntrustedCertificateIsRefused) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    ASSERT_NE(key, nullptr);
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    // Valid from now for one hour, so expiry cannot be what makes the client refuse it.
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Subject and issuer are the same name and the certificate is signed with its own key, so no
    // known authority stands behind it.
    X509_set_issuer_name(cert, name);
    ASSERT_GT(X509_sign(cert, key, EVP_sha256()), 0);
    int port = 0;
    {
        // The inner block destroys the server before the certificate and key it was built from are
        // freed.
        httplib::SSLServer server(cert, key);
        ASSERT_TRUE(server.is_valid());
        int hits = 0;
        server.Get("/secret", [&hits](const httplib::Request&, httplib::Response& response) {
            ++hits;
            response.set_content("secret", "text/plain");
        });
        // The port is chosen while binding, before the thread starts, so it is known when the URL
        // is built.
        port = server.bind_to_any_port("127.0.0.1");
        std::thread loop([&server] { server.listen_after_bind(); });
        // Waits up to about a second, 500 times 2 ms, so that both the request and the later stop
        // meet a running server.
        for (int i = 0; i < 500 && !server.is_running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        f::NetworkEngine engine;
        engine.init();
        RecordingWebListener listener;
        const std::string url = "https://127.0.0.1:" + std::to_string(port) + "/secret";
        engine.request(&listener, url.c_str(), 0, 0, 0);
        const bool done = kvtest::pumpWebUntil(engine, [&] { return !listener.outcomes.empty(); });
        // Everything is stopped and the thread joined before the first assertion that could leave
        // the test, because destroying a thread that is still joinable ends the process.
        engine.shutdown();
        server.stop();
        loop.join();
        ASSERT_TRUE(done);
        EXPECT_FALSE(listener.outcomes[0].ok);
        EXPECT_EQ(listener.outcomes[0].error.kind, 4);
        EXPECT_NE(listener.outcomes[0].error.text.find("certificate"), std::string::npos)
            << listener.outcomes[0].error.text;
        // The count is read after the join, so the server's thread can no longer change it. Zero
        // shows that the client gave up before sending its request.
        EXPECT_EQ(hits, 0);
    }
    X509_free(cert);
    EVP_PKEY_free(key);
}

} // namespace
