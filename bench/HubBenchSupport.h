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

// The dummy render state reports an empty scissor, so a UI tree drawn on it
// is culled at its root and a frame times nothing. While one of these lives
// (made after the home, so gone before it), the render state tracks the clip
// as the GLES one does: the whole screen unless a scissor is set.
class ScreenClip final : public f::GfxStateImpl {
public:
    ScreenClip() : m_inner(f::g_gfxState) { f::g_gfxState = this; }
    ~ScreenClip() override { f::g_gfxState = m_inner; }
    ScreenClip(const ScreenClip&) = delete;
    ScreenClip& operator=(const ScreenClip&) = delete;

    void setBlendMode(int32_t mode) override { m_inner->setBlendMode(mode); }
    void setCullMode(int32_t mode) override { m_inner->setCullMode(mode); }
    void setDepthTest(int32_t mode, bool write) override { m_inner->setDepthTest(mode, write); }
    void setDepthWrite(bool on) override { m_inner->setDepthWrite(on); }
    bool setScissor(int32_t x, int32_t y, int32_t w, int32_t h) override
    {
        m_inner->setScissor(x, y, w, h);
        m_rect = Rect{float(x), float(y), float(w), float(h)};
        m_set = true;
        return true;
    }
    void setScissorPixels(int32_t x, int32_t y, int32_t w, int32_t h) override
    {
        m_inner->setScissorPixels(x, y, w, h);
        m_rect = Rect{float(x), float(y), float(w), float(h)};
        m_set = true;
    }
    void disableScissor() override
    {
        m_inner->disableScissor();
        m_set = false;
    }
    void setViewport(int32_t x, int32_t y, int32_t w, int32_t h) override { m_inner->setViewport(x, y, w, h); }
    void resetViewport() override { m_inner->resetViewport(); }
    void setClearColor(const float rgba[4]) override { m_inner->setClearColor(rgba); }
    void clear() override { m_inner->clear(); }
    void clearDepth() override { m_inner->clearDepth(); }
    void setLineWidth(float width) override { m_inner->setLineWidth(width); }
    Rect getScissorRect() const override
    {
        return m_set ? m_rect : Rect{0.0f, 0.0f, f::g_screenMetrics.uiWidth, f::g_screenMetrics.uiHeight};
    }

private:
    f::GfxStateImpl* m_inner;
    Rect m_rect;
    bool m_set = false;
};

}  // namespace hubbench
