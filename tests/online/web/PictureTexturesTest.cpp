// Downloaded pictures as engine textures: registered with the graphics
// cache, so a lost context releases them and they come back by downloading
// again; a picture that does not decode shows the placeholder, reported once.
#include "online/web/PictureTextures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gfx/GfxDisposable.h"
#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/GfxReport.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/Texture.h"
#include "foundation/system/AppError.h"
#include "server/LoopbackHttpServer.h"
#include "support/WebPump.h"

namespace {

using kv::Online::ImageCache;
using localweb::LoopbackHttpServer;

// Four bytes a pixel, each 0x40: a 6 by 4 picture is encoded from 96 bytes.
std::string pictureTestPng(int width, int height)
{
    const std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0x40);
    return f::encodePng(pixels.data(), width, height, false);
}

// The error record's reports, as its observer sees them.
void recordPictureReport(int, const char* text, void* context)
{
    // The context is the vector whose address was given to setObserver, so the two types must
    // agree.
    static_cast<std::vector<std::string>*>(context)->emplace_back(text);
}

class PictureTexturesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        f::GfxPlatform::create(f::kGfxDummy);
        // The disposable list and the report state are global. Both are reset so that the counts
        // of one expected below do not depend on what an earlier test left behind.
        f::clearDisposables();
        f::resetGfxReports();
        engine.init();
        cache.setEngine(&engine);
        cache.setTextureService(&textures);
    }
    void TearDown() override
    {
        // The cache is emptied while its texture service is still attached, and the service is
        // detached before the fixture's members are destroyed.
        cache.clear();
        cache.setTextureService(nullptr);
        f::clearDisposables();
    }
    bool settle()
    {
        // Both counts must be zero, since a queued request is not yet a running one.
        return kvtest::pumpWebUntil(engine, [&] { return engine.runningCount() == 0 && engine.queuedCount() == 0; });
    }
    // As a lost graphics context: every registered item drops its GPU data.
    static void loseContext()
    {
        // The loop walks its own copy of the list, so a release that changes the registry cannot
        // disturb the iteration.
        const std::vector<f::GfxCacheDisposableItem*> items = f::disposableItems();
        for (f::GfxCacheDisposableItem* item : items)
            item->releaseGpu();
    }

    // Members are destroyed in reverse order: the cache goes before the texture service and the
    // engine it points to, and the server goes last.
    LoopbackHttpServer server;
    f::NetworkEngine engine;
    kv::Online::PictureTextures textures;
    ImageCache cache;
};

TEST_F(PictureTexturesTest, APictureIsATextureAndComesBackAfterAContextLoss)
{
    server.script("/friend.png", {200, pictureTestPng(6, 4), "image/png"});
    const std::string url = server.url("/friend.png");
    const int32_t key = cache.requestImage(url.c_str());
    ASSERT_TRUE(settle());
    const f::Texture* texture = kv::Online::PictureTextures::engineTexture(cache.getTexture(key));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 6.0f);
    EXPECT_EQ(texture->height, 4.0f);
    ASSERT_EQ(f::disposableItems().size(), 1u) << "the entry follows the graphics context";

    loseContext();
    EXPECT_EQ(cache.getTexture(key), nullptr) << "released with the context; downloading again";
    ASSERT_TRUE(settle());
    // The key from the first request stays valid across the loss; no second requestImage is
    // needed.
    texture = kv::Online::PictureTextures::engineTexture(cache.getTexture(key));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 6.0f);
    // Still one: the reload leaves no second registration beside the first.
    EXPECT_EQ(f::disposableItems().size(), 1u);
}

TEST_F(PictureTexturesTest, APictureThatDoesNotDecodeShowsThePlaceholderReportedOnce)
{
    std::string cut = pictureTestPng(16, 16);
    // Half a PNG still arrives with status 200, so the download succeeds and the decoding is what
    // fails.
    cut.resize(cut.size() / 2);
    server.script("/broken.png", {200, cut, "image/png"});
    const std::string url = server.url("/broken.png");
    std::vector<std::string> reports;
    f::AppError::instance().setObserver(recordPictureReport, &reports);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int32_t key = cache.requestImage(url.c_str());
        ASSERT_TRUE(settle());
        EXPECT_EQ(cache.getTexture(key), nullptr);
        // StateLoaded speaks of the download, not of the decoding: the state is loaded although
        // getTexture returns null. A caller has to check the texture as well.
        EXPECT_EQ(cache.stateOf(key), ImageCache::StateLoaded);
    }
    f::AppError::instance().setObserver(nullptr, nullptr);
    // Two attempts at the same address leave a single report, and that report names the address.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find(url), std::string::npos);
    const f::Texture& placeholder = textures.placeholder();
    EXPECT_EQ(placeholder.width, 16.0f) << "the engine's missing-picture square";
}

} // namespace
