#pragma once

#include "online/social/LoginProviders.h"
#include "online/web/NetworkEngine.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv {

// The platform's game-centre player service. Completions arrive on a later
// frame, from update().
class GameCenterBridge {
public:
    struct Identity {
        std::string publicKeyUrl;
        std::vector<uint8_t> signature;
        std::vector<uint8_t> salt;
        uint64_t timestamp = 0;
    };
    enum AuthResult { AuthSignedIn = 0, AuthError = 1, AuthNeedsView = 2, AuthNotSignedIn = 3 };

    virtual ~GameCenterBridge() = default;
    virtual bool isAuthenticated() const = 0;
    virtual void authenticate(std::function<void(int32_t result, const std::string& error)> done) = 0;
    virtual void verifyIdentity(std::function<void(bool ok, const Identity& identity)> done) = 0;
    virtual std::string playerId() const = 0;
    virtual std::string alias() const = 0;
    virtual std::string bundleId() const = 0;
    virtual void loadFriendIds(std::function<void(bool ok, const std::vector<std::string>& ids)> done) = 0;
    virtual void loadPlayers(const std::vector<std::string>& ids,
                             std::function<void(bool ok, const std::vector<Login::Friend>& players)> done) = 0;
    virtual void update() {}
};

// A stand-in game centre: the player (id, alias, sign-in result "ok",
// "view" (a sign-in view first), "cancel" or "error", friends) comes from a
// JSON file; identities are signed with Ed25519 over player id,
// bundle id, the 8-byte big-endian timestamp and a 32-byte salt.
class GameCenterStandIn : public GameCenterBridge {
public:
    static constexpr size_t kSaltBytes = 32;

    // False when the file cannot be read; the player is then signed out.
    bool loadPlayerFile(const std::string& path);
    // The 64-byte Ed25519 secret key (seed and public key) that signs.
    void setSigningKey(const std::vector<uint8_t>& secretKey);

    bool isAuthenticated() const override { return m_authenticated; }
    void authenticate(std::function<void(int32_t, const std::string&)> done) override;
    void verifyIdentity(std::function<void(bool, const Identity&)> done) override;
    std::string playerId() const override { return m_playerId; }
    std::string alias() const override { return m_alias; }
    std::string bundleId() const override { return m_bundleId; }
    void loadFriendIds(std::function<void(bool, const std::vector<std::string>&)> done) override;
    void loadPlayers(const std::vector<std::string>& ids,
                     std::function<void(bool, const std::vector<Login::Friend>&)> done) override;
    void update() override;

    // The bytes signed for an identity.
    static std::vector<uint8_t> signedMessage(const std::string& playerId, const std::string& bundleId,
                                              uint64_t timestamp, const std::vector<uint8_t>& salt);
    static bool checkSignature(const std::vector<uint8_t>& publicKey, const std::string& playerId,
                               const std::string& bundleId, const Identity& identity);

private:
    std::deque<std::function<void()>> m_later;
    bool m_authenticated = false;
    std::string m_signIn = "error";
    bool m_verifyOk = true;
    std::string m_playerId;
    std::string m_alias;
    std::string m_bundleId;
    std::string m_publicKeyUrl;
    std::vector<Login::Friend> m_friends;
    std::vector<uint8_t> m_secretKey;
};

class ProviderFacebook;

// The social network's sign-in and graph client.
class IFacebook {
public:
    virtual ~IFacebook() = default;
    virtual bool init(const std::string& applicationId) = 0;
    virtual void login() = 0;
    virtual void logout() = 0;
    virtual void loadFriends() = 0;
};

// A stand-in over HTTP (a small service of ours): "/login" answers
// {"result":"ok"|"cancel"|"error","token","id","name","permissions":[...]},
// "/me/friends" answers {"data":[{"id","name"},...]} for the bearer token.
class FacebookHttp : public IFacebook, public f::NetworkDataListener {
public:
    // An empty baseUrl: the configured service (facebookServiceUrl).
    FacebookHttp(ProviderFacebook* provider, f::NetworkEngine* engine, std::string baseUrl);
    ~FacebookHttp() override;

    bool init(const std::string& applicationId) override;
    void login() override;
    void logout() override;
    void loadFriends() override;
    bool isLoadingFriends() const { return m_loadingFriends; }

    void onDataReceived(const f::NetworkResult& result) override;
    void onError(const f::NetworkRequestInfo& info, const f::NetworkError& error) override;
    void onProgress(const f::NetworkRequestInfo&, uint32_t, uint32_t) override {}

private:
    std::string serviceUrl() const;
    enum Tag { TagLogin = 1, TagFriends = 2 };
    ProviderFacebook* m_provider;
    f::NetworkEngine* m_engine;
    std::string m_baseUrl;
    std::string m_applicationId;
    bool m_loadingFriends = false;
    bool m_friendsGranted = false;
};

class ProviderGameCenter : public Login::Provider {
public:
    explicit ProviderGameCenter(std::unique_ptr<GameCenterBridge> bridge);
    ~ProviderGameCenter() override;

    void init() override;
    void login() override;
    void writeCredentials(std::string& json) const override;
    void saveState(std::vector<uint8_t>& out) const override;
    bool loadState(SaveBlockReader& in, int32_t version) override;
    const char* getName() const override { return "GameCenter"; }
    void clearCredentials() override;
    void bindAccount(bool force) override;
    void applyServerBinding(const Json::Value& data) override;
    void setBoundId(const std::string& id) override;
    void loadFriends() override;
    void update() override;

    const std::string& playerId() const { return m_playerId; }
    const std::string& alias() const { return m_alias; }
    const std::string& boundId() const { return m_boundId; }
    bool isLoadingFriends() const { return m_loadingFriends; }
    // Tests and the application swap the platform service.
    void setBridge(std::unique_ptr<GameCenterBridge> bridge) { m_bridge = std::move(bridge); }

private:
    void requestVerification();
    void failed(int32_t state);

    std::unique_ptr<GameCenterBridge> m_bridge;
    std::string m_playerId;
    std::string m_publicKeyUrl;
    std::vector<uint8_t> m_signature;
    std::vector<uint8_t> m_salt;
    std::string m_bundleId;
    uint64_t m_timestamp = 0;
    std::string m_alias;
    bool m_loadingFriends = false;
    std::string m_boundId;
    // Completions check it: the provider may be gone before they arrive.
    std::shared_ptr<bool> m_alive;
};

class ProviderFacebook : public Login::Provider {
public:
    // The bridge is made by init() from this factory (null: no bridge).
    using BridgeFactory = std::function<std::unique_ptr<IFacebook>(ProviderFacebook*)>;
    explicit ProviderFacebook(BridgeFactory factory);
    ~ProviderFacebook() override;

    void init() override;
    void shutdown() override;
    void login() override;
    void logout() override;
    void writeCredentials(std::string& json) const override;
    void saveState(std::vector<uint8_t>& out) const override;
    bool loadState(SaveBlockReader& in, int32_t version) override;
    const char* getName() const override { return "Facebook"; }
    void clearCredentials() override;
    void bindAccount(bool force) override;
    void applyServerBinding(const Json::Value& data) override;
    void setBoundId(const std::string& id) override;
    void loadFriends() override;

    // Sign-in results from the bridge.
    void onSignedIn(const std::string& token, const std::string& id, const std::string& name);
    void onSignInCancelled();
    void onSignInError();
    // Friends from the bridge: the list replaces the old one.
    void onFriendsLoaded(const std::vector<Login::Friend>& friends);

    const std::string& fbId() const { return m_fbId; }
    const std::string& accessToken() const { return m_accessToken; }
    const std::string& fbName() const { return m_fbName; }
    IFacebook* bridge() const { return m_bridge.get(); }

    // The application's social-network id (16 decimal digits), a setting.
    static std::string& applicationId();

private:
    BridgeFactory m_factory;
    std::unique_ptr<IFacebook> m_bridge;
    std::string m_fbId;
    std::string m_accessToken;
    std::string m_fbName;
};

// What LoginProviders::create builds; the defaults are the stand-ins
// (the game-centre player file and the social service's URL as set).
struct LoginProviderFactories {
    std::function<std::unique_ptr<GameCenterBridge>()> gameCenter;
    ProviderFacebook::BridgeFactory facebook;
};
void setLoginProviderFactories(const LoginProviderFactories& factories);

} // namespace kv
