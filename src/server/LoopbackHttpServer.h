#pragma once

// A scripted HTTP server on 127.0.0.1 (an ephemeral port unless one is given,
// its own thread) for the local server's web side, the standalone peer and the
// web-side tests: each path
// answers as scripted, and every request is recorded. It never listens on any
// other address.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace localweb {

class LoopbackHttpServer {
public:
    enum class Mode {
        Normal,   // Content-Length and the whole body
        Chunked,  // no length: the body in chunks
        Cut,      // announces the body's length, sends half, closes
        Late,     // waits delayMs, then answers normally
        Never,    // holds the request until the server stops (at most 20 s)
        Sized,    // announces and streams `streamBytes` zero bytes (nothing kept in memory)
    };

    struct Reply {
        int status = 200;
        std::string body;
        std::string contentType = "application/octet-stream";
        Mode mode = Mode::Normal;
        int delayMs = 0;
        uint64_t streamBytes = 0;
    };

    struct Recorded {
        std::string method;
        std::string path;  // with the query as sent
        std::multimap<std::string, std::string> headers;
        std::string body;

        bool hasHeader(const std::string& name) const { return headers.find(name) != headers.end(); }
        std::string header(const std::string& name) const {
            auto it = headers.find(name);
            return it == headers.end() ? std::string() : it->second;
        }
    };

    // port 0 takes an ephemeral one; a port that cannot be had leaves
    // ok() false.
    explicit LoopbackHttpServer(int port = 0) {
        auto handler = [this](const httplib::Request& request, httplib::Response& response) {
            handle(request, response);
        };
        m_server.Get(".*", handler);
        m_server.Post(".*", handler);
        m_server.Put(".*", handler);
        m_server.Delete(".*", handler);
        m_server.set_keep_alive_max_count(1000);
        // A client that keeps its connection open must not hold up stop().
        m_server.set_keep_alive_timeout(1);
        // Header and body go in separate writes: without this, delayed
        // acknowledgements hold every reply back by tens of milliseconds.
        m_server.set_tcp_nodelay(true);
        // The library's default also shares the port (SO_REUSEPORT), so a
        // second server would bind a port already served: address reuse only.
        m_server.set_socket_options([](socket_t sock) {
            int yes = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        });
        if (port > 0)
            m_port = m_server.bind_to_port("127.0.0.1", port) ? port : -1;
        else
            m_port = m_server.bind_to_any_port("127.0.0.1");
        if (m_port <= 0)
            return;
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Bounded wait until the loop runs.
        for (int i = 0; i < 500 && !m_server.is_running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    ~LoopbackHttpServer() { stop(); }

    void stop() {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_server.stop();
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

    int port() const { return m_port; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

    void script(const std::string& path, const Reply& reply) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_replies[path] = reply;
    }
    void script(const std::string& path, int status, const std::string& body) {
        Reply reply;
        reply.status = status;
        reply.body = body;
        script(path, reply);
    }

    // A path answered by code (called on the server's thread, outside its
    // lock); a scripted reply of the same path comes second.
    using Handler = std::function<Reply(const Recorded& request)>;
    void route(const std::string& path, Handler handler) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_handlers[path] = std::move(handler);
    }

    std::vector<Recorded> requests() const {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_requests;
    }
    size_t requestCount() const {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_requests.size();
    }
    size_t countOf(const std::string& path) const {
        std::lock_guard<std::mutex> guard(m_lock);
        size_t n = 0;
        for (const Recorded& r : m_requests) {
            n += r.path == path ? 1 : 0;
        }
        return n;
    }

private:
    void handle(const httplib::Request& request, httplib::Response& response) {
        Recorded recorded;
        recorded.method = request.method;
        recorded.path = request.path;
        if (!request.params.empty()) {
            // cpp-httplib splits the query off; the target as sent is kept.
            recorded.path = request.target;
        }
        for (const auto& header : request.headers) {
            recorded.headers.emplace(header.first, header.second);
        }
        recorded.body = request.body;
        Reply reply;
        bool found = false;
        Handler handler;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_requests.push_back(recorded);
            if (auto routed = m_handlers.find(request.path); routed != m_handlers.end()) {
                handler = routed->second;
            }
        }
        if (handler) {
            reply = handler(recorded);
            found = true;
        }
        if (!found) {
            std::lock_guard<std::mutex> guard(m_lock);
            auto it = m_replies.find(request.path);
            if (it == m_replies.end()) {
                it = m_replies.find(request.target);
            }
            if (it != m_replies.end()) {
                reply = it->second;
                found = true;
            }
        }
        if (!found) {
            response.status = 404;
            response.set_content("no such path", "text/plain");
            return;
        }
        response.status = reply.status;
        switch (reply.mode) {
        case Mode::Normal:
            response.set_content(reply.body, reply.contentType.c_str());
            break;
        case Mode::Late:
            waitUpTo(reply.delayMs);
            response.set_content(reply.body, reply.contentType.c_str());
            break;
        case Mode::Never:
            waitUpTo(20000);
            response.set_content(reply.body, reply.contentType.c_str());
            break;
        case Mode::Chunked: {
            auto body = std::make_shared<std::string>(reply.body);
            response.set_chunked_content_provider(reply.contentType.c_str(),
                [body](size_t offset, httplib::DataSink& sink) {
                    if (offset >= body->size()) {
                        sink.done();
                        return true;
                    }
                    const size_t n = std::min<size_t>(7, body->size() - offset);
                    sink.write(body->data() + offset, n);
                    return true;
                });
            break;
        }
        case Mode::Cut: {
            auto body = std::make_shared<std::string>(reply.body);
            response.set_content_provider(body->size(), reply.contentType.c_str(),
                [body](size_t offset, size_t, httplib::DataSink& sink) {
                    const size_t half = body->size() / 2;
                    if (offset >= half) {
                        return false;  // drops the connection mid-body
                    }
                    sink.write(body->data() + offset, half - offset);
                    return true;
                });
            break;
        }
        case Mode::Sized: {
            const uint64_t total = reply.streamBytes;
            response.set_content_provider(total, reply.contentType.c_str(),
                [total](size_t offset, size_t, httplib::DataSink& sink) {
                    static const std::string zeros(64 * 1024, '\0');
                    const size_t n = static_cast<size_t>(std::min<uint64_t>(zeros.size(), total - offset));
                    return sink.write(zeros.data(), n);
                });
            break;
        }
        }
    }

    void waitUpTo(int ms) {
        std::unique_lock<std::mutex> guard(m_lock);
        m_wake.wait_for(guard, std::chrono::milliseconds(ms), [this] { return m_stopping; });
    }

    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::map<std::string, Reply> m_replies;
    std::map<std::string, Handler> m_handlers;
    std::vector<Recorded> m_requests;
};

} // namespace localweb
