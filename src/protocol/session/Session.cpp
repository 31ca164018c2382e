/*
 * Keeps the session's state in one static record and drives it. init() stores the environment and
 * init data, then creates or reconnects the connection; update() runs the turn step and then the
 * connection step of a frame; stop() ends the turn sync and, when full, drops the connection as
 * well. init() goes only as far as run state 1: state 2, which the turn update, the tick getters
 * and checkRunning() need, arrives through setState().
 */
#include "protocol/session/Session.h"

#include <iterator>
#include <memory>
#include <vector>

#include "foundation/text/String.h"
#include "protocol/session/DebugChannel.h"
#include "protocol/session/MessageManager.h"
#include "protocol/session/ServerConnection.h"
#include "protocol/session/ServiceHandlers.h"
#include "protocol/session/SessionCallbacks.h"
#include "protocol/session/SessionServices.h"
#include "protocol/session/TurnSync.h"
#include "protocol/session/ZentharInitData.h"

namespace Zenthar {

namespace {

struct SessionGlobals {
    int32_t runState = RUN_STATE_NONE;
    int32_t environment = ENVIRONMENT_NOT_CONFIGURED;
    ZentharInitData initData;
    std::unique_ptr<ServerConnection> connection;
    // A full stop from a callback inside the connection's update parks the
    // connection here until that update has returned (a callback may stop,
    // init and stop again, so there can be more than one).
    std::vector<std::unique_ptr<ServerConnection>> retiredConnections;
    // True only while the connection's own update is on the call stack; stop() reads it to choose
    // between parking and deleting.
    bool inConnectionUpdate = false;
    bool turnSyncActive = false;
    int32_t buildVersion = 0;
    int32_t majorVersion = 0;
    int32_t contentVersion = 0;
    String contentHash;
    bool extendedLimits = false;
    int32_t realtimeMode = 1;
};

// The record is built on first use, so callers do not depend on the initialisation order of
// statics in other source files.
SessionGlobals& sessionGlobals()
{
    static SessionGlobals globals;
    return globals;
}

// Indexed by the ENVIRONMENT_ constants 0 to 7, so the order here must follow theirs.
const char* const kEnvironmentNames[] = {
    "DEV", "INTEGRATION", "PROD", "LOADTEST", "STAGE", "INTEGRATION_EXT", "INTEGRATION_EXT_2", "INTEGRATION_EXT_3",
};

} // namespace

void init(const ZentharInitData& data)
{
    SessionGlobals& g = sessionGlobals();
    if (g.runState != RUN_STATE_NONE) {
        logText(SessionLogLevel::Print, String::format("Cannot init, state is: %d", g.runState));
        return;
    }
    // Must be stored before the connection is made below, because the ServerConnection constructor
    // reads the environment and the init record.
    g.environment = data.environment;
    g.initData = data;
    if (data.debugMessages) {
        installDebugHud();
        Debug::queueMessage("Zenthar Inited", -1);
        printEnvironment(g.environment);
    }
    // A connection is still here when the last stop was not a full one; it is reused, stored
    // accounts included, and only asked to reconnect.
    if (g.connection)
        g.connection->requestReconnect();
    else
        g.connection = std::make_unique<ServerConnection>();
    turnSync().onSessionInit();
    g.turnSyncActive = true;
    g.runState = RUN_STATE_INITIALISED;
}

void stop(int32_t flags)
{
    SessionGlobals& g = sessionGlobals();
    clearDebugMessages();
    // The flag pairs each onSessionStop() with an earlier onSessionInit(), so stopping twice in a
    // row tells the turn sync once.
    if (g.turnSyncActive) {
        turnSync().onSessionStop();
        g.turnSyncActive = false;
    }
    if ((flags & STOP_FULL) != 0) {
        // The connection's update is still running further up the stack, so deleting it now would
        // return into a destroyed object. The move leaves the pointer null, which makes the reset
        // below do nothing in that case.
        if (g.inConnectionUpdate)
            g.retiredConnections.push_back(std::move(g.connection));
        g.connection.reset();
        g.environment = ENVIRONMENT_NOT_CONFIGURED;
    } else if (g.connection) {
        serviceHandlers().onSessionStopped();
    }
    g.runState = RUN_STATE_NONE;
}

// Flags 3 runs both parts, turn first. The connection part does not look at the run state, so a
// connection kept by a partial stop is still updated, while the turn part waits for state 2.
void update(int32_t flags, float dt)
{
    SessionGlobals& g = sessionGlobals();
    if (!g.connection)
        return;
    if ((flags & UPDATE_TURN) != 0 && g.runState == RUN_STATE_RUNNING) {
        // Reported before the turn sync updates, so the event carries the tick as it stood at the
        // start of this step.
        if (turnSync().isSectorStateRequested())
            reportSessionEvent(1, turnSync().getCurrentTick(), 0);
        turnSync().update(dt);
    }
    if ((flags & UPDATE_CONNECTION) != 0) {
        g.inConnectionUpdate = true;
        g.connection->update(dt);
        g.inConnectionUpdate = false;
        // The connection's update has returned, so the parked connections can be destroyed here.
        // From this point g.connection may be null or a new object, if a callback stopped or
        // re-initialised the session.
        g.retiredConnections.clear();
        flushDebugMessages();
        serviceHandlers().onFrameUpdate(flags);
    }
}

// Unlike update(), this needs no connection and does not report a requested sector state.
void updateTurn(float dt)
{
    if (sessionGlobals().runState == RUN_STATE_RUNNING)
        turnSync().update(dt);
}

int32_t getState() { return sessionGlobals().runState; }
void setState(int32_t state) { sessionGlobals().runState = state; }

// Outside run state 2 the result is -1, which keeps "not running" apart from a real tick 0.
int32_t getHeartbeatTick()
{
    return sessionGlobals().runState == RUN_STATE_RUNNING ? turnSync().getHeartbeatTick() : -1;
}

int32_t getCurrentTick()
{
    return sessionGlobals().runState == RUN_STATE_RUNNING ? turnSync().getCurrentTick() : -1;
}

const ZentharInitData& getInitData() { return sessionGlobals().initData; }

int32_t getEnvironment() { return sessionGlobals().environment; }

// Safe for any number: 2 gives "PROD", while 8 (not configured) and -1 fall outside the table and
// give "NOT CONFIGURED".
const char* getEnvironmentName(int32_t environment)
{
    if (environment < 0 || environment >= static_cast<int32_t>(std::size(kEnvironmentNames)))
        return "NOT CONFIGURED";
    return kEnvironmentNames[environment];
}

bool isEnvironmentConfigured() { return getEnvironment() != ENVIRONMENT_NOT_CONFIGURED; }
bool isEnvironmentLocal() { return getEnvironment() == ENVIRONMENT_DEV; }
bool isEnvironmentIntegration() { return getEnvironment() == ENVIRONMENT_INTEGRATION; }
bool isEnvironmentProduction() { return getEnvironment() == ENVIRONMENT_PROD; }
bool isEnvironmentStage() { return getEnvironment() == ENVIRONMENT_STAGE; }
bool isEnvironmentIntegrationExt() { return getEnvironment() == ENVIRONMENT_INTEGRATION_EXT; }
bool isEnvironmentIntegrationExt2() { return getEnvironment() == ENVIRONMENT_INTEGRATION_EXT_2; }
bool isEnvironmentIntegrationExt3() { return getEnvironment() == ENVIRONMENT_INTEGRATION_EXT_3; }

// Production keeps the normal limits even if the switch is on.
bool isExtendedLimits()
{
    return sessionGlobals().extendedLimits && getEnvironment() != ENVIRONMENT_PROD;
}

void setClientVersion(int32_t build, int32_t major, int32_t content, const String& contentHash)
{
    SessionGlobals& g = sessionGlobals();
    g.buildVersion = build;
    g.majorVersion = major;
    g.contentVersion = content;
    g.contentHash = contentHash;
}

int32_t getBuildVersion() { return sessionGlobals().buildVersion; }
int32_t getMajorVersion() { return sessionGlobals().majorVersion; }
int32_t getContentVersion() { return sessionGlobals().contentVersion; }
const String& getContentHash() { return sessionGlobals().contentHash; }

bool checkRunning(const char* refusalText)
{
    if (getState() == RUN_STATE_RUNNING)
        return true;
    logText(SessionLogLevel::Print, String(refusalText != nullptr ? refusalText : "ERROR: Not running"));
    return false;
}

int32_t getRealtimeMode() { return sessionGlobals().realtimeMode; }
void setRealtimeMode(int32_t mode) { sessionGlobals().realtimeMode = mode; }

ServerConnection* getServerConnection() { return sessionGlobals().connection.get(); }

// The manager belongs to the connection, so the pointer must not be kept across a full stop.
MessageManager* getMessageManager()
{
    ServerConnection* connection = getServerConnection();
    return connection != nullptr ? connection->getMessageManager() : nullptr;
}

} // namespace Zenthar
