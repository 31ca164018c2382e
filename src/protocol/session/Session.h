#pragma once

#include <cstdint>

class String;
struct ZentharInitData;

// The session layer: the server connection with its login, the dispatch of
// received messages, and the game's callbacks. Main thread only.
namespace Zenthar {

class MessageManager;
class ServerConnection;

constexpr int32_t RUN_STATE_NONE = 0;
constexpr int32_t RUN_STATE_INITIALISED = 1;
constexpr int32_t RUN_STATE_RUNNING = 2;

constexpr int32_t ENVIRONMENT_DEV = 0;
constexpr int32_t ENVIRONMENT_INTEGRATION = 1;
constexpr int32_t ENVIRONMENT_PROD = 2;
constexpr int32_t ENVIRONMENT_LOADTEST = 3;
constexpr int32_t ENVIRONMENT_STAGE = 4;
constexpr int32_t ENVIRONMENT_INTEGRATION_EXT = 5;
constexpr int32_t ENVIRONMENT_INTEGRATION_EXT_2 = 6;
constexpr int32_t ENVIRONMENT_INTEGRATION_EXT_3 = 7;
constexpr int32_t ENVIRONMENT_NOT_CONFIGURED = 8;

constexpr int32_t UPDATE_TURN = 1;       // update flag bit 0
constexpr int32_t UPDATE_CONNECTION = 2; // update flag bit 1
constexpr int32_t STOP_FULL = 1;         // stop flag bit 0

// Refused (with a report) unless the run state is 0. The connection opens on
// the next update.
void init(const ZentharInitData& data);
// Bit 0: full shutdown (connection deleted, environment back to 8);
// otherwise the connection stays and the next init reconnects it.
void stop(int32_t flags);
// Bit 0: turn update (run state 2); bit 1: connection, dispatch, debug flush.
void update(int32_t flags, float dt);
// The turn update alone, as the game calls it with the time spent in the
// background (the home catches up); nothing unless running.
void updateTurn(float dt);

int32_t getState();
void setState(int32_t state);
// The logic tick in run state 2, else -1.
int32_t getCurrentTick();
// In a running battle, the server's tick at its last heartbeat (0 before the
// first); -1 otherwise.
int32_t getHeartbeatTick();
const ZentharInitData& getInitData();
// At most this many battle ticks a turn update (0: as many as its time
// holds), the time beyond dropped: a battle that must follow the caller's
// frames tick for tick (a scripted run's).
void setBattleTicksPerUpdate(int32_t ticks);

int32_t getEnvironment();
const char* getEnvironmentName(int32_t environment);
bool isEnvironmentConfigured();
bool isEnvironmentLocal();
bool isEnvironmentIntegration();
bool isEnvironmentProduction();
bool isEnvironmentStage();
bool isEnvironmentIntegrationExt();
bool isEnvironmentIntegrationExt2();
bool isEnvironmentIntegrationExt3();
// Nothing sets the switch: the normal limits apply.
bool isExtendedLimits();

void setClientVersion(int32_t build, int32_t major, int32_t content, const String& contentHash);
int32_t getBuildVersion();
int32_t getMajorVersion();
int32_t getContentVersion();
const String& getContentHash();

// The run guard of every client-service request: true in run state 2, else
// reports the refusal text ("ERROR: Not running" when null) and returns false.
bool checkRunning(const char* refusalText = nullptr);

// The session's realtime mode: 1 home, 2 battle, 0 neither, 4 offline play.
int32_t getRealtimeMode();
void setRealtimeMode(int32_t mode);

// Null before init and after a full stop.
ServerConnection* getServerConnection();
MessageManager* getMessageManager();

} // namespace Zenthar
