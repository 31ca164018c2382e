// The packs and the UI definitions on the dummy graphics platform, for the
// screens' benchmarks.
#pragma once

#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIDefs.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "foundation/localisation/Localization.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "online/web/WebProfile.h"
#include "screens/ScreenServices.h"
#include "support/ScriptedHome.h"

#include "RulesBenchSupport.h"

namespace screensbench {

struct UiBenchData {
    UiBenchData()
    {
        f::File::setBundleDirectory(KV_DEFAULT_DATA_DIR);
        f::ResourcePack::open("data.bin", 0);
        f::GfxPlatform::create(2);
        f::setScreenSize(1334, 750, 1.0f);
        f::Ui::initDefs();
        f::Ui::loadDefs("/ui/uiDefs.txt", nullptr);
    }
    ~UiBenchData()
    {
        f::Ui::freeDefs();
        f::GfxPlatform::destroyCurrent();
        f::ResourcePack::close(0);
        f::File::setBundleDirectory(nullptr);
    }
    UiBenchData(const UiBenchData&) = delete;
    UiBenchData& operator=(const UiBenchData&) = delete;
};

// The rules, the live pack's texts and a scripted home entered in the client
// logic, which recording screen services hand to the screens. ok is false
// (the benchmark skipped) when the rules or the home did not build.
struct ScriptedHomeBench {
    explicit ScriptedHomeBench(benchmark::State& state)
    {
        if (!rulesbench::loadSampleRules(state)) {
            return;
        }
        f::ResourcePack::open("live.bin", 4);
        kv::Localization::load("/gen/lang/en.bin", nullptr, 4);
        avatar = LogicClientAvatar::createNewAvatar();
        home = new LogicGameHome();
        home->setAvatar(avatar);
        ok = hometest::scriptHome(*home, *avatar);
        if (!ok) {
            state.SkipWithError("the scripted home did not build");
        }
    }
    // After the caller's own changes to the home.
    void enter()
    {
        logic.enterHome(home);
        services.logic = &logic;
        kv::setScreenServices(&services);
    }
    ~ScriptedHomeBench()
    {
        kv::setScreenServices(nullptr);
        logic.releaseHomeAndBattle(true);
        delete avatar;
        kv::webProfile().flags = 0;
        kv::Localization::clear();
        f::ResourcePack::close(4);
    }
    ScriptedHomeBench(const ScriptedHomeBench&) = delete;
    ScriptedHomeBench& operator=(const ScriptedHomeBench&) = delete;

    UiBenchData ui;  // first made, last gone
    kv::ClientLogic logic;
    LogicClientAvatar* avatar = nullptr;
    LogicGameHome* home = nullptr;
    kv::RecordingScreenServices services;
    bool ok = false;
};

}  // namespace screensbench
