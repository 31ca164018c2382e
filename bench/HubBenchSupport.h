// The application on the dummy graphics platform with the hub on top, in a
// user folder of its own (removed afterwards), after the first frames took
// the load's start-up requests.
#pragma once

#include <filesystem>
#include <string>

#include <stdlib.h>

#include "app/core/MainApp.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/system/File.h"
#include "menus/hub/StateMain.h"

namespace hubbench {

struct HubBenchHome {
    HubBenchHome()
    {
        char pattern[] = "/tmp/kv_bench_hub_XXXXXX";
        if (mkdtemp(pattern) != nullptr) {
            path = pattern;
        }
        f::File::setUserDirectories(path.c_str(), path.c_str());
        f::setScreenSize(1334, 750, 1.0f);
        f::frameDeltaTime = 1.0f / 60.0f;
        app.init();
        f::StateMachine::replace(kv::StateMain::Id);
        for (int i = 0; i < 5; ++i) {
            app.update();
        }
    }
    ~HubBenchHome()
    {
        app.deinit();
        f::File::setUserDirectories(nullptr, nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
    kv::MainApp app{2};
};

}  // namespace hubbench
