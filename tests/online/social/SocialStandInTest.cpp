// The local social network the Facebook sign-in talks to in our runs: the
// sign-in picks the user a script names, the friend list answers only its
// token, and the friends' pictures are small PNGs (two of them bad on
// purpose) at the addresses the client makes from the configured service.
#include "online/services/Binding.h"
#include "online/social/LoginProviders.h"
#include "online/social/Providers.h"
#include "online/social/SocialService.h"
#include "online/web/ImageCache.h"
#include "server/LoopbackHttpServer.h"
#include "server/SocialStandIn.h"
#include "support/WebPump.h"
#include "support/WebTestSupport.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sodium.h>

namespace {

using kv::LoginProviders;
using kv::Login::Provider;

struct SocialStandInFixture : ::testing::Test {
    kvtest::RecordingLoginServices services;
    f::NetworkEngine engine;
    localweb::LoopbackHttpServer server;
    std::vector<std::string> log;
    // Declared last and therefore destroyed first, while the server it was given and the log its
    // callback writes to still exist.
    std::unique_ptr<SocialStandIn> social;

    void SetUp() override
    {
        ASSERT_GE(sodium_init(), 0);
        social = std::make_unique<SocialStandIn>(server, [this](const std::string& line) { log.push_back(line); });
        // The slash at the end is there on purpose: the picture addresses tested below must still
        // have a single slash after the host.
        kv::setFacebookServiceUrl(server.url("") + "/");
        kv::setLoginServices(&services);
        engine.init();
        kv::LoginProviderFactories factories;
        // The configured service, as the application's bridge asks it.
        factories.facebook = [this](kv::ProviderFacebook* provider) {
            // An empty base makes the bridge use the service address set above, where the other
            // provider tests pass an address of their own.
            return std::make_unique<kv::FacebookHttp>(provider, &engine, std::string());
        };
        // Game Center gets no bridge, so only Facebook can sign in here.
        factories.gameCenter = [] { return std::unique_ptr<kv::GameCenterBridge>(); };
        kv::setLoginProviderFactories(factories);
        LoginProviders::create();
    }
    // The service address, the picked user, the factories and the services are global. They are
    // put back so that later tests don't talk to a server that is gone, and the table goes before
    // the engine its bridge points to.
    void TearDown() override
    {
        LoginProviders::destroy();
        engine.shutdown();
        kv::setLoginProviderFactories({});
        kv::setLoginServices(nullptr);
        kv::setFacebookStandInUser("");
        kv::setFacebookServiceUrl("http://127.0.0.1:8381");
    }
    kv::ProviderFacebook& facebook() { return *static_cast<kv::ProviderFacebook*>(LoginProviders::get(0)); }
    bool frames(const std::function<bool()>& done)
    {
        return kvtest::pumpWebUntil(engine, [&] {
            LoginProviders::update(1.0f / 60.0f);
            return done();
        });
    }
    // Asks the server directly, past the provider and the engine, so that a test can send any
    // authorization it likes. An empty string sends no header at all, and -1 means that no answer
    // came, which keeps it apart from a real HTTP status.
    int friendsStatus(const std::string& authorization)
    {
        httplib::Client client(server.url(""));
        httplib::Headers headers;
        if (!authorization.empty())
            headers.emplace("Authorization", authorization);
        const httplib::Result result = client.Get("/me/friends", headers);
        return result ? result->status : -1;
    }
};

TEST_F(SocialStandInFixture, SignsInAsThePickedUserAndListsFriendsOnlyForItsToken)
{
    // The user has to be picked before connect, as the sign-in page has nobody in front of it to
    // choose one.
    kv::setFacebookStandInUser(SocialStandIn::USERS[1].id);
    LoginProviders::connect(LoginProviders::kFacebook, true);
    ASSERT_TRUE(frames([&] { return !services.facebookFriendAsks.empty(); }));
    EXPECT_EQ(facebook().fbId(), SocialStandIn::USERS[1].id);
    EXPECT_EQ(facebook().fbName(), SocialStandIn::USERS[1].name);
    // The expected question holds the own id first and then the friends in the order the service
    // lists them.
    std::vector<std::string> asked = {SocialStandIn::USERS[1].id};
    for (const SocialStandIn::User& friendUser : SocialStandIn::FRIENDS)
        asked.push_back(friendUser.id);
    EXPECT_EQ(services.facebookFriendAsks[0], asked);
    EXPECT_EQ(friendsStatus("Bearer " + facebook().accessToken()), 200);
    EXPECT_EQ(friendsStatus("Bearer forged"), 401);
    EXPECT_EQ(friendsStatus(""), 401);

    // A user the service does not have: the sign-in fails, nothing connects.
    LoginProviders::logout(LoginProviders::kFacebook);
    kv::setFacebookStandInUser("nobody-here");
    LoginProviders::connect(LoginProviders::kFacebook, true);
    // Idle means the refusal has arrived here, because connect moves the provider on to signing in
    // straight away.
    ASSERT_TRUE(frames([&] { return facebook().getState() == Provider::StateIdle; }));
    EXPECT_TRUE(facebook().fbId().empty());
    EXPECT_EQ(log.back(), "social: sign-in refused (no such user nobody-here)");
}

// Takes each picture the way the client would: the address comes from the binding, the bytes from
// the server and the verdict from the decoder. The bad pictures are also answered with 200, so it
// is the decoder that has to refuse them.
TEST_F(SocialStandInFixture, FriendsPicturesDecodeAndTheBadOnesAreRefused)
{
    struct Case {
        int32_t friendIndex;
        bool decodes;
    };
    const Case cases[] = {{0, true}, {1, true}, {2, true}, {SocialStandIn::DAMAGED_PICTURE, false},
                          {SocialStandIn::OVERSIZED_PICTURE, false}};
    httplib::Client client(server.url(""));
    std::vector<std::vector<uint8_t>> decoded;
    for (const Case& c : cases) {
        const std::string id = SocialStandIn::FRIENDS[c.friendIndex].id;
        SCOPED_TRACE(id);
        const std::string url = th::Binding::facebookPictureUrl(id);
        // The address must begin with the configured service. That also makes the cut below valid,
        // which removes the base and leaves a path such as /ID/picture?type=square for the client.
        ASSERT_EQ(url.rfind(server.url("") + "/", 0), 0u) << url;
        const httplib::Result result = client.Get(url.substr(server.url("").size()));
        ASSERT_TRUE(result);
        ASSERT_EQ(result->status, 200);
        f::ImageBuffer image;
        const auto* bytes = reinterpret_cast<const uint8_t*>(result->body.data());
        EXPECT_EQ(kv::Online::ImageCache::decodePicture(bytes, result->body.size(), image), c.decodes);
        if (c.decodes) {
            EXPECT_EQ(image.width, SocialStandIn::PICTURE_SIDE);
            EXPECT_EQ(image.height, SocialStandIn::PICTURE_SIDE);
            // Only pictures that decode are kept, so the three good rows fill places 0 to 2 and
            // the comparison at the end has two entries to look at.
            decoded.push_back(image.pixels);
        }
    }
    ASSERT_EQ(decoded.size(), 3u);
    EXPECT_NE(decoded[0], decoded[1]) << "each friend has a picture of its own";
}

// Only plain ids reach the picture's address, always at the configured
// service: nothing the game server sends steers the host or the path.
TEST_F(SocialStandInFixture, PictureAddressesStayAtTheConfiguredService)
{
    const std::string base = server.url("");
    struct Case {
        const char* id;
        std::string url;
    };
    // Letters, digits and a hyphen pass. An empty id, or one with a dot, slash, question mark, at
    // sign or space, gives an empty address instead of one with the character escaped.
    const Case cases[] = {
        {"fb-1", base + "/fb-1/picture?type=square"},
        {"100000000000001", base + "/100000000000001/picture?type=square"},
        {"", ""},
        {"..", ""},
        {"../admin", ""},
        {"a/b", ""},
        {"x?y=1", ""},
        {"@evil.example", ""},
        {"fb 1", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(th::Binding::facebookPictureUrl(c.id), c.url) << c.id;
    // Sixty-five plain letters contain nothing forbidden, so it is the length that is refused.
    EXPECT_EQ(th::Binding::facebookPictureUrl(std::string(65, 'a')), "");
}

}  // namespace
