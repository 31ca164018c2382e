/*
 * Runs the connection to the server as a state machine that update advances once per call:
 * connect, send the login, wait for its answer, then pass messages on until the link ends.
 * Received messages go to the message manager, and the login replies come back here to change the
 * state. Failures before the login is answered go through failAttempt, which schedules a retry or
 * gives up; losses after it close the connection and tell the game. One account is kept per
 * environment slot, in memory and in the key store, and the slot chosen when connecting decides
 * which account logs in.
 */
#include "protocol/session/ServerConnection.h"

#include <utility>

#include "foundation/text/LogicStringUtil.h"
#include "foundation/util/LogicLong.h"
#include "protocol/session/DeviceIdentity.h"
#include "protocol/session/KeyStore.h"
#include "protocol/session/MessageManager.h"
#include "protocol/session/ServiceHandlers.h"
#include "protocol/session/Session.h"
#include "protocol/session/SessionCallbacks.h"
#include "protocol/session/SessionServices.h"
#include "protocol/session/ZentharInitData.h"
#include "protocol/session/ZentharLoginData.h"
#include "protocol/transport/Messaging.h"
#include "protocol/transport/RC4Encrypter.h"
#include "protocol/transport/RawMessage.h"
#include "protocol/wire/factory/LogicZentharMessageFactory.h"
#include "protocol/wire/session/LoginFailedMessage.h"
#include "protocol/wire/session/LoginMessage.h"
#include "protocol/wire/session/LoginOkMessage.h"

namespace Zenthar {

namespace {

constexpr int32_t kConnectionQueueCapacity = 80;
constexpr const char* kServerPort = "9339";
constexpr const char* kFallbackPorts[] = {"1863", "3724", "30000", "843"};

// The position is the slot number and the suffix is part of the stored key, so reordering or
// renaming entries would detach accounts already saved on devices.
constexpr const char* kAccountSlotSuffixes[ServerConnection::ACCOUNT_SLOT_COUNT] = {
    "_STAGE27", "_PROD", "_INTEGRATION4", "_CONTENT_STAGE", "_DEV",
    "_INTEGRATION_EXT_2", "_INTEGRATION_EXT_3", "_INTEGRATION_EXT_4",
};

// Redirect host prefixes, tested in this order (longer names first where
// one starts with another).
struct RedirectSlotRule {
    const char* prefix;
    int32_t slot;
};
constexpr RedirectSlotRule kRedirectSlotRules[] = {
    {"stage", 0},          {"content-stage", 3},   {"integration-ext-3", 7}, {"integration-ext-2", 6},
    {"integration-ext", 5}, {"integration", 2},
};
// The slot for a host that matches no prefix, and for a slot number out of range.
constexpr int32_t kRedirectDefaultSlot = 4;

// Indexes the suffix table without a check, so callers must pass a slot from 0 to
// ACCOUNT_SLOT_COUNT - 1.
String accountKey(const char* prefix, int32_t slot)
{
    return String(prefix, String(kAccountSlotSuffixes[slot]));
}

std::unique_ptr<String> ownedText(const String& text)
{
    return std::make_unique<String>(text);
}

String textOrEmpty(const String* text)
{
    return text != nullptr ? *text : String();
}

// Unlike textOrEmpty, keeps a missing text distinct from an empty one.
std::optional<String> optionalText(const String* text)
{
    return text != nullptr ? std::optional<String>(*text) : std::nullopt;
}

// Login refusal codes that only tell the game: code -> connection event value.
int32_t loginRefusalEventOf(int32_t code)
{
    switch (code) {
    case 10: return 8;
    case 11: return 9;
    case 12: return 14;
    case 13: return 10;
    case 16: return 7;
    case 17: return 11;
    case 18: return 12;
    default: return 13;
    }
}

bool languageIsAny(const String& upper, std::initializer_list<const char*> texts)
{
    for (const char* text : texts) {
        if (upper.equalsIgnoreCase(text))
            return true;
    }
    return false;
}

// The prefixes are written in upper case because the text they are compared with has been
// upper-cased.
bool languageStartsWithAny(const String& upper, std::initializer_list<const char*> prefixes)
{
    for (const char* prefix : prefixes) {
        if (upper.startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace

// Opens no connection: the state starts as created, and the first update connects. The transport
// is built before the manager, which receives a bare pointer to it.
ServerConnection::ServerConnection()
    : m_connectionState(STATE_CREATED)
    , m_messaging(std::make_unique<Messaging>(kConnectionQueueCapacity))
    , m_loginWait(0.0f)
    , m_accountSlotIndex(0)
    , m_delayTimer(0.0f)
    , m_receivedBytesTotal(0)
    , m_lastMessageSize(0)
    , m_receivedBytesSinceReset(0)
    , m_language(0)
    , m_backoff(getInitData().reconnect, getInitData().reconnectSeed)
    , m_reconnectAt(0)
    , m_redirectPending(false)
{
    m_messaging->setMessageFactory(new LogicZentharMessageFactory(false, nullptr));
    const ZentharInitData& data = getInitData();
    m_messaging->setFrameStallTimeout(data.frameStallMilliseconds);
    // Override ports replace the whole list, fallbacks included. Without them, the development
    // environment gets the standard port alone, and the others get four more to fall back on.
    if (!data.overridePorts.empty()) {
        for (const String& port : data.overridePorts)
            m_messaging->addPort(port);
    } else {
        m_messaging->addPort(String(kServerPort));
        if (getEnvironment() != ENVIRONMENT_DEV) {
            for (const char* port : kFallbackPorts)
                m_messaging->addPort(String(port));
        }
    }
    m_messageManager = std::make_unique<MessageManager>(this, m_messaging.get());
    loadStoredAccounts();
}

ServerConnection::~ServerConnection()
{
    // The manager goes first: it holds a pointer to the transport.
    m_messageManager.reset();
    m_messaging.reset();
    m_delayedMessages.clear();
}

// Fills the in-memory slots from the key store. A slot counts as present only when its token and
// both halves of its id are there.
void ServerConnection::loadStoredAccounts()
{
    KeyStore& store = keyStore();
    for (int32_t slot = 0; slot < ACCOUNT_SLOT_COUNT; ++slot) {
        // A record cut short (the process killed between its items) is no
        // account: the server makes a new one, stored whole over it.
        if (store.has(accountKey("Pass", slot)) && store.has(accountKey("High", slot)) &&
            store.has(accountKey("Low", slot))) {
            StoredAccount& account = m_accounts[slot];
            account.present = true;
            account.passToken = store.get(accountKey("Pass", slot));
            account.idHigh = LogicStringUtil::convertToInt(store.get(accountKey("High", slot)));
            account.idLow = LogicStringUtil::convertToInt(store.get(accountKey("Low", slot)));
            // The account was just loaded, so clearing it here empties both the slot in memory and
            // its three stored keys.
            if (getInitData().forgetStoredAccounts)
                clearAccount(slot);
        }
    }
}

// Updates memory and the key store together, so a reconnect in this run and a later start both log
// in with the same account. A slot out of range is ignored.
void ServerConnection::storeAccount(int32_t slot, const String& passToken, int32_t idHigh, int32_t idLow)
{
    if (slot < 0 || slot >= ACCOUNT_SLOT_COUNT)
        return;
    StoredAccount& account = m_accounts[slot];
    account.present = true;
    account.passToken = passToken;
    account.idHigh = idHigh;
    account.idLow = idLow;
    writeAccountKeys(keyStore(), slot, passToken, idHigh, idLow);
}

void ServerConnection::writeAccountKeys(KeyStore& store, int32_t slot, const String& passToken, int32_t idHigh,
                                        int32_t idLow)
{
    if (slot < 0 || slot >= ACCOUNT_SLOT_COUNT)
        return;
    // The pass token goes last: it marks the record whole.
    store.remove(accountKey("Pass", slot));
    store.store(accountKey("High", slot), String::valueOf(idHigh));
    store.store(accountKey("Low", slot), String::valueOf(idLow));
    store.store(accountKey("Pass", slot), passToken);
}

void ServerConnection::clearAccount(int32_t slot)
{
    if (slot < 0 || slot >= ACCOUNT_SLOT_COUNT)
        return;
    m_accounts[slot] = StoredAccount();
    KeyStore& store = keyStore();
    // The token is removed first, so a removal cut short leaves a record that loadStoredAccounts
    // skips.
    store.remove(accountKey("Pass", slot));
    store.remove(accountKey("High", slot));
    store.remove(accountKey("Low", slot));
}

// An index out of range answers slot 0 rather than failing.
const StoredAccount& ServerConnection::getAccountSlot(int32_t index) const
{
    return m_accounts[index >= 0 && index < ACCOUNT_SLOT_COUNT ? index : 0];
}

// Reads and zeroes the counter in one step, so each byte is reported once; the running total is
// not touched.
int32_t ServerConnection::takeReceivedBytesSinceReset()
{
    return std::exchange(m_receivedBytesSinceReset, 0);
}

// RC4 state advances with the bytes it processes, so every attempt needs new encrypters in their
// initial state. Keeping the old ones across a reconnect would put the key stream out of step with
// the server.
void ServerConnection::installEncrypters()
{
    const TransportSettings& settings = getInitData().transport;
    m_messaging->setEncrypters(new RC4Encrypter(settings.getNetworkKey(), settings.getConnectionNonce()),
                               new RC4Encrypter(settings.getNetworkKey(), settings.getConnectionNonce()), nullptr);
}

// Picks the account slot and host from the environment. An environment not listed starts nothing
// and leaves the state as it was.
void ServerConnection::connect()
{
    const ZentharInitData& data = getInitData();
    switch (getEnvironment()) {
    case ENVIRONMENT_DEV:
        connectTo(4, String("localhost"), String(kServerPort));
        break;
    case ENVIRONMENT_INTEGRATION:
        connectTo(2, data.host, String(kServerPort));
        break;
    case ENVIRONMENT_INTEGRATION_EXT:
        connectTo(5, data.host, String(kServerPort));
        break;
    case ENVIRONMENT_STAGE:
        connectTo(0, data.host, String(kServerPort));
        break;
    case ENVIRONMENT_PROD:
        connectTo(PROD_ACCOUNT_SLOT, data.host, String(kServerPort));
        break;
    default:
        break;
    }
}

// Starts one attempt; the login itself waits until update sees the transport connected. The
// encrypters must be in place before any bytes travel.
void ServerConnection::connectTo(int32_t slot, const String& host, const String& port)
{
    installEncrypters();
    m_connectionState = STATE_CONNECTING;
    const ZentharInitData& data = getInitData();
    // An override changes only where the transport connects. The host remembered and the account
    // slot still follow the arguments, so the same account is used with or without it.
    if (!data.overridePorts.empty())
        m_messaging->connect(data.overrideHost.isEmpty() ? host : data.overrideHost, data.overridePorts[0]);
    else
        m_messaging->connect(host, port);
    m_host = host;
    m_accountSlotIndex = slot >= 0 && slot < ACCOUNT_SLOT_COUNT ? slot : kRedirectDefaultSlot;
}

// The first matching rule wins: a host starting with "integration-ext-3" gives 7 and never reaches
// the shorter "integration" rule, which would give 2. A host matching nothing gives 4.
int32_t ServerConnection::getSlotForHost(const String& host)
{
    for (const RedirectSlotRule& rule : kRedirectSlotRules) {
        if (host.startsWith(rule.prefix))
            return rule.slot;
    }
    return kRedirectDefaultSlot;
}

const char* ServerConnection::getSlotSuffix(int32_t slot)
{
    return slot >= 0 && slot < ACCOUNT_SLOT_COUNT ? kAccountSlotSuffixes[slot] : "";
}

// Accepts only ASCII letters, digits, dashes and dots, so a port, a path, a space or a non-ASCII
// byte in the text makes it fail. An empty or overlong name fails too, as does one that starts
// with a dash or a dot.
bool ServerConnection::isPlainHostName(const String& host)
{
    const int32_t length = host.getByteLength();
    if (length < 1 || length > MAX_REDIRECT_HOST_LENGTH)
        return false;
    const char* bytes = host.c_str();
    for (int32_t k = 0; k < length; ++k) {
        const char c = bytes[k];
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.';
        if (!plain)
            return false;
    }
    return bytes[0] != '-' && bytes[0] != '.';
}

void ServerConnection::connectToEnvironment(const String& host, const String& port)
{
    connectTo(getSlotForHost(host), host, port);
}

// Leaves the state closed. A caller that wants to go on must set another state afterwards, as
// reconnectNow does through connectTo.
void ServerConnection::disconnect()
{
    m_connectionState = STATE_CLOSED;
    m_messaging->disconnect();
    m_messageManager->clearKeepAliveCounters();
}

void ServerConnection::requestReconnect()
{
    // The game's own reconnect goes where the environment says, still no
    // sooner than a back-off under way allows.
    m_redirectPending = false;
    // The scheduled time is left alone: when it is 0 or already past, the next update reconnects,
    // otherwise it waits out the rest.
    m_connectionState = STATE_RECONNECT;
}

// Moves straight to waiting for a login answer, without connecting or sending a login here. Any
// pending redirect and back-off are dropped, and the wait for the reply counts from zero.
void ServerConnection::awaitLoginReply()
{
    m_redirectPending = false;
    m_redirectHost = String();
    m_backoff.reset();
    m_reconnectAt = 0;
    m_connectionState = STATE_LOGIN_SENT;
    m_loginWait = 0.0f;
}

void ServerConnection::reconnectNow()
{
    disconnect();
    if (m_redirectPending) {
        // A redirect is used for one attempt. If that attempt fails, the next one goes back to the
        // environment's host unless the server redirects again.
        m_redirectPending = false;
        connectToEnvironment(m_redirectHost, String(kServerPort));
    } else {
        connect();
    }
}

// The common end of an attempt that did not reach a login. With maxAttempts 8, failures 1 to 8
// each schedule a retry and the ninth gives up, which is why the log adds one. Giving up reports
// event 3 even when tellGame is false, since no further attempt will follow.
void ServerConnection::failAttempt(const char* why, bool tellGame)
{
    if (!m_backoff.recordFailure()) {
        logText(SessionLogLevel::Warning,
                String::format("Connection attempt failed (%s); giving up after %d attempts", why,
                               getInitData().reconnect.maxAttempts + 1));
        m_redirectPending = false;
        closeWithEvent(3);
        return;
    }
    const int32_t delay = m_backoff.nextDelayMilliseconds();
    logText(SessionLogLevel::Warning,
            String::format("Connection attempt failed (%s); reconnecting in %d ms", why, delay));
    // Closes the transport directly rather than through disconnect, because the state to end in is
    // reconnect, not closed.
    m_messaging->disconnect();
    m_messageManager->clearKeepAliveCounters();
    m_connectionState = STATE_RECONNECT;
    // The first failure in a row has a delay of 0, so the next update may reconnect at once.
    m_reconnectAt = nowMilliseconds() + delay;
    if (tellGame)
        reportSessionEvent(2, 3, 0);
}

// Counts as a failed attempt only while the login is unanswered; in any other state the reply is
// ignored.
void ServerConnection::onUndecodableLoginReply(int32_t type)
{
    if (m_connectionState != STATE_LOGIN_SENT)
        return;
    failAttempt(type == LoginOkMessage::MESSAGE_TYPE ? "login accepted in a reply that does not decode"
                                                     : "login refused in a reply that does not decode",
                true);
}

void ServerConnection::closeWithEvent(int32_t code)
{
    // Closes before reporting, so when the game asks for a reconnect from inside the event, the
    // closed state does not overwrite its request.
    disconnect();
    reportSessionEvent(2, code, 0);
}

// True from the moment the login is sent, not just once it is answered: these are the states in
// which received messages are handled. Connecting, reconnecting and closed are left out, so a
// change to one of them stops the receive loops.
bool ServerConnection::isAnswered() const
{
    return m_connectionState == STATE_LOGIN_SENT || m_connectionState == STATE_LOGIN_REFUSED ||
           m_connectionState == STATE_LOGGED_IN;
}

// A callback may stop the session or put another connection in place. The loops that run callbacks
// check this before they handle more.
bool ServerConnection::isCurrent() const
{
    return getServerConnection() == this;
}

// The created, reconnect and closed states are settled first, since they have no live transport to
// look at. After that the transport's condition decides, and messages are read only once the login
// has gone out.
void ServerConnection::update(float dt)
{
    switch (m_connectionState) {
    case STATE_CREATED:
        connect();
        return;
    case STATE_RECONNECT:
        if (nowMilliseconds() >= m_reconnectAt)
            reconnectNow();
        return;
    case STATE_CLOSED:
        m_messageManager->clearKeepAliveCounters();
        reportSessionEvent(2, 3, 0);
        return;
    default:
        break;
    }
    if (!m_messaging->isConnected()) {
        if (m_messaging->allPortsFailed()) {
            closeWithEvent(2);
            return;
        }
        // Not connected is normal while an attempt is under way; only a transport that reports the
        // connection lost ends it.
        if (m_connectionState == STATE_CONNECTING && !m_messaging->connectionLost())
            return; // still connecting
        const char* reason = Messaging::describeCloseReason(m_messaging->getCloseReason());
        if (m_connectionState == STATE_CONNECTING || m_connectionState == STATE_LOGIN_SENT) {
            // Accepted and closed again before the login was answered.
            failAttempt(reason, true);
            return;
        }
        // Here the login had been accepted or refused, so this is a lost connection and not a
        // failed attempt: no back-off runs, and the game is told at once.
        logText(SessionLogLevel::Warning, String::format("Connection lost (%s)", reason));
        closeWithEvent(3);
        return;
    }
    if (m_connectionState == STATE_CONNECTING) {
        // The transport has just connected. The state changes before the login goes out, and
        // replies are read from the next update on.
        m_connectionState = STATE_LOGIN_SENT;
        m_loginWait = 0.0f;
        sendLogin();
        return;
    }
    receiveMessages(dt);
    if (!isAnswered() || !isCurrent())
        return; // a reconnect started, or the session stopped inside a callback
    // Past this point the login is answered, accepted or refused, and the manager's own update
    // takes over.
    if (m_connectionState != STATE_LOGIN_SENT) {
        m_loginWait = 0.0f;
        m_messageManager->update(dt);
        return;
    }
    const float before = m_loginWait;
    m_loginWait += dt;
    // Comparing the wait before and after this frame reports the timeout once, on the frame that
    // crosses the limit. The connection stays open, so a later reply is still handled.
    if (before <= LOGIN_TIMEOUT_SECONDS && m_loginWait > LOGIN_TIMEOUT_SECONDS) {
        logText(SessionLogLevel::Warning,
                String::format("Server didn't reply to to the LoginMessage in %d seconds!",
                               static_cast<int32_t>(LOGIN_TIMEOUT_SECONDS)));
        reportSessionEvent(2, 4, 0);
    }
}

// Drains the transport, handling each message at once or, in the development environment, queueing
// it to imitate a slow link. The conditions are checked again for each message because handling
// one may disconnect, reconnect or stop the session.
void ServerConnection::receiveMessages(float dt)
{
    const bool delayed = getEnvironment() == ENVIRONMENT_DEV;
    while (isAnswered() && isCurrent()) {
        RawMessage* raw = m_messaging->nextMessage();
        if (raw == nullptr)
            break;
        // Sizes are counted as messages leave the transport, before any decoding or delay. Empty
        // messages do not replace the last size.
        const int32_t length = raw->getLength();
        m_receivedBytesTotal += length;
        m_receivedBytesSinceReset += length;
        if (length > 0)
            m_lastMessageSize = length;
        if (delayed)
            m_delayedMessages.emplace_back(raw);
        else
            m_messageManager->receiveRawMessage(std::unique_ptr<RawMessage>(raw));
    }
    if (delayed && !m_delayedMessages.empty() && isAnswered() && isCurrent()) {
        m_delayTimer -= dt;
        // No delay set: every message waiting is handled now. One a frame
        // let a burst (the login's stream, the inbox) queue the keep-alive
        // replies behind it for as many frames.
        while (m_delayTimer <= 0.0f && !m_delayedMessages.empty() && isAnswered() && isCurrent()) {
            std::unique_ptr<RawMessage> first = std::move(m_delayedMessages.front());
            m_delayedMessages.pop_front();
            // With a delay of 0.25 and frames of 0.1, the timer goes 0.15, 0.05, -0.05, so the
            // next message is handled on the third frame.
            m_delayTimer = getInitData().incomingDelay;
            m_messageManager->receiveRawMessage(std::move(first));
        }
    }
}

// Builds the login from the chosen slot's account, the versions and the device identity. Without a
// stored account it sends id 0/0 and no pass token, and onLoginOk stores the account that comes
// back.
void ServerConnection::sendLogin()
{
    const StoredAccount& account = m_accounts[m_accountSlotIndex];
    DeviceIdentity& identity = deviceIdentity();
    LoginMessage login;
    login.setAccountId(account.present ? LogicLong(account.idHigh, account.idLow) : LogicLong(0, 0));
    if (account.present)
        login.setPassToken(ownedText(account.passToken));
    login.setMajorVersion(getMajorVersion());
    login.setContentVersion(getContentVersion());
    login.setBuildVersion(getBuildVersion());
    login.setContentHash(ownedText(getContentHash()));
    login.setEmptyText(ownedText(String()));
    login.setDeviceId(ownedText(identity.getSharedDeviceId()));
    const String mac = identity.getWifiMacAddress();
    // An empty address is left unset instead of being sent as an empty text.
    if (!mac.isEmpty())
        login.setMacAddress(ownedText(mac));
    login.setDeviceModel(ownedText(identity.getDeviceModel()));
    login.setAdvertisingId(ownedText(identity.getAdvertisingId()));
    login.setOsVersion(ownedText(identity.getOsVersion()));
    login.setFlag13(false);
    login.setPreferredLanguage(identity.getPreferredLanguage());
    login.setLanguage(m_language);
    login.setFacebookAttributionId(identity.getFacebookAttributionId());
    login.setAdvertisingTrackingEnabled(identity.isAdvertisingTrackingEnabled());
    login.setFlag20(false);
    login.setVendorId(ownedText(identity.getVendorId()));
    login.setValue22(1);
    login.setFirstText(m_firstText);
    login.setSecondText(m_secondText);
    login.setValue27(0);
    RawMessage* raw = makeRawMessage(login);
    login.destruct();
    // A failure here is only logged. The state stays at login sent, so without a reply the timeout
    // in update is what tells the game.
    if (raw == nullptr || !m_messaging->send(raw))
        logText(SessionLogLevel::Warning, String("The login could not be queued"));
}

// Completes the login, once per connection: a second reply arrives in another state and is
// ignored.
void ServerConnection::onLoginOk(LoginOkMessage& message)
{
    if (m_connectionState != STATE_LOGIN_SENT) {
        logText(SessionLogLevel::Warning, String("LoginOkMessage received even already logged in!"));
        return;
    }
    const LogicLong& id = message.getAccountId();
    if (id.higherInt < 0 || id.lowerInt < 0) {
        // No server gives out such an id (an all-0xFF reply reads as -1/-1).
        failAttempt("login accepted for an impossible account id", true);
        return;
    }
    // Reset only after the id has passed the check, so replies with impossible ids keep adding to
    // the back-off.
    m_backoff.reset();
    m_connectionState = STATE_LOGGED_IN;
    serviceHandlers().onLoggedIn(id);
    reportSessionEvent(3, message.getValueA(), message.getValueB());
    // A slot that already has an account keeps its stored id and token; the reply's are saved only
    // for a new account.
    if (!m_accounts[m_accountSlotIndex].present)
        storeAccount(m_accountSlotIndex, textOrEmpty(message.getPassToken()), id.higherInt, id.lowerInt);
    m_messageManager->setAccountId(id.higherInt, id.lowerInt);
    if (message.getLoginCountry() != nullptr)
        setLoginCountry(*message.getLoginCountry());

    // Lives on the stack, so the game may use the pointer only during the callback. The content
    // URL and IP address stay distinguishable as missing; the other texts become empty.
    ZentharLoginData data;
    data.accountCreatedDate = textOrEmpty(message.getAccountCreatedDate());
    data.loginCountry = textOrEmpty(message.getLoginCountry());
    data.sessionCount = message.getSessionCount();
    data.playTimeSeconds = message.getPlayTimeSeconds();
    data.daysSinceStartedPlaying = message.getDaysSinceStartedPlaying();
    data.facebookId = textOrEmpty(message.getFacebookId());
    data.gamecenterId = textOrEmpty(message.getGamecenterId());
    data.googleServiceId = textOrEmpty(message.getGoogleServiceId());
    data.contentUrl = optionalText(message.getContentUrl());
    data.ipAddress = optionalText(message.getIpAddress());
    if (getCallbacks().loginData)
        getCallbacks().loginData(0, &data, nullptr);
}

// Sorts refusals into three kinds: those that retry, with a fresh account or at another host,
// those that hand the game a text, and those that only report an event. The last two leave the
// connection open in the refused state.
void ServerConnection::onLoginFailed(LoginFailedMessage& message)
{
    const int32_t code = message.getErrorCode();
    logText(SessionLogLevel::Warning, String::format("Login failed (error code = %d)", code));
    switch (code) {
    case 1:
    case 2:
        // With the slot emptied, the retry logs in as a new account instead of being refused again
        // for the same credentials.
        clearAccount(m_accountSlotIndex);
        failAttempt("login refused, logging in afresh", false);
        return;
    case 7:
    case 8: {
        m_connectionState = STATE_LOGIN_REFUSED;
        ZentharLoginRefusal refusal;
        refusal.errorCode = code;
        // Code 7 carries the content URL and reports event 6; code 8 carries the update text and
        // reports event 5.
        refusal.text = textOrEmpty(code == 7 ? message.getContentUrl() : message.getUpdateText());
        if (getCallbacks().loginData)
            getCallbacks().loginData(1, nullptr, &refusal);
        reportSessionEvent(2, code == 7 ? 6 : 5, 0);
        return;
    }
    case 9: {
        const String host = textOrEmpty(message.getRedirectHost());
        if (isPlainHostName(host)) {
            m_redirectHost = host;
            m_redirectPending = true;
            // A redirect counts as a failed attempt, so servers that redirect to each other run
            // into the back-off and finally the attempt limit. The host is set first because
            // failAttempt drops the pending redirect when it gives up.
            failAttempt("redirected", false);
            // The first failure in a row has no wait, so the redirect is followed within this
            // call. The state check skips this when failAttempt has given up and closed.
            if (m_connectionState == STATE_RECONNECT && nowMilliseconds() >= m_reconnectAt)
                reconnectNow();
            return;
        }
        logText(SessionLogLevel::Warning, String("Login redirect to a host that is not a plain host name; refused"));
        m_connectionState = STATE_LOGIN_REFUSED;
        // Code 9 has no entry of its own in the table, so a refused redirect reports the default
        // event, 13.
        reportSessionEvent(2, loginRefusalEventOf(code), 0);
        return;
    }
    default:
        m_connectionState = STATE_LOGIN_REFUSED;
        reportSessionEvent(2, loginRefusalEventOf(code), 0);
        return;
    }
}

// Maps a device language tag to the code the game uses, with the special cases tested before the
// general rule. For example "nb-NO" gives "NO", "ja" gives "JP" and "ko-KR" gives "KR".
String ServerConnection::getDeviceLanguageCode(const String& preferredLanguage)
{
    const String upper = preferredLanguage.toUpperCase();
    if (languageIsAny(upper, {"BR"}) || languageStartsWithAny(upper, {"BR-"}))
        return String("PT");
    if (languageStartsWithAny(upper, {"NB-", "NN-"}) || languageIsAny(upper, {"nb", "nn"}))
        return String("NO");
    if (languageIsAny(upper, {"ja"}) || languageStartsWithAny(upper, {"JA-"}))
        return String("JP");
    if (languageIsAny(upper, {"ZH-HANT", "zh_TW", "zh-HK"}))
        return String("CNT");
    if (languageIsAny(upper, {"ZH-HANS", "zh_CN", "zh"}) || languageStartsWithAny(upper, {"ZH-HAN"}))
        return String("CN");
    if (languageIsAny(upper, {"ko", "kor"}) || languageStartsWithAny(upper, {"KO-", "KOR-"}))
        return String("KR");
    if (languageIsAny(upper, {"vie"}))
        return String("VI");
    if (languageIsAny(upper, {"tha"}))
        return String("TH");
    // Everything else keeps the part before the first dash: "en-US" gives "EN", "pt-BR" gives
    // "PT", and "de", without a dash, gives "DE".
    const int32_t dash = upper.indexOf(String("-"));
    return dash < 0 ? upper : upper.substring(0, dash);
}

String getDeviceLanguageCode()
{
    return ServerConnection::getDeviceLanguageCode(deviceIdentity().getPreferredLanguage());
}

} // namespace Zenthar
