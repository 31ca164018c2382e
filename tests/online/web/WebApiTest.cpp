/*
 * Tests the web API layer from its text helpers up to the global entry points. The JSON writer,
 * URL encoder, JSON reader and friend directory are called directly, while the fixture's tests
 * send through a controller and an engine to a loopback server with scripted replies. There a
 * reply is scripted before its request, the engine is pumped until it is idle, and then the
 * listener's calls, the web profile or the received requests are compared. Clock, app hooks, login
 * services and profile are global, so the fixture sets them up before a test; the first three are
 * removed after it.
 */
#include "online/web/OnlineController.h"
#include "online/web/WebJson.h"
#include "online/web/WebProfile.h"
#include "server/LoopbackHttpServer.h"
#include "support/WebPump.h"
#include "support/WebTestSupport.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>
#include <iterator>

namespace {

using kv::Online::Api;
using localweb::LoopbackHttpServer;
using kvtest::RecordingApiListener;
using Call = RecordingApiListener::Call;

TEST(WebJsonWriter, EscapesControlCharactersAndKeepsTheRest) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"a\tb", "a\\tb"},          {"\x01", "\\u0001"},        {"\x1f", "\\u001f"},
        {"q\"b\\s", "q\\\"b\\\\s"}, {"\b\f\n\r", "\\b\\f\\n\\r"}, {"a/b", "a/b"},
        {"\xC3\xA9\xE2\x82\xAC", "\xC3\xA9\xE2\x82\xAC"},
        {"\xFFok", "\xEF\xBF\xBDok"},  // not UTF-8: a replacement character, never a crash
    };
    for (const Case& c : cases) {
        std::string out;
        // The text is written to the first argument without surrounding quotes, so whoever builds
        // the JSON must add them.
        kv::Online::jsonEscape(out, c.in);
        EXPECT_EQ(out, c.out) << c.in;
    }
}

// A space becomes a plus, as in form data, and other reserved bytes are encoded one at a time: the
// two UTF-8 bytes C3 A9 give %c3%a9. The lower-case hex matters to exact comparisons such as the
// level name's in the level tool test.
TEST(WebJsonWriter, UrlEncodeKeepsUnreservedAndEncodesTheRestLowerCase) {
    EXPECT_EQ(kv::Online::urlEncode("a b"), "a+b");
    EXPECT_EQ(kv::Online::urlEncode("a/b"), "a%2fb");
    EXPECT_EQ(kv::Online::urlEncode("Az09-._~"), "Az09-._~");
    EXPECT_EQ(kv::Online::urlEncode("&=?\xC3\xA9"), "%26%3d%3f%c3%a9");
}

TEST(WebJsonReader, ParseOutcomesAndTypedReadsWithDefaults) {
    const auto parse = [](const std::string& body, Json::Value& value) {
        return kv::Online::parseJsonResponse(reinterpret_cast<const uint8_t*>(body.data()),
                                             static_cast<int32_t>(body.size()), value);
    };
    Json::Value v;
    // A true result does not promise a value: an empty body and a bare OK both succeed and leave
    // null. Callers have to check the type before they read members.
    EXPECT_TRUE(parse("", v));
    EXPECT_TRUE(v.isNull());
    EXPECT_TRUE(parse("OK", v));
    EXPECT_TRUE(v.isNull());
    EXPECT_TRUE(parse("[1,2]", v));
    EXPECT_TRUE(v.isArray());
    EXPECT_FALSE(parse("{\"a\":", v));
    // Well-formed JSON, yet refused, because an ExceptionMessage marks a failure on the server.
    EXPECT_FALSE(parse("{\"ExceptionMessage\":\"boom\"}", v));
    // The brackets are balanced, so the depth of 5000 is the sole reason for refusal. It has to
    // come back as false, not as an exception or an exhausted stack.
    EXPECT_FALSE(parse(std::string(5000, '[') + std::string(5000, ']'), v)) << "too deep";

    ASSERT_TRUE(parse(R"({"i":7,"s":"x","f":2.5,"big":1e300,"neg":-3,"arr":[1]})", v));
    using namespace kv::Online;
    EXPECT_EQ(jsonReadInt(v, "i", -1), 7);
    // The typed reads do not convert. A text or an array read as an integer gives the default, as
    // does 1e300, which no 32-bit integer can hold, and the number 7 read as a text gives "d".
    EXPECT_EQ(jsonReadInt(v, "s", -1), -1);
    EXPECT_EQ(jsonReadInt(v, "big", -1), -1);
    EXPECT_EQ(jsonReadInt(v, "arr", -1), -1);
    EXPECT_EQ(jsonReadInt(v, "missing", -9), -9);
    EXPECT_EQ(jsonReadString(v, "i", "d"), "d");
    EXPECT_EQ(jsonReadString(v, "s"), "x");
    EXPECT_FLOAT_EQ(jsonReadFloat(v, "f", 0), 2.5f);
    // JsonCpp does not accept a text key on an array, so the reader must check for an object
    // before it looks the name up.
    EXPECT_EQ(jsonReadInt(v["arr"], "x", 4), 4) << "members of a non-object read as defaults";
}

// The controller with its clients, talking to the loopback server.
struct WebApiFixture : ::testing::Test {
    // The server is declared first and so destroyed last, after the controller and the engine that
    // talk to it.
    LoopbackHttpServer server;
    f::NetworkEngine engine;
    kv::Online::Controller controller;
    RecordingApiListener listener;
    kvtest::RecordingAppHooks hooks;
    kvtest::RecordingLoginServices services;

    void SetUp() override {
        kv::Online::setWebClock(&kvtest::webTestClock);
        kv::Online::setAppHooks(&hooks);
        kv::setLoginServices(&services);
        engine.init();
        // The base address ends in a slash, so paths given to send must not begin with one.
        controller.attach(&engine, "http://127.0.0.1:" + std::to_string(server.port()) + "/");
        controller.createApis();
        // One recorder listens to the whole range of API types, so a call from an unexpected API
        // shows up as well.
        for (int t = 0; t < kv::Online::Controller::kApiCount; ++t) {
            controller.setListener(t, &listener);
        }
        // The profile outlives a test. Without this reset, gold, gems or flags of an earlier test
        // would enter the sums checked later.
        kv::webProfile() = kv::WebProfile();
    }
    void TearDown() override {
        // The controller shuts down while hooks and services are still installed. The global
        // pointers to them are cleared next, because both are members of this fixture.
        controller.shutdown();
        kv::Online::setAppHooks(nullptr);
        kv::setLoginServices(nullptr);
        kv::Online::setWebClock(nullptr);
    }
    bool settle(size_t requests) {
        // The argument is the total the server has received since the fixture was built, not the
        // number of new requests. The idle engine is needed too, so that replies and requests that
        // follow from them are finished.
        return kvtest::pumpWebUntil(engine, [&] { return server.requestCount() >= requests && engine.runningCount() == 0 && engine.queuedCount() == 0; });
    }
    // Sends request type 0 of an API (or the given type) with a scripted reply.
    void reply(int api, int requestType, const std::string& path, int status, const std::string& body) {
        server.script(path, status, body);
        // Taken before the send, so the helper works however many requests a test has already
        // made.
        const size_t before = server.requestCount();
        // The leading slash is cut off because the base address already ends in one: "/user0" is
        // sent as "user0".
        controller.send(api, requestType, 0, path.substr(1), f::NetworkRequest::MethodGet, 0, nullptr);
        ASSERT_TRUE(settle(before + 1));
    }
};

TEST_F(WebApiFixture, PurchaseResolveAndTimelineSendTheirExactBodies) {
    server.script("/api/shop/", 200, R"({"Status":0})");
    server.script("/api/user/", 200, R"({"Status":0})");
    server.script("/api/timeline/", 200, R"({"Status":0})");
    controller.shop()->buy(7, 120);
    ASSERT_TRUE(settle(1));
    // Code 3 becomes the collision state, and FM and ID return in the resolve body as DeviceId and
    // UserId. The quote inside FM checks that a text taken from a reply is escaped again on its
    // way out.
    reply(Api::TypeUser, 0, "/user0", 200,
          R"({"Status":0,"Code":3,"Data":{"FM":"dev-\"1","ID":"u-9","N":"Name"}})");
    ASSERT_EQ(controller.user()->getCollisionState().state, 3);
    controller.user()->resolveCollision(1);
    controller.social()->requestTimeline();
    // Four in total: the purchase, the /user0 reply, the resolve and the timeline.
    ASSERT_TRUE(settle(4));
    const auto recorded = server.requests();
    // Looked up by path, so the checks do not depend on the order in which the requests arrived.
    std::map<std::string, localweb::LoopbackHttpServer::Recorded> byPath;
    for (const auto& r : recorded) {
        byPath[r.path] = r;
    }
    EXPECT_EQ(byPath["/api/shop/"].body, R"({"Auth0":{},"Type":0,"Id":7,"UserCost":120})");
    EXPECT_EQ(byPath["/api/shop/"].method, "POST");
    EXPECT_EQ(byPath["/api/shop/"].header("Content-Type"), "application/json");
    EXPECT_EQ(byPath["/api/user/?resolve=1"].body,
              R"({"Auth0":{},"Auth1":{"DeviceId":"dev-\"1","UserId":"u-9"},"Provider":1})");
    // Counted before it is indexed, since operator[] on a map would create an empty record for a
    // missing path.
    ASSERT_EQ(byPath.count("/api/timeline/?type=0&"), 1u);
    EXPECT_EQ(byPath["/api/timeline/?type=0&"].method, "GET");
    // Each strict JSON.
    for (const char* path : {"/api/shop/", "/api/user/?resolve=1"}) {
        Json::Value parsed;
        const std::string& body = byPath[path].body;
        EXPECT_TRUE(kv::Online::parseJsonResponse(reinterpret_cast<const uint8_t*>(body.data()),
                                                  static_cast<int32_t>(body.size()), parsed));
        EXPECT_TRUE(parsed.isObject()) << path;
    }
}

TEST_F(WebApiFixture, ReplyHeadersDecideTheReportedCode) {
    struct Case {
        const char* body;
        int status;
        int code;
    };
    // A failed HTTP status takes precedence: the 404 body is not JSON, yet the code is the
    // transport failure and not the unreadable one. Next the body must be an object with a
    // readable header. Status 0 then gives 0, and another status gives the reply's Code, or
    // kApiRefusedWithoutCode when that Code is missing or 0.
    const Case cases[] = {
        {R"({"Status":0,"Time":1000})", 200, 0},
        {R"({"Status":1,"Code":77})", 200, 77},
        {R"({"Code":5})", 200, 5},                       // Status missing: 1
        {"OK", 200, kv::Online::kApiUnreadable},         // no header at all
        {"", 200, kv::Online::kApiUnreadable},
        {"{broken", 200, kv::Online::kApiUnreadable},
        {R"({"ExceptionMessage":"stack"})", 200, kv::Online::kApiUnreadable},
        {R"({"Status":"0"})", 200, kv::Online::kApiRefusedWithoutCode},  // wrong type: the default status 1
        {R"({"Status":1})", 200, kv::Online::kApiRefusedWithoutCode},    // a refusal is never a success
        {R"({"Status":1,"Code":0})", 200, kv::Online::kApiRefusedWithoutCode},
        {"whatever", 404, kv::Online::kApiTransportFailure},
    };
    int n = 0;
    for (const Case& c : cases) {
        listener.calls.clear();
        // The counter gives each case its own path (/shop0, /shop1 and so on), so no case can be
        // answered by another one's script.
        reply(Api::TypeShop, 0, "/shop" + std::to_string(n++), c.status, c.body);
        ASSERT_EQ(listener.calls.size(), 1u) << c.body;
        // A recorded call holds API type, request type and code; 5 is the shop.
        EXPECT_EQ(listener.calls[0], (Call{5, 0, c.code})) << c.body;
    }
    // "Status":0 with Time 1000 set the server clock.
    reply(Api::TypeShop, 0, "/clock", 200, R"({"Status":0,"Time":1000})");
    EXPECT_EQ(kv::Online::serverTime(), 1000);
    // The offset is local time minus server time, so it is positive when the server's clock is
    // behind.
    EXPECT_EQ(kv::Online::serverClockOffset(), kvtest::webTestNow() - 1000);
    // No time, 0, below it, beyond the 32-bit clock or not a number says
    // nothing of the server's clock: the last good reading stays.
    for (const char* body : {R"({"Status":0})", R"({"Status":0,"Time":0})", R"({"Status":0,"Time":-5})",
                             R"({"Status":0,"Time":4294967296})", R"({"Status":0,"Time":"soon"})"}) {
        reply(Api::TypeShop, 0, "/clock" + std::to_string(n++), 200, body);
        EXPECT_EQ(kv::Online::serverTime(), 1000) << body;
        EXPECT_EQ(kv::Online::serverClockOffset(), kvtest::webTestNow() - 1000) << body;
    }
}

TEST_F(WebApiFixture, ShopRewardAndUserRepliesFillTheWebProfile) {
    // Local time is fixed at 5000 and the reply says 4990, which makes the clock offset 10 in the
    // sums below.
    kvtest::webTestNow() = 5000;
    reply(Api::TypeShop, 0, "/buy", 200,
          R"({"Status":0,"Time":4990,"Chest":{"LV":3,"CO":2,"T":4,"SE":100,"TI":4980,"S":2},"Unit":{"I":0}})");
    kv::WebProfile& profile = kv::webProfile();
    // S selects the slot, T is stored as the type and LV as the level.
    EXPECT_EQ(profile.chests[2].type, 4);
    EXPECT_EQ(profile.chests[2].level, 3);
    // 100 s from server time 4980, server clock 10 s behind: 80 s left.
    EXPECT_EQ(profile.chests[2].secondsLeft, 100 + 10 + 4980 - 5000);
    // The seconds left work out as 100 + 10 + 4980 - 5000 = 90. The end time is in local time,
    // 5000 + 90 = 5090.
    EXPECT_EQ(profile.chests[2].endTime, 5000 + 90);
    EXPECT_EQ(profile.flags & (kv::WebProfile::FlagChestStored | kv::WebProfile::FlagUnitReceived), 6);

    // Cleared first, since flags left by the previous reply would look like the result of this
    // one.
    profile.flags = 0;
    reply(Api::TypeShop, 0, "/badslot", 200, R"({"Status":0,"Chest":{"T":9,"S":6},"Unit":null})");
    EXPECT_EQ(profile.flags, 0) << "slot 6 does not exist, no unit";
    reply(Api::TypeShop, 0, "/negslot", 200, R"({"Status":0,"Chest":{"T":9,"S":-1}})");
    EXPECT_EQ(profile.flags, 0);

    // A starting balance of 10 makes the addition visible: 10 + 5 = 15. Gems start at 0 from the
    // reset profile and reach 2.
    profile.gold = 10;
    reply(Api::TypeReward, 0, "/reward", 200,
          R"({"Status":0,"Chest":{"T":1,"S":0},"Rewards":[{"Type":0,"Id":0,"Amount":5},{"Type":0,"Id":1,"Amount":2},{"Type":3,"Id":0,"Amount":9}]})");
    ASSERT_EQ(profile.rewards.size(), 3u);
    EXPECT_EQ(profile.rewards[0].totalBefore, 10);
    EXPECT_EQ(profile.rewards[0].totalAfter, 15);
    EXPECT_FLOAT_EQ(profile.gold, 15.0f);
    EXPECT_FLOAT_EQ(profile.gems, 2.0f);
    // A reward of type 3 is kept in the list, but it has no running total here, so its total
    // before reads 0.
    EXPECT_EQ(profile.rewards[2].totalBefore, 0);
    EXPECT_EQ(profile.chests[0].type, 1);

    listener.calls.clear();
    // For a clan member the user reply triggers a timeline request of its own. The helper's wait
    // covers it, because the engine must be idle again before it returns.
    hooks.hasClan = true;
    reply(Api::TypeUser, 0, "/user", 200,
          R"({"Status":0,"Code":0,"Data":{"FB":"fb-1","CH":[{"S":1,"T":5},{"S":9,"T":6}],"R":{"LV":12,"TR":3400,"BT":3500,"EX":77.5,"GO":100,"GE":"x"}}})");
    EXPECT_EQ(profile.level, 12);
    EXPECT_FLOAT_EQ(profile.trophies, 3400.0f);
    // The user reply replaces the balance: gold was 15 and becomes 100, not 115.
    EXPECT_FLOAT_EQ(profile.gold, 100.0f);
    EXPECT_FLOAT_EQ(profile.gems, 0.0f) << "a text where a number belongs reads as 0";
    // Slot 1 is filled, while the entry for slot 9, outside the range, is passed over without
    // spoiling the rest of the reply.
    EXPECT_EQ(profile.chests[1].type, 5);
    EXPECT_TRUE(profile.flags & kv::WebProfile::FlagStatisticsRead);
    EXPECT_EQ(hooks.saves, 1);
    EXPECT_EQ(hooks.bindings, 1);
    EXPECT_EQ(server.countOf("/api/timeline/?type=0&"), 1u) << "the timeline follows for a clan member";
    // The first call alone is compared, as the timeline request comes after it.
    EXPECT_EQ(listener.calls[0], (Call{2, 0, 0}));
}

TEST_F(WebApiFixture, FailuresAreReportedOnlyForTheRequestTypesThatReportThem) {
    struct Case {
        int api;
        int request;
        bool reported;
    };
    // The user API's resolve (2/3) reports its failure: the conflict screen's
    // choice must not pass for done when it was lost.
    const Case cases[] = {{2, 0, true}, {2, 3, true}, {2, 2, false}, {4, 0, true}, {4, 1, false}, {5, 0, true},
                          {6, 1, true}, {6, 3, false}, {7, 5, true},  {7, 6, false}, {8, 0, true}, {0, 5, true},
                          {0, 2, false}};
    int n = 0;
    for (const Case& c : cases) {
        listener.calls.clear();
        const std::string path = "/fail" + std::to_string(n++);
        server.script(path, 503, "down");
        controller.send(c.api, c.request, 0, path.substr(1), f::NetworkRequest::MethodGet, 0, nullptr);
        // The counter has already moved on, and each case sends one request, so it equals the
        // total the server should have seen.
        ASSERT_TRUE(settle(static_cast<size_t>(n)));
        if (c.reported) {
            ASSERT_EQ(listener.calls.size(), 1u) << c.api << "/" << c.request;
            EXPECT_EQ(listener.calls[0], (Call{c.api, c.request, kv::Online::kApiTransportFailure}));
        } else {
            // An empty list means something here because the engine has gone idle: no late call
            // can follow.
            EXPECT_TRUE(listener.calls.empty()) << c.api << "/" << c.request;
        }
    }
}

TEST_F(WebApiFixture, SocialRepliesFillTheFriendDirectory) {
    // Provider stands once at the top of the reply and is applied to the friends in it. The second
    // friend repeats i1 and is dropped, so g3 becomes entry 1.
    reply(Api::TypeSocial, 0, "/friends", 200,
          R"({"Status":0,"RefId":"ref-1","Provider":1,"Friends":[{"IdProvider":"g1","IdInternal":"i1","Trophies":120.5,"Level":4},{"IdProvider":"g2","IdInternal":"i1"},{"IdProvider":"g3","IdInternal":"i3","Level":"x"}]})");
    const auto& entries = controller.friends().entries();
    ASSERT_EQ(entries.size(), 2u) << "a repeated internal id is added once";
    EXPECT_EQ(entries[0].idProvider, "g1");
    EXPECT_FLOAT_EQ(entries[0].trophies, 120.5f);
    EXPECT_EQ(entries[0].level, 4);
    EXPECT_EQ(entries[1].provider, 1);
    EXPECT_EQ(controller.webRefId(), "ref-1");
    // A successful friend list fills the directory without a call to the listener.
    EXPECT_TRUE(listener.calls.empty());
}

TEST(WebFriendDirectory, StalenessAdditionsAndProviderRemoval) {
    kv::Online::setWebClock(&kvtest::webTestClock);
    kv::Online::FriendDirectory directory;
    // A directory that has not been filled yet counts as stale.
    EXPECT_TRUE(directory.isStale());
    kvtest::webTestNow() = 10000;
    directory.add({0, "a", "ia", 1.0f, 1});
    directory.add({1, "b", "ib", 2.0f, 2});
    // Cleared after the two additions, so that a flag seen later could come only from the repeated
    // one.
    directory.clearFlags();
    // Exactly 600 seconds after the additions the directory is still fresh; at 601, tested below,
    // it is stale.
    kvtest::webTestNow() = 10600;
    EXPECT_FALSE(directory.isStale());
    // Same internal id under another provider and with other numbers: the entry, the flags and the
    // time of update stay as they were, so a duplicate does not make an old directory look fresh.
    directory.add({1, "c", "ia", 9.0f, 9});
    EXPECT_EQ(directory.updated(), 10000) << "an equal internal id changes nothing";
    EXPECT_EQ(directory.flags(), 0);
    EXPECT_EQ(directory.entries()[0].trophies, 1.0f);
    kvtest::webTestNow() = 10601;
    EXPECT_TRUE(directory.isStale());
    directory.removeProvider(1);
    ASSERT_EQ(directory.entries().size(), 1u);
    EXPECT_EQ(directory.entries()[0].provider, 0);
    kv::Online::setWebClock(nullptr);
}

TEST(WebPendingFile, WrittenOnlyWhenMarkedChanged) {
    kvtest::ScratchDocuments docs;
    kv::Online::Controller controller;
    controller.createApis();
    controller.shutdown();
    EXPECT_FALSE(std::filesystem::exists(docs.path("pndng.bin")));

    // Two fixed bytes as payload, so the whole file can be compared byte by byte.
    struct Entry : kv::Online::PendingEntry {
        void serialize(std::vector<uint8_t>& out) const override { out.insert(out.end(), {0xAB, 0xCD}); }
    };
    // The mark decides, not the content: with no entries the file is still written and replaces
    // what an earlier run stored.
    controller.setPendingDirty(true);
    controller.shutdown();
    std::ifstream empty(docs.path("pndng.bin"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(empty)), std::istreambuf_iterator<char>());
    // Two little-endian 32-bit numbers, 1 and then the entry count 0. The explicit length is
    // needed because the text contains zero bytes.
    EXPECT_EQ(bytes, std::string("\x01\0\0\0\0\0\0\0", 8));

    auto* entry = new Entry();
    // The container takes ownership of the entry, so the test must not delete it.
    controller.pending()[9].reset(entry);
    controller.setPendingDirty(true);
    // After the 1 and the count of 1 come eight bytes with the key 9, eight with the payload
    // length 2, and the payload itself: 26 bytes in total.
    std::vector<uint8_t> expected = {1, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0xAB, 0xCD};
    controller.writePending();
    std::ifstream one(docs.path("pndng.bin"), std::ios::binary);
    const std::string oneBytes((std::istreambuf_iterator<char>(one)), std::istreambuf_iterator<char>());
    EXPECT_EQ(std::vector<uint8_t>(oneBytes.begin(), oneBytes.end()), expected);
    // Writing also empties the container, so the raw entry pointer must not be used from here on.
    EXPECT_TRUE(controller.pending().empty());
}

TEST(WebOnlineEntry, BringUpPumpAndShutDownRunTheGlobalEngine) {
    kvtest::ScratchDocuments docs;
    LoopbackHttpServer server;
    server.script("/api/shop/", 200, R"({"Status":0,"Chest":{"T":2,"S":3}})");
    // The host is set before the bring-up, so that the global controller talks to the loopback
    // server.
    kv::Online::setApiHost("127.0.0.1:" + std::to_string(server.port()));
    kv::Online::bringUp();
    RecordingApiListener listener;
    kv::Online::controller().setListener(Api::TypeShop, &listener);
    kv::Online::controller().shop()->buy(1, 2);
    EXPECT_EQ(server.requestCount(), 0u) << "requests leave from the pump only";
    const auto start = std::chrono::steady_clock::now();
    // The loop ends at the first call, after 5000 rounds or after five seconds, so a lost reply
    // fails the test instead of hanging it.
    for (int i = 0; i < 5000 && listener.calls.empty(); ++i) {
        kv::Online::pump();
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(5)) {
            break;
        }
        // A short sleep gives the transfer time to progress between two pumps.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(listener.calls.size(), 1u);
    EXPECT_EQ(listener.calls[0], (Call{5, 0, 0}));
    kv::Online::controller().setListener(Api::TypeShop, nullptr);
    kv::Online::shutDown();
    EXPECT_EQ(kv::Online::networkEngine(), nullptr);
    kv::Online::pump();  // harmless after shut-down
    // The host is global, so the address of this test's server must not stay behind for later
    // tests.
    kv::Online::setApiHost("127.0.0.1:8380");
}

} // namespace

namespace {

TEST_F(WebApiFixture, LevelToolRequestsAndReplies) {
    auto* admin = static_cast<kv::Online::ApiAdmin*>(controller.getApi(Api::TypeAdmin));
    ASSERT_NE(admin, nullptr);
    // The level tool has a base address of its own, apart from the one given to the controller.
    admin->setAdminBaseUrl(server.url("/korvane/adm/"));
    admin->setCurrentLevel(12, "My level/1");
    admin->setLevelData({'L', 'V', 'L'});
    server.script("/korvane/adm/level/get.php", 200, R"({"code":0,"data":[{"name":"A","date":"d","id":4},{"name":5}]})");
    server.script("/korvane/adm/level/post.php", 200, R"({"code":0,"levelId":99})");
    // An unknown request number returns null and sends nothing: the list request that follows is
    // the first the server records.
    EXPECT_EQ(admin->request(nullptr, 7), nullptr);
    admin->request(nullptr, 0);
    ASSERT_TRUE(settle(1));
    ASSERT_EQ(admin->levels().size(), 2u);
    EXPECT_EQ(admin->levels()[0].id, 4);
    // The entry with the wrong type is kept with an empty name, so the list still has two items.
    EXPECT_EQ(admin->levels()[1].name, "") << "a number where a name belongs reads as empty";
    admin->request(nullptr, 2);
    ASSERT_TRUE(settle(2));
    EXPECT_EQ(admin->savedLevelId(), 99);
    const auto recorded = server.requests();
    // The space and the slash in the level name are encoded as a plus and %2f, while the level
    // data travels unchanged as the body.
    EXPECT_EQ(recorded[1].path, "/korvane/adm/level/post.php?id=12&name=My+level%2f1");
    EXPECT_EQ(recorded[1].body, "LVL");
    EXPECT_EQ(recorded[1].header("Content-Type"), "text/plain");
    // For these requests the second field stays 0, and on success the third carries the number
    // given to request, 0 and then 2. A failed reply puts its error code there instead, as the
    // check below shows.
    EXPECT_EQ(listener.calls, (std::vector<Call>{{0, 0, 0}, {0, 0, 2}}));

    listener.calls.clear();
    server.script("/korvane/adm/level/get.php", 200, "{not json");
    // Request 1 is answered by the same get.php script as request 0, which now holds broken text.
    admin->request(nullptr, 1);
    ASSERT_TRUE(settle(3));
    EXPECT_EQ(listener.calls, (std::vector<Call>{{0, 0, kv::Online::kApiUnreadable}}));
}

} // namespace

// The resolve of an account conflict reports its outcome: a refusal or a
// lost request is not taken for success.
TEST_F(WebApiFixture, TheResolveReplyIsReported) {
    struct Case {
        int status;
        const char* body;
        int code;
    } cases[] = {{200, R"({"Status":0})", 0},
                 {200, R"({"Status":1,"Code":9})", 9},
                 {200, "not json", kv::Online::kApiUnreadable},
                 {500, "", kv::Online::kApiTransportFailure}};
    for (const Case& c : cases) {
        server.script("/api/user/?resolve=1", c.status, c.body);
        listener.calls.clear();
        // The server counts on through the cases, so the wait is for one request more than before.
        const size_t before = server.requestCount();
        controller.user()->resolveCollision(1);
        ASSERT_TRUE(settle(before + 1));
        // The result is not checked here, because a call that does not come fails the size check
        // that follows.
        kvtest::pumpWebUntil(engine, [&] { return !listener.calls.empty(); });
        ASSERT_EQ(listener.calls.size(), 1u) << c.body;
        // The resolve is request type 3 of the user API, so the screen can tell its outcome from
        // that of the ordinary user request, type 0.
        EXPECT_EQ(listener.calls[0], (RecordingApiListener::Call{Api::TypeUser, 3, c.code})) << c.body;
    }
}
