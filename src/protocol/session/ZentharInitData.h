#pragma once

#include <cstdint>
#include <vector>

#include "foundation/text/String.h"
#include "protocol/session/ReconnectBackoff.h"
#include "protocol/transport/TransportSettings.h"

// What the game starts the session with. The session keeps a copy for its
// lifetime.
struct ZentharInitData {
    // 0 DEV ... 7 INTEGRATION_EXT_3; 8 not configured.
    int32_t environment = 8;
    // The game server's host (every environment except 0).
    String host;
    // Installs the session's debug HUD and its start-up texts.
    bool debugMessages = false;
    // Environment 0: seconds between two handled received messages.
    float incomingDelay = 0.0f;
    // Not read by the session.
    float outgoingDelay = 0.0f;
    // Erase every stored account found when the connection is created.
    bool forgetStoredAccounts = false;
    // Tests and the main job: when ports are listed, every connect goes to
    // overrideHost on these ports in turn (the account slot still follows the
    // environment or the redirect host); otherwise the environment's host,
    // the fixed port and the fall-back ports apply.
    String overrideHost;
    std::vector<String> overridePorts;
    // The key pieces of the stream ciphers.
    TransportSettings transport;
    // Retries after failed attempts, and the seed of their jitter.
    Zenthar::ReconnectPolicy reconnect;
    uint32_t reconnectSeed = 1;
    // A received frame must be whole this long after it began (0: no limit).
    int32_t frameStallMilliseconds = 30000;
};
