// The game as korvane runs it (the application over the game connection)
// against the local server in this process, driven by frames as a player's:
// the server's messages reach the client through the real session.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/core/AppServices.h"
#include "app/core/AppSettings.h"
#include "app/core/MainApp.h"
#include "app/flow/FlowServices.h"
#include "app/save/LocalSave.h"
#include "app/server/GameConnection.h"
#include "app/states/StateRegistry.h"
#include "battle/runner/BattleRunner.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/system/File.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "online/services/LeaderBoard.h"
#include "online/social/SocialReceivers.h"
#include "platform/identity/Application.h"
#include "platform/store/DeferredCalls.h"
#include "server/LocalServer.h"
#include "server/PeerConnection.h"
#include "server/PeerMessages.h"
#include "server/GamePeer.h"
#include "support/HangCap.h"
#include "support/HeadlessDataFixture.h"
#include "support/app/AccountFixtures.h"
#include "support/gfx/GfxTestFixture.h"

namespace gamepeer {

namespace fs = std::filesystem;

// The engine's graphics reset of the drawing tests, for a drawn game.
struct DrawnGameGraphics : kvtest::GfxTest {
    using kvtest::GfxTest::resetEngineGraphics;
};

class GamePeerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(fs::path(KV_BUILD_DATA_DIR) / "live.bin"))
            GTEST_SKIP() << "the packs are not built";
        char pattern[] = "/tmp/kv_online_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_home = pattern;
        f::File::setUserDirectories(m_home.c_str(), m_home.c_str());
        Application::resetForTests();
        headlessdata::load();
        ASSERT_TRUE(LogicStaticData::load()) << LogicStaticData::getLoadError();
        if (m_drawn) {
            kvtest::HeadlessGl& context = kvtest::HeadlessGl::instance();
            ASSERT_TRUE(context.ok()) << context.error();
            ASSERT_TRUE(context.makeCurrent());
            context.resetState();
            std::string missing;
            ASSERT_TRUE(f::loadGlApi(&kvtest::HeadlessGl::proc, nullptr, &missing)) << missing;
            DrawnGameGraphics::resetEngineGraphics();
        }
        f::setScreenSize(1280, 720, 767.0f / 720.0f);
        f::frameDeltaTime = 1.0f / 60.0f;
    }
    void TearDown() override
    {
        // A test that stopped half way left its own listeners installed:
        // nothing may call them once they are gone.
        th::Alliance::setListener(nullptr);
        th::LeaderBoard::setListener(nullptr);
        stopGame();
        if (m_server != nullptr)
            m_server->stop();
        m_server.reset();
        f::DeferredCalls::clear();
        kv::localData() = kv::LocalData();
        kv::appSettings() = kv::AppSettings();
        headlessdata::release();
        f::File::setUserDirectories(nullptr, nullptr);
        Application::resetForTests();
        if (!m_home.empty())
            fs::remove_all(m_home);
        if (m_drawn) {
            DrawnGameGraphics::resetEngineGraphics();
            f::unloadGlApi();
            kvtest::HeadlessGl::instance().resetState();
        }
    }

    // pastTutorial: new accounts start past the tutorial, named (the hub
    // then opens no tutorial battle and no name entry).
    void startServer(int32_t opponentWaitMilliseconds = LocalServer::Options().opponentWaitMilliseconds,
                     bool pastTutorial = false)
    {
        LocalServer::Options options;
        options.cheats = m_cheats;
        options.battleTicks = m_battleTicks;
        options.dataFolder = m_home + "/server";
        options.newPlayersPastTutorial = pastTutorial;
        options.shopDate = m_shopDate;
        if (m_shopClock.load() != 0)
            options.shopClock = [this] { return m_shopClock.load(); };
        options.opponentWaitMilliseconds = opponentWaitMilliseconds;
        options.contentPackPath = std::string(KV_BUILD_DATA_DIR) + "/live.bin";
        options.log = [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(m_logMutex);
            m_log.push_back(line);
        };
        m_server = std::make_unique<LocalServer>(options);
        std::string error;
        ASSERT_TRUE(m_server->start(error)) << error;
    }
    // The server with a fixture account (tests/data/accounts) and the game
    // on its hub, its first frames run (popups open over it at once, the
    // chest panels refresh every tenth of a second).
    void startAs(const std::string& fixture)
    {
        const accountfixtures::Written written = accountfixtures::writeAccountFile(fixture, m_home + "/server", 1);
        ASSERT_TRUE(written.ok) << written.refusal;
        startServer();
        startGame();
        for (int i = 0; i < 12 || f::StateMachine::isTransitioning(); ++i)
            frame();
    }
    // The game up to its hub, logged in to the local server.
    void startGame()
    {
        launchGame();
        ASSERT_TRUE(framesUntil(onHub)) << f::StateMachine::topStateId();
    }
    // The game started toward the local server, before its first frame.
    void launchGame()
    {
        kv::appSettings().server = m_server->getHost() + ":" + std::to_string(m_server->getPort());
        m_connection = std::make_unique<kv::GameConnection>(kv::appSettings().server);
        m_connection->install();
        m_app = std::make_unique<kv::MainApp>(m_drawn ? 0 : 2);
        m_app->init();
        ASSERT_TRUE(m_app->initialised());
        kv::localData().noticeAccepted = 1;
        // Players past their first battles are reminded of the social
        // networks at every return to the hub until they dealt with them:
        // these have (a test of the reminders clears it).
        kv::localData().reminderState[0] = kv::localData().reminderState[1] = 4;
    }
    void stopGame()
    {
        if (m_app != nullptr && m_app->initialised())
            m_app->deinit();
        m_app.reset();
        if (m_connection != nullptr)
            m_connection->uninstall();
        m_connection.reset();
        kv::battleRunner().stop();
    }
    // As the login state after a lost connection: the session torn down and
    // set up again, the same account logged in anew.
    void loginAgain()
    {
        kv::appServices().teardownServerConnection(1);
        kv::flowServices().setupServerConnection();
        ASSERT_FALSE(kv::flowServices().hasHome());
        ASSERT_TRUE(framesUntil(onHub));
    }
    void frame()
    {
        // The platform's answers, as the shell's event poll runs them.
        f::DeferredCalls::run();
        m_app->update();
        m_connection->update(f::frameDeltaTime);
        m_app->render();
    }
    // Frames (with short sleeps for the sockets) until the condition holds:
    // a wait on the game's state; seconds is its usual bound, which the wall
    // clock stretches before it counts as a hang (support/HangCap.h).
    template <class Condition>
    bool framesUntil(Condition condition, double seconds = 20.0)
    {
        const auto end = std::chrono::steady_clock::now() + kvtest::hangCap(std::chrono::duration<double>(seconds));
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Frames for a stretch of game time (1/60 s each): whether the
    // condition held at any of them.
    template <class Condition>
    bool heldWithinFrames(Condition condition, int frames)
    {
        for (int i = 0; i < frames; ++i) {
            if (condition())
                return true;
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return condition();
    }
    // The server's message to the game's current connection.
    void sendToGame(QuillonMessage& message)
    {
        const int32_t count = m_server->peer().connectionCount();
        ASSERT_GT(count, 0);
        std::shared_ptr<PeerConnection> link = m_server->peer().connection(count - 1);
        ASSERT_NE(link, nullptr);
        ASSERT_TRUE(PeerMessages::send(*link, message));
    }
    bool logged(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(m_logMutex);
        for (const std::string& line : m_log) {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }
    // The game's own home, null without one.
    static LogicGameHome* ownHome()
    {
        const kv::ClientLogic* logic = kv::flowServices().clientLogic();
        return logic != nullptr ? logic->getHome() : nullptr;
    }
    // The game's own avatar, null without a home.
    static const LogicClientAvatar* ownAvatar()
    {
        const kv::ClientLogic* logic = kv::flowServices().clientLogic();
        return logic != nullptr && logic->getHome() != nullptr ? logic->getHome()->getAvatar() : nullptr;
    }
    static bool onHub()
    {
        return f::StateMachine::topStateId() == kv::StateIdMain && !f::StateMachine::isTransitioning() &&
               kv::flowServices().hasHome();
    }

    std::string m_home;
    // The server runs the players' cheats (set before startServer).
    bool m_cheats = false;
    // The date the server's shop days are drawn for (0: the clock's; set
    // before startServer). A fixed one keeps the deals the same every day.
    int64_t m_shopDate = 1780401600;
    // The shop's clock itself when not 0 (set before startServer; the test
    // moves it, e.g. over midnight).
    std::atomic<int64_t> m_shopClock{0};
    // The server ends its battles at this tick (0: by their own rules; set
    // before startServer).
    int32_t m_battleTicks = 0;
    // The game draws its frames into the headless GL context (its battle
    // world and lists are laid out as they are drawn); set in the
    // constructor of a test's fixture.
    bool m_drawn = false;
    std::unique_ptr<LocalServer> m_server;
    std::unique_ptr<kv::GameConnection> m_connection;
    std::unique_ptr<kv::MainApp> m_app;
    std::mutex m_logMutex;
    std::vector<std::string> m_log;
};

}  // namespace gamepeer
