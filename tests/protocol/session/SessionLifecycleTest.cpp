/*
 * Exercises the session's process-wide functions: init, setState, update and stop, and the
 * environment queries around them. A session goes from state 0 to initialised through init, is set
 * to running by hand, and returns to 0 through stop, whose flags decide whether the connection and
 * the environment survive. The fixture's fakes record what reached them, so the tests can compare
 * journals, events and connection counts. The session outlives a loop pass, so loops end each pass
 * with a full stop before the next init.
 */
#include "protocol/session/SessionTestSupport.h"

namespace {

using session_test::SessionEvent;
using session_test::SessionFixture;
using Zenthar::ServerConnection;

class SessionLifecycleTest : public SessionFixture {};

TEST_F(SessionLifecycleTest, InitRunsOnceUntilAFullStopReturnsEverythingToNotConfigured)
{
    EXPECT_EQ(Zenthar::getState(), 0);
    EXPECT_EQ(Zenthar::getEnvironment(), Zenthar::ENVIRONMENT_NOT_CONFIGURED);
    EXPECT_EQ(Zenthar::getCurrentTick(), -1);
    Zenthar::update(3, 1.0f); // before init: nothing exists, nothing happens
    EXPECT_EQ(Zenthar::getServerConnection(), nullptr);

    Zenthar::init(initData());
    EXPECT_EQ(Zenthar::getState(), Zenthar::RUN_STATE_INITIALISED);
    EXPECT_TRUE(Zenthar::isEnvironmentProduction());
    EXPECT_STREQ(Zenthar::getInitData().host.c_str(), "game.invalid");
    turnSync.tick = 77;
    EXPECT_EQ(Zenthar::getCurrentTick(), -1); // a tick only while running
    Zenthar::setState(Zenthar::RUN_STATE_RUNNING);
    EXPECT_EQ(Zenthar::getCurrentTick(), 77);

    ZentharInitData other = initData(Zenthar::ENVIRONMENT_STAGE);
    other.host = "other.invalid";
    // The refused init must leave the first configuration whole, so both environment and host are
    // checked after it; the 2 in the log line is the running state.
    Zenthar::init(other);
    EXPECT_TRUE(log.contains("Cannot init, state is: 2"));
    EXPECT_TRUE(Zenthar::isEnvironmentProduction());
    EXPECT_STREQ(Zenthar::getInitData().host.c_str(), "game.invalid");

    Zenthar::stop(Zenthar::STOP_FULL);
    EXPECT_EQ(Zenthar::getState(), 0);
    EXPECT_EQ(Zenthar::getEnvironment(), Zenthar::ENVIRONMENT_NOT_CONFIGURED);
    EXPECT_EQ(Zenthar::getServerConnection(), nullptr);
    // One init and one stop in the journal show that the refused second init did not reach the
    // turn sync either.
    EXPECT_EQ(turnSync.journal, (std::vector<std::string>{"init", "stop"}));
    Zenthar::update(3, 1.0f);
    EXPECT_EQ(peer.connectionCount(), 0);
}

TEST_F(SessionLifecycleTest, TheRunGuardLetsRequestsThroughOnlyWhileRunning)
{
    EXPECT_FALSE(Zenthar::checkRunning());
    Zenthar::init(initData());
    EXPECT_FALSE(Zenthar::checkRunning("ERROR: Zenthar not running, leaderboard request failed."));
    EXPECT_TRUE(log.contains("ERROR: Not running"));
    EXPECT_TRUE(log.contains("leaderboard request failed."));
    // The line count is taken here so that the passing check below is shown to log nothing.
    const size_t lines = log.lines.size();
    Zenthar::setState(Zenthar::RUN_STATE_RUNNING);
    EXPECT_TRUE(Zenthar::checkRunning());
    EXPECT_EQ(log.lines.size(), lines);
}

TEST_F(SessionLifecycleTest, EnvironmentQueriesAndNames)
{
    struct Row {
        int32_t environment;
        const char* name;
    };
    const Row rows[] = {{0, "DEV"}, {1, "INTEGRATION"}, {2, "PROD"}, {3, "LOADTEST"}, {4, "STAGE"},
                        {5, "INTEGRATION_EXT"}, {6, "INTEGRATION_EXT_2"}, {7, "INTEGRATION_EXT_3"}};
    for (const Row& row : rows) {
        Zenthar::init(initData(row.environment));
        EXPECT_STREQ(Zenthar::getEnvironmentName(row.environment), row.name);
        // Positions match environment numbers, so entry k answers for environment k. LOADTEST,
        // number 3, has no query in this list; its entry is a fixed false, and with environment 3
        // all eight entries must be false.
        const bool answers[] = {Zenthar::isEnvironmentLocal(),        Zenthar::isEnvironmentIntegration(),
                                Zenthar::isEnvironmentProduction(),   false,
                                Zenthar::isEnvironmentStage(),        Zenthar::isEnvironmentIntegrationExt(),
                                Zenthar::isEnvironmentIntegrationExt2(), Zenthar::isEnvironmentIntegrationExt3()};
        for (int32_t k = 0; k < 8; ++k)
            EXPECT_EQ(answers[k], k == row.environment && k != 3) << row.name << " query " << k;
        EXPECT_TRUE(Zenthar::isEnvironmentConfigured());
        EXPECT_FALSE(Zenthar::isExtendedLimits());
        Zenthar::stop(Zenthar::STOP_FULL);
    }
}

TEST_F(SessionLifecycleTest, EnvironmentsWithoutAServerNeverConnect)
{
    for (int32_t environment : {3, 6, 7}) {
        Zenthar::init(initData(environment));
        // Five updates of one second each would give a connection time to start if one were
        // allowed.
        for (int k = 0; k < 5; ++k)
            Zenthar::update(3, 1.0f);
        EXPECT_EQ(Zenthar::getState(), Zenthar::RUN_STATE_INITIALISED);
        EXPECT_EQ(connectionState(), ServerConnection::STATE_CREATED) << environment;
        Zenthar::stop(Zenthar::STOP_FULL);
    }
    EXPECT_EQ(peer.connectionCount(), 0);
    EXPECT_TRUE(events.empty());
}

TEST_F(SessionLifecycleTest, StopWithoutBit0KeepsTheConnectionAndTheNextInitReconnectsIt)
{
    initAndLogIn(initData());
    ServerConnection* kept = Zenthar::getServerConnection();
    Zenthar::stop(0);
    EXPECT_EQ(Zenthar::getState(), 0);
    EXPECT_EQ(Zenthar::getServerConnection(), kept);
    EXPECT_TRUE(Zenthar::isEnvironmentProduction()); // only a full stop forgets it
    EXPECT_EQ(serviceHandlers.journal.back(), "stopped");

    Zenthar::init(initData());
    // Same pointer as before the stop: init reuses the kept object and puts it in the reconnect
    // state instead of creating a second one.
    EXPECT_EQ(Zenthar::getServerConnection(), kept);
    EXPECT_EQ(connectionState(), ServerConnection::STATE_RECONNECT);
    ASSERT_TRUE(pumpUntil([&] { return connectionState() == ServerConnection::STATE_LOGGED_IN; }));
    EXPECT_EQ(peer.connectionCount(), 2);
    ASSERT_TRUE(script.waitForLogins(2));
    EXPECT_EQ(script.logins()[1].idLow, 1); // the account stored by the first login
    EXPECT_EQ(turnSync.journal, (std::vector<std::string>{"init", "stop", "init"}));
}

TEST_F(SessionLifecycleTest, UpdateFlagsChooseTurnAndConnectionWork)
{
    initAndLogIn(initData());
    Zenthar::update(Zenthar::UPDATE_TURN, 0.1f); // run state 1: no turn update
    EXPECT_EQ(turnSync.updates, 0);

    Zenthar::setState(Zenthar::RUN_STATE_RUNNING);
    turnSync.tick = 40;
    turnSync.sectorStateRequested = true;
    // Drops the login events, so the list below holds just what this one update reports.
    events.clear();
    // Six seconds pass with the turn flag alone. The requested sector state comes out as event 1
    // carrying tick 40, and no keep-alive is counted; the same six seconds with the connection
    // flag send one.
    Zenthar::update(Zenthar::UPDATE_TURN, 6.0f);
    EXPECT_EQ(turnSync.updates, 1);
    EXPECT_EQ(events, (std::vector<SessionEvent>{{1, 40, 0}}));
    EXPECT_EQ(manager().getKeepAlivesSent(), 0); // the connection did not run

    Zenthar::update(Zenthar::UPDATE_CONNECTION, 6.0f);
    EXPECT_EQ(turnSync.updates, 1);
    EXPECT_EQ(manager().getKeepAlivesSent(), 1);
}

} // namespace
