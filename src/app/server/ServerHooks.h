#pragma once

#include <cstdint>
#include <memory>

class RawMessage;

namespace kv {

// The game's side of the session: the hooks it registers (logic tick,
// checksum, raw messages, session events) and where they lead. What the
// hooks reach goes through ServerHookTarget, whose defaults do nothing, so
// the hooks can be installed before the client logic and the screens are.
class ServerHookTarget {
public:
    virtual ~ServerHookTarget() = default;

    // Client state: 0 none, 1 home running, 2 battle running, 3 offline
    // debug, 5-8 login stopped for a reason.
    virtual int32_t clientState() { return 0; }
    virtual void setClientState(int32_t /*state*/) {}

    virtual void tickHome() {}
    virtual void tickBattle() {}
    virtual int32_t homeChecksum() { return 0; }
    virtual int32_t battleChecksum() { return 0; }
    // A received logic state (flags bit 0: live): the bytes read, -1 when
    // it is refused.
    virtual int32_t decodeState(const uint8_t* /*bytes*/, int32_t /*count*/, int32_t /*flags*/) { return -1; }
    // A command the session does not make itself (battle commands), with the
    // tick it was given at: its fail code, 1 when it is not handled.
    virtual int32_t executeCommand(int32_t /*type*/, const uint8_t* /*payload*/, int32_t /*length*/,
                                   int32_t /*issueTick*/, int32_t /*flags*/)
    {
        return 1;
    }

    virtual void onRawMessage(std::unique_ptr<RawMessage> /*message*/) {}
    virtual void connectionLost() {}
    virtual void dropConnection() {}
    virtual void reportEvent(const char* /*name*/) {}
    // style 0 white (2 s), 1 red (5 s).
    virtual void showToast(const char* /*text*/, int32_t /*style*/) {}
    virtual void showAlert(int32_t kind);
};

class ServerHooks {
public:
    // Registers every hook with the session (logic tick, checksum, state
    // decode, commands, raw messages, events); connectionMode 0 is the local
    // server (offline debug mode on a refused connection).
    static void install(ServerHookTarget* target, int32_t connectionMode);
    // Empties every hook.
    static void uninstall();

    // The server data version pair from the login (both -1 until then).
    static int32_t serverDataVersion();
    static int32_t serverDataVersionFirst();
    static int32_t outOfSyncCount();
    // The server's last players-online count; -1 before one came.
    static int32_t playersOnline();
    // Whether data of these versions (major, build, server data version)
    // is the server's: always against the local server (mode 0) and the
    // mode-1 servers, else exactly the client's versions and the login's
    // data version.
    static bool isServerVersion(int32_t major, int32_t build, int32_t dataVersion);

    // Handlers, public for the session's direct use and for tests.
    static void onLogicTick();
    static int32_t getLogicChecksum();
    static void onServerEvent(int32_t kind, int32_t a, int32_t b);
};

}  // namespace kv
