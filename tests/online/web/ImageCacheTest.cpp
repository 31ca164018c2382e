/*
 * Checks that an image cache turns a URL into one key, one download at a time and at most one
 * texture, with a loopback server for the pictures and a counting texture service in place of a
 * graphics device. Requesting an image queues a download and returns its key; once the engine has
 * been pumped, the body is decoded and its pixels are passed to the texture service. Asking for a
 * texture is more than a read, because it queues a new download when the last one failed or the
 * texture was released. The tests therefore watch the queue length and the server's request counts
 * as well as the textures.
 */
#include "online/web/ImageCache.h"
#include "server/LoopbackHttpServer.h"
#include "support/WebPump.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <cstring>
#include <unordered_map>

#include <jpeglib.h>

namespace {

using kv::Online::ImageCache;
using localweb::LoopbackHttpServer;

std::string makeTestPng(int width, int height) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0x80);
    png_alloc_size_t size = 0;
    // The first call has no buffer and only finds out the size; the second one writes. It stores
    // the bytes really used in size, and the string is cut to that.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::string out(size, '\0');
    png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
    out.resize(size);
    return out;
}

std::string makeTestJpeg(int width, int height) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // The error handler has to be in place before the compressor is created, because creation
    // already reports its errors through it.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0 the library allocates the memory itself. Destroying the
    // compressor does not release it, so it is freed separately below.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3, 200);
    while (info.next_scanline < info.image_height) {
        // The same grey row is written for each line of the picture, so one row of memory is
        // enough for any height.
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // The buffer and size are final only after jpeg_finish_compress, so the copy is taken here.
    std::string out(reinterpret_cast<char*>(buffer), size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

struct RecordingTextures : kv::Online::TextureService {
    int made = 0;
    int released = 0;
    int registered = 0;
    int unregistered = 0;
    std::unique_ptr<kv::Online::CachedTexture> makeTexture(const f::ImageBuffer& rgba, bool linear,
                                                           bool mipmaps) override {
        ++made;
        EXPECT_TRUE(linear);
        EXPECT_FALSE(mipmaps);
        EXPECT_EQ(rgba.pixels.size(), static_cast<size_t>(rgba.width) * rgba.height * 4);
        auto texture = TextureService::makeTexture(rgba, linear, mipmaps);
        // Textures are numbered 1, 2, 3 in the order they are made, so no handle is 0 and no two
        // are alike.
        texture->handle = static_cast<uint32_t>(made);
        return texture;
    }
    void releaseTexture(kv::Online::CachedTexture&) override { ++released; }
    void registerDisposable(kv::Online::GpuDisposable*) override { ++registered; }
    void unregisterDisposable(kv::Online::GpuDisposable*) override { ++unregistered; }
};

struct ImageCacheFixture : ::testing::Test {
    LoopbackHttpServer server;
    f::NetworkEngine engine;
    RecordingTextures textures;
    ImageCache cache;
    void SetUp() override {
        engine.init();
        cache.setEngine(&engine);
        cache.setTextureService(&textures);
    }
    // Clears the cache while the engine and the texture service it points to still exist.
    void TearDown() override { cache.clear(); }
    bool settle() {
        // Both counts are needed: a request that waits for the next update is queued but not yet
        // running.
        return kvtest::pumpWebUntil(engine, [&] { return engine.runningCount() == 0 && engine.queuedCount() == 0; });
    }
};

TEST_F(ImageCacheFixture, PicturesDecodeByTheirSignatureAndNothingElseMakesATexture) {
    std::string jpeg = makeTestJpeg(8, 6);
    ASSERT_EQ(static_cast<uint8_t>(jpeg[3]), 0xE0) << "a JFIF picture: FF D8 FF E0";
    std::string cutPng = makeTestPng(16, 16);
    cutPng.resize(cutPng.size() / 2);
    std::string badJpeg = jpeg.substr(0, 40);
    struct Case {
        const char* path;
        std::string body;
        int width;  // 0: no texture
    };
    // The signature decides, not the extension. The cut PNG and the 40-byte JPEG start correctly
    // but lack picture data. Width 1024 is accepted while 1025 and a height of 1100 are not. The
    // GIF passes its length, 13, because it contains zero bytes that would end a plain string.
    const Case cases[] = {
        {"/a.png", makeTestPng(4, 3), 4},
        {"/b.jpg", jpeg, 8},
        {"/c.gif", std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00", 13), 0},
        {"/d.png", cutPng, 0},
        {"/e.jpg", badJpeg, 0},
        {"/f.png", makeTestPng(1025, 2), 0},
        {"/g.jpg", makeTestJpeg(2, 1100), 0},
        {"/h.png", makeTestPng(1024, 1), 1024},
        {"/i.txt", "hello", 0},
    };
    std::vector<int32_t> keys;
    for (const Case& c : cases) {
        LoopbackHttpServer::Reply reply;
        reply.body = c.body;
        server.script(c.path, reply);
        keys.push_back(cache.requestImage(server.url(c.path).c_str()));
    }
    ASSERT_TRUE(settle());
    for (size_t i = 0; i < keys.size(); ++i) {
        // Loaded means that the body arrived: a picture that could not be decoded is also loaded,
        // just without a texture.
        EXPECT_EQ(cache.stateOf(keys[i]), ImageCache::StateLoaded) << cases[i].path;
        const kv::Online::CachedTexture* texture = cache.getTexture(keys[i]);
        if (cases[i].width == 0) {
            EXPECT_EQ(texture, nullptr) << cases[i].path;
        } else {
            ASSERT_NE(texture, nullptr) << cases[i].path;
            EXPECT_EQ(texture->width, cases[i].width) << cases[i].path;
        }
    }
    // Only a.png, b.jpg and h.png become textures, but all nine entries are registered as
    // disposables, with or without one.
    EXPECT_EQ(textures.made, 3);
    EXPECT_EQ(textures.registered, 9);
}

TEST_F(ImageCacheFixture, OneDownloadPerUrlAndExactlyOneRetryAfterAFailure) {
    server.script("/pic.png", 404, "no");
    const std::string url = server.url("/pic.png");
    const int32_t key = cache.requestImage(url.c_str());
    EXPECT_EQ(cache.requestImage(url.c_str()), key);
    EXPECT_EQ(key, ImageCache::keyOf(url.c_str()));
    EXPECT_EQ(engine.queuedCount(), 1);
    EXPECT_EQ(cache.getTexture(key ^ 0x5a5a), nullptr);
    EXPECT_EQ(engine.queuedCount(), 1) << "an unknown key queues nothing";
    ASSERT_TRUE(settle());
    EXPECT_EQ(server.countOf("/pic.png"), 1u);
    EXPECT_EQ(cache.stateOf(key), ImageCache::StateFailed);

    LoopbackHttpServer::Reply png;
    png.body = makeTestPng(2, 2);
    server.script("/pic.png", png);
    // This call starts the retry and has nothing to return yet. The calls that follow find it
    // pending and add no second one.
    EXPECT_EQ(cache.getTexture(key), nullptr);
    EXPECT_EQ(engine.queuedCount(), 1) << "one retry";
    EXPECT_EQ(cache.getTexture(key), nullptr);
    EXPECT_EQ(cache.requestImage(url.c_str()), key);
    EXPECT_EQ(engine.queuedCount(), 1) << "still one while it runs";
    ASSERT_TRUE(settle());
    EXPECT_EQ(server.countOf("/pic.png"), 2u);
    ASSERT_NE(cache.getTexture(key), nullptr);

    // A lost graphics context drops the texture; the next ask downloads again.
    cache.release();
    EXPECT_EQ(textures.released, 1);
    // The entry and its key survive the release, so asking by key is enough to fetch the picture a
    // third time.
    EXPECT_EQ(cache.getTexture(key), nullptr);
    ASSERT_TRUE(settle());
    EXPECT_NE(cache.getTexture(key), nullptr);
    EXPECT_EQ(server.countOf("/pic.png"), 3u);
}

TEST_F(ImageCacheFixture, TwoUrlsWithOneKeyKeepTheirOwnPictures) {
    // Find two URLs whose keys collide (about 2^16 tries; bounded).
    std::unordered_map<int32_t, int> seen;
    std::string first;
    std::string second;
    // The URL contains the server's port, which may differ between runs, so the pair has to be
    // searched for each time. With 32-bit keys a repeat is likely after some 65536 paths, and
    // emplace then returns the earlier path's number.
    for (int i = 0; i < 2000000 && first.empty(); ++i) {
        const std::string path = "/p" + std::to_string(i) + ".png";
        const int32_t key = ImageCache::keyOf(server.url(path).c_str());
        auto [it, added] = seen.emplace(key, i);
        if (!added) {
            first = "/p" + std::to_string(it->second) + ".png";
            second = path;
        }
    }
    ASSERT_FALSE(first.empty());
    LoopbackHttpServer::Reply small;
    small.body = makeTestPng(3, 3);
    LoopbackHttpServer::Reply large;
    large.body = makeTestPng(5, 5);
    server.script(first, small);
    server.script(second, large);
    const int32_t a = cache.requestImage(server.url(first).c_str());
    const int32_t b = cache.requestImage(server.url(second).c_str());
    // The second URL gets a key other than its hash, and asking for it again must give that same
    // key. The widths 3 and 5 below show that neither picture replaced the other.
    EXPECT_NE(a, b);
    EXPECT_EQ(cache.requestImage(server.url(second).c_str()), b);
    ASSERT_TRUE(settle());
    ASSERT_NE(cache.getTexture(a), nullptr);
    ASSERT_NE(cache.getTexture(b), nullptr);
    EXPECT_EQ(cache.getTexture(a)->width, 3);
    EXPECT_EQ(cache.getTexture(b)->width, 5);
}

} // namespace
