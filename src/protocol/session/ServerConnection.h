#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "foundation/text/String.h"
#include "protocol/session/ReconnectBackoff.h"

class LoginFailedMessage;
class LoginOkMessage;
class Messaging;
class RawMessage;

namespace Zenthar {

class KeyStore;
class MessageManager;

// One environment's stored account: id words and pass token.
struct StoredAccount {
    bool present = false;
    int32_t idHigh = 0;
    int32_t idLow = 0;
    String passToken;
};

// The session's connection to the game server: owns the transport and the
// message manager, keeps each environment's stored account, and runs the
// connect / login / receive state machine once per frame.
class ServerConnection {
public:
    enum ConnectionState : int32_t {
        STATE_CREATED = 0,
        STATE_CONNECTING = 1,
        STATE_LOGIN_SENT = 2,
        STATE_LOGIN_REFUSED = 3,
        STATE_LOGGED_IN = 6,
        STATE_CLOSED = 7,
        STATE_RECONNECT = 8,
    };
    static constexpr int32_t ACCOUNT_SLOT_COUNT = 8;
    // The stored account of the production environment.
    static constexpr int32_t PROD_ACCOUNT_SLOT = 1;
    static constexpr float LOGIN_TIMEOUT_SECONDS = 30.0f;
    // A redirect host longer than this, or not a plain host name, is refused.
    static constexpr int32_t MAX_REDIRECT_HOST_LENGTH = 127;

    // Reads the environment and the init record of the session.
    ServerConnection();
    ~ServerConnection();

    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    void update(float dt);

    // The environment's host and slot on the fixed port; nothing for the
    // environments that start no connection.
    void connect();
    void connectTo(int32_t slot, const String& host, const String& port);
    // The slot follows the start of the host name.
    void connectToEnvironment(const String& host, const String& port);
    void disconnect();
    void requestReconnect();
    // Waits for a login reply again on the transport as it stands, with no
    // new attempt and the back-off and any redirect forgotten: a harness
    // feeds many replies through one connection, not a round trip each.
    void awaitLoginReply();

    void storeAccount(int32_t slot, const String& passToken, int32_t idHigh, int32_t idLow);
    // An account's record as storeAccount writes it, into any key store.
    static void writeAccountKeys(KeyStore& store, int32_t slot, const String& passToken, int32_t idHigh,
                                 int32_t idLow);
    void clearAccount(int32_t slot);
    // Slot 0 for an index outside 0..7.
    const StoredAccount& getAccountSlot(int32_t index) const;
    int32_t getAccountSlotIndex() const { return m_accountSlotIndex; }

    int32_t getConnectionState() const { return m_connectionState; }
    bool isLoggedIn() const { return m_connectionState == STATE_LOGGED_IN; }
    Messaging* getMessaging() { return m_messaging.get(); }
    MessageManager* getMessageManager() { return m_messageManager.get(); }
    // The host name of the last connect (the redirect host after a redirect).
    const String& getHost() const { return m_host; }
    void setLanguage(int32_t language) { m_language = language; }
    int32_t getLanguage() const { return m_language; }
    void setLoginCountry(const String& country) { m_loginCountry = country; }
    const String& getLoginCountry() const { return m_loginCountry; }

    int32_t getReceivedBytesTotal() const { return m_receivedBytesTotal; }
    int32_t getLastMessageSize() const { return m_lastMessageSize; }
    // Read and reset by the hub's statistics.
    int32_t takeReceivedBytesSinceReset();

    // The two login replies (from the message manager's dispatch).
    void onLoginOk(LoginOkMessage& message);
    void onLoginFailed(LoginFailedMessage& message);
    // A login reply that did not decode (from the message manager).
    void onUndecodableLoginReply(int32_t type);

    // Failed attempts in a row so far, and the session clock's time of the
    // next automatic reconnect while the state is 8.
    int32_t getFailedAttempts() const { return m_backoff.getFailures(); }
    int64_t getReconnectAt() const { return m_reconnectAt; }

    // Language code for a preferred-language tag ("pt-BR" gives "PT").
    static String getDeviceLanguageCode(const String& preferredLanguage);
    static int32_t getSlotForHost(const String& host);
    static const char* getSlotSuffix(int32_t slot);
    // Letters, digits, '-' and '.', 1..MAX_REDIRECT_HOST_LENGTH bytes.
    static bool isPlainHostName(const String& host);

private:
    void loadStoredAccounts();
    void installEncrypters();
    void sendLogin();
    void closeWithEvent(int32_t code);
    // An attempt failed before its login was answered: reconnect after the
    // back-off, or, past the bounded number of attempts, close with event
    // (2, 3). tellGame reports (2, 3) for this attempt too.
    void failAttempt(const char* why, bool tellGame);
    // Connects to the pending redirect host, or as connect() does.
    void reconnectNow();
    void receiveMessages(float dt);
    bool isAnswered() const;
    // False once a full stop from a callback has retired this connection.
    bool isCurrent() const;

    int32_t m_connectionState;
    std::unique_ptr<Messaging> m_messaging;
    std::unique_ptr<MessageManager> m_messageManager;
    float m_loginWait;
    int32_t m_accountSlotIndex;
    StoredAccount m_accounts[ACCOUNT_SLOT_COUNT];
    String m_host;
    String m_loginCountry;
    // Sent as the login's two last-but-two texts; nothing sets them.
    String m_firstText;
    String m_secondText;
    std::deque<std::unique_ptr<RawMessage>> m_delayedMessages;
    float m_delayTimer;
    int32_t m_receivedBytesTotal;
    int32_t m_lastMessageSize;
    int32_t m_receivedBytesSinceReset;
    int32_t m_language;
    ReconnectBackoff m_backoff;
    int64_t m_reconnectAt;
    bool m_redirectPending;
    String m_redirectHost;
};

// The language code for the device's preferred language.
String getDeviceLanguageCode();

} // namespace Zenthar
