/*
 * Exercises the login provider table as a whole: the save block it writes and reads, sign-in
 * through its Facebook and Game Center entries, and the binds and friend questions that follow.
 * The fixture installs a recording services object and bridge factories, then builds the table
 * from them. A test starts a sign-in, turns frames until the state it waits for arrives, and reads
 * what the recorder took down. Table, services and factories are global, so the fixture also has
 * to undo them in a fixed order. Two plain tests at the end need no table.
 */
#include "online/social/LoginProviders.h"
#include "online/social/Providers.h"
#include "online/social/SocialData.h"
#include "server/LoopbackHttpServer.h"
#include "support/WebPump.h"
#include "support/WebTestSupport.h"

#include <gtest/gtest.h>
#include <json/json.h>
#include <sodium.h>

#include <fstream>

namespace {

using kv::LoginProviders;
using kv::Login::Provider;
using localweb::LoopbackHttpServer;

// Takes 64-bit words so that a marker such as 0xbad10a7e, too large for int32_t, can stand in a
// braced list beside -1 without a narrowing error; the cast then keeps the low 32 bits.
std::vector<uint8_t> blockWords(std::initializer_list<int64_t> words) {
    std::vector<uint8_t> out;
    for (int64_t w : words) {
        kv::saveBlockWriteI32(out, static_cast<int32_t>(w));
    }
    return out;
}

void appendBlockString(std::vector<uint8_t>& out, const std::string& s) {
    kv::saveBlockWriteString(out, s);
}

// The providers table with bridges that never answer unless a test sets them.
struct ProvidersFixture : ::testing::Test {
    kvtest::RecordingLoginServices services;
    // Not owned: it points at the bridge handed to the provider, and is good only as long as that
    // provider keeps the bridge.
    kv::GameCenterStandIn* gameCenter = nullptr;
    std::string playerFile;
    // Made anew by each create() together with the secret half the bridge signs with, so a
    // signature checks only against the key of the latest create().
    std::vector<uint8_t> publicKey;
    f::NetworkEngine engine;
    std::unique_ptr<LoopbackHttpServer> social;

    void SetUp() override {
        ASSERT_GE(sodium_init(), 0);
        kv::setLoginServices(&services);
        engine.init();
    }
    // The Facebook bridge is given a pointer to the engine, so the table has to go before the
    // engine does.
    void TearDown() override {
        LoginProviders::destroy();
        engine.shutdown();  // closes kept-alive connections before the server stops
        social.reset();
        // The installed factories capture this fixture and the services pointer leads into it, so
        // both are dropped before the fixture itself is destroyed.
        kv::setLoginProviderFactories({});
        kv::setLoginServices(nullptr);
        if (!playerFile.empty()) {
            std::remove(playerFile.c_str());
        }
    }
    void create(const std::string& playerJson = "", bool withSocial = false) {
        kv::LoginProviderFactories factories;
        std::vector<uint8_t> secret(crypto_sign_SECRETKEYBYTES);
        publicKey.assign(crypto_sign_PUBLICKEYBYTES, 0);
        crypto_sign_keypair(publicKey.data(), secret.data());
        if (!playerJson.empty()) {
            // mkstemp replaces the six X characters in place, so the name has to be a writable
            // array. Its descriptor is closed at once because only the unique name is wanted.
            char name[] = "/tmp/kv_gc_player_XXXXXX";
            const int fd = mkstemp(name);
            ASSERT_GE(fd, 0);
            close(fd);
            playerFile = name;
            // The temporary stream closes at the end of this statement, so the text is on disk
            // before the factory below opens the file.
            std::ofstream(playerFile) << playerJson;
        }
        const std::string file = playerFile;
        // The file name and the key are captured by value because the factory outlives this call.
        factories.gameCenter = [this, file, secret]() {
            auto bridge = std::make_unique<kv::GameCenterStandIn>();
            if (!file.empty()) {
                bridge->loadPlayerFile(file);
            }
            bridge->setSigningKey(secret);
            gameCenter = bridge.get();
            return bridge;
        };
        if (withSocial) {
            social = std::make_unique<LoopbackHttpServer>();
            const std::string base = social->url("");
            factories.facebook = [this, base](kv::ProviderFacebook* provider) {
                return std::make_unique<kv::FacebookHttp>(provider, &engine, base);
            };
        } else {
            // A null bridge leaves Facebook with nobody to answer, so tests drive its states by
            // hand.
            factories.facebook = [](kv::ProviderFacebook*) { return std::unique_ptr<kv::IFacebook>(); };
        }
        // The factories have to be installed first, since create() builds the providers' bridges
        // from them.
        kv::setLoginProviderFactories(factories);
        LoginProviders::create();
    }
    // Slot 0 holds Facebook and slot 1 Game Center. The casts are unchecked, so index and type
    // must agree, and the reference must not be kept over LoginProviders::destroy().
    kv::ProviderFacebook& facebook() { return *static_cast<kv::ProviderFacebook*>(LoginProviders::get(0)); }
    kv::ProviderGameCenter& gc() { return *static_cast<kv::ProviderGameCenter*>(LoginProviders::get(1)); }
    // Frames of the application update: providers, then the web pump.
    bool frames(const std::function<bool()>& done) {
        return kvtest::pumpWebUntil(engine, [&] {
            LoginProviders::update(1.0f / 60.0f);
            return done();
        });
    }
    // Only tells the provider which account is bound, once through the server's bindings and once
    // directly. No token is involved; that takes an onSignedIn afterwards.
    void connectFacebook() {
        Json::Value binding;
        binding["FB"] = "fb-7";
        LoginProviders::applyServerBindings(binding);
        facebook().setBoundId("fb-7");
    }
};

// Facebook is connected and gets an entry, while Game Center is caught in the middle of signing in
// and gets none. Reading the bytes into a new table must therefore restore the first and leave the
// second in its start state.
TEST_F(ProvidersFixture, SaveBlockHoldsOnlyIdleOrConnectedProvidersAndLoadsBack) {
    create();
    Json::Value noFriendsPermission;
    facebook().onSignedIn("tok", "fb-1", "Ann");
    gc().setState(Provider::StateSigningIn);
    ASSERT_EQ(facebook().getState(), Provider::StateConnected);
    std::vector<uint8_t> block;
    LoginProviders::saveBlock(block);
    // An entry is the provider's index followed by its strings, for Facebook in the order id,
    // token, name, which differs from the argument order of onSignedIn.
    std::vector<uint8_t> expected = blockWords({0xbad10a7e, 0});
    appendBlockString(expected, "fb-1");
    appendBlockString(expected, "tok");
    appendBlockString(expected, "Ann");
    // With no Game Center entry, -1 is all that stands between the last Facebook string and the
    // end marker.
    const auto tail = blockWords({-1, 0xbad2d05e});
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(block, expected);

    // A new table proves that the state comes from the block and not from the providers that wrote
    // it.
    LoginProviders::destroy();
    create();
    ASSERT_TRUE(LoginProviders::loadBlock(block.data(), block.size(), 8));
    EXPECT_EQ(facebook().getState(), Provider::StateConnected);
    EXPECT_EQ(facebook().accessToken(), "tok");
    EXPECT_EQ(gc().getState(), Provider::StateWanted);
}

// A stored 0 loads as 0 and every other stored value tried here as 1, so a block can't put the
// provider into a state such as connected without a sign-in.
TEST_F(ProvidersFixture, GameCenterStoredStateReadsAsWantedOrIdle) {
    create();
    struct Case {
        int32_t stored;
        int32_t version;
        int32_t expected;
    };
    // Stored 5 and -3 both come back as 1. The version 7 row carries no state word at all, so its
    // 0 is never written and 1 is expected.
    const Case cases[] = {{0, 8, 0}, {1, 8, 1}, {5, 8, 1}, {-3, 9, 1}, {0, 7, 1}};
    for (const Case& c : cases) {
        gc().setState(Provider::StateWanted);
        std::vector<uint8_t> block = blockWords({0xbad10a7e, 1});
        appendBlockString(block, "G:1");
        appendBlockString(block, "Alias");
        // The state word exists from version 8 on. Writing it for version 7 would leave a stray
        // word where the reader looks for the next index or the end marker.
        if (c.version >= 8) {
            kv::saveBlockWriteI32(block, c.stored);
        }
        kv::saveBlockWriteI32(block, static_cast<int32_t>(0xbad2d05e));
        ASSERT_TRUE(LoginProviders::loadBlock(block.data(), block.size(), c.version));
        EXPECT_EQ(gc().getState(), c.expected) << c.stored << " v" << c.version;
        EXPECT_EQ(gc().playerId(), "G:1");
    }
}

// A block that is refused must not leave half of its contents behind: even if the Facebook entry
// was complete and the damage came later, Facebook has to be idle with no id.
TEST_F(ProvidersFixture, DamagedBlocksLeaveTheProvidersInTheirStartStates) {
    create();
    std::vector<uint8_t> good = blockWords({0xbad10a7e, 0});
    appendBlockString(good, "fb-1");
    appendBlockString(good, "tok");
    appendBlockString(good, "Ann");
    // The second entry in raw words: index 1, length 4, the bytes G : 1 2 packed from the low end
    // of one word, an empty alias, the stored state 1 and the end marker.
    const auto rest = blockWords({1, 4, 'G' | ':' << 8 | '1' << 16 | '2' << 24, 0, 1, 0xbad2d05e});
    good.insert(good.end(), rest.begin(), rest.end());
    std::vector<std::vector<uint8_t>> bad;
    // Tries each shorter length up to five bytes off the end. A cut of exactly four would remove
    // just the end marker and leave two whole entries, which is not damage.
    for (size_t cut = 1; cut + 4 < good.size(); ++cut) {
        bad.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
    }
    auto wrongMarker = good;
    wrongMarker[0] ^= 1;
    bad.push_back(wrongMarker);
    // All 4097 bytes are really there, so the length limit is what refuses this one; hugeLength
    // below claims far more than its block holds.
    auto longString = blockWords({0xbad10a7e, 0, 4097});
    longString.resize(longString.size() + 4097, 'x');
    bad.push_back(longString);
    auto hugeLength = blockWords({0xbad10a7e, 0, 0x7fffffff});
    bad.push_back(hugeLength);
    // Index 0 with three empty strings, and then the same provider a second time.
    auto twice = blockWords({0xbad10a7e, 0, 0, 0, 0, 0, 0, 0, 0xbad2d05e});
    bad.push_back(twice);
    for (const auto& block : bad) {
        // Each block meets a new table, so that nothing an accepted block loaded is taken for a
        // leftover of the next one.
        LoginProviders::destroy();
        create();
        const bool loaded = LoginProviders::loadBlock(block.data(), block.size(), 8);
        // A cut that ends exactly after a whole entry is a block without
        // its end marker, which is read until the data ends.
        if (loaded) {
            continue;
        }
        EXPECT_EQ(facebook().getState(), Provider::StateIdle) << block.size();
        EXPECT_TRUE(facebook().fbId().empty()) << block.size();
        EXPECT_EQ(gc().getState(), Provider::StateWanted) << block.size();
        EXPECT_TRUE(gc().playerId().empty()) << block.size();
    }
    // The loop passes over blocks that load, so these two are checked again by name to make sure
    // they were refused and not skipped.
    EXPECT_FALSE(LoginProviders::loadBlock(wrongMarker.data(), wrongMarker.size(), 8));
    EXPECT_FALSE(LoginProviders::loadBlock(longString.data(), longString.size(), 8));
}

// The token belongs to one account id: binding the same id again changes nothing, while binding
// another keeps the provider from using a token issued for the old account.
TEST_F(ProvidersFixture, FacebookBindingRules) {
    create();
    connectFacebook();
    facebook().onSignedIn("tok", "fb-7", "Ann");
    services.facebookBinds.clear();
    facebook().setBoundId("fb-7");
    EXPECT_EQ(facebook().accessToken(), "tok") << "the same id keeps the token";
    EXPECT_EQ(facebook().getState(), Provider::StateConnected);
    facebook().setBoundId("fb-8");
    EXPECT_TRUE(facebook().accessToken().empty()) << "another id drops it";
    EXPECT_EQ(facebook().fbId(), "fb-8");
    // An id without a token logs out and unbinds.
    facebook().loadFriends();
    EXPECT_EQ(services.unbinds, 1);
    EXPECT_EQ(facebook().getState(), Provider::StateIdle);
    EXPECT_TRUE(facebook().fbId().empty());
}

// An unforced bind is skipped when the bound id already equals the signed-in player, here G:42, so
// the count stays at 1; a forced one goes out regardless and makes it 2.
TEST_F(ProvidersFixture, GameCenterBindsOnceUnlessForcedAndNothingBindsWhileTheOtherSignsIn) {
    create(R"({"id":"G:42","alias":"Ace","friends":[]})");
    LoginProviders::connect(1, true);
    ASSERT_TRUE(frames([&] { return gc().getState() == Provider::StateConnected; }));
    ASSERT_EQ(services.gameCenterBinds.size(), 1u);
    gc().setBoundId("G:42");
    gc().bindAccount(false);
    EXPECT_EQ(services.gameCenterBinds.size(), 1u);
    gc().bindAccount(true);
    EXPECT_EQ(services.gameCenterBinds.size(), 2u);
    EXPECT_TRUE(services.gameCenterBinds[1].force);

    // Facebook reports that it is connected while Game Center is still signing in, and its bind
    // must not go out. The states are set by hand to hold that moment still.
    facebook().setState(Provider::StateConnected);
    gc().setState(Provider::StateSigningIn);
    LoginProviders::onProviderConnected(0, Provider::StateConnected);
    EXPECT_TRUE(services.facebookBinds.empty());
}

// Follows one player through the whole path: wanted, signing in, connected, a single unforced bind
// carrying the signed identity, and last the question about friends. Waiting for that last step
// means the earlier ones have happened when they are checked.
TEST_F(ProvidersFixture, GameCenterPlayerSignsInVerifiesBindsOnceAndAsksWhichFriendsPlay) {
    create(R"({"id":"G:42","alias":"Ace","bundleId":"net.test.app","publicKeyUrl":"http://127.0.0.1/k",
               "friends":[{"id":"G:1","name":"One"},{"id":"G:2","name":"Two"}]})");
    EXPECT_EQ(gc().getState(), Provider::StateWanted);
    LoginProviders::loginAllPending();
    EXPECT_EQ(gc().getState(), Provider::StateSigningIn);
    EXPECT_TRUE(services.gameCenterBinds.empty()) << "answers come on a later frame";
    ASSERT_TRUE(frames([&] { return !services.gameCenterFriendAsks.empty(); }));
    EXPECT_EQ(gc().getState(), Provider::StateConnected);
    EXPECT_EQ(gc().alias(), "Ace");
    ASSERT_EQ(services.gameCenterBinds.size(), 1u);
    const auto& bind = services.gameCenterBinds[0];
    EXPECT_FALSE(bind.force);
    EXPECT_EQ(bind.playerId, "G:42");
    EXPECT_EQ(bind.bundleId, "net.test.app");
    EXPECT_EQ(bind.salt.size(), 32u);
    kv::GameCenterBridge::Identity identity;
    identity.salt = bind.salt;
    identity.signature = bind.signature;
    // The timestamp travels as bytes with the highest first, and is folded back into a number for
    // the check: bytes 1 and 2 at the end give 1 << 8 | 2 = 258.
    for (uint8_t byte : bind.timestamp) {
        identity.timestamp = identity.timestamp << 8 | byte;
    }
    EXPECT_TRUE(kv::GameCenterStandIn::checkSignature(publicKey, "G:42", "net.test.app", identity));
    // The same identity under another player id has to fail, which shows that the signature covers
    // the id.
    EXPECT_FALSE(kv::GameCenterStandIn::checkSignature(publicKey, "G:43", "net.test.app", identity));
    EXPECT_EQ(services.gameCenterFriendAsks[0], (std::vector<std::string>{"G:1", "G:2"}));
    EXPECT_STREQ(LoginProviders::findFriendName(1, "G:2"), "Two");
    EXPECT_EQ(LoginProviders::findFriendName(1, "G:9"), nullptr);
}

// A friend the server lists without a name shows the name its Game Center
// id has with the signed-in provider; a named one keeps its own.
TEST_F(ProvidersFixture, NamelessSocialEntriesTakeTheProvidersDisplayName) {
    create(R"({"id":"G:42","alias":"Ace","friends":[{"id":"G:2","name":"Two"}]})");
    LoginProviders::loginAllPending();
    ASSERT_TRUE(frames([&] { return LoginProviders::findFriendName(1, "G:2") != nullptr; }));
    // The social lists are static and outlive a test, so they are emptied before and after use.
    kv::SocialData::clear();
    struct NameCase {
        const char* name;
        const char* gameCenterId;
        const char* shown;
    };
    // The three rows are a missing name that is found, a given name that wins over the provider's,
    // and an id the provider doesn't know, whose name stays empty.
    const NameCase cases[] = {{"", "G:2", "Two"}, {"Known", "G:2", "Known"}, {"", "G:9", ""}};
    kv::SocialData::beginSource(1, 3);
    for (const NameCase& c : cases) {
        kv::SocialPlayer player;
        player.name = c.name;
        player.gameCenterId = c.gameCenterId;
        kv::SocialData::addPlayer(player);
    }
    const auto& listed = kv::SocialData::source(1);
    ASSERT_EQ(listed.size(), 3u);
    // Players are listed in the order they were added, so the same index reaches the case and its
    // entry.
    for (size_t i = 0; i < listed.size(); ++i)
        EXPECT_EQ(listed[i].name, cases[i].shown) << i;
    kv::SocialData::clear();
}

TEST_F(ProvidersFixture, GameCenterSignInThroughItsViewStaysSigningInUntilThePlayerIsIn) {
    create(R"({"id":"G:5","alias":"Viewer","signIn":"view"})");
    LoginProviders::connect(1, true);
    // One update brings up the view but doesn't finish the sign-in, so the state has to be the
    // same as before it.
    LoginProviders::update(0.0f);
    EXPECT_EQ(gc().getState(), Provider::StateSigningIn) << "the view is up";
    ASSERT_TRUE(frames([&] { return gc().getState() == Provider::StateConnected; }));
    EXPECT_EQ(services.gameCenterBinds.size(), 1u);
}

// Failing to sign in and failing to verify end in different states, and in neither case may a bind
// be sent. A file that is not JSON counts as having no player.
TEST_F(ProvidersFixture, GameCenterFailuresStopAtTheirStates) {
    struct Case {
        const char* player;
        int32_t state;
    };
    const Case cases[] = {
        {R"({"id":"G:1","signIn":"error"})", Provider::StateAuthFailed},
        {R"({"id":"G:1","verify":"error"})", Provider::StateVerifyFailed},
        {R"({"id":"G:1","signIn":"cancel"})", Provider::StateAuthFailed},
        {R"({"signIn":"ok"})", Provider::StateAuthFailed},  // no player
        {"not json", Provider::StateAuthFailed},
    };
    for (const Case& c : cases) {
        create(c.player);
        LoginProviders::connect(1, true);
        ASSERT_TRUE(frames([&] { return gc().getState() != Provider::StateSigningIn; })) << c.player;
        EXPECT_EQ(gc().getState(), c.state) << c.player;
        EXPECT_TRUE(services.gameCenterBinds.empty());
        // The next case needs a new table, because its player file is read when the bridge is
        // made.
        LoginProviders::destroy();
    }
}

// The own id leads the list of ids asked about. The friend with an empty id is dropped, and f2 is
// kept although it has no name.
TEST_F(ProvidersFixture, SocialAccountSignsInOverHttpAndLoadsFriendsOwnIdFirst) {
    create("", true);
    social->script("/login", 200,
                   R"({"result":"ok","token":"T0K","id":"fb-9","name":"Bo","permissions":["public_profile","user_friends"]})");
    social->script("/me/friends", 200, R"({"data":[{"id":"f1","name":"Ann"},{"id":"","name":"skip"},{"id":"f2"}]})");
    LoginProviders::connect(0, true);
    EXPECT_EQ(facebook().getState(), Provider::StateSigningIn);
    ASSERT_TRUE(frames([&] { return !services.facebookFriendAsks.empty(); }));
    EXPECT_EQ(facebook().getState(), Provider::StateConnected);
    EXPECT_EQ(facebook().fbName(), "Bo");
    ASSERT_EQ(services.facebookBinds.size(), 1u);
    EXPECT_EQ(services.facebookBinds[0].second, "fb-9");
    EXPECT_EQ(services.facebookFriendAsks[0], (std::vector<std::string>{"fb-9", "f1", "f2"}));
    EXPECT_STREQ(LoginProviders::findFriendName(0, "f1"), "Ann");
    for (const auto& request : social->requests()) {
        // Compares only the start of the path, since a query may follow it.
        if (request.path.rfind("/me/friends", 0) == 0) {
            EXPECT_EQ(request.header("Authorization"), "Bearer T0K");
            EXPECT_EQ(request.path.find("T0K"), std::string::npos) << "the token never rides in the URL";
        }
    }
}

// Cancelled, refused, unreadable and HTTP 500 answers all lead back to idle with no token, from
// where the next round can connect again.
TEST_F(ProvidersFixture, SocialSignInCancelledOrFailedReturnsToIdle) {
    create("", true);
    const char* replies[] = {R"({"result":"cancel"})", R"({"result":"error"})", "garbage"};
    for (const char* body : replies) {
        social->script("/login", 200, body);
        LoginProviders::connect(0, true);
        ASSERT_TRUE(frames([&] { return facebook().getState() != Provider::StateSigningIn; })) << body;
        EXPECT_EQ(facebook().getState(), Provider::StateIdle) << body;
        EXPECT_TRUE(facebook().accessToken().empty());
    }
    social->script("/login", 500, "down");
    LoginProviders::connect(0, true);
    ASSERT_TRUE(frames([&] { return facebook().getState() != Provider::StateSigningIn; }));
    EXPECT_EQ(facebook().getState(), Provider::StateIdle);
    EXPECT_TRUE(services.facebookBinds.empty());
}

// A string of the block may be as long as its limit and no longer; a
// writer never writes a longer one.
TEST(LoginSaveBlock, StringsUpToTheLimitAndNotOneByteMore) {
    const int32_t limit = kv::SaveBlockReader::kMaxStringBytes;
    // Covers both sides of the limit. The block holds all the bytes it claims in each case, so a
    // refusal comes from the limit and not from running out of data.
    for (const int32_t length : {0, limit - 1, limit, limit + 1, 2 * limit}) {
        std::vector<uint8_t> block;
        kv::saveBlockWriteI32(block, length);
        block.insert(block.end(), static_cast<size_t>(length), 'a');
        kv::SaveBlockReader reader(block.data(), block.size());
        // A refused read must leave the caller's string as it was, so it starts with a value that
        // can be recognised.
        std::string value = "before";
        EXPECT_EQ(reader.readString(value), length <= limit) << length;
        EXPECT_EQ(value, length <= limit ? std::string(static_cast<size_t>(length), 'a') : "before") << length;
    }
    std::vector<uint8_t> written;
    // The writer cuts the string to the limit and writes the shortened length with it; otherwise
    // the reader would refuse a block the game itself had saved.
    kv::saveBlockWriteString(written, std::string(static_cast<size_t>(limit) + 1, 'b'));
    kv::SaveBlockReader reader(written.data(), written.size());
    std::string value;
    ASSERT_TRUE(reader.readString(value));
    EXPECT_EQ(value.size(), static_cast<size_t>(limit));
}

} // namespace

// The stand-in's player file is the user's: a missing, damaged or oversized
// one is refused (no player), never read past its bound.
TEST(GameCenterPlayerFile, OnlyAWholeObjectWithinItsBoundReads) {
    char name[] = "/tmp/kv_gc_file_XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    const std::string path = name;
    // The rows are a whole object, a cut one, valid JSON that is an array, an empty file, and a
    // well-formed object with 1048577 characters in its id, which fails for its size alone.
    const struct {
        std::string text;
        bool read;
    } cases[] = {
        {R"({"id": "G:1", "alias": "Ann"})", true},
        {R"({"id": "G:1", )", false},
        {R"(["G:1"])", false},
        {"", false},
        {"{\"id\": \"" + std::string((1u << 20) + 1, 'x') + "\"}", false},
    };
    for (const auto& c : cases) {
        // Truncating matters because the file is reused: a shorter text must not keep the tail of
        // the one before. The stream is closed again before the load.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
        kv::GameCenterStandIn standIn;
        EXPECT_EQ(standIn.loadPlayerFile(path), c.read) << c.text.substr(0, 40);
    }
    std::remove(path.c_str());
    // The path was just removed, so this is the case of a file that doesn't exist.
    kv::GameCenterStandIn missing;
    EXPECT_FALSE(missing.loadPlayerFile(path));
}
