#pragma once

#include <cstdint>
#include <vector>

#include "platform/shell/AppInterface.h"

namespace kv {

// The one application object the shell's frame loop drives. It owns no game
// logic: it fixes the order in which the client's singletons are created,
// updated, drawn and destroyed, and forwards input to the top state.
class MainApp : public f::AppInterface {
public:
    // Packs the client opens, by slot (texture set "tex_SD/").
    static constexpr int32_t PackSlots = 5;
    static const char* const PackFiles[PackSlots];

    // graphicsKind: 0 OpenGL ES, 2 the dummy platform (tests, headless).
    explicit MainApp(int32_t graphicsKind = 0);
    ~MainApp() override;

    void init() override;
    void deinit() override;
    void update() override;
    void render() override;

    void touchBegan(int id, int x, int y, float pressure) override;
    void touchEnded(int id, int x, int y) override;
    void touchMoved(int id, int x, int y, int dx, int dy, float pressure) override;
    void onAppStateChanged(int state) override;

    void onButton(int32_t button, int32_t state);
    void onKey(int32_t key);
    // A desktop key: Escape is the back key of the top state.
    void keyEvent(const char* name, bool down) override;
    // The back key: the top state's back, unless a fade runs or an alert is
    // up (a screen going away or frozen takes nothing).
    void onBackKey();

    bool graphicsCreated() const { return m_graphicsCreated; }
    bool initialised() const { return m_initialised; }
    // The steps of the last init and deinit, in the order they ran.
    const std::vector<const char*>& initSteps() const { return m_initSteps; }
    const std::vector<const char*>& deinitSteps() const { return m_deinitSteps; }
    // The background time stamp (whole seconds), 0 when none is stored.
    int64_t backgroundStamp() const { return m_backgroundStamp; }

    // Seconds in the background after which a logged-in session reconnects
    // instead of catching up.
    static constexpr int64_t MaxCatchUpSeconds = 55;
    static constexpr int32_t LoggedInConnectionState = 6;
    static constexpr uint32_t ForegroundRefreshBits = 0xF80080u;
    // Shaders not built at start-up (none of the first screen's) are built
    // this many per drawn frame after the first, or when first used.
    static constexpr int32_t PendingShadersPerFrame = 2;

private:
    void createGraphics();
    void destroyGraphics();
    void createStartupResources();
    void releaseStartupResources();
    void initStep(const char* name);
    void deinitStep(const char* name);

    int32_t m_graphicsKind;
    bool m_graphicsCreated = false;
    // Frames drawn since init: shaders left for later build after the first.
    int64_t m_framesDrawn = 0;
    bool m_initialised = false;
    bool m_ownsPlatform = false;
    int64_t m_backgroundStamp = 0;
    std::vector<const char*> m_initSteps;
    std::vector<const char*> m_deinitSteps;
};

// The application object while it is initialised, else null.
MainApp* mainApp();

}  // namespace kv
