#include "online/social/Providers.h"

#include "online/social/SocialService.h"
#include "online/web/OnlineController.h"
#include "online/web/WebJson.h"

#include <json/json.h>
#include <sodium.h>

#include <chrono>
#include <fstream>
#include <sstream>

namespace kv {

namespace {

// The table is built on first use, so static initialisation order does not matter. Both functions
// start empty, and each provider's init() tests for that.
LoginProviderFactories& loginFactories() {
    static LoginProviderFactories factories;
    return factories;
}

// A root that is an array or a plain value is refused as well, since the caller looks its fields
// up by key.
bool readLoginStandInJson(const std::string& text, Json::Value& value) {
    return Online::parseJsonResponse(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()),
                                     value) &&
           value.isObject();
}

} // namespace

// Providers look at the table in init(), so a change here does not touch a bridge that already
// exists.
void setLoginProviderFactories(const LoginProviderFactories& factories) {
    loginFactories() = factories;
}

// --- game centre stand-in ---

bool GameCenterStandIn::loadPlayerFile(const std::string& path) {
    // Bounded before it is read: the file is the user's, of any size.
    constexpr std::streamoff kMaxPlayerFile = 1 << 20;
    // Opening at the end lets tellg() give the size before anything is read; -1 stands for a file
    // that did not open.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : -1;
    std::stringstream text;
    // The limit is inclusive: 1048576 bytes are read, 1048577 are refused below with the text left
    // empty.
    if (size >= 0 && size <= kMaxPlayerFile) {
        file.seekg(0);
        text << file.rdbuf();
    }
    Json::Value player;
    // Loading a file signs the old player out even when the load succeeds, so authenticate() has
    // to run again.
    m_authenticated = false;
    if (size < 0 || size > kMaxPlayerFile || !file || !readLoginStandInJson(text.str(), player)) {
        // The previous player's id and friends stay in their fields, but this result makes the
        // next authenticate() answer AuthError.
        m_signIn = "error";
        return false;
    }
    m_playerId = Online::jsonReadString(player, "id");
    m_alias = Online::jsonReadString(player, "alias");
    m_bundleId = Online::jsonReadString(player, "bundleId", "net.korvane.client");
    m_publicKeyUrl = Online::jsonReadString(player, "publicKeyUrl", "http://127.0.0.1/gc/key.pub");
    m_signIn = Online::jsonReadString(player, "signIn", "ok");
    // Separate from the sign-in result: with any value but "ok" here the player can still sign in,
    // and verifyIdentity() then reports failure.
    m_verifyOk = Online::jsonReadString(player, "verify", "ok") == "ok";
    m_friends.clear();
    const Json::Value& list = Online::jsonMember(player, "friends");
    if (list.isArray()) {
        for (const Json::Value& element : list) {
            Login::Friend entry;
            entry.id = Online::jsonReadString(element, "id");
            entry.name = Online::jsonReadString(element, "name");
            // An entry without an id could not be asked for in loadPlayers(), which matches by id.
            if (!entry.id.empty()) {
                m_friends.push_back(entry);
            }
        }
    }
    return true;
}

// The length is not looked at here; verifyIdentity() reports failure when it differs from what
// libsodium expects.
void GameCenterStandIn::setSigningKey(const std::vector<uint8_t>& secretKey) {
    m_secretKey = secretKey;
}

// The outcome is decided when the queued task runs, not when it is asked for, so a player file
// loaded in between counts. The tasks can hold a plain this because the queue is a member and goes
// with the object.
void GameCenterStandIn::authenticate(std::function<void(int32_t, const std::string&)> done) {
    m_later.push_back([this, done] {
        if (m_signIn == "view" && !m_playerId.empty()) {
            // The sign-in view is shown; the player signs in on a later frame.
            done(AuthNeedsView, std::string());
            // One call can complete twice. With "view", the first update() reports AuthNeedsView
            // and queues a second task; the next update() finds "ok" and reports AuthSignedIn to
            // the same callback.
            m_signIn = "ok";
            authenticate(done);
            return;
        }
        // An empty player id ends in the error branch below, even when the file says "ok" or
        // "view".
        if (m_signIn == "ok" && !m_playerId.empty()) {
            m_authenticated = true;
            done(AuthSignedIn, std::string());
        } else if (m_signIn == "cancel") {
            done(AuthNotSignedIn, std::string());
        } else {
            done(AuthError, "sign-in refused");
        }
    });
}

// Signer and checker both build their bytes here, so field order and widths must stay the same for
// both. A 3-byte player id, a 5-byte bundle id and a 32-byte salt give 3 + 5 + 8 + 32 = 48 bytes.
std::vector<uint8_t> GameCenterStandIn::signedMessage(const std::string& playerId, const std::string& bundleId,
                                                      uint64_t timestamp, const std::vector<uint8_t>& salt) {
    std::vector<uint8_t> message(playerId.begin(), playerId.end());
    message.insert(message.end(), bundleId.begin(), bundleId.end());
    // The most significant byte goes first: a timestamp of 0x0102 becomes six zero bytes, then 01
    // and 02.
    for (int shift = 56; shift >= 0; shift -= 8) {
        message.push_back(static_cast<uint8_t>(timestamp >> shift));
    }
    message.insert(message.end(), salt.begin(), salt.end());
    return message;
}

bool GameCenterStandIn::checkSignature(const std::vector<uint8_t>& publicKey, const std::string& playerId,
                                       const std::string& bundleId, const Identity& identity) {
    // The sizes are checked first because the verify call takes bare pointers and reads fixed
    // lengths from the key and signature. sodium_init() returns 1 when it has already run, so just
    // a negative result is a failure.
    if (sodium_init() < 0 || publicKey.size() != crypto_sign_PUBLICKEYBYTES ||
        identity.signature.size() != crypto_sign_BYTES || identity.salt.size() != kSaltBytes) {
        return false;
    }
    const std::vector<uint8_t> message = signedMessage(playerId, bundleId, identity.timestamp, identity.salt);
    return crypto_sign_verify_detached(identity.signature.data(), message.data(), message.size(), publicKey.data()) == 0;
}

void GameCenterStandIn::verifyIdentity(std::function<void(bool, const Identity&)> done) {
    m_later.push_back([this, done] {
        Identity identity;
        // Checked when the task runs. On failure the callback gets an empty Identity with
        // timestamp 0, so the receiver must test the flag before it uses the fields.
        if (!m_authenticated || !m_verifyOk || m_secretKey.size() != crypto_sign_SECRETKEYBYTES || sodium_init() < 0) {
            done(false, identity);
            return;
        }
        identity.publicKeyUrl = m_publicKeyUrl;
        identity.timestamp = static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
        // A fresh salt for each identity makes the signed bytes differ even for two requests in
        // the same millisecond. The buffer is sized first because randombytes_buf() writes through
        // a raw pointer.
        identity.salt.resize(kSaltBytes);
        randombytes_buf(identity.salt.data(), identity.salt.size());
        const std::vector<uint8_t> message = signedMessage(m_playerId, m_bundleId, identity.timestamp, identity.salt);
        identity.signature.resize(crypto_sign_BYTES);
        // The null argument drops the length output; the buffer was already sized to
        // crypto_sign_BYTES.
        crypto_sign_detached(identity.signature.data(), nullptr, message.data(), message.size(), m_secretKey.data());
        done(true, identity);
    });
}

// The ids are handed over even when nobody is signed in; the flag alone tells the receiver whether
// they count.
void GameCenterStandIn::loadFriendIds(std::function<void(bool, const std::vector<std::string>&)> done) {
    m_later.push_back([this, done] {
        std::vector<std::string> ids;
        for (const Login::Friend& entry : m_friends) {
            ids.push_back(entry.id);
        }
        done(m_authenticated, ids);
    });
}

void GameCenterStandIn::loadPlayers(const std::vector<std::string>& ids,
                                    std::function<void(bool, const std::vector<Login::Friend>&)> done) {
    // The ids are copied into the task, since the caller's list may be gone by the time update()
    // runs it. Results follow the order of the ids, unknown ids are left out, and the first match
    // wins.
    m_later.push_back([this, ids, done] {
        std::vector<Login::Friend> players;
        for (const std::string& id : ids) {
            for (const Login::Friend& entry : m_friends) {
                if (entry.id == id) {
                    players.push_back(entry);
                    break;
                }
            }
        }
        done(m_authenticated, players);
    });
}

void GameCenterStandIn::update() {
    // Only what was asked before this frame runs now; new asks wait a frame.
    size_t count = m_later.size();
    // Each task leaves the queue before it runs, because it may add new ones. With two queued and
    // the first adding a third, two run now and one stays. The empty test covers a task that
    // itself calls update().
    while (count-- > 0 && !m_later.empty()) {
        std::function<void()> next = std::move(m_later.front());
        m_later.pop_front();
        next();
    }
}

// --- game centre provider ---

ProviderGameCenter::ProviderGameCenter(std::unique_ptr<GameCenterBridge> bridge)
    : Login::Provider(LoginProviders::kGameCenter), m_bridge(std::move(bridge)), m_alive(std::make_shared<bool>(true)) {
}

// Completions hold a weak pointer to this flag and return early once it is false or gone. It is
// declared last, so it is released before the bridge is destroyed.
ProviderGameCenter::~ProviderGameCenter() {
    *m_alive = false;
}

// The state starts as wanted, not idle, because login() returns at once from idle. A bridge given
// to the constructor is kept; with neither bridge nor factory, login() ends in StateAuthFailed.
void ProviderGameCenter::init() {
    m_state = StateWanted;
    m_loadingFriends = false;
    if (m_bridge == nullptr && loginFactories().gameCenter) {
        m_bridge = loginFactories().gameCenter();
    }
}

// The state is stored before the report, so code that reads it during the call sees the failure.
void ProviderGameCenter::failed(int32_t state) {
    m_state = state;
    LoginProviders::onProviderConnected(m_index, state);
}

void ProviderGameCenter::login() {
    // Idle means that sign-in is not wanted, and the other two that it is running or done. That
    // leaves wanted and the two failed states as starting points.
    if (m_state == StateIdle || m_state == StateSigningIn || m_state == StateConnected) {
        return;
    }
    if (m_bridge == nullptr) {
        failed(StateAuthFailed);
        return;
    }
    // Authentication had already succeeded when verification failed, so just the second step is
    // repeated.
    if (m_state == StateVerifyFailed) {
        m_state = StateSigningIn;
        requestVerification();
        return;
    }
    // Set before the bridge is asked, so another login() while the answer is pending returns
    // above.
    m_state = StateSigningIn;
    if (m_bridge->isAuthenticated()) {
        requestVerification();
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    m_bridge->authenticate([this, alive](int32_t result, const std::string&) {
        if (alive.expired() || !*alive.lock()) {
            return;
        }
        if (result == GameCenterBridge::AuthNeedsView) {
            return;  // the sign-in view is up; a later result follows
        }
        // The bridge must also say that the player is signed in; a good result without that counts
        // as a failed sign-in.
        if (result == GameCenterBridge::AuthSignedIn && m_bridge->isAuthenticated()) {
            requestVerification();
        } else {
            failed(StateAuthFailed);
        }
    });
}

void ProviderGameCenter::requestVerification() {
    std::weak_ptr<bool> alive = m_alive;
    m_bridge->verifyIdentity([this, alive](bool ok, const GameCenterBridge::Identity& identity) {
        if (alive.expired() || !*alive.lock()) {
            return;
        }
        // The credentials of an earlier success stay as they are, and the next login() goes
        // straight back to verification.
        if (!ok) {
            failed(StateVerifyFailed);
            return;
        }
        // The id, bundle id, timestamp, salt and signature belong to one signed message, so they
        // are replaced together. All are in place before the connected report, and loadFriends()
        // comes last because it needs StateConnected.
        m_playerId = m_bridge->playerId();
        m_publicKeyUrl = identity.publicKeyUrl;
        m_timestamp = identity.timestamp;
        m_salt = identity.salt;
        m_signature = identity.signature;
        m_bundleId = m_bridge->bundleId();
        m_alias = m_bridge->alias();
        m_state = StateConnected;
        LoginProviders::onProviderConnected(m_index, StateConnected);
        loadFriends();
    });
}

// Salt and signature are not written here; they leave through bindAccount().
void ProviderGameCenter::writeCredentials(std::string& json) const {
    Online::jsonString(json, "PlayerId", m_playerId.c_str(), true);
    Online::jsonString(json, "BundleId", m_bundleId.c_str(), true);
    Online::jsonString(json, "PublicKeyUrl", m_publicKeyUrl.c_str(), true);
    Online::jsonInt64(json, "Timestamp", static_cast<int64_t>(m_timestamp), false);
}

void ProviderGameCenter::saveState(std::vector<uint8_t>& out) const {
    saveBlockWriteString(out, m_playerId);
    saveBlockWriteString(out, m_alias);
    // Only idle or not idle is kept. A session cannot be resumed from the file, so a connected
    // provider (5) is stored as 1 and comes back as StateWanted, ready for login().
    saveBlockWriteI32(out, m_state != StateIdle ? 1 : 0);
}

// Fields are read into locals and copied at the end, so a block cut short leaves the provider
// untouched. The order must match saveState().
bool ProviderGameCenter::loadState(SaveBlockReader& in, int32_t version) {
    std::string playerId;
    std::string alias;
    if (!in.readString(playerId) || !in.readString(alias)) {
        return false;
    }
    int32_t state = m_state;
    // Blocks below version 8 are read without a state word, and the current state stays. Reading
    // one there would take bytes that belong to whatever follows.
    if (version >= 8) {
        int32_t stored = 0;
        if (!in.readI32(stored)) {
            return false;
        }
        state = stored != 0 ? StateWanted : StateIdle;
    }
    m_playerId = playerId;
    m_alias = alias;
    m_state = state;
    return true;
}

// The alias, bound id and state stay. With salt and signature empty, bindAccount() sends nothing
// until a new verification succeeds.
void ProviderGameCenter::clearCredentials() {
    m_playerId.clear();
    m_publicKeyUrl.clear();
    m_bundleId.clear();
    m_timestamp = 0;
    m_salt.clear();
    m_signature.clear();
}

void ProviderGameCenter::bindAccount(bool force) {
    // Nothing is sent when the bound id already matches the player, unless forced.
    if (!force && !m_boundId.empty() && m_boundId == m_playerId) {
        return;
    }
    // Force does not override this: after loadState() the player id is known, but there is no
    // signature to send with it.
    if (m_salt.empty() || m_signature.empty()) {
        return;
    }
    uint8_t timestamp[8];
    for (int i = 0; i < 8; ++i) {
        // Same byte order as signedMessage(), from shift 56 at i = 0 down to 0 at i = 7; another
        // order would not match the signed bytes.
        timestamp[i] = static_cast<uint8_t>(m_timestamp >> (56 - 8 * i));
    }
    loginServices().bindGameCenter(force, m_playerId, m_bundleId, m_salt, m_signature, timestamp, m_publicKeyUrl);
}

// A server binding wakes an idle provider; in other states it changes nothing. The state must
// become wanted first, since login() ignores an idle provider.
void ProviderGameCenter::applyServerBinding(const Json::Value& data) {
    if (!Online::jsonReadString(data, "GC").empty() && m_state == StateIdle) {
        m_state = StateWanted;
        login();
    }
}

// An empty id is ignored, so it cannot erase a binding already known.
void ProviderGameCenter::setBoundId(const std::string& id) {
    if (!id.empty()) {
        m_boundId = id;
    }
}

void ProviderGameCenter::loadFriends() {
    // The loading flag covers both steps below, so a second call cannot mix two loads into one
    // list.
    if (m_state != StateConnected || m_loadingFriends || m_bridge == nullptr || !loginServices().friendsStale()) {
        return;
    }
    m_loadingFriends = true;
    m_friends.clear();
    std::weak_ptr<bool> alive = m_alive;
    m_bridge->loadFriendIds([this, alive](bool ok, const std::vector<std::string>& ids) {
        if (alive.expired() || !*alive.lock()) {
            return;
        }
        if (!ok) {
            // The flag has to drop on failure too, or each later load would be refused above.
            m_loadingFriends = false;
            return;
        }
        m_bridge->loadPlayers(ids, [this, alive](bool, const std::vector<Login::Friend>& players) {
            if (alive.expired() || !*alive.lock()) {
                return;
            }
            for (const Login::Friend& player : players) {
                m_friends.push_back(player);
            }
            m_loadingFriends = false;
            LoginProviders::onFriendsLoaded(m_index);
            // With no friends the service is not asked at all.
            if (!m_friends.empty()) {
                std::vector<std::string> friendIds;
                for (const Login::Friend& entry : m_friends) {
                    friendIds.push_back(entry.id);
                }
                loginServices().askGameCenterFriends(friendIds);
            }
        });
    });
}

void ProviderGameCenter::update() {
    if (m_bridge != nullptr) {
        m_bridge->update();
    }
}

// --- social network over HTTP ---

FacebookHttp::FacebookHttp(ProviderFacebook* provider, f::NetworkEngine* engine, std::string baseUrl)
    : m_provider(provider), m_engine(engine), m_baseUrl(std::move(baseUrl)) {}

FacebookHttp::~FacebookHttp() = default;

std::string FacebookHttp::serviceUrl() const {
    return m_baseUrl.empty() ? facebookServiceUrl() : m_baseUrl;
}

// Only stores the id for the login URL; nothing is contacted, so it cannot fail.
bool FacebookHttp::init(const std::string& applicationId) {
    m_applicationId = applicationId;
    return true;
}

void FacebookHttp::login() {
    // An engine given to the constructor wins over the shared one. With neither, the provider
    // hears of the error before login() returns.
    f::NetworkEngine* engine = m_engine != nullptr ? m_engine : Online::networkEngine();
    if (engine == nullptr) {
        m_provider->onSignInError();
        return;
    }
    std::string url = serviceUrl() + "/login?app=" + Online::urlEncode(m_applicationId.c_str()) +
                      "&permissions=public_profile%2cuser_friends";
    if (!facebookStandInUser().empty()) {
        url += "&user=" + Online::urlEncode(facebookStandInUser().c_str());
    }
    engine->request(this, url.c_str(), TagLogin, 0, 0);
}

void FacebookHttp::logout() {
    // Friend loads are refused from here until a login reply grants the permission again.
    m_friendsGranted = false;
}

void FacebookHttp::loadFriends() {
    if (m_loadingFriends) {
        return;
    }
    f::NetworkEngine* engine = m_engine != nullptr ? m_engine : Online::networkEngine();
    if (!m_friendsGranted || engine == nullptr || m_provider->accessToken().empty()) {
        return;
    }
    // Stays set until the reply or the error for this request arrives, so one friends request runs
    // at a time.
    m_loadingFriends = true;
    const std::string url = serviceUrl() + "/me/friends?fields=id%2c+name";
    f::NetworkRequest* request = engine->request(this, url.c_str(), TagFriends, 0, 0);
    // The token travels in a header, never in a URL that logs may keep.
    request->extraHeaders.push_back("Authorization: Bearer " + m_provider->accessToken());
}

void FacebookHttp::onDataReceived(const f::NetworkResult& result) {
    Json::Value reply;
    const bool read = Online::parseJsonResponse(result.data.data(), result.size, reply) && reply.isObject();
    if (result.info.tag == TagLogin) {
        // A body that is not a JSON object is treated like a reported error.
        const std::string outcome = read ? Online::jsonReadString(reply, "result") : std::string("error");
        if (outcome == "cancel") {
            m_provider->onSignInCancelled();
            return;
        }
        const std::string token = Online::jsonReadString(reply, "token");
        const std::string id = Online::jsonReadString(reply, "id");
        // An "ok" without both a token and an id is still a failed sign-in; a missing name is
        // accepted.
        if (outcome != "ok" || token.empty() || id.empty()) {
            m_provider->onSignInError();
            return;
        }
        // Worked out anew for each reply, so a grant from an earlier sign-in does not carry over.
        m_friendsGranted = false;
        const Json::Value& permissions = Online::jsonMember(reply, "permissions");
        if (permissions.isArray()) {
            for (const Json::Value& permission : permissions) {
                m_friendsGranted = m_friendsGranted || (permission.isString() && permission.asString() == "user_friends");
            }
        }
        if (!m_friendsGranted) {
            return;  // the friends permission is needed: the provider keeps signing in
        }
        m_provider->onSignedIn(token, id, Online::jsonReadString(reply, "name"));
    } else if (result.info.tag == TagFriends) {
        // Cleared before the provider is told, so that a new load may start from that call.
        m_loadingFriends = false;
        std::vector<Login::Friend> friends;
        const Json::Value& list = Online::jsonMember(reply, "data");
        if (list.isArray()) {
            for (const Json::Value& element : list) {
                Login::Friend entry;
                entry.id = Online::jsonReadString(element, "id");
                entry.name = Online::jsonReadString(element, "name");
                if (!entry.id.empty()) {
                    friends.push_back(entry);
                }
            }
        }
        // A reply whose data is not an array gives an empty list, which still replaces the
        // provider's old one.
        m_provider->onFriendsLoaded(friends);
    }
}

// A failed friends request does not reach the provider: its state and credentials stay as they
// were, and a later load may try again.
void FacebookHttp::onError(const f::NetworkRequestInfo& info, const f::NetworkError&) {
    if (info.tag == TagLogin) {
        m_provider->onSignInError();
    } else if (info.tag == TagFriends) {
        m_loadingFriends = false;
    }
}

// --- social network provider ---

std::string& ProviderFacebook::applicationId() {
    // Returned by reference so that a setting can overwrite it. init() hands it to the bridge, so
    // it must be set before that.
    static std::string id = "0000000000000000";
    return id;
}

ProviderFacebook::ProviderFacebook(BridgeFactory factory)
    : Login::Provider(LoginProviders::kFacebook), m_factory(std::move(factory)) {}

ProviderFacebook::~ProviderFacebook() = default;

// Resets the state to idle, so a saved block has to be loaded afterwards for its connected state
// to hold.
void ProviderFacebook::init() {
    m_state = StateIdle;
    // The constructor's factory comes first, then the shared table, then the HTTP client. A
    // factory may return null, and login() then stays idle.
    BridgeFactory factory = m_factory ? m_factory : loginFactories().facebook;
    if (factory) {
        m_bridge = factory(this);
    } else {
        // The configured service, read at each request (set once the local
        // server's web side is known).
        m_bridge = std::make_unique<FacebookHttp>(this, nullptr, std::string());
    }
    if (m_bridge != nullptr) {
        m_bridge->init(applicationId());
    }
}

void ProviderFacebook::shutdown() {
    // Credentials and state are kept; a login() after this finds no bridge and falls back to idle.
    m_bridge.reset();
}

void ProviderFacebook::login() {
    if (m_bridge == nullptr) {
        m_state = StateIdle;
        return;
    }
    if (m_state != StateSigningIn && m_state != StateConnected) {
        // Set before the bridge is called, because the bridge may report an error at once and that
        // must be the last word on the state.
        m_state = StateSigningIn;
        m_bridge->login();
    }
}

// Works without a bridge too. The unbind request is sent even when no account was signed in, and
// loadFriends() also comes here.
void ProviderFacebook::logout() {
    if (m_bridge != nullptr) {
        m_bridge->logout();
    }
    m_friends.clear();
    m_fbId.clear();
    m_accessToken.clear();
    m_fbName.clear();
    m_state = StateIdle;
    loginServices().unbindFacebook();
}

void ProviderFacebook::writeCredentials(std::string& json) const {
    Online::jsonString(json, "FbId", m_fbId.c_str(), true);
    Online::jsonString(json, "AccessToken", m_accessToken.c_str(), false);
}

// No state is stored: loadState() derives it from the id and token. Both must keep the order id,
// token, name.
void ProviderFacebook::saveState(std::vector<uint8_t>& out) const {
    saveBlockWriteString(out, m_fbId);
    saveBlockWriteString(out, m_accessToken);
    saveBlockWriteString(out, m_fbName);
}

bool ProviderFacebook::loadState(SaveBlockReader& in, int32_t) {
    std::string id;
    std::string token;
    std::string name;
    if (!in.readString(id) || !in.readString(token) || !in.readString(name)) {
        return false;
    }
    m_fbId = id;
    m_accessToken = token;
    m_fbName = name;
    // An id and a token together count as signed in. With either one empty the state is left as it
    // was.
    if (!m_fbId.empty() && !m_accessToken.empty()) {
        m_state = StateConnected;
    }
    return true;
}

// The name, friend list and state stay; logout() is the full reset.
void ProviderFacebook::clearCredentials() {
    m_fbId.clear();
    m_accessToken.clear();
}

// Sends without comparing against a bound id, unlike the Game Center provider.
void ProviderFacebook::bindAccount(bool force) {
    loginServices().bindFacebook(force, m_fbId, m_accessToken);
}

// The server's id alone makes the provider connected; the token is not touched and may be empty.
void ProviderFacebook::applyServerBinding(const Json::Value& data) {
    const std::string id = Online::jsonReadString(data, "FB");
    if (!id.empty()) {
        m_fbId = id;
        m_state = StateConnected;
    }
}

void ProviderFacebook::setBoundId(const std::string& id) {
    if (id.empty()) {
        return;
    }
    // A token belongs to one account. With id "7" stored, a bound id "7" keeps the token, while
    // "9" drops it, and the next loadFriends() then logs out.
    if (id != m_fbId) {
        m_accessToken.clear();
    }
    m_fbId = id;
    m_state = StateConnected;
}

void ProviderFacebook::loadFriends() {
    if (!m_accessToken.empty()) {
        if (loginServices().friendsStale() && m_bridge != nullptr) {
            m_friends.clear();
            m_bridge->loadFriends();
        }
    } else if (!m_fbId.empty()) {
        // An id without a token cannot ask for friends, so the provider signs out completely,
        // which also sends the unbind request.
        logout();
    }
}

void ProviderFacebook::onSignedIn(const std::string& token, const std::string& id, const std::string& name) {
    // Credentials first: loading friends needs the token.
    m_accessToken = token;
    m_fbId = id;
    m_fbName = name;
    m_state = StateConnected;
    // Reported before friends are asked for, with state and credentials already in place for
    // whoever reads them during the call.
    LoginProviders::onProviderConnected(m_index, StateConnected);
    loadFriends();
}

// Cancelling keeps the id and token already held, whereas an error clears both.
void ProviderFacebook::onSignInCancelled() {
    m_state = StateIdle;
}

void ProviderFacebook::onSignInError() {
    m_state = StateIdle;
    m_fbId.clear();
    m_accessToken.clear();
}

void ProviderFacebook::onFriendsLoaded(const std::vector<Login::Friend>& friends) {
    m_friends = friends;
    LoginProviders::onFriendsLoaded(m_index);
    std::vector<std::string> ids;
    // The player's own id goes first, so two friends make three ids and a player without friends
    // still sends one.
    ids.push_back(m_fbId);
    for (const Login::Friend& entry : m_friends) {
        ids.push_back(entry.id);
    }
    loginServices().askFacebookFriends(ids);
}

} // namespace kv
