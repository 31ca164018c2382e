// The application on the dummy graphics platform with the hub on top, in a
// user folder of its own (removed afterwards), after the first frames took
// the load's start-up requests. At home, the application's client logic
// holds the played-in sample home (slot chests, free and crown chests), so
// the main screen has something to refresh.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <stdlib.h>

#include "support/RecordingAvatarChangeListener.h"
#include "support/ScriptedHome.h"

#include "app/core/MainApp.h"
#include "app/flow/FlowServices.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/system/File.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "menus/hub/StateMain.h"

namespace hubbench {

struct HubBenchHome {
    explicit HubBenchHome(bool atHome = false)
    {
        char pattern[] = "/tmp/kv_bench_hub_XXXXXX";
        if (mkdtemp(pattern) != nullptr) {
            path = pattern;
        }
        f::File::setUserDirectories(path.c_str(), path.c_str());
        f::setScreenSize(1334, 750, 1.0f);
        f::frameDeltaTime = 1.0f / 60.0f;
        app.init();
        if (atHome) {
            enterSampleHome();
        }
        f::StateMachine::replace(kv::StateMain::Id);
        for (int i = 0; i < 5; ++i) {
            app.update();
        }
    }
    ~HubBenchHome()
    {
        app.deinit();
        // The logic releases the home, which still names the avatar.
        if (logic != nullptr) {
            kv::flowServices().attachClientLogic(nullptr);
            logic.reset();
        }
        avatar.reset();
        f::File::setUserDirectories(nullptr, nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    void enterSampleHome()
    {
        // No server here: a logic of our own on the null seams holds it.
        logic = std::make_unique<kv::ClientLogic>(kv::ClientServices{});
        kv::flowServices().attachClientLogic(logic.get());
        avatar.reset(LogicClientAvatar::createNewAvatar());
        avatar->setChangeListener(new RecordingAvatarChangeListener());
        auto* home = new LogicGameHome();
        home->setAvatar(avatar.get());
        hometest::scriptHome(*home, *avatar);
        logic->enterHome(home);
    }

    std::string path;
    std::unique_ptr<LogicClientAvatar> avatar;
    std::unique_ptr<kv::ClientLogic> logic;
    kv::MainApp app{2};
};

}  // namespace hubbench
