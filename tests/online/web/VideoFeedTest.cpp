// The replays tab's video feed: what a reply body decodes to, the request
// and the page address, and each feed the web stand-in serves fetched over
// loopback HTTP.
#include "online/web/NetworkEngine.h"
#include "online/web/NewsFeed.h"
#include "online/web/VideoFeed.h"
#include "server/LocalWebServer.h"
#include "support/WebPump.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Pointer and length are passed together, so an empty body arrives as length 0 with a valid
// pointer; the null pointer has its own check at the end of the test.
kv::VideoFeedInfo decode(const std::string& body)
{
    return kv::decodeVideoFeed(reinterpret_cast<const uint8_t*>(body.data()), body.size());
}

TEST(VideoFeed, RepliesDecodeOrAreIgnored)
{
    // Enabled must be a whole number that fits 32 bits: 1.0 passes, while 1.5 and 4294967296 (2 to
    // the 32nd) do not. It is not limited to 0 and 1, as the 3 shows. A Version that is missing or
    // null counts as absent, but one of a wrong type refuses the whole reply.
    struct FeedCase {
        std::string body;
        bool read;
        int32_t enabled;
        bool hasVersion;
        int32_t version;
    };
    // The padded body is valid JSON, refused because its wrapping takes it past the ceiling. For
    // the depth, the outer object counts as 1: two arrays and an object inside Extra make 4 and
    // are read, three arrays and an object make 5 and are refused. In the last case the escaped
    // quote does not end the text but the next quote does, so the brackets after it count.
    const FeedCase cases[] = {
        {R"({"Enabled":1,"Version":7})", true, 1, true, 7},
        {R"({"Enabled":0,"Version":7})", true, 0, true, 7},
        {R"({"Enabled":1})", true, 1, false, 0},
        {R"({"Enabled":3,"Version":null})", true, 3, false, 0},
        {R"({"Enabled":1.0,"Version":-2})", true, 1, true, -2},
        {R"({"Enabled":null,"Version":7})", false, 0, false, 0},
        {R"({"Version":7})", false, 0, false, 0},
        {R"({"Enabled":"1"})", false, 0, false, 0},
        {R"({"Enabled":true})", false, 0, false, 0},
        {R"({"Enabled":1.5})", false, 0, false, 0},
        {R"({"Enabled":1,"Version":"2"})", false, 0, false, 0},
        {R"({"Enabled":1,"Version":{}})", false, 0, false, 0},
        {R"({"Enabled":4294967296})", false, 0, false, 0},
        {R"([{"Enabled":1}])", false, 0, false, 0},
        {R"(1)", false, 0, false, 0},
        {R"({"Enabled":1,"Vers)", false, 0, false, 0},
        {"", false, 0, false, 0},
        {R"({"Enabled":1,"Pad":")" + std::string(kv::kVideoFeedBodyCeiling, 'x') + R"("})", false, 0, false, 0},
        // Nested no deeper than the limit (4) is read; deeper is refused
        // before the JSON reader recurses into it; brackets in texts are text.
        {R"({"Enabled":1,"Extra":[[{}]]})", true, 1, false, 0},
        {R"({"Enabled":1,"Extra":[[[{}]]]})", false, 0, false, 0},
        {R"({"Enabled":1,"Extra":[[[{"Enabled":0}]]]})", false, 0, false, 0},
        {R"({"Enabled":1,"Note":"[[[[[[[{{{{"})", true, 1, false, 0},
        {R"({"Enabled":1,"Note":"\"[[[[[[[\\"})", true, 1, false, 0},
        {R"({"Enabled":1,"Note":"\"","Extra":[[[[[]]]]]})", false, 0, false, 0},
    };
    for (const FeedCase& c : cases) {
        // Cut to 40 characters so that the padded body does not flood a failure message.
        SCOPED_TRACE(c.body.substr(0, 40));
        const kv::VideoFeedInfo info = decode(c.body);
        EXPECT_EQ(info.read, c.read);
        if (!c.read)
            continue;
        EXPECT_EQ(info.enabled, c.enabled);
        EXPECT_EQ(info.hasVersion, c.hasVersion);
        EXPECT_EQ(info.version, c.version);
    }
    // A null pointer is refused even when the length claims ten bytes.
    EXPECT_FALSE(kv::decodeVideoFeed(nullptr, 10).read);
}

TEST(VideoFeed, PageAddressIsInTheLanguageOrEnglish)
{
    // Language 0 has the English page and 1 the French one. The numbers 22, -1 and 99 fall back to
    // English, so the caller need not check the range first.
    const struct {
        int32_t language;
        const char* page;
    } cases[] = {{0, "/vidlark_en.html"}, {1, "/vidlark_fr.html"}, {22, "/vidlark_en.html"},
                 {-1, "/vidlark_en.html"}, {99, "/vidlark_en.html"}};
    for (const auto& c : cases)
        EXPECT_EQ(kv::videoPageAddress("https://news.test", c.language), std::string("https://news.test") + c.page)
            << c.language;
}

class VideoFeedFetch : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = kv::newsHost();
        engine.init();
    }
    void TearDown() override
    {
        // The engine stops first, because its requests carry a pointer to the listener, which is a
        // member of this fixture.
        engine.shutdown();
        kv::setNewsHost(saved);
        kv::setVideoFeedListener(nullptr);
    }
    std::string saved;
    f::NetworkEngine engine;
    kvtest::RecordingWebListener listener;
};

TEST_F(VideoFeedFetch, TheRequestNeedsAListenerAndCarriesItsTypeAndCeiling)
{
    kv::setNewsHost("https://news.test/");
    // The host is set here and the listener is not, so the missing listener alone prevents the
    // request.
    EXPECT_EQ(kv::requestVideoFeed(&engine), nullptr);
    kv::setVideoFeedListener(&listener);
    f::NetworkRequest* request = kv::requestVideoFeed(&engine);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->url, "https://news.test/vidlark.json");
    EXPECT_EQ(request->listener, &listener);
    EXPECT_EQ(request->info.subTag, kv::kVideoFeedRequestType);
    // The same ceiling limits the download and the decoder, so a body too long to decode need not
    // be fetched whole.
    EXPECT_EQ(request->maxBodyBytes, kv::kVideoFeedBodyCeiling);
    kv::setNewsHost("");
    // The listener is still set, so the empty host alone is the cause this time.
    EXPECT_EQ(kv::requestVideoFeed(&engine), nullptr);
}

TEST_F(VideoFeedFetch, EachServedFeedReadsAsItMeans)
{
    using Feed = localweb::LocalWebServer::VideoFeed;
    localweb::LocalWebServer web;
    ASSERT_TRUE(web.ok());
    kv::setNewsHost(web.url(""));
    kv::setVideoFeedListener(&listener);
    // "enabled" and "new" differ in the Version alone. "broken" is a feed that arrives but does
    // not decode.
    const struct {
        const char* name;
        bool read;
        int32_t enabled;
        bool hasVersion;
    } cases[] = {{"disabled", true, 0, true}, {"enabled", true, 1, false}, {"new", true, 1, true}, {"broken", false, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Feed feed = Feed::Disabled;
        ASSERT_TRUE(localweb::LocalWebServer::parseVideoFeed(c.name, feed));
        web.setVideoFeed(feed);
        // The wait below ends as soon as an outcome exists, so an old one would end it at once and
        // be decoded in place of the new reply.
        listener.outcomes.clear();
        ASSERT_NE(kv::requestVideoFeed(&engine), nullptr);
        ASSERT_TRUE(kvtest::pumpWebUntil(engine, [&] { return !listener.outcomes.empty(); }));
        // True for the broken feed too: ok tells that the transfer worked, and the decoder decides
        // whether the body can be read.
        ASSERT_TRUE(listener.outcomes[0].ok);
        const kv::VideoFeedInfo info = decode(listener.outcomes[0].data);
        EXPECT_EQ(info.read, c.read);
        // Compared even for the broken feed: a refused reply leaves enabled at 0 and hasVersion
        // false.
        EXPECT_EQ(info.enabled, c.enabled);
        EXPECT_EQ(info.hasVersion, c.hasVersion);
    }
    Feed feed = Feed::Disabled;
    // An unknown name is refused by the return value.
    EXPECT_FALSE(localweb::LocalWebServer::parseVideoFeed("on", feed));
    // The pages the feed points at are served too.
    listener.outcomes.clear();
    // Language 1 has a page of its own, so finding "(fr)" in it proves that the fallback to
    // English was not taken.
    const std::string page = kv::videoPageAddress(kv::newsHost(), 1);
    engine.request(&listener, page.c_str(), 0, 0, 0);
    ASSERT_TRUE(kvtest::pumpWebUntil(engine, [&] { return !listener.outcomes.empty(); }));
    ASSERT_TRUE(listener.outcomes[0].ok) << page;
    EXPECT_NE(listener.outcomes[0].data.find("(fr)"), std::string::npos);
}

}  // namespace
