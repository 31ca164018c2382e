/*
 * Checks when a news request is queued on the engine, and with which address and listener. The
 * news host and menu are global, so the fixture saves the host before a test and afterwards
 * restores it and drops the menu. The cases set host and menu first, then ask for the feed and
 * compare the engine's queue.
 */
#include "online/web/NetworkEngine.h"
#include "online/web/NewsFeed.h"
#include "support/WebPump.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class NewsFeedTest : public ::testing::Test {
protected:
    void SetUp() override { saved = kv::newsHost(); }
    void TearDown() override
    {
        kv::setNewsHost(saved);
        kv::setNewsMenu(nullptr);
    }
    std::string saved;
    f::NetworkEngine engine;
    kvtest::RecordingWebListener menu;
};

TEST_F(NewsFeedTest, TheFeedIsAskedOnlyWithAMenuAndAHost)
{
    struct NewsCase {
        const char* host;
        bool menu;
        const char* url; // null: nothing queued
    };
    const NewsCase cases[] = {
        {"http://news.test", false, nullptr},
        {"", true, nullptr},
        {"http://news.test", true, "http://news.test/news.json"},
        {"http://news.test//", true, "http://news.test/news.json"},
    };
    for (const NewsCase& c : cases) {
        SCOPED_TRACE(c.host);
        kv::setNewsHost(c.host);
        kv::setNewsMenu(c.menu ? &menu : nullptr);
        // Nothing pumps the engine, so requests of earlier cases stay queued; the count is
        // compared with its value before the call.
        const int32_t before = engine.queuedCount();
        f::NetworkRequest* request = kv::requestNewsFeed(&engine);
        if (c.url == nullptr) {
            EXPECT_EQ(request, nullptr);
            EXPECT_EQ(engine.queuedCount(), before);
            continue;
        }
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(request->url, c.url);
        EXPECT_EQ(request->listener, &menu);
        EXPECT_EQ(request->info.tag, 0);
        EXPECT_EQ(request->info.subTag, 0);
        EXPECT_EQ(engine.queuedCount(), before + 1);
    }
}

} // namespace
