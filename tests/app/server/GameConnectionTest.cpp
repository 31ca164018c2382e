// The client as korvane runs it (the application over the game connection)
// against the local server in this process, driven by frames and input as a
// player's.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/core/AppSettings.h"
#include "app/core/MainApp.h"
#include "app/flow/FlowServices.h"
#include "app/flow/StateGameMatchMake.h"
#include "app/save/LocalSave.h"
#include "app/server/GameConnection.h"
#include "app/states/StandInStates.h"
#include "app/states/StateRegistry.h"
#include "battle/runner/BattleRunner.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/localisation/Localization.h"
#include "foundation/system/File.h"
#include "platform/identity/Application.h"
#include "protocol/localserver/LocalServer.h"
#include "support/HeadlessDataFixture.h"

namespace {

namespace fs = std::filesystem;

class GameConnectionFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(fs::path(KV_BUILD_DATA_DIR) / "live.bin"))
            GTEST_SKIP() << "the packs are not built";
        char pattern[] = "/tmp/kv_connection_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_home = pattern;
        f::File::setUserDirectories(m_home.c_str(), m_home.c_str());
        Application::resetForTests();
        headlessdata::load();
        ASSERT_TRUE(LogicStaticData::load()) << LogicStaticData::getLoadError();
        f::setScreenSize(1280, 720, 767.0f / 720.0f);
        f::frameDeltaTime = 1.0f / 60.0f;
    }
    void TearDown() override
    {
        if (m_app != nullptr && m_app->initialised())
            m_app->deinit();
        m_app.reset();
        if (m_connection != nullptr)
            m_connection->uninstall();
        m_connection.reset();
        if (m_server != nullptr)
            m_server->stop();
        m_server.reset();
        kv::battleRunner().stop();
        kv::localData() = kv::LocalData();
        kv::appSettings() = kv::AppSettings();
        headlessdata::release();
        f::File::setUserDirectories(nullptr, nullptr);
        Application::resetForTests();
        if (!m_home.empty())
            fs::remove_all(m_home);
    }

    void start(int32_t opponentWaitMilliseconds)
    {
        LocalServer::Options options;
        options.dataFolder = m_home + "/server";
        options.opponentWaitMilliseconds = opponentWaitMilliseconds;
        options.contentPackPath = std::string(KV_BUILD_DATA_DIR) + "/live.bin";
        options.log = [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(m_logMutex);
            m_log.push_back(line);
        };
        m_server = std::make_unique<LocalServer>(options);
        std::string error;
        ASSERT_TRUE(m_server->start(error)) << error;
        kv::appSettings().server = m_server->getHost() + ":" + std::to_string(m_server->getPort());
        m_connection = std::make_unique<kv::GameConnection>(kv::appSettings().server);
        m_connection->install();
        m_app = std::make_unique<kv::MainApp>(2);
        m_app->init();
        ASSERT_TRUE(m_app->initialised());
        kv::localData().noticeAccepted = 1;
    }
    void frame()
    {
        m_app->update();
        m_connection->update(f::frameDeltaTime);
        m_app->render();
    }
    // Frames (with short sleeps for the sockets) until the condition holds.
    template <class Condition>
    bool framesUntil(Condition condition, double seconds = 20.0)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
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
    static bool onHub()
    {
        return f::StateMachine::topStateId() == kv::StateIdMain && !f::StateMachine::isTransitioning() &&
               kv::flowServices().hasHome();
    }
    static kv::StateGameMatchMake* search()
    {
        return dynamic_cast<kv::StateGameMatchMake*>(f::StateMachine::getState(kv::StateGameMatchMake::Id));
    }
    void openSearch()
    {
        auto* hub = dynamic_cast<kv::StandInHubState*>(f::StateMachine::getState(kv::StateIdMain));
        ASSERT_NE(hub, nullptr);
        hub->pressBattle();
        ASSERT_EQ(f::StateMachine::topStateId(), kv::StateGameMatchMake::Id);
        // The server answers the request with its information.
        ASSERT_TRUE(framesUntil([] { return search()->status() == kv::StateGameMatchMake::InfoReceived; }));
    }

    std::string m_home;
    std::unique_ptr<LocalServer> m_server;
    std::unique_ptr<kv::GameConnection> m_connection;
    std::unique_ptr<kv::MainApp> m_app;
    std::mutex m_logMutex;
    std::vector<std::string> m_log;
};

// A search left with the back button or Escape: the server drops it, says
// the cancel is done, and the client is back on the hub; no battle is ever
// made of it, however long the server would have waited for an opponent.
TEST_F(GameConnectionFlow, ACancelledSearchLeadsBackToTheHubWithoutABattle)
{
    start(8000);
    ASSERT_TRUE(framesUntil(onHub)) << f::StateMachine::topStateId();
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "the back button");
        openSearch();
        if (escape)
            m_app->keyEvent("Escape", true);
        else
            search()->onBack();
        ASSERT_TRUE(framesUntil(onHub)) << "top " << f::StateMachine::topStateId() << " status "
                                        << search()->status();
        EXPECT_EQ(search()->status(), kv::StateGameMatchMake::Leaving);
    }
    EXPECT_TRUE(logged("0-1: search cancelled"));
    EXPECT_FALSE(logged("battle 0")) << "no battle was made";
    EXPECT_TRUE(m_server->battleReports().empty());
    EXPECT_FALSE(kv::battleRunner().isRunning());
}

}  // namespace
