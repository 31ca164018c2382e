#include "app/core/MainApp.h"

#include "app/core/AppSettings.h"
#include "app/states/AppScreenServices.h"

#include "visual/menu/ChestModels.h"

#include "app/core/AppOnline.h"

#include <cstdlib>
#include <cstring>

#include "engine/ui/UIReadableText.h"

#include "app/core/AppServices.h"
#include "app/core/AppShellHooks.h"
#include "app/core/AppStartup.h"
#include "app/data/ClientData.h"
#include "app/platform/AppClientSeams.h"
#include "app/data/ClientScreen.h"
#include "app/flow/StateGameMatchMake.h"
#include "menus/hub/StateMain.h"
#include "online/web/Inbox.h"
#include "app/core/SessionClock.h"
#include "app/save/LocalSave.h"
#include "app/save/LoginSaveProvider.h"
#include "app/server/ServerEvents.h"
#include "app/states/InstallStates.h"
#include "app/states/StateRegistry.h"
#include "app/visual/AppVisuals.h"
#include "app/tutorial/BattleTutorialSteps.h"
#include "audio/Audio.h"
#include "screens/DebugSwitches.h"
#include "screens/ToastQueue.h"
#include "screens/ToolTip.h"
#include "screens/UICard.h"
#include "battle/files/ComponentDefs.h"
#include "battle/runner/BattleRunner.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/LineBatch.h"
#include "engine/gfx/ParticlePool.h"
#include "engine/gfx/ShaderTable.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UINode.h"
#include "engine/ui/state/StateI.h"
#include "engine/ui/UIDynamicText.h"
#include "engine/ui/state/StateMachine.h"
#include "engine/ui/state/StateMachineUIHost.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/resources/StaticData.h"
#include "foundation/util/VisualRandom.h"
#include "online/social/LoginProviders.h"
#include "online/social/SocialReceivers.h"
#include "online/web/OnlineController.h"
#include "platform/analytics/Analytics.h"
#include "platform/shell/FramePasses.h"
#include "platform/cloud/CloudSave.h"
#include "platform/device/DeviceProfile.h"
#include "platform/services/Platform.h"
#include "platform/shell/TouchTable.h"
#include "visual/aim/CardTimer.h"
#include "visual/draw/MeshDrawing.h"
#include "visual/render/WorldRender.h"
#include "visual/world/Rewards.h"
#include "visual/resources/UnitResources.h"
#include "visual/shaders/GameShaders.h"

namespace kv {

namespace {

MainApp* g_mainApp = nullptr;
// The state machine's host; the challenge tutorials' hint texts are the
// battle speaker's lines.
class AppUIHost : public f::StateMachineUIHost {
public:
    void showSpeechText(const char* text, float seconds) override { sayInBattle(text, seconds); }
};
AppUIHost g_stateUIHost;
AppShellHooks g_appShellHooks;

// The component descriptions the editing screens read (battles never do).
void loadMainAppComponentDefs()
{
    int32_t length = 0;
    uint8_t* text = StaticData::readResourceFile("/world/ComponentDefs.json", length);
    if (text != nullptr) {
        loadComponentDefs(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
        delete[] text;
    }
}

}  // namespace

const char* const MainApp::PackFiles[MainApp::PackSlots] = {"data.bin", "tex_SD/RAW.bin", "tex_SD/PVRTC.bin",
                                                            "audio.bin", "live.bin"};

MainApp* mainApp() { return g_mainApp; }

MainApp::MainApp(int32_t graphicsKind) : m_graphicsKind(graphicsKind) {}

MainApp::~MainApp()
{
    if (g_mainApp == this) {
        g_mainApp = nullptr;
    }
}

void MainApp::init()
{
    if (m_initialised) {
        return;
    }
    m_initSteps.clear();
    m_framesDrawn = 0;
    // The platform is normally created by the process entry; a test frame
    // loop on its own gets one here.
    if (f::GfxPlatform::current() == nullptr) {
        f::GfxPlatform::create(m_graphicsKind);
        m_ownsPlatform = true;
    }
    // A drawable without area (not laid out yet) keeps the metrics it has.
    initStep("metrics");
    updateScreenMetrics(f::g_screenMetrics.pixelWidth, f::g_screenMetrics.pixelHeight);
    // The view's first layout came before these hooks: until the next one a
    // point is a pixel (the desktop's case).
    if (f::g_screenMetrics.viewWidthPoints <= 0.0f) {
        f::g_screenMetrics.viewWidthPoints = static_cast<float>(f::g_screenMetrics.pixelWidth);
        f::g_screenMetrics.viewHeightPoints = static_cast<float>(f::g_screenMetrics.pixelHeight);
    }
    initStep("visualRandom");
    if (appSettings().visualSeed != 0) {
        VisualRandom::fill(appSettings().visualSeed);
    } else {
        VisualRandom::fillFromClock();
    }
    // The device's class sizes the particle pools (a slow device gets
    // fewer particles).
    f::ParticlePool::setDefaultDeviceClass(f::DeviceProfile::performanceTier);
    initStep("touches");
    f::TouchTable::instance().reset();
    initStep("application");
    g_mainApp = this;
    f::setShellHooks(&g_appShellHooks);
    f::Platform::onAppStarted();
    // Web requests: network engine, web API clients, picture cache.
    initStep("webLayer");
    Online::bringUp();
    // The login providers before the save file that holds their tokens.
    initStep("loginProviders");
    AppOnline::installLoginProviders();
    LoginProviders::create();
    initStep("cloudSave");
    CloudSave::create();
    initStep("localSave");
    setSaveProviders(&loginSaveProvider(0), &loginSaveProvider(1));
    loadLocalData();
    // The UI atlases get real textures where a GL context draws them.
    if (m_graphicsKind != 2) {
        f::Ui::useTextureCacheForDefs();
    }
    // Packs (the audio engine opens its own), language, fonts, UI definitions.
    initStep("clientData");
    {
        const f::ResourcePack::SoleUse data;
        ClientData::init();
    }
    initStep("audio");
    installAudioSwitches();
    Audio::init();
    createGraphics();
    initStep("clearColour");
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (f::g_gfxState != nullptr) {
        f::g_gfxState->setClearColor(black);
    }
    initStep("componentDefs");
    loadMainAppComponentDefs();
    // A real GL context draws the world (its model back end comes before the
    // models below load); the dummy platform keeps the headless runner and
    // the stand-in sling.
    if (m_graphicsKind != 2) {
        initStep("visuals");
        installAppVisuals();
    }
    initStep("states");
    f::setUIHost(&g_stateUIHost);
    installAppStates();
    installLanguageHooks();
    createStates();
    initStep("inboxRewards");
    Inbox::resetRewardRecord();
    if (m_graphicsCreated) {
        createStartupResources();
    }
    initStep("sessionClock");
    resetSessionClock();
    m_initialised = true;
}

void MainApp::createStartupResources()
{
    // What the screens, the world and the reward tokens draw with.
    initStep("cardGlows");
    GlowTextures::load();
    initStep("whiteTexture");
    loadWhiteTexture();
    initStep("worldResources");
    WorldResourceDefs::acquire();
    initStep("toasts");
    ToastQueue::create();
    initStep("tooltips");
    ToolTipManager::init(uiAnimList());
    initStep("unitResources");
    if (!UnitResources::initialised()) {
        UnitResources::init();
    }
    initStep("cardTimer");
    createCardTimerMesh();
    initStep("leaderFaces");
    LeaderFaces::find();
    initStep("materials");
    MaterialTextures::load();
}

void MainApp::releaseStartupResources()
{
    deinitStep("cardTimer");
    releaseCardTimerMesh();
    deinitStep("worldResources");
    LeaderFaces::clear();
    WorldResourceDefs::release();
    deinitStep("unitResources");
    UnitResources::shutdown();
    deinitStep("whiteTexture");
    releaseWhiteTexture();
}

void MainApp::initStep(const char* name) { m_initSteps.push_back(name); }
void MainApp::deinitStep(const char* name) { m_deinitSteps.push_back(name); }

void MainApp::update()
{
    appClientPlatform().sampleClock();
    // An alert the platform could not show yet is shown as soon as it can.
    SystemAlerts::update();
    if (!f::GfxPlatform::graphicsAlive() || appServices().isSystemAlertShown()) {
        return;
    }
    LoginProviders::update(f::frameDeltaTime);
    f::StateMachine::update(f::frameDeltaTime);
    // The social lists that arrived since the last frame, merged once.
    refreshSocialPlayers();
    f::UINode::processDeferred();
    // Queued web requests start; finished ones reach their listeners.
    Online::pump();
    if (appServices().hasServerConnection()) {
        const SessionStep step = takeSessionStep();
        appServices().updateServer(step.connection, step.turn);
    }
    Audio::update();
    ToastQueue::update(f::frameDeltaTime);
    ToolTipManager::update(f::frameDeltaTime);
    appServices().updateConnectionMonitor();
    // The reports of this frame reach their files now, not at exit only.
    Analytics::flush();
}

void MainApp::render()
{
    if (!f::GfxPlatform::graphicsAlive()) {
        return;
    }
    if (f::g_gfxState != nullptr) {
        f::g_gfxState->clear();
        // Every frame starts unclipped over the whole UI screen: the UI
        // culls against the scissor rectangle, which the last frame's world
        // or a resize may have left smaller.
        f::g_gfxState->disableScissor();
    }
    // Every stacked state the machine draws (overlays keep the ones below
    // drawn; the battle screen draws the world first), then the fade.
    f::StateMachine::render();
    // Reward tokens and sparks fly over every state, in the world's camera.
    drawRewardPools();
    // Toasts lie over everything.
    ToastQueue::draw();
    if (m_framesDrawn++ > 0 && m_graphicsCreated) {
        f::FramePassScope building(f::FramePass::Other);
        f::ShaderTable::buildPending(PendingShadersPerFrame);
    }
}

void MainApp::deinit()
{
    if (!m_initialised) {
        return;
    }
    m_deinitSteps.clear();
    // The in-process server may be recording a battle on our packs and
    // catalogue: it stops before they go.
    const f::ResourcePack::SoleUse data;
    // A battle still running stops before what it draws with goes.
    battleRunner().stop();
    deinitStep("toasts");
    ToastQueue::destroy();
    ToolTipManager::deinit();
    // Pending web requests are written, the clients and the engine go.
    deinitStep("webLayer");
    Online::shutDown();
    deinitStep("cloudSave");
    CloudSave::destroy();
    if (m_graphicsCreated) {
        releaseStartupResources();
    }
    deinitStep("componentDefs");
    componentDefs() = ComponentDefs();
    if (m_graphicsCreated) {
        deinitStep("cardGlows");
        GlowTextures::release();
        deinitStep("materials");
        MaterialTextures::release();
    }
    deinitStep("audio");
    Audio::shutdown();
    deinitStep("states");
    destroyStates();
    f::setUIHost(nullptr);
    if (appVisualsInstalled()) {
        deinitStep("visuals");
        removeAppVisuals();
    }
    // The chest widgets' table and its label target, whoever built them.
    ChestModels::release(true);
    deinitStep("inbox");
    Inbox::clearRewardRecord();
    Inbox::clear();
    deinitStep("loginProviders");
    setSaveProviders(nullptr, nullptr);
    LoginProviders::destroy();
    deinitStep("clientData");
    ClientData::deinit();
    f::ResourcePack::close(f::ResourcePack::SlotAudio);
    deinitStep("server");
    appServices().teardownServerConnection(1);
    destroyGraphics();
    deinitStep("textureCache");
    f::GfxCache::clearAll();
    deinitStep("application");
    f::Platform::onAppStopping();
    f::setShellHooks(nullptr);
    // The text floor was this application's, set for its window.
    f::Ui::setReadableTextPixels(0.0f);
    if (m_ownsPlatform) {
        f::GfxPlatform::destroyCurrent();
        m_ownsPlatform = false;
    }
    g_mainApp = nullptr;
    m_initialised = false;
}

void MainApp::createGraphics()
{
    if (m_graphicsCreated) {
        return;
    }
    initStep("graphics");
    f::createGfxState(2);
    // Shaders build when first drawn with or in the frames after the first:
    // the first frame waits only for its own.
    f::ShaderTable::deferEngineShaders();
    f::Draw2D::init();
    f::LineBatch::init();
    initStep("sharedMeshes");
    createSharedVisualMeshes();
    initStep("gameShaders");
    deferGameShaders();
    m_graphicsCreated = true;
}

void MainApp::destroyGraphics()
{
    if (!m_graphicsCreated) {
        return;
    }
    deinitStep("graphics");
    // The rendered texts' textures go while their context still stands (the
    // cache itself outlives the program's end, which would drop them unfreed).
    f::DynamicTextCache::instance().clear();
    // Every game shader has been built once by the end of a run, so one
    // that does not build fails the run even when nothing drew with it.
    f::ShaderTable::buildPending(f::ShaderTable::kSlotCount);
    f::ShaderTable::deleteAll();
    f::Draw2D::shutdown();
    f::LineBatch::shutdown();
    destroySharedVisualMeshes();
    f::destroyGfxState();
    m_graphicsCreated = false;
}

void MainApp::touchBegan(int id, int x, int y, float pressure)
{
    // Open tooltips close on a touch-down; the touch still reaches the state.
    ToolTipManager::onTouch();
    if (f::StateI* top = f::StateMachine::topState()) {
        top->touchDown(id, x, y, pressure);
    }
}

void MainApp::touchEnded(int id, int x, int y)
{
    if (f::StateI* top = f::StateMachine::topState()) {
        top->touchUp(id, x, y);
    }
}

void MainApp::touchMoved(int id, int x, int y, int dx, int dy, float pressure)
{
    if (f::StateI* top = f::StateMachine::topState()) {
        top->touchMove(id, x, y, dx, dy, pressure);
    }
}

void MainApp::onButton(int32_t button, int32_t state)
{
    if (f::StateI* top = f::StateMachine::topState()) {
        top->buttonInput(button, state);
    }
}

void MainApp::onKey(int32_t key)
{
    if (f::StateI* top = f::StateMachine::topState()) {
        top->keyInput(key);
    }
}

void MainApp::keyEvent(const char* name, bool down)
{
    if (!down || name == nullptr) {
        return;
    }
    if (std::strcmp(name, "Escape") == 0) {
        onBackKey();
        return;
    }
#if KV_DEBUG_COMMANDS
    // F1-F10 flip the debug display switches 0-9.
    if (name[0] == 'F' && name[1] >= '1' && name[1] <= '9') {
        const int32_t key = std::atoi(name + 1);
        if (key >= 1 && key <= 10) {
            ToastQueue::push(1, 0, DebugSwitches::toggle(key - 1));
        }
    }
#endif
}

void MainApp::onBackKey()
{
    if (!f::StateMachine::isActive() || f::StateMachine::isTransitioning() || appServices().isSystemAlertShown()) {
        return;
    }
    if (f::StateI* top = f::StateMachine::topState()) {
        top->onBack();
    }
}

void MainApp::onAppStateChanged(int state)
{
    AppServices& services = appServices();
    StateMain* hub = StateMain::instance();
    if (state == 0) {
        if (hub != nullptr) {
            hub->onEnterBackground();
        }
        if (f::StateMachine::isActive()) {
            if (f::StateI* top = f::StateMachine::topState()) {
                top->onPause();
            }
        }
        services.scheduleLocalNotifications();
        // Only a logged-in session is measured: returning later drops it.
        if (services.hasServerConnection() && services.serverConnectionState() == LoggedInConnectionState) {
            m_backgroundStamp = services.wallSeconds();
            // No answer reaches a search in the background: it is given up.
            StateGameMatchMake::onEnterBackground();
        }
    } else if (state == 1) {
        if (hub != nullptr) {
            hub->onEnterForeground();
        }
        resetSessionClock();
        services.resetServerTimers();
        if (m_backgroundStamp != 0) {
            const int64_t away = services.wallSeconds() - m_backgroundStamp;
            if (away > MaxCatchUpSeconds) {
                services.dropServerConnection();
            } else if (away > 0) {
                services.catchUpSeconds(static_cast<int32_t>(away));
            }
            m_backgroundStamp = 0;
        }
        services.raiseHubRefresh(ForegroundRefreshBits);
    }
}

}  // namespace kv
