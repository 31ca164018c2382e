/*
 * Runs the Zenthar session inside a test process against a loopback peer, with time, keys and
 * identity under the test's control. The fixture starts the peer, then hands the session pointers
 * to its own members as services and registers callbacks that capture it. A test usually builds
 * its init data, logs in by pumping connection updates, and then reads what the recorders, the log
 * and the event lists have gathered. The session is reached through free functions and its state
 * lives outside the fixture, so teardown has to stop it and detach the members before they are
 * destroyed.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/text/String.h"
#include "protocol/session/FixedDeviceIdentity.h"
#include "protocol/session/MemoryKeyStore.h"
#include "protocol/session/MessageManager.h"
#include "protocol/session/MonotonicClock.h"
#include "protocol/session/ServerConnection.h"
#include "protocol/session/ServiceHandlers.h"
#include "protocol/session/Session.h"
#include "protocol/session/SessionCallbacks.h"
#include "protocol/session/SessionLog.h"
#include "protocol/session/SessionServices.h"
#include "protocol/session/TurnSync.h"
#include "protocol/session/ZentharInitData.h"
#include "protocol/session/ZentharLoginData.h"
#include "protocol/transport/RawMessage.h"
#include "protocol/wire/avatarstream/AvatarStreamEntry.h"
#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/ranking/RankingEntry.h"
#include "protocol/wire/session/SectorHeartbeatMessage.h"
#include "support/TransportTestUtil.h"
#include "server/LoginScript.h"
#include "server/PeerConnection.h"
#include "server/PeerMessages.h"
#include "server/GamePeer.h"

namespace session_test {

// A monotonic clock the test moves by hand.
class ManualClock : public Zenthar::MonotonicClock {
public:
    int64_t nowMilliseconds() override { return now; }
    // Milliseconds, separate from the seconds passed to Zenthar::update: moving one does not move
    // the other. A test simulating a 240 ms frame adds 240 here and also passes 0.24f.
    int64_t now = 1000;
};

// Keeps the text of each line and drops its level, so tests can match on a fragment of a message
// but not on severity.
class RecordingSessionLog : public Zenthar::SessionLog {
public:
    void write(Zenthar::SessionLogLevel, const String& text) override { lines.emplace_back(text.c_str()); }
    bool contains(const std::string& text) const
    {
        for (const std::string& line : lines) {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }
    std::vector<std::string> lines;
};

// Everything the session hands the turn synchronisation, as journal lines.
class RecordingTurnSync : public Zenthar::TurnSync {
public:
    void onSessionInit() override { journal.push_back("init"); }
    void onSessionStop() override { journal.push_back("stop"); }
    int32_t getCurrentTick() override { return tick; }
    bool isSectorStateRequested() override { return sectorStateRequested; }
    void update(float) override { ++updates; }
    void onHeartbeat(SectorHeartbeatMessage& message) override
    {
        journal.push_back("heartbeat " + std::to_string(message.getTurn()));
    }
    void onSectorState(const uint8_t* state, int32_t length) override
    {
        // Copies the bytes, so the recorded state can be read after the caller's buffer is gone.
        sectorStates.emplace_back(state, state + length);
    }
    int32_t addServerCommand(WireCommand command) override
    {
        // A null command is journalled as type 0. The return value is whatever the test has put in
        // commandResult, which lets it play both acceptance and refusal.
        journal.push_back("server command " + std::to_string(command ? command->getType() : 0));
        return commandResult;
    }
    void onBattleCommand(int32_t tick, WireCommand) override { journal.push_back("battle command " + std::to_string(tick)); }
    void onUdpConnectionInfo(UdpConnectionInfoMessage&) override { journal.push_back("udp"); }
    void updateUdp(float) override {}
    void closeUdp() override {}
    // Each message offered is answered with NoChannel and leaves no journal line.
    UdpSend sendOverUdp(QuillonMessage&) override { return UdpSend::NoChannel; }

    std::vector<std::string> journal;
    // Kept apart from the journal, so the order of states relative to the journalled calls is not
    // recorded.
    std::vector<std::vector<uint8_t>> sectorStates;
    // This field, sectorStateRequested and commandResult are answers the test sets; updates is a
    // counter the recorder raises.
    int32_t tick = 0;
    bool sectorStateRequested = false;
    int32_t updates = 0;
    int32_t commandResult = 0;
};

// Writes one journal line per call in call order, so a test can compare a whole sequence. Entry
// contents are dropped apart from the few numbers in the text.
class RecordingServiceHandlers : public Zenthar::ServiceHandlers {
public:
    void onServiceMessage(QuillonMessage& message) override
    {
        journal.push_back("service " + std::to_string(message.getMessageType()));
    }
    void onLoggedIn(const LogicLong& id) override
    {
        // The higher half comes first: higherInt 0 and lowerInt 7 give "logged in 0 7".
        journal.push_back("logged in " + std::to_string(id.higherInt) + " " + std::to_string(id.lowerInt));
    }
    void onSessionStopped() override { journal.push_back("stopped"); }
    void onAllianceStreamCount(int32_t count) override { journal.push_back("clan stream " + std::to_string(count)); }
    void onAllianceStreamEntry(const StreamEntry&) override { journal.push_back("clan entry"); }
    void onRankingListCount(int32_t type, int32_t count, int32_t extra) override
    {
        journal.push_back("ranking " + std::to_string(type) + " " + std::to_string(count) + " " + std::to_string(extra));
    }
    void onRankingEntry(int32_t type, const RankingEntry&) override { journal.push_back("rank " + std::to_string(type)); }
    void onAvatarStreamCount(int32_t entryType, int32_t count) override
    {
        journal.push_back("avatar count " + std::to_string(entryType) + " " + std::to_string(count));
    }
    void onBattleLogEntry(const AvatarStreamEntry&) override { journal.push_back("battle log"); }
    void onAvatarStreamEntry(const AvatarStreamEntry& entry) override
    {
        journal.push_back("avatar entry " + std::to_string(entry.getAvatarStreamEntryType()));
    }
    void onAvatarStreamComplete() override { journal.push_back("avatar complete"); }

    std::vector<std::string> journal;
};

struct SessionEvent {
    int32_t kind;
    int32_t a;
    int32_t b;
    bool operator==(const SessionEvent& other) const { return kind == other.kind && a == other.a && b == other.b; }
};

// Must stay in the namespace of SessionEvent, where googletest finds it by argument-dependent
// lookup and prints readable values when a comparison fails.
inline std::ostream& operator<<(std::ostream& out, const SessionEvent& event)
{
    return out << "(" << event.kind << ", " << event.a << ", " << event.b << ")";
}

// The session against a loopback test peer: recording services and
// callbacks, an in-memory key store and a fixed identity. Updates that wait
// for socket traffic pass dt 0, so no timer moves while waiting.
class SessionFixture : public testing::Test {
protected:
    void SetUp() override
    {
        // Port 0 lets the system pick a free port, which initData reads back. If this assertion
        // fails, googletest skips the test body but still runs TearDown.
        ASSERT_TRUE(peer.start("127.0.0.1", 0));
        Zenthar::SessionServices services;
        services.keyStore = &keyStore;
        services.identity = &identity;
        services.clock = &clock;
        services.log = &log;
        // A virtual call, so a derived fixture can supply its own turn synchronisation. SetUp runs
        // after construction, when the derived members already exist.
        services.turnSync = installedTurnSync();
        services.serviceHandlers = &serviceHandlers;
        Zenthar::setServices(services);
        Zenthar::setSessionEventCallback([this](int32_t kind, int32_t a, int32_t b) { events.push_back({kind, a, b}); });
        Zenthar::setLoginDataCallback(
            [this](int32_t kind, const ZentharLoginData* data, const ZentharLoginRefusal* refusal) {
                // The kind is recorded on every call, while a null data or refusal leaves the last
                // stored value in place. A test should check the kinds before trusting
                // lastLoginData or lastRefusal.
                loginDataKinds.push_back(kind);
                if (data != nullptr)
                    lastLoginData = *data;
                if (refusal != nullptr)
                    lastRefusal = *refusal;
            });
        Zenthar::setClientVersion(11, 2, 33, String("hash"));
    }

    void TearDown() override
    {
        // The stop comes first, while services, callbacks and peer are still in place for whatever
        // it triggers.
        Zenthar::stop(Zenthar::STOP_FULL);
        Zenthar::clearCallbacks();
        Zenthar::setServices(Zenthar::SessionServices());
        Zenthar::setClientVersion(0, 0, 0, String());
        peer.stop();
    }

    ZentharInitData initData(int32_t environment = Zenthar::ENVIRONMENT_PROD)
    {
        // Needs a started peer for its port. The host is under a reserved name that does not
        // resolve, so reaching the peer depends on the override host and port.
        ZentharInitData data;
        data.environment = environment;
        data.host = "game.invalid";
        data.overrideHost = "127.0.0.1";
        data.overridePorts.push_back(String(std::to_string(peer.getPort()).c_str()));
        return data;
    }

    // The turn synchronisation the session runs with (a recording one here).
    virtual Zenthar::TurnSync* installedTurnSync() { return &turnSync; }

    // Dereferences the pointer as it is, so call it only once init has created the connection.
    Zenthar::ServerConnection& connection() { return *Zenthar::getServerConnection(); }
    Zenthar::MessageManager& manager() { return *Zenthar::getMessageManager(); }
    int32_t connectionState() { return connection().getConnectionState(); }

    // Updates with dt 0 until the condition holds (bounded).
    bool pumpUntil(const std::function<bool()>& condition)
    {
        return transport_test::eventually([&] {
            // The update runs before the check, so the condition sees its effect. Only the
            // connection update is requested; tests ask for turn updates themselves.
            Zenthar::update(Zenthar::UPDATE_CONNECTION, 0.0f);
            return condition();
        });
    }
    bool hasEvent(const SessionEvent& event) const
    {
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    int32_t countEvents(const SessionEvent& event) const
    {
        return static_cast<int32_t>(std::count(events.begin(), events.end(), event));
    }
    // Init and wait until the login has been answered with the scripted reply.
    void initAndLogIn(const ZentharInitData& data)
    {
        Zenthar::init(data);
        // A failed assertion returns from this helper only; the calling test carries on unless it
        // checks for a fatal failure.
        ASSERT_TRUE(pumpUntil([&] { return connectionState() == Zenthar::ServerConnection::STATE_LOGGED_IN; }));
    }
    // Writes a frame to the client on the peer's newest connection.
    void peerSends(QuillonMessage& message)
    {
        // With two connections counted, index 1 is taken, so after a reconnect the frame goes to
        // the new link.
        auto link = peer.connection(peer.connectionCount() - 1);
        ASSERT_NE(link, nullptr);
        ASSERT_TRUE(PeerMessages::send(*link, message));
    }

    // Declaration order matters: the peer is built from settings and the script from the peer, and
    // destruction runs in reverse.
    TransportSettings settings;
    GamePeer peer{settings};
    LoginScript script{peer};
    Zenthar::MemoryKeyStore keyStore;
    Zenthar::FixedDeviceIdentity identity;
    ManualClock clock;
    RecordingSessionLog log;
    RecordingTurnSync turnSync;
    RecordingServiceHandlers serviceHandlers;
    // Collected for the whole test; a second init does not clear them.
    std::vector<SessionEvent> events;
    std::vector<int32_t> loginDataKinds;
    ZentharLoginData lastLoginData;
    ZentharLoginRefusal lastRefusal;
};

} // namespace session_test
