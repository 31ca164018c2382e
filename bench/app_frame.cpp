// One frame of the application object on the dummy graphics platform (three
// stacked states, no server connection), and the save file's write and read.
// Targets: a frame under 50 us; a save write or read under 1 ms.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <stdlib.h>

#include "app/core/MainApp.h"
#include "app/save/LocalSave.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/system/File.h"
#include "platform/shell/AppInterface.h"

namespace {

// Gives a benchmark its own user folder for its lifetime, so saves neither touch real user data
// nor carry over to the next benchmark.
struct AppBenchHome {
    AppBenchHome()
    {
        // mkdtemp writes the final name over the X's, so the pattern must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/kv_bench_app_XXXXXX";
        if (mkdtemp(pattern) != nullptr) {
            path = pattern;
        }
        f::File::setUserDirectories(path.c_str(), path.c_str());
    }
    ~AppBenchHome()
    {
        f::File::setUserDirectories(nullptr, nullptr);
        // With an error code, a failed removal is ignored instead of thrown; an exception leaving
        // a destructor would end the process.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

void BM_AppFrameThreeStates(benchmark::State& state)
{
    // Declared before the app, so the folder is still there while the app is torn down.
    AppBenchHome home;
    f::setScreenSize(1334, 750, 1.0f);
    f::frameDeltaTime = 1.0f / 60.0f;
    kv::MainApp app(2);
    app.init();
    // State 0 is the base and states 1 and 2 go on top of it, which makes the three that a frame
    // has to handle.
    f::StateMachine::replace(0);
    f::StateMachine::push(1, 1);
    f::StateMachine::push(2, 1);
    for (auto _ : state) {
        app.update();
        app.render();
    }
    app.deinit();
}
BENCHMARK(BM_AppFrameThreeStates);

void BM_SaveFileWrite(benchmark::State& state)
{
    AppBenchHome home;
    kv::NullSaveProvider a;
    kv::NullSaveProvider b;
    // The providers are locals registered by address, so they are unregistered again before the
    // function returns.
    kv::setSaveProviders(&a, &b);
    for (auto _ : state) {
        benchmark::DoNotOptimize(kv::saveLocalData());
    }
    kv::setSaveProviders(nullptr, nullptr);
}
BENCHMARK(BM_SaveFileWrite);

void BM_SaveFileRead(benchmark::State& state)
{
    AppBenchHome home;
    kv::NullSaveProvider a;
    kv::NullSaveProvider b;
    kv::setSaveProviders(&a, &b);
    // The folder starts empty, so one save is written first, untimed, to give the loop a file to
    // read.
    kv::saveLocalData();
    for (auto _ : state) {
        kv::loadLocalData();
        benchmark::DoNotOptimize(kv::localData().language);
    }
    kv::setSaveProviders(nullptr, nullptr);
}
BENCHMARK(BM_SaveFileRead);

}  // namespace
