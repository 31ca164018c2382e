/*
 * Owns the two login providers, Facebook and Game Center, in one table and drives their sign-in,
 * account binding, friend lists and saved state. create() must fill the table first; with no
 * provider there, the calls that look one up return null, 0 or false, or do nothing. connect()
 * starts a sign-in, update() polls the providers for completion, and onProviderConnected() binds
 * the account and has the web API check its credentials. saveBlock() and loadBlock() carry
 * provider state through a marked byte block, built on the small read and write helpers here. The
 * table is shared and has no lock.
 */
#include "online/social/LoginProviders.h"

#include "online/social/Providers.h"
#include "online/web/OnlineController.h"
#include "online/web/WebApi.h"

#include <cstring>

namespace kv {

namespace {

LoginServices g_nullLoginServices;
// Borrowed, never deleted here. While it is null, loginServices() answers with
// g_nullLoginServices, so callers always get a usable reference.
LoginServices* g_loginServices = nullptr;

// The provider slots are indexed by kFacebook and kGameCenter. accumulator and done belong to
// update(): once done is set, later updates stop after polling the providers, until create()
// replaces the whole table.
struct LoginProviderTable {
    std::unique_ptr<Login::Provider> providers[2];
    float accumulator = 0.0f;
    bool done = false;
    int32_t pendingBind[2] = {0, 0};
};

LoginProviderTable& loginProviderTable() {
    static LoginProviderTable table;
    return table;
}

} // namespace

// The default bindings do nothing, so a bind request is dropped until setLoginServices() installs
// an object that overrides them.
void LoginServices::bindGameCenter(bool, const std::string&, const std::string&, const std::vector<uint8_t>&,
                                   const std::vector<uint8_t>&, const uint8_t[8], const std::string&) {}

void LoginServices::bindFacebook(bool, const std::string&, const std::string&) {}

bool LoginServices::friendsStale() {
    return Online::controller().friends().isStale();
}

void setLoginServices(LoginServices* services) {
    g_loginServices = services;
}

LoginServices& loginServices() {
    return g_loginServices != nullptr ? *g_loginServices : g_nullLoginServices;
}

// --- block bytes ---

bool SaveBlockReader::readU32(uint32_t& value) {
    // A short read moves the position to the end, so the reads after it fail too and cannot pick
    // up the leftover bytes as a value. With 3 bytes left, nothing is copied and value keeps its
    // old content.
    if (m_size - m_at < 4 || m_at > m_size) {
        m_at = m_size;
        return false;
    }
    std::memcpy(&value, m_bytes + m_at, 4);
    m_at += 4;
    return true;
}

bool SaveBlockReader::readI32(int32_t& value) {
    uint32_t raw = 0;
    if (!readU32(raw)) {
        return false;
    }
    value = static_cast<int32_t>(raw);
    return true;
}

bool SaveBlockReader::readString(std::string& value) {
    int32_t length = 0;
    // The length comes from the data, so its sign, the limit and the bytes left are checked before
    // anything is copied. A length of 5 with 3 bytes left returns false with value untouched,
    // though the position is already past the length field.
    if (!readI32(length) || length < 0 || length > kMaxStringBytes || static_cast<size_t>(length) > m_size - m_at) {
        return false;
    }
    value.assign(reinterpret_cast<const char*>(m_bytes + m_at), static_cast<size_t>(length));
    m_at += static_cast<size_t>(length);
    return true;
}

void saveBlockWriteI32(std::vector<uint8_t>& out, int32_t value) {
    uint8_t bytes[4];
    std::memcpy(bytes, &value, 4);
    out.insert(out.end(), bytes, bytes + 4);
}

void saveBlockWriteString(std::vector<uint8_t>& out, const std::string& value) {
    // Cut to the limit readString() accepts; a longer string would be written whole and then
    // refused on load. The cut counts bytes, not characters.
    const size_t length = std::min<size_t>(value.size(), SaveBlockReader::kMaxStringBytes);
    saveBlockWriteI32(out, static_cast<int32_t>(length));
    out.insert(out.end(), value.begin(), value.begin() + static_cast<std::ptrdiff_t>(length));
}

const char* Login::Provider::findFriendName(const std::string& id) const {
    for (const Friend& f : m_friends) {
        if (f.id == id) {
            // Points into the friend list's own string, so it holds only until that list changes
            // or the provider is deleted.
            return f.name.c_str();
        }
    }
    return nullptr;
}

// --- table ---

void LoginProviders::create() {
    LoginProviderTable& table = loginProviderTable();
    // Starts from a fresh table, which also resets accumulator and done. Providers still in the
    // old table are deleted here without shutdown(), so destroy() comes first when there are any.
    table = LoginProviderTable();
    table.providers[kFacebook] = std::make_unique<ProviderFacebook>(nullptr);
    table.providers[kGameCenter] = std::make_unique<ProviderGameCenter>(nullptr);
    // Runs after both slots are filled, so an init() that looks up the other provider finds it.
    for (auto& provider : table.providers) {
        provider->init();
    }
}

void LoginProviders::destroy() {
    for (auto& provider : loginProviderTable().providers) {
        if (provider != nullptr) {
            // shutdown() runs while the provider is still in its slot; only then is it deleted.
            // The null check lets destroy() be called twice, or before create().
            provider->shutdown();
            provider.reset();
        }
    }
}

bool LoginProviders::bothExist() {
    return get(0) != nullptr && get(1) != nullptr;
}

Login::Provider* LoginProviders::get(int32_t index) {
    if (index < 0 || index > 1) {
        return nullptr;
    }
    return loginProviderTable().providers[index].get();
}

int32_t LoginProviders::getState(int32_t index) {
    Login::Provider* provider = get(index);
    // A missing provider reads as 0, so the caller cannot tell it from one whose state has that
    // value.
    return provider != nullptr ? provider->getState() : 0;
}

void LoginProviders::logout(int32_t index) {
    if (Login::Provider* provider = get(index)) {
        provider->logout();
    }
}

void LoginProviders::connect(int32_t index, bool want) {
    Login::Provider* provider = get(index);
    if (provider == nullptr) {
        return;
    }
    // Wanting moves only an idle provider on, and the check below then logs it in within the same
    // call. With want false, a provider already in StateWanted still logs in and any other is left
    // alone; nothing is logged out here.
    if (want && provider->getState() == Login::Provider::StateIdle) {
        provider->setState(Login::Provider::StateWanted);
    }
    if (provider->getState() == Login::Provider::StateWanted) {
        provider->login();
    }
}

void LoginProviders::loginAllPending() {
    for (int32_t i = 0; i < 2; ++i) {
        Login::Provider* provider = get(i);
        if (provider != nullptr && provider->getState() == Login::Provider::StateWanted) {
            provider->login();
        }
    }
}

void LoginProviders::onProviderConnected(int32_t index, int32_t newState) {
    if (newState != Login::Provider::StateConnected) {
        return;
    }
    for (int32_t i = 0; i < 2; ++i) {
        Login::Provider* provider = get(i);
        // The loop includes the provider being reported, so its own state must have left
        // StateSigningIn before this call, or nothing is bound.
        if (provider != nullptr && provider->getState() == Login::Provider::StateSigningIn) {
            return;
        }
    }
    if (Login::Provider* provider = get(index)) {
        provider->bindAccount(false);
        // The web API says whether another account already holds this id.
        if (Online::ApiUser* user = Online::controller().user()) {
            std::string credentials;
            provider->writeCredentials(credentials);
            user->checkCollision(index, credentials);
        }
    }
}

void LoginProviders::applyServerBindings(const Json::Value& data) {
    for (int32_t i = 0; i < 2; ++i) {
        if (Login::Provider* provider = get(i)) {
            provider->applyServerBinding(data);
        }
    }
}

void LoginProviders::bindAccount(int32_t index, bool force) {
    if (Login::Provider* provider = get(index)) {
        provider->bindAccount(force);
    }
}

const char* LoginProviders::findFriendName(int32_t index, const std::string& id) {
    Login::Provider* provider = get(index);
    return provider != nullptr ? provider->findFriendName(id) : nullptr;
}

void LoginProviders::loadAllFriends() {
    for (int32_t i = 0; i < 2; ++i) {
        if (Login::Provider* provider = get(i)) {
            provider->loadFriends();
        }
    }
}

void LoginProviders::update(float dt) {
    // Platform completions first: they arrive on a frame after their ask.
    for (int32_t i = 0; i < 2; ++i) {
        if (Login::Provider* provider = get(i)) {
            provider->update();
        }
    }
    LoginProviderTable& table = loginProviderTable();
    if (table.done) {
        return;
    }
    table.accumulator += dt;
    if (table.accumulator < 1.0f) {
        return;
    }
    bool marked = false;
    for (int32_t i = 0; i < 2; ++i) {
        if (table.pendingBind[i] == 1) {
            marked = true;
            bindAccount(i, false);
            table.accumulator = 0.0f;
        }
    }
    if (!marked) {
        table.done = true;
    }
}

void LoginProviders::setBoundIds(const std::string& facebookId, const std::string& gameCenterId) {
    // An empty id means no change, so this call cannot clear a bound id.
    if (!facebookId.empty()) {
        if (Login::Provider* provider = get(kFacebook)) {
            provider->setBoundId(facebookId);
        }
    }
    if (!gameCenterId.empty()) {
        if (Login::Provider* provider = get(kGameCenter)) {
            provider->setBoundId(gameCenterId);
        }
    }
}

void LoginProviders::saveBlock(std::vector<uint8_t>& out) {
    if (!bothExist()) {
        return;
    }
    saveBlockWriteI32(out, static_cast<int32_t>(kBeginMarker));
    for (int32_t i = 0; i < 2; ++i) {
        Login::Provider* provider = get(i);
        const int32_t state = provider->getState();
        // Only the settled states are stored. A provider in the middle of signing in is written as
        // -1, and loading then leaves the live one as it is. With provider 0 connected and
        // provider 1 signing in, the block is begin marker, 0, provider 0's state, -1, end marker.
        if (state == Login::Provider::StateIdle || state == Login::Provider::StateConnected) {
            saveBlockWriteI32(out, i);
            provider->saveState(out);
        } else {
            saveBlockWriteI32(out, -1);
        }
    }
    saveBlockWriteI32(out, static_cast<int32_t>(kEndMarker));
}

bool LoginProviders::loadBlock(const uint8_t* bytes, size_t size, int32_t version, size_t* consumed) {
    if (!bothExist() || bytes == nullptr) {
        return false;
    }
    // Read into fresh providers first: a damaged block changes nothing.
    SaveBlockReader in(bytes, size);
    uint32_t marker = 0;
    if (!in.readU32(marker) || marker != kBeginMarker) {
        return false;
    }
    ProviderFacebook facebook(nullptr);
    ProviderGameCenter gameCenter(nullptr);
    // The staged providers start from the live states, so a block whose version carries no state
    // leaves the current one standing when the result is copied over.
    facebook.setState(get(kFacebook)->getState());
    gameCenter.setState(get(kGameCenter)->getState());
    bool loaded[2] = {false, false};
    // Each index once, then the end marker (or the end of the data).
    for (int guard = 0; guard < 3; ++guard) {
        if (in.atEnd()) {
            break;
        }
        int32_t entry = 0;
        if (!in.readI32(entry)) {
            return false;
        }
        if (static_cast<uint32_t>(entry) == kEndMarker) {
            break;
        }
        if (entry == kFacebook || entry == kGameCenter) {
            // A provider listed twice makes the block invalid, and the live providers are still
            // untouched at this point.
            if (loaded[entry]) {
                return false;
            }
            Login::Provider& staged = entry == kFacebook ? static_cast<Login::Provider&>(facebook) : gameCenter;
            if (!staged.loadState(in, version)) {
                return false;
            }
            loaded[entry] = true;
        }
        if (guard == 2) {
            return false;  // a third entry: not a block of ours
        }
    }
    // From here the whole block has been read, so the live providers may change. Each staged
    // result is turned back into bytes and loaded by the live object, which stays in its slot, so
    // pointers from get() remain valid.
    if (loaded[kFacebook]) {
        auto* target = static_cast<ProviderFacebook*>(get(kFacebook));
        std::vector<uint8_t> copy;
        facebook.saveState(copy);
        SaveBlockReader again(copy.data(), copy.size());
        target->loadState(again, version);
    }
    if (loaded[kGameCenter]) {
        auto* target = static_cast<ProviderGameCenter*>(get(kGameCenter));
        std::vector<uint8_t> copy;
        // Written field by field so the bytes match the layout of the given version: id and alias,
        // then the state from version 8 on. For version 7 the copy holds just the two strings.
        saveBlockWriteString(copy, gameCenter.playerId());
        saveBlockWriteString(copy, gameCenter.alias());
        if (version >= 8) {
            saveBlockWriteI32(copy, gameCenter.getState());
        }
        SaveBlockReader again(copy.data(), copy.size());
        target->loadState(again, version);
    }
    // Set only on success; after a false return the caller's value is unchanged and must not be
    // used to step past the block.
    if (consumed != nullptr) {
        *consumed = in.position();
    }
    return true;
}

void LoginProviders::onFriendsLoaded(int32_t index) {
    (void)index;
}

} // namespace kv
