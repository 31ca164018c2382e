#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/AppStartup.h"
#include "app/core/MainApp.h"
#include "engine/gfx/GfxCache.h"
#include "engine/gfx/Texture.h"
#include "engine/ui/UIDefs.h"
#include "engine/gfx/ShaderTable.h"
#include "foundation/localisation/Localization.h"
#include "foundation/data/tables/LogicScrollData.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "foundation/resources/ResourcePack.h"
#include "online/web/OnlineController.h"
#include "foundation/resources/Resources.h"
#include "visual/aim/CardTimer.h"
#include "visual/draw/MeshDrawing.h"
#include "visual/resources/UnitResources.h"
#include "app/flow/StateGameMatchMake.h"
#include "engine/ui/UIWidgets.h"
#include "battle/files/ComponentDefs.h"
#include "app/core/SessionClock.h"
#include "app/flow/FlowStates.h"
#include "app/states/StandInStates.h"
#include "app/states/AppScreenServices.h"
#include "menus/hub/StateMain.h"
#include "online/web/Inbox.h"
#include "online/services/Avatar.h"
#include "screens/StandInScreen.h"
#include "menus/misc/StateWait.h"
#include "app/platform/AppClientSeams.h"
#include "foundation/text/String.h"
#include "online/web/WebProfile.h"
#include "app/states/StateRegistry.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/system/File.h"
#include "platform/device/DeviceProfile.h"
#include "platform/shell/ShellHooks.h"
#include <sys/stat.h>
#include "support/app/RecordingAppServices.h"
#include "screens/DebugSwitches.h"
#include "screens/ToastQueue.h"
#include "engine/ui/UIAnimList.h"
#include "screens/ToolTip.h"
#include "screens/UICard.h"
#include "screens/WidgetGallery.h"

namespace {

struct FadeRectCall {
    float cx, cy, w, h, a;
};
std::vector<FadeRectCall> g_mainAppFadeRects;

void recordMainAppFadeRect(float cx, float cy, float w, float h, float, float, float, float a)
{
    g_mainAppFadeRects.push_back({cx, cy, w, h, a});
}

class MainAppFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kv_mainapp_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_home = pattern;
        f::File::setUserDirectories(m_home.c_str(), m_home.c_str());
        f::setScreenSize(1334, 750, 1.0f);
        f::frameDeltaTime = 1.0f / 60.0f;
        kv::MyTransitionRenderer::setRectDrawer(recordMainAppFadeRect);
        g_mainAppFadeRects.clear();
        // The frame's own behaviour is followed through recording stand-ins.
        kv::setFlowStatesEnabled(false);
        // The refresh and popup words are process-wide: an earlier test of
        // this process may have left bits that would open popups here.
        kv::webProfile().flags = 0;
        kv::appHubScreen().takeFirstRefresh();
        kv::appHubScreen().takeSecondRefresh();
    }
    void TearDown() override
    {
        if (app.initialised()) {
            app.deinit();
        }
        kv::MyTransitionRenderer::setRectDrawer(nullptr);
        kv::setFlowStatesEnabled(true);
        f::File::setBundleDirectory(nullptr);
        f::File::setUserDirectories(nullptr, nullptr);
        std::filesystem::remove_all(m_home);
    }
    kv::StandInState* top() { return dynamic_cast<kv::StandInState*>(f::StateMachine::topState()); }
    // A registered stand-in that records the input it gets: the first state
    // still standing in (they become real one by one).
    static int32_t recordingState()
    {
        for (int32_t id = 1; id < 100; ++id) {
            if (dynamic_cast<kv::StandInState*>(f::StateMachine::getState(id)) != nullptr)
                return id;
        }
        return -1;
    }
    // The hub's play button in pixels.
    static void playButtonPixels(int& x, int& y)
    {
        const f::UINode* page = kv::StateMain::instance()->getTabEntry(kv::StateMain::MainTab).page;
        const f::Vector3 at = page->findChild("PLAY", true)->getWorldPosition();
        x = static_cast<int>(at.x / f::g_screenMetrics.uiScale);
        y = static_cast<int>(at.y / f::g_screenMetrics.uiScale);
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            app.update();
            app.render();
        }
    }

    apptest::RecordingAppServices services;
    kv::MainApp app{2};
    std::string m_home;
};

// The application's answers with a home of a full deck, connected (the
// fixture has no session).
struct HomeScreenServices : kv::AppScreenServices {
    bool hasHome() override { return true; }
    int32_t deckCardCount() override { return 8; }
    // Connected, at home (the play button asks that first).
    int32_t connectionMode() override { return 1; }
};

TEST_F(MainAppFixture, InitRegistersEveryStateAndStartsAtLoginWithThePacks)
{
    app.init();
    ASSERT_TRUE(app.initialised());
    EXPECT_TRUE(app.graphicsCreated());
    EXPECT_EQ(f::StateMachine::tableSize(), kv::StateCount);
    int32_t count = 0;
    const kv::StateRegistration* order = kv::stateRegistrations(count);
    // A debug build adds the widget gallery (41).
    const int32_t expected = KV_DEBUG_COMMANDS ? 58 : 57;
    EXPECT_EQ(count, expected);
    EXPECT_EQ(order[0].id, 0);
    EXPECT_EQ(order[1].id, 34);
    EXPECT_EQ(order[count - 1].id, 48);
    int32_t registered = 0;
    for (int32_t id = 0; id < kv::StateCount; ++id) {
        f::StateI* any = f::StateMachine::getState(id);
        const bool empty =
            (id >= 37 && id <= 44 && !(KV_DEBUG_COMMANDS && id == kv::StateWidgetGallery::Id)) || id == 46 || id == 47;
        EXPECT_EQ(any == nullptr, empty) << id;
        registered += any != nullptr ? 1 : 0;
        // Built states replace their stand-ins; each has tests of its own.
        auto* state = dynamic_cast<kv::StandInState*>(any);
        if (state != nullptr) {
            EXPECT_EQ(state->id(), id);
            ASSERT_FALSE(state->calls().empty());
            EXPECT_EQ(state->calls().front(), "load") << id;
        }
    }
    EXPECT_EQ(registered, expected);
    ASSERT_EQ(f::StateMachine::stackCount(), 1);
    EXPECT_EQ(f::StateMachine::topStateId(), kv::StateIdLogin);
    EXPECT_EQ(top()->calls().back(), "enter 0");
    EXPECT_FALSE(f::StateMachine::isTransitioning()) << "the first state shows without a fade";
}

// Building every state's layout finds each text it names; a text the table
// lacks is reported once, naming the state on top.
TEST_F(MainAppFixture, MissingTextsAreReportedWithTheStateOnTop)
{
    std::vector<std::string> lines;
    kv::Localization::resetMissingReports();
    kv::Localization::setMissingSink(
        [](const char* line, void* context) { static_cast<std::vector<std::string>*>(context)->push_back(line); },
        &lines);
    app.init();
    ASSERT_TRUE(app.initialised());
    EXPECT_EQ(lines, std::vector<std::string>{}) << "the states' layouts name only written texts";
    EXPECT_STREQ(kv::Localization::getText("TID_NOT_WRITTEN_ANYWHERE"), "TID_NOT_WRITTEN_ANYWHERE");
    kv::Localization::getText("TID_NOT_WRITTEN_ANYWHERE");
    EXPECT_EQ(lines, std::vector<std::string>{"Missing text: TID_NOT_WRITTEN_ANYWHERE (en) on kv::StateLogin"});
    kv::Localization::setMissingSink(nullptr, nullptr);
    kv::Localization::resetMissingReports();
}

// Every scroll the story table can hand out has its file (the bundle's for
// scroll 0, every player's first, the server's content for the rest) and its
// text in each written language.
TEST_F(MainAppFixture, EveryStoryScrollOfTheTableHasItsFileAndItsText)
{
    app.init();
    ASSERT_TRUE(app.initialised());
    if (!LogicStaticTables::isLoaded()) {
        ASSERT_TRUE(LogicStaticTables::load()) << LogicStaticTables::getLoadError();
    }
    const int32_t count = LogicStaticTables::getScrollCount();
    ASSERT_GT(count, 0);
    ASSERT_EQ(LogicStaticTables::getScroll(0)->m_id, 0) << "the first scroll ever drawn is scroll 0";
    const std::filesystem::path packs = KV_BUILD_DATA_DIR;
    for (const char* language : {"en", "fr"}) {
        ASSERT_EQ(kv::Localization::loadWithFallback(kv::Localization::findLanguage(language), f::ResourcePack::SlotLive),
                  kv::Localization::findLanguage(language));
        for (int32_t index = 0; index < count; ++index) {
            const int32_t id = LogicStaticTables::getScroll(index)->m_id;
            const std::string key = "TID_SCROLL_" + std::to_string(id);
            EXPECT_FALSE(kv::Localization::isPlaceholder(kv::Localization::getText(key.c_str())) ||
                         key == kv::Localization::getText(key.c_str()))
                << language << " " << key;
            char name[32];
            std::snprintf(name, sizeof name, "story_%.3d.bin", id);
            EXPECT_TRUE(std::filesystem::exists(packs / (id == 0 ? name : std::string("content/") + name))) << name;
        }
    }
    kv::Localization::loadWithFallback(kv::Localization::findLanguage("en"), f::ResourcePack::SlotLive);
}

TEST_F(MainAppFixture, StartUpRunsInItsOrderAndShutdownUndoesItInReverse)
{
    const auto cached = [](const char* path) {
        return f::GfxCache::textures().items().count(f::GfxCache::keyOf(path)) == 1;
    };
    // A previous run's inbox is gone and its reward counters start again.
    kv::Inbox::addToCommodityCounter(7);
    kv::Inbox::addListItem(nullptr, 0);
    th::Avatar::InboxItemRecord item{};
    kv::Inbox::addListItem(&item, 0);
    ASSERT_EQ(kv::Inbox::messages().size(), 1u);
    app.init();
    EXPECT_EQ(kv::Inbox::commodityCounter(), 0);
    EXPECT_TRUE(kv::Inbox::isRewardRefreshPending());
    const std::vector<std::string> initOrder(app.initSteps().begin(), app.initSteps().end());
    EXPECT_EQ(initOrder, (std::vector<std::string>{
                             "metrics",       "visualRandom",   "touches",     "application", "webLayer", "loginProviders",
                             "cloudSave",     "localSave",      "clientData",  "audio",       "graphics",
                             "sharedMeshes",  "gameShaders",    "clearColour", "componentDefs", "states",
                             "inboxRewards",  "cardGlows",     "whiteTexture",   "worldResources", "toasts",   "tooltips",    "unitResources",
                             "cardTimer",     "leaderFaces",    "materials",   "sessionClock"}));
    // What the steps leave for the screens and the world.
    EXPECT_NE(kv::Online::networkEngine(), nullptr);
    EXPECT_NE(kv::sharedVisualMeshes().indexTriangle, nullptr);
    EXPECT_NE(f::ShaderTable::get(50), nullptr) << "the card timer's game shader";
    EXPECT_NE(kv::cardTimerMesh(), nullptr);
    EXPECT_TRUE(cached("/gfx/white_8x8.png"));
    EXPECT_TRUE(cached("/gfx/button_glow.png"));
    EXPECT_EQ(kv::GlowTextures::menuAtlas(), f::Ui::findAtlas("UI:Menu"));
    EXPECT_NE(kv::GlowTextures::menuAtlas(), nullptr);
    // The sample packs hold every one of them (a missing one would load as
    // the cache's one-colour stand-in).
    const struct {
        f::Texture* texture;
        float side;
    } loaded[] = {{kv::GlowTextures::button(), 64.0f},
                  {kv::GlowTextures::legendary(), 64.0f},
                  {kv::MaterialTextures::get(0), 32.0f},
                  {kv::MaterialTextures::get(2), 8.0f}};
    for (const auto& each : loaded) {
        ASSERT_NE(each.texture, nullptr);
        f::GfxCache::ensureLoaded(each.texture);
        EXPECT_EQ(each.texture->width, each.side);
        EXPECT_EQ(each.texture->height, each.side);
    }
    EXPECT_NE(kv::MaterialTextures::get(1), nullptr);
    EXPECT_TRUE(kv::UnitResources::initialised());
    EXPECT_TRUE(kv::WorldResourceDefs::ownedByApp());
    for (int32_t face = 0; face < kv::LeaderFaces::Count; ++face) {
        EXPECT_GE(kv::LeaderFaces::index(face), 0) << face;
    }
    bool found = false;
    EXPECT_EQ(kv::Resources::findByName("Leader_Face03", &found), kv::LeaderFaces::index(3));
    EXPECT_TRUE(found);

    app.deinit();
    const std::vector<std::string> deinitOrder(app.deinitSteps().begin(), app.deinitSteps().end());
    EXPECT_EQ(deinitOrder, (std::vector<std::string>{
                               "toasts", "webLayer", "cloudSave",  "cardTimer",   "worldResources", "unitResources", "whiteTexture",
                               "componentDefs", "cardGlows", "materials",     "audio",         "states",
                               "inbox",  "loginProviders", "clientData", "server",      "graphics",      "textureCache",
                               "application"}));
    EXPECT_FALSE(kv::ToastQueue::active());
    EXPECT_TRUE(kv::Inbox::messages().empty());
    EXPECT_FALSE(kv::Inbox::isRewardRefreshPending());
    EXPECT_EQ(kv::Online::networkEngine(), nullptr);
    EXPECT_EQ(kv::sharedVisualMeshes().indexTriangle, nullptr);
    EXPECT_EQ(kv::cardTimerMesh(), nullptr);
    EXPECT_EQ(f::GfxCache::textures().size(), 0u);
    EXPECT_EQ(kv::MaterialTextures::get(1), nullptr);
    EXPECT_FALSE(kv::UnitResources::initialised());
    EXPECT_EQ(kv::Resources::getCount(), 0);
    EXPECT_EQ(kv::LeaderFaces::index(0), -1);
}

TEST_F(MainAppFixture, AWorldCatalogueAlreadyLoadedIsSharedNotReloaded)
{
    // The in-process server's battle data holds the same catalogue: reloading
    // it would swap its objects under the server's battles.
    ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
    ASSERT_TRUE(kv::Resources::init(kv::Resources::DEFAULT_FILE));
    const kv::ResourceObject* first = kv::Resources::get(0);
    app.init();
    EXPECT_FALSE(kv::WorldResourceDefs::ownedByApp());
    EXPECT_EQ(kv::Resources::get(0), first);
    EXPECT_GE(kv::LeaderFaces::index(0), 0);
    app.deinit();
    EXPECT_GT(kv::Resources::getCount(), 0) << "its owner releases it";
    kv::Resources::shutdown();
}

TEST_F(MainAppFixture, WithoutTheTexturePackTheWaitStateShowsItsError)
{
    // A bundle holding only the core pack.
    const std::string bundle = m_home + "/bundle";
    std::filesystem::create_directories(bundle);
    std::filesystem::copy_file(f::File::getBundleDirectory() + "/data.bin", bundle + "/data.bin");
    f::File::setBundleDirectory(bundle.c_str());
    const int savedFormats = f::DeviceProfile::textureFormats;
    f::DeviceProfile::textureFormats = 0;
    app.init();
    f::DeviceProfile::textureFormats = savedFormats;
    ASSERT_EQ(f::StateMachine::stackCount(), 1);
    EXPECT_EQ(f::StateMachine::topStateId(), kv::StateIdWait);
    auto* wait = dynamic_cast<kv::StateWait*>(f::StateMachine::topState());
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->mode(), 1);
    // Its error layout is its tree, the message in place.
    ASSERT_NE(wait->rootNode(), nullptr);
    auto* text = dynamic_cast<f::UINodeItemTextArea*>(wait->rootNode()->findChild("TEXT", false));
    ASSERT_NE(text, nullptr);
    // The language pack's message, naming the pack that did not open.
    EXPECT_EQ(text->text, "Download the tex_SD/PVRTC.bin textures");
    EXPECT_NE(wait->rootNode()->findChild("HELP", false), nullptr);
    frames(3);
    EXPECT_EQ(wait->mode(), 1) << "the wait state keeps its mode";
}

TEST_F(MainAppFixture, EveryPlaceholderOfTheWaitTextNamesTheMissingPack)
{
    app.init();
    // A name holding the placeholder itself is not expanded again.
    EXPECT_EQ(kv::missingPackText("tex_SD/PVRTC.bin"), "Download the tex_SD/PVRTC.bin textures");
    EXPECT_EQ(kv::missingPackText("%s"), "Download the %s textures");
}

TEST_F(MainAppFixture, InputReachesTheTopStateAndTheHubOpensMatchmaking)
{
    app.init();
    f::StateMachine::replace(recordingState());
    top()->clearCalls();
    // The cheat state, never pushed, holds its layout's tree.
    const f::StateI* cheat = f::StateMachine::getState(kv::StateGameCheat::Id);
    ASSERT_NE(cheat, nullptr);
    ASSERT_NE(cheat->rootNode(), nullptr);
    EXPECT_NE(cheat->rootNode()->findChild("CLOSE", false), nullptr);
    app.touchBegan(1, 100, 600, 1.0f);
    app.touchMoved(1, 110, 610, 10, 10, 1.0f);
    app.onButton(4, 1);
    app.onKey(27);
    EXPECT_EQ(top()->calls(), (std::vector<std::string>{"touchDown 1 100 600", "touchMove 1 110 610 10 10",
                                                        "buttonInput 4 1", "keyInput 27"}));
    app.touchEnded(1, 110, 610);
    EXPECT_EQ(top()->calls().back(), "touchUp 1 110 610");

    // The hub's play button opens the search for a one-on-one battle once
    // its quarter of a second has passed.
    HomeScreenServices home;
    kv::setScreenServices(&home);
    f::StateMachine::replace(kv::StateIdMain);
    int x = 0;
    int y = 0;
    playButtonPixels(x, y);
    app.touchBegan(1, x, y, 1.0f);
    app.touchEnded(1, x, y);
    EXPECT_EQ(f::StateMachine::topStateId(), kv::StateIdMain);
    EXPECT_EQ(kv::StateMain::instance()->pendingBattle(), 0);
    f::frameDeltaTime = 0.1f;
    frames(6);
    EXPECT_EQ(f::StateMachine::topStateId(), kv::StateIdMatchMake);
    EXPECT_EQ(kv::StateGameMatchMake::requestedGameType(), 0);
    kv::setScreenServices(&kv::appScreenServices());

    // A requested push fades.
    f::StateMachine::pop();
    f::StateMachine::requestPush(kv::StateIdMatchMake, 0);
    EXPECT_TRUE(f::StateMachine::isTransitioning());
    EXPECT_EQ(f::StateMachine::pendingId(), kv::StateIdMatchMake);

    // Half way through the fade-out: one screen-sized black rectangle at alpha 0.5.
    f::frameDeltaTime = 0.125f;
    app.update();
    g_mainAppFadeRects.clear();
    app.render();
    ASSERT_EQ(g_mainAppFadeRects.size(), 1u);
    // The screen in UI units: 1334 x 750 pixels at the interface scale 767 / 750.
    EXPECT_NEAR(g_mainAppFadeRects[0].w, 1334.0f * 767.0f / 750.0f, 1e-2f);
    EXPECT_NEAR(g_mainAppFadeRects[0].h, 767.0f, 1e-3f);
    EXPECT_FLOAT_EQ(g_mainAppFadeRects[0].cx, g_mainAppFadeRects[0].w * 0.5f);
    EXPECT_FLOAT_EQ(g_mainAppFadeRects[0].cy, g_mainAppFadeRects[0].h * 0.5f);
    EXPECT_NEAR(g_mainAppFadeRects[0].a, 0.5f, 1e-5f);
    frames(6);
    EXPECT_EQ(f::StateMachine::topStateId(), kv::StateIdMatchMake);
    EXPECT_FALSE(f::StateMachine::isTransitioning());

    // An overlay's pop fades nothing.
    f::StateMachine::push(31, 1);
    f::StateMachine::requestPop();
    g_mainAppFadeRects.clear();
    frames(6);
    EXPECT_TRUE(g_mainAppFadeRects.empty());
    EXPECT_EQ(f::StateMachine::topStateId(), kv::StateIdMatchMake);
}

// The desktop's Escape is the phone's back key: it reaches the top state's
// back (a popup's when one is on top), on its press only. While a fade runs
// or an alert is up it is dropped, never delivered to a screen that is
// going away or frozen.
TEST_F(MainAppFixture, EscapeIsTheBackKeyOfTheTopState)
{
    app.init();
    f::StateMachine::replace(recordingState());
    top()->clearCalls();
    app.keyEvent("Escape", true);
    app.keyEvent("Escape", false);
    app.keyEvent("Return", true);
    app.keyEvent("A", true);
    EXPECT_EQ(top()->calls(), (std::vector<std::string>{"onBack"}));

    // A popup over the hub takes it.
    f::StateMachine::push(31, 1);
    top()->clearCalls();
    auto* hub = dynamic_cast<kv::StandInState*>(f::StateMachine::getState(recordingState()));
    ASSERT_NE(hub, nullptr);
    hub->clearCalls();
    app.keyEvent("Escape", true);
    EXPECT_EQ(top()->calls(), (std::vector<std::string>{"onBack"}));
    EXPECT_TRUE(hub->calls().empty());

    // During a fade: dropped.
    f::StateMachine::pop();
    f::StateMachine::requestPush(kv::StateIdMatchMake, 0);
    ASSERT_TRUE(f::StateMachine::isTransitioning());
    hub->clearCalls();
    app.keyEvent("Escape", true);
    EXPECT_TRUE(hub->calls().empty());
    f::frameDeltaTime = 0.125f;
    frames(8);
    ASSERT_FALSE(f::StateMachine::isTransitioning());
    top()->clearCalls();

    // Behind an alert: dropped.
    services.alertShown = true;
    app.keyEvent("Escape", true);
    EXPECT_TRUE(top()->calls().empty());
    services.alertShown = false;
    app.keyEvent("Escape", true);
    EXPECT_EQ(top()->calls(), (std::vector<std::string>{"onBack"}));
}

// Open tooltips take every touch-down before the top state (which still
// gets it), fade through the application's shared list and go with the
// frames; the list is handed over at start-up.
TEST_F(MainAppFixture, TooltipsCloseOnATouchDownBeforeTheStateSeesIt)
{
    app.init();
    EXPECT_EQ(kv::ToolTipManager::anims(), kv::uiAnimList());
    // The hub advances the shared list (a state's part of the frame).
    HomeScreenServices home;
    kv::setScreenServices(&home);
    f::StateMachine::replace(kv::StateIdMain);
    f::UINode* anchor = kv::StateMain::instance()->getTabEntry(kv::StateMain::MainTab).page->findChild("PLAY", true);
    kv::ToolTipParams params;
    params.minimumTime = 0.3f;
    const int32_t id = kv::ToolTipManager::show(anchor, "Info", params);
    ASSERT_GT(id, 0);
    f::frameDeltaTime = 0.1f;
    frames(1);
    ASSERT_GT(kv::uiAnimList()->getVisibility(kv::ToolTipManager::find(id)), 0.0f) << "fading in";
    // A touch-down alone (no release) on the hub's empty sky.
    app.touchBegan(1, 300, 80, 1.0f);
    EXPECT_EQ(f::StateMachine::topStateId(), kv::StateIdMain);
    frames(1);
    EXPECT_FALSE(kv::ToolTipManager::find(id)->hiding) << "not before its minimum time";
    frames(2);
    ASSERT_NE(kv::ToolTipManager::find(id), nullptr);
    EXPECT_TRUE(kv::ToolTipManager::find(id)->hiding);
    frames(10);
    EXPECT_EQ(kv::ToolTipManager::find(id), nullptr) << "faded out and deleted";
    EXPECT_EQ(kv::ToolTipManager::openCount(), 0u);
    kv::setScreenServices(&kv::appScreenServices());
}

// A tap on the hub's battle button while the hub still fades in is
// dropped whole (no search half-opened behind the fade); once the hub
// shows, the same tap opens the search.
#if KV_DEBUG_COMMANDS
TEST_F(MainAppFixture, AFunctionKeyFlipsADebugSwitchAndSaysSo)
{
    app.init();
    app.keyEvent("F10", true);
    EXPECT_TRUE(kv::DebugSwitches::isOn(kv::DebugSwitches::UI));
    ASSERT_FALSE(kv::ToastQueue::toasts().empty());
    EXPECT_EQ(kv::ToastQueue::toasts().back().text, "UI ON") << "shown even though it silences toasts";
    EXPECT_EQ(kv::ToastQueue::show(1, "hidden"), 0);
    app.keyEvent("F10", true);
    EXPECT_EQ(kv::ToastQueue::toasts().back().text, "UI OFF");
    app.keyEvent("F11", true);
    app.keyEvent("F", true);
    EXPECT_EQ(kv::DebugSwitches::bits(), 0);
}
#endif

TEST_F(MainAppFixture, ATapDuringAFadeIsDroppedWhole)
{
    app.init();
    HomeScreenServices home;
    kv::setScreenServices(&home);
    f::StateMachine::requestReplace(kv::StateIdMain, 0);
    f::frameDeltaTime = 0.1f;
    for (int i = 0; i < 10 && f::StateMachine::topStateId() != kv::StateIdMain; ++i)
        frames(1);
    ASSERT_EQ(f::StateMachine::topStateId(), kv::StateIdMain);
    ASSERT_TRUE(f::StateMachine::isTransitioning()) << "fading in";
    int x = 0;
    int y = 0;
    playButtonPixels(x, y);
    app.touchBegan(1, x, y, 1.0f);
    app.touchEnded(1, x, y);
    EXPECT_EQ(kv::StateMain::instance()->pendingBattle(), -1);
    frames(5);
    ASSERT_FALSE(f::StateMachine::isTransitioning());
    EXPECT_EQ(f::StateMachine::topStateId(), kv::StateIdMain);
    EXPECT_EQ(f::StateMachine::pendingId(), -1);
    app.touchBegan(1, x, y, 1.0f);
    app.touchEnded(1, x, y);
    EXPECT_EQ(kv::StateMain::instance()->pendingBattle(), 0);
    frames(6);
    EXPECT_EQ(f::StateMachine::topStateId(), kv::StateIdMatchMake);
    kv::setScreenServices(&kv::appScreenServices());
}

TEST_F(MainAppFixture, ALanguageReloadKeepsTheStackAndEntersItsTopAgain)
{
    app.init();
    f::StateMachine::replace(kv::StateIdMain);
    f::StateMachine::push(31, 1);
    kv::StateMain* hub = kv::StateMain::instance();
    ASSERT_NE(hub, nullptr);
    top()->clearCalls();
    kv::resetStates();
    ASSERT_EQ(f::StateMachine::stackCount(), 2);
    EXPECT_EQ(f::StateMachine::topStateId(), 31);
    EXPECT_EQ(top()->calls(), (std::vector<std::string>{"unload", "load", "enter 0"}));
    // The hub's pages are back, its play button bound again.
    const f::UINode* page = hub->getTabEntry(kv::StateMain::MainTab).page;
    ASSERT_NE(page, nullptr);
    const f::UINode* play = page->findChild("PLAY", false);
    ASSERT_NE(play, nullptr);
    EXPECT_NE(play->getListener(), nullptr);
}

TEST_F(MainAppFixture, AnAlertFreezesUpdatesAndTheServerStepsOnlyWithAConnection)
{
    app.init();
    auto* login = top();
    login->clearCalls();
    frames(2);
    EXPECT_EQ(login->updates(), 2);
    EXPECT_TRUE(services.serverSteps.empty());
    services.connection = true;
    frames(1);
    ASSERT_EQ(services.serverSteps.size(), 1u);
    EXPECT_GE(services.serverSteps[0], 0.0f);
    services.alertShown = true;
    services.calls.clear();
    frames(3);
    EXPECT_EQ(login->updates(), 3);
    EXPECT_EQ(login->renders(), 6) << "render still draws";
    EXPECT_TRUE(services.calls.empty()) << "nothing behind the alert runs";
    EXPECT_EQ(services.serverSteps.size(), 1u);
}

double g_wallNow = 100.0;
double g_gameNow = 5.0;

// An unpaced run steps its battle by game time; the connection's keep-alives
// and time-outs stay on the wall clock, or a login would time out while the
// server is still answering.
TEST_F(MainAppFixture, TheTurnMayFollowGameTimeWhileTheConnectionKeepsTheWallClock)
{
    kv::setSessionClockSource([] { return g_wallNow; });
    app.init();
    services.connection = true;
    frames(1);
    g_wallNow += 0.5;
    frames(1);
    ASSERT_EQ(services.turnSteps.size(), 2u);
    EXPECT_FLOAT_EQ(services.turnSteps[1], services.serverSteps[1]) << "one clock without a turn source";
    kv::setTurnClockSource([] { return g_gameNow; });
    g_wallNow += 0.001;
    g_gameNow += 2.0;
    frames(1);
    g_wallNow += 0.001;
    frames(1);
    kv::setTurnClockSource(nullptr);
    kv::setSessionClockSource(nullptr);
    ASSERT_EQ(services.turnSteps.size(), 4u);
    EXPECT_FLOAT_EQ(services.serverSteps[2], 0.001f);
    EXPECT_FLOAT_EQ(services.turnSteps[2], 2.0f);
    EXPECT_FLOAT_EQ(services.turnSteps[3], 0.0f) << "game time stood still";
}

TEST_F(MainAppFixture, BackgroundTimeDecidesBetweenReconnectAndCatchUp)
{
    app.init();
    struct Case {
        bool loggedIn;
        int64_t away;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {true, 56, {"notifications", "resetTimers", "drop"}},
        {true, 55, {"notifications", "resetTimers", "catchUp 55"}},
        {false, 300, {"notifications", "resetTimers"}},
    };
    for (const Case& c : cases) {
        services.connection = true;
        services.connectionState = c.loggedIn ? 6 : 3;
        services.calls.clear();
        services.refreshBits = 0;
        top()->clearCalls();
        app.onAppStateChanged(0);
        EXPECT_EQ(top()->calls(), (std::vector<std::string>{"onPause"}));
        services.now += c.away;
        app.onAppStateChanged(1);
        EXPECT_EQ(services.calls, c.calls) << c.away;
        EXPECT_EQ(services.refreshBits, 0xF80080u);
        EXPECT_EQ(app.backgroundStamp(), 0);
    }
}

// The hub's current tab hears the application leave and come back (the
// replays tab closes its web view there).
TEST_F(MainAppFixture, TheHubsCurrentTabHearsTheApplicationLeaveAndReturn)
{
    kv::StateMain::setScreenFactory([](int32_t tab) -> kv::ScreenStateI* { return new kv::StandInScreen(tab); });
    app.init();
    f::StateMachine::replace(kv::StateIdMain);
    frames(2);
    kv::StateMain* hub = kv::StateMain::instance();
    ASSERT_NE(hub, nullptr);
    auto* shown = dynamic_cast<kv::StandInScreen*>(hub->getTabEntry(hub->currentTab()).screen);
    auto* other = dynamic_cast<kv::StandInScreen*>(hub->getTabEntry((hub->currentTab() + 1) % 6).screen);
    ASSERT_TRUE(shown != nullptr && other != nullptr);
    const size_t before = shown->calls().size();
    app.onAppStateChanged(0);
    app.onAppStateChanged(1);
    const std::vector<std::string> calls(shown->calls().begin() + static_cast<std::ptrdiff_t>(before), shown->calls().end());
    EXPECT_EQ(calls, (std::vector<std::string>{"background", "foreground"}));
    for (const std::string& call : other->calls())
        EXPECT_TRUE(call != "background" && call != "foreground") << "only the tab shown";
    kv::StateMain::setScreenFactory(nullptr);
}

TEST_F(MainAppFixture, TwoInitDeinitCyclesLeaveNothingBehind)
{
    for (int cycle = 0; cycle < 2; ++cycle) {
        app.init();
        EXPECT_EQ(f::StateMachine::topStateId(), kv::StateIdLogin);
        EXPECT_FALSE(kv::componentDefs().components().empty());
        kv::ToastQueue::show(1, "left over");
        frames(3);
        services.calls.clear();
        app.deinit();
        EXPECT_EQ(services.calls, (std::vector<std::string>{"teardown 1"}));
        EXPECT_TRUE(kv::ToastQueue::toasts().empty()) << "the queue goes with the application";
        EXPECT_FALSE(app.graphicsCreated());
        EXPECT_EQ(f::StateMachine::tableSize(), 0);
        EXPECT_EQ(f::StateMachine::stackCount(), 0);
        EXPECT_EQ(kv::mainApp(), nullptr);
        EXPECT_TRUE(kv::componentDefs().components().empty());
    }
}

TEST_F(MainAppFixture, TheShellReachesTheClientThroughItsHooks)
{
    app.init();
    top()->clearCalls();
    f::shellHooks().topStatePause();
    f::shellHooks().topStateResume();
    EXPECT_EQ(top()->calls(), (std::vector<std::string>{"onPause", "onResume"}));
    EXPECT_TRUE(f::shellHooks().hasStateMachine());
    // Entering the background saves the file, owner-only.
    f::shellHooks().saveLocalData();
    struct stat info {};
    ASSERT_EQ(stat((m_home + "/kvsave.bin").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // A new layout recomputes the metrics; an empty one changes nothing.
    f::shellHooks().updateScreenMetrics(f::ViewMetrics{2048, 1536, 1024, 768});
    EXPECT_NEAR(f::g_screenMetrics.uiScale, 769.0f / 1536.0f * 1.3f, 1e-5f);
    f::shellHooks().updateScreenMetrics(f::ViewMetrics{});
    EXPECT_EQ(f::g_screenMetrics.pixelWidth, 2048);
    app.deinit();
    EXPECT_FALSE(f::shellHooks().hasStateMachine()) << "the hooks leave with the application";
}

// Cards from a clan mate reach the hub's toast through the home's hub seam
// (the listener raised the refresh bits itself), only while the avatar
// stream's data is in and the hub is on top.
TEST_F(MainAppFixture, ReceivedCardsShowTheHubsToastThroughTheSeam)
{
    app.init();
    kv::RecordingScreenServices recording;
    kv::setScreenServices(&recording);
    f::StateMachine::replace(kv::StateIdMain);
    kv::webProfile().flags = 0x8000000;
    kv::appHubScreen().showSpellsReceived(String("Eve"), 2, 3, 1);
    ASSERT_EQ(recording.toasts.size(), 1u);
    EXPECT_NE(recording.toasts[0].text.find("Eve"), std::string::npos) << recording.toasts[0].text;
    EXPECT_EQ(recording.popups, 0u) << "no bit raised twice";
    f::StateMachine::push(13, 1);
    kv::appHubScreen().showSpellsReceived(String("Eve"), 2, 3, 1);
    EXPECT_EQ(recording.toasts.size(), 1u) << "not over a popup";
    kv::webProfile().flags = 0;
    kv::setScreenServices(&kv::appScreenServices());
}

}  // namespace
