#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"

class LogicMessageFactory;
class Messaging;
class QuillonMessage;
class RawMessage;
class SectorStateMessage;

namespace Zenthar {

class ServerConnection;

// Turns received messages into actions: the login replies, the keep-alive
// and its round trip, the session's own notices, the turn and battle
// messages (to the turn synchronisation), and the feature messages (to the
// client services). Also the session's send helpers.
class MessageManager {
public:
    static constexpr float KEEP_ALIVE_INTERVAL_SECONDS = 5.0f;
    // Realtime modes.
    static constexpr int32_t REALTIME_NONE = 0;
    static constexpr int32_t REALTIME_HOME = 1;
    static constexpr int32_t REALTIME_BATTLE = 2;
    static constexpr int32_t REALTIME_OFFLINE = 4;

    MessageManager(ServerConnection* connection, Messaging* messaging);
    ~MessageManager();

    MessageManager(const MessageManager&) = delete;
    MessageManager& operator=(const MessageManager&) = delete;

    // The receive path: decodes with the connection's factory and
    // dispatches; a type the factory does not make goes to the raw-message
    // callback.
    void receiveRawMessage(std::unique_ptr<RawMessage> raw);
    // True when the caller may delete the message (false: the manager kept it).
    bool handleMessage(QuillonMessage* message);
    // Once the login has been answered.
    void update(float dt);

    // Takes the message; true when the transport queued it.
    bool sendRawMessage(RawMessage* raw);
    // Over the UDP channel when one is open, else encoded over TCP. Takes the message.
    bool sendMessage(QuillonMessage* message);
    void sendKeepAlive();

    void setAccountId(int32_t high, int32_t low);
    const LogicLong& getAccountId() const { return m_accountId; }
    const String& getAccountIdText() const { return m_accountIdText; }

    float getRoundTripTime() const { return static_cast<float>(m_roundTripMillis) / 1000.0f; }
    // Milliseconds since the last keep-alive reply (0 before any keep-alive).
    int32_t getKeepAliveAge();
    void resetKeepAlive();
    void clearKeepAliveCounters();
    int32_t getKeepAlivesSent() const { return m_keepAlivesSent; }
    int32_t getKeepAliveReplies() const { return m_keepAliveReplies; }

    void setSectorStateDelay(float seconds) { m_sectorStateDelay = seconds; }
    bool hasHeldSectorState() const { return m_heldSectorState != nullptr; }
    int32_t getRealtimeMode() const;
    void setRealtimeMode(int32_t mode);
    // The game's own factory (not owned), for the UDP channel's chain.
    void setGameMessageFactory(LogicMessageFactory* factory) { m_gameMessageFactory = factory; }
    LogicMessageFactory* getGameMessageFactory() const { return m_gameMessageFactory; }

private:
    bool dispatch(QuillonMessage* message);
    void onKeepAliveReply();
    void onPing(int32_t milliseconds);
    void onSectorState(SectorStateMessage& message);
    bool dispatchServiceLists(QuillonMessage* message);
    void handleAvatarStream(QuillonMessage* message);
    void handleAvatarStreamEntry(QuillonMessage* message);

    ServerConnection* m_connection;
    Messaging* m_messaging;
    float m_keepAliveTimer;
    LogicLong m_accountId;
    String m_accountIdText;
    // Monotonic milliseconds; a keep-alive's age and round trip never depend
    // on the logic clock.
    bool m_keepAliveOut;
    int64_t m_lastKeepAliveSent;
    int64_t m_lastKeepAliveReply;
    int64_t m_roundTripMillis;
    // When the clock last started a keep-alive interval: frames that come
    // slowly (their dt capped) must not starve the keep-alives the lag
    // monitor times by the clock.
    int64_t m_keepAliveIntervalStart;
    int32_t m_keepAlivesSent;
    int32_t m_keepAliveReplies;
    LogicMessageFactory* m_gameMessageFactory;
    std::unique_ptr<SectorStateMessage> m_heldSectorState;
    float m_sectorStateDelay;
};

// Encodes the message into a new raw message (the caller owns it), or null
// when the message refuses to encode. The message stays with the caller.
RawMessage* makeRawMessage(QuillonMessage& message);
// The logged-in account (high word first); -1/-1 as one value before any login.
int64_t getAccountId();
// The message types the dispatch hands whole to the client services.
std::span<const int32_t> serviceMessageTypes();
// The receive path of the session's connection (frees the raw message
// when there is no connection).
void handleRawMessage(RawMessage* raw);

} // namespace Zenthar
