// The desktop shell: the frame step with a null application (allocations per
// frame counted by a replaced operator new), parsing scripted input, and an
// offscreen frame of clear, full read-back and swap at the default size.
#include "platform/device/DeviceProfile.h"
#include "platform/input/InputScript.h"
#include "platform/null/NullShell.h"
#include "platform/sdl/SdlShell.h"
#include "platform/shell/AppInterface.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<long> g_shellBenchAllocations{0};

}  // namespace

// All out of line: inlined into a caller, gcc takes malloc and free for a
// mismatch with the standard operators it assumes.
[[gnu::noinline]] void* operator new(std::size_t size) {
    g_shellBenchAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) {
    g_shellBenchAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

class ShellBenchNullApp : public f::AppInterface {
public:
    void init() override {}
    void deinit() override {}
    void update() override {}
    void render() override {}
    void touchBegan(int, int, int, float) override {}
    void touchEnded(int, int, int) override {}
    void touchMoved(int, int, int, int, int, float) override {}
    void onAppStateChanged(int) override {}
};

// Goal: under 20 us and zero allocations per frame.
void BM_ShellFrameStepNullApp(benchmark::State& state) {
    f::TouchTable touches;
    f::NullShell shell(touches);
    f::AppDelegate::setApp(new ShellBenchNullApp());
    shell.launch();
    shell.step();  // the first frame initialises
    const long before = g_shellBenchAllocations.load();
    for (auto _ : state)
        shell.step();
    const long allocations = g_shellBenchAllocations.load() - before;
    state.counters["allocs_per_frame"] = double(allocations) / double(state.iterations());
    f::AppDelegate::setApp(nullptr);
}
BENCHMARK(BM_ShellFrameStepNullApp);

// Goal: over 1 M lines a second.
void BM_ShellScriptParse100kLines(benchmark::State& state) {
    std::string script = "# a long drag, keys and text\n";
    for (int i = 0; i < 100000; ++i) {
        const int t = i * 5;
        switch (i % 5) {
        case 0: script += std::to_string(t) + " down 0 " + std::to_string(i % 1334) + " 375\n"; break;
        case 1: script += std::to_string(t) + " move 0 " + std::to_string(i % 1334) + " 376 0.5\n"; break;
        case 2: script += std::to_string(t) + " up 0 " + std::to_string(i % 1334) + " 376\n"; break;
        case 3: script += std::to_string(t) + " key down Left Shift\n"; break;
        default: script += std::to_string(t) + " text hello \\n world\n"; break;
        }
    }
    std::vector<f::ScriptEvent> events;
    f::ScriptError error;
    for (auto _ : state) {
        if (!f::InputScript::parse(script, events, error))
            state.SkipWithError(error.describe().c_str());
        benchmark::DoNotOptimize(events.data());
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_ShellScriptParse100kLines)->Unit(benchmark::kMillisecond);

class ShellBenchReadbackApp : public ShellBenchNullApp {
public:
    std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(1334) * 750 * 4);
    void render() override {
        glClearColor(0.1f, 0.5f, 0.9f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glReadPixels(0, 0, 1334, 750, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
};

// Reported: one offscreen frame at 1334 x 750 with the default profile
// (4 samples), the whole frame read back before the swap.
void BM_ShellOffscreenClearReadbackSwap(benchmark::State& state) {
    char path[] = "/tmp/kv_shell_bench_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        state.SkipWithError("no temporary file");
        return;
    }
    // A scripted run (no pacing, no swap interval) that lasts an hour.
    const char script[] = "3600000 quit\n";
    if (write(fd, script, sizeof script - 1) != ssize_t(sizeof script - 1))
        state.SkipWithError("cannot write the script");
    close(fd);
    f::DeviceProfile::reset();
    f::DeviceProfile::detect("x86_64");
    f::AppDelegate::setApp(new ShellBenchReadbackApp());
    f::ShellSettings settings;
    settings.headless = 1;
    settings.scriptFile = path;
    {
        f::SdlShell shell;
        std::string error;
        if (shell.start(settings, error) != f::SdlShell::Started) {
            state.SkipWithError(error.c_str());
        } else {
            for (auto _ : state)
                shell.step();
            state.counters["multisampled"] = shell.multisamplingGranted() ? 1 : 0;
        }
    }
    f::AppDelegate::setApp(nullptr);
    std::remove(path);
}
BENCHMARK(BM_ShellOffscreenClearReadbackSwap)->Unit(benchmark::kMillisecond);

}  // namespace
