#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Json {
class Value;
}

namespace kv {

// The client-service requests the providers send to the game server (bind,
// unbind, which friends play). This base is the null service.
class LoginServices {
public:
    virtual ~LoginServices() = default;
    virtual void bindGameCenter(bool force, const std::string& playerId, const std::string& bundleId,
                                const std::vector<uint8_t>& salt, const std::vector<uint8_t>& signature,
                                const uint8_t timestamp[8], const std::string& publicKeyUrl);
    virtual void bindFacebook(bool force, const std::string& id, const std::string& token);
    virtual void unbindFacebook() {}
    virtual void askGameCenterFriends(const std::vector<std::string>& ids) { (void)ids; }
    virtual void askFacebookFriends(const std::vector<std::string>& ids) { (void)ids; }
    // Is the friend directory of the web side older than ten minutes?
    virtual bool friendsStale();
};

// Null restores the default.
void setLoginServices(LoginServices* services);
LoginServices& loginServices();

// Little-endian block bytes; the save file embeds them.
class SaveBlockReader {
public:
    SaveBlockReader(const uint8_t* bytes, size_t size) : m_bytes(bytes), m_size(size) {}
    bool readU32(uint32_t& value);
    bool readI32(int32_t& value);
    // A length-prefixed string of at most kMaxStringBytes bytes.
    bool readString(std::string& value);
    bool atEnd() const { return m_at >= m_size; }
    size_t position() const { return m_at; }

    static constexpr int32_t kMaxStringBytes = 4096;

private:
    const uint8_t* m_bytes;
    size_t m_size;
    size_t m_at = 0;
};

void saveBlockWriteI32(std::vector<uint8_t>& out, int32_t value);
void saveBlockWriteString(std::vector<uint8_t>& out, const std::string& value);

namespace Login {

struct Friend {
    std::string id;
    std::string name;
};

class Provider {
public:
    enum State {
        StateIdle = 0,
        StateWanted = 1,
        StateSigningIn = 2,
        StateAuthFailed = 3,
        StateVerifyFailed = 4,
        StateConnected = 5,
    };

    explicit Provider(int32_t index) : m_index(index) {}
    virtual ~Provider() = default;
    Provider(const Provider&) = delete;
    Provider& operator=(const Provider&) = delete;

    virtual void init() {}
    virtual void shutdown() {}
    virtual void login() {}
    virtual void logout() {}
    virtual void hook() {}
    virtual int32_t getState() const { return m_state; }
    virtual void setState(int32_t value) { m_state = value; }
    virtual void writeCredentials(std::string& json) const { (void)json; }
    virtual void saveState(std::vector<uint8_t>& out) const { (void)out; }
    // Reads into a staging copy: false when the data is cut or damaged, and
    // then nothing of it is used.
    virtual bool loadState(SaveBlockReader& in, int32_t version) {
        (void)in;
        (void)version;
        return true;
    }
    virtual const char* getName() const { return "Dummy"; }
    virtual void clearCredentials() {}
    virtual void bindAccount(bool force) { (void)force; }
    virtual void applyServerBinding(const Json::Value& data) { (void)data; }
    virtual void setBoundId(const std::string& id) { (void)id; }
    virtual void loadFriends() {}
    virtual const char* findFriendName(const std::string& id) const;
    // Platform completions are delivered here, once per frame.
    virtual void update() {}

    int32_t index() const { return m_index; }
    const std::vector<Friend>& friends() const { return m_friends; }

protected:
    int32_t m_state = StateIdle;
    int32_t m_index;
    std::vector<Friend> m_friends;
};

} // namespace Login

class ProviderGameCenter;
class ProviderFacebook;

// The fixed table of the two providers: 0 Facebook, 1 Game Center.
class LoginProviders {
public:
    static constexpr uint32_t kBeginMarker = 0xbad10a7eu;
    static constexpr uint32_t kEndMarker = 0xbad2d05eu;
    static constexpr int32_t kFacebook = 0;
    static constexpr int32_t kGameCenter = 1;

    static void create();
    static void destroy();
    static bool bothExist();
    static Login::Provider* get(int32_t index);
    static int32_t getState(int32_t index);
    static void logout(int32_t index);
    static void connect(int32_t index, bool want);
    static void loginAllPending();
    static void onProviderConnected(int32_t index, int32_t newState);
    static void applyServerBindings(const Json::Value& data);
    static void bindAccount(int32_t index, bool force);
    static const char* findFriendName(int32_t index, const std::string& id);
    static void loadAllFriends();
    static void update(float dt);
    // The login data's bound ids (empty ones are skipped).
    static void setBoundIds(const std::string& facebookId, const std::string& gameCenterId);

    static void saveBlock(std::vector<uint8_t>& out);
    // False (and nothing loaded) for a block with a wrong marker, a string
    // above 4096 bytes or one cut short.
    static bool loadBlock(const uint8_t* bytes, size_t size, int32_t version, size_t* consumed = nullptr);

    // The friends-loaded hook (index, 5); does nothing.
    static void onFriendsLoaded(int32_t index);
};

} // namespace kv
