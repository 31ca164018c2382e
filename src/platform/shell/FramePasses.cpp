/*
 * Splits a frame's time among its passes: one global record holds the current pass and when its
 * span began, and enter() books the elapsed time to the old pass before switching. The times
 * gather in frame until endFrame() copies them to last, so last() shows only closed frames.
 */
#include "platform/shell/FramePasses.h"

#include <chrono>
#include <ctime>

namespace f {

namespace {

struct PassRecord {
    bool open = false;
    FramePass pass = FramePass::Other;
    std::chrono::steady_clock::time_point since;
    double cpuSince = 0.0;
    FramePasses::Times frame;
    FramePasses::Times last;
    long closed = 0;
    void (*sync)() = nullptr;
};

// Only the thread that draws marks passes.
PassRecord g_passes;

double processCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1.0e6;
}

// Books the time since the last change to the current pass.
void bookCurrent() {
    PassRecord& r = g_passes;
    if (!r.open)
        return;
    if (r.sync)
        r.sync();
    const auto now = std::chrono::steady_clock::now();
    const int index = int(r.pass);
    // Added, not assigned: a pass can have several spans in a frame, as when a nested scope ends
    // and the outer pass resumes.
    r.frame.ms[index] += std::chrono::duration<double, std::milli>(now - r.since).count();
    // The reading that ends this span also starts the next, so no wall time is lost between
    // passes.
    r.since = now;
    if (r.sync) {
        const double cpu = processCpuMs();
        r.frame.cpuMs[index] += cpu - r.cpuSince;
        r.cpuSince = cpu;
    }
}

}  // namespace

const char* FramePasses::name(FramePass pass) {
    switch (pass) {
    case FramePass::Update: return "update";
    case FramePass::Shadow: return "shadow";
    case FramePass::Main: return "main";
    case FramePass::Silhouette: return "silhouette";
    case FramePass::Ui: return "UI";
    case FramePass::Post: return "post";
    case FramePass::Swap: return "swap";
    case FramePass::Other:
    case FramePass::Count: break;
    }
    return "other";
}

void FramePasses::beginFrame() {
    PassRecord& r = g_passes;
    // Work queued before the frame is waited for ahead of the first clock reading, so it isn't
    // booked to this frame.
    if (r.sync)
        r.sync();
    r.frame = Times();
    r.frame.cpuMeasured = r.sync != nullptr;
    r.pass = FramePass::Other;
    r.open = true;
    r.since = std::chrono::steady_clock::now();
    r.cpuSince = r.sync ? processCpuMs() : 0.0;
}

void FramePasses::endFrame() {
    PassRecord& r = g_passes;
    if (!r.open)
        return;
    bookCurrent();
    r.open = false;
    r.pass = FramePass::Other;
    r.last = r.frame;
    ++r.closed;
}

FramePass FramePasses::enter(FramePass pass) {
    PassRecord& r = g_passes;
    const FramePass previous = r.pass;
    // Entering the current pass again neither syncs nor books; its span simply runs on.
    if (pass == previous)
        return previous;
    bookCurrent();
    r.pass = pass;
    return previous;
}

FramePass FramePasses::current() { return g_passes.pass; }

const FramePasses::Times& FramePasses::last() { return g_passes.last; }

long FramePasses::framesClosed() { return g_passes.closed; }

void FramePasses::setSync(void (*sync)()) { g_passes.sync = sync; }

bool FramePasses::syncing() { return g_passes.sync != nullptr; }

}  // namespace f
