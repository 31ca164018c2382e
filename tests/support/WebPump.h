/*
 * Runs a network engine on the calling thread, one update and one result dispatch per pass, and
 * gathers what a listener is told into a list of outcomes. The condition given to the pump can
 * read that list to stop once an expected answer is in.
 */
#pragma once

// Drives a network engine frame by frame until a condition holds, bounded in
// frames and in wall time, as the application's update would.

#include "online/web/NetworkEngine.h"

#include <chrono>
#include <functional>
#include <thread>

namespace kvtest {

inline bool pumpWebUntil(f::NetworkEngine& engine, const std::function<bool()>& done, int maxMs = 5000) {
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 100000; ++frame) {
        engine.update();
        engine.dispatchResults();
        // Tested after the dispatch and before the time limit, so a result delivered in the last
        // pass still counts, and one pass runs even with maxMs 0.
        if (done()) {
            return true;
        }
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(maxMs)) {
            return false;
        }
        // With at least 1 ms per pass, 100000 frames take 100 s or more, so the default 5000 ms
        // limit ends the loop first.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// A listener that keeps everything it is told.
class RecordingWebListener : public f::NetworkDataListener {
public:
    struct Outcome {
        f::NetworkRequestInfo info;
        // Stays false for onError, which leaves data empty and size 0.
        bool ok = false;
        std::string data;
        int32_t size = 0;
        f::NetworkError error;
    };
    std::vector<Outcome> outcomes;
    int progressCalls = 0;
    uint32_t lastExpected = 0;

    void onDataReceived(const f::NetworkResult& result) override {
        Outcome o;
        o.info = result.info;
        o.ok = true;
        o.size = result.size;
        o.data.assign(reinterpret_cast<const char*>(result.data.data()), static_cast<size_t>(result.size));
        outcomes.push_back(o);
    }
    void onError(const f::NetworkRequestInfo& info, const f::NetworkError& error) override {
        Outcome o;
        o.info = info;
        o.error = error;
        outcomes.push_back(o);
    }
    void onProgress(const f::NetworkRequestInfo&, uint32_t, uint32_t expected) override {
        ++progressCalls;
        lastExpected = expected;
    }
};

} // namespace kvtest
