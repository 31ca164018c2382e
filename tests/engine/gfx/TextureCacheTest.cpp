// Textures by path: lazy loading, shared references, release unloading,
// totals, image resources and the placeholder of missing ones.
#include <gtest/gtest.h>

#include "engine/gfx/GfxDisposable.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Texture.h"
#include "engine/gfx/TexturePackFixture.h"
#include "tools/lib/ImageResourceWriter.h"

namespace {

using kvtest::imageResource;
using kvtest::solidPixels;

// Packs four textures: a plain one, one with a full mip chain, one cut short and one with an
// unknown format. Packing does not load them; a texture loads when it is bound or reloaded by
// name.
class TextureCacheTest : public kvtest::TexturePackTest {
protected:
    void SetUp() override {
        TexturePackTest::SetUp();
        if (HasFatalFailure()) return;
        startGraphics(0, false);
        addTexture("/tex/red.png", imageResource(4, 2, 0, 0, solidPixels(4, 2, 0xFF0000FF)));
        // Format 4 (alpha), 4 x 4 with its mip chain 2 x 2 and 1 x 1.
        addTexture("/tex/mips.png", imageResource(4, 4, 4, 1, std::vector<uint8_t>(16 + 4 + 1, 200)));
        // A mip chain announced but missing.
        addTexture("/tex/short.png", imageResource(4, 4, 4, 1, std::vector<uint8_t>(16, 200)));
        addTexture("/tex/unknown.png", imageResource(4, 4, 17, 0, std::vector<uint8_t>(64, 1)));
        openPacks();
    }
};

// Follows one entry through two references. Acquiring counts references, binding loads, and a
// release drops the GPU copy even while another reference remains; the last release removes the
// entry.
TEST_F(TextureCacheTest, SharedPathLoadsAtFirstBindAndReloadsAfterRelease) {
    f::GfxCache& cache = f::GfxCache::textures();
    f::Texture* first = f::GfxCache::acquireTexture("/tex/red.png", 1, true, true);
    f::Texture* second = f::GfxCache::acquireTexture("/tex/red.png", 1, false, false);
    ASSERT_EQ(first, second);
    f::GfxCacheItem* item = cache.findByName("/tex/red.png");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->references, 2);
    // The second request's options were ignored.
    EXPECT_EQ(item->flags, f::GfxCacheItemTexture::kClamp | f::GfxCacheItemTexture::kLinear);
    EXPECT_FALSE(first->isLoaded());
    EXPECT_EQ(item->memorySize(), 0);
    EXPECT_EQ(cache.total(), 0);

    f::GfxCache::bindTexture(first, 0);
    EXPECT_TRUE(first->isLoaded());
    EXPECT_EQ(first->width, 4.0f);
    EXPECT_EQ(first->height, 2.0f);
    // 4 x 2 pixels of four bytes make 32.
    EXPECT_EQ(cache.total(), 32);

    f::GfxCache::releaseTexture(first);  // one reference remains, the GPU copy goes
    EXPECT_EQ(item->references, 1);
    EXPECT_FALSE(first->isLoaded());
    EXPECT_EQ(cache.total(), 0);
    f::GfxCache::bindTexture(second, 0);
    EXPECT_TRUE(second->isLoaded());
    EXPECT_EQ(cache.total(), 32);

    // This drops the last reference, so first, second and item must not be used from here on.
    f::GfxCache::releaseTextureByName("/tex/red.png");
    EXPECT_EQ(cache.findByName("/tex/red.png"), nullptr);
    EXPECT_EQ(cache.total(), 0);
    f::GfxCache::releaseTextureByName("/tex/red.png");  // absent: nothing happens
    f::GfxCache::releaseTexture(nullptr);
}

// Unloading and reloading change only the GPU copy and the cache total; the entry and its count of
// one stay, so the pointer held by a caller remains usable.
TEST_F(TextureCacheTest, UnloadAndReloadByNameKeepReferences) {
    f::GfxCache& cache = f::GfxCache::textures();
    f::Texture* texture = f::GfxCache::acquireTexture("/tex/red.png", 1, false, false);
    f::GfxCache::unloadTextureByName("/tex/red.png");  // never bound: nothing
    EXPECT_EQ(cache.total(), 0);
    f::GfxCache::reloadTextureByName("/tex/red.png");
    EXPECT_TRUE(texture->isLoaded());
    EXPECT_EQ(cache.total(), 32);
    f::GfxCache::unloadTextureByName("/tex/red.png");
    EXPECT_FALSE(texture->isLoaded());
    EXPECT_EQ(cache.total(), 0);
    EXPECT_EQ(cache.findByName("/tex/red.png")->references, 1);
    f::GfxCache::bindTexture(texture, 0);
    EXPECT_TRUE(texture->isLoaded());
}

// Each broken resource still ends up loaded, as a 16 x 16 texture of format 0, so a caller can
// bind it like any other.
TEST_F(TextureCacheTest, BrokenOrMissingResourcesGiveTheMagentaPlaceholder) {
    struct Case {
        const char* path;
        float width;
        uint8_t format;
    };
    // The whole chain is 16 + 4 + 1 = 21 bytes at one byte per pixel; short.png carries only the
    // first 16.
    const Case cases[] = {
        {"/tex/mips.png", 4, 4},       // a whole mip chain loads
        {"/tex/absent.png", 16, 0},    // missing
        {"/tex/short.png", 16, 0},     // data shorter than its levels
        {"/tex/unknown.png", 16, 0},   // a format without pixels
    };
    for (const Case& c : cases) {
        f::Texture* texture = f::GfxCache::acquireTexture(c.path, 1, false, false);
        f::GfxCache::bindTexture(texture, 0);
        EXPECT_TRUE(texture->isLoaded()) << c.path;
        EXPECT_EQ(texture->width, c.width) << c.path;
        // The cases are all square, so width serves as the expected height too.
        EXPECT_EQ(texture->height, c.width) << c.path;
        EXPECT_EQ(texture->format, c.format) << c.path;
    }
    // The placeholder is opaque magenta.
    f::Texture* missing = f::GfxCache::acquireTexture("/tex/absent.png", 1, false, false);
    // OpenGL ES 2 has no call to read a texture directly, so it is attached to a framebuffer and
    // read from there. The loop has already bound this path, so its GPU name exists although no
    // bind follows this second acquisition.
    GLuint framebuffer = 0;
    f::gl().GenFramebuffers(1, &framebuffer);
    f::gl().BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    f::gl().FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, missing->storage.hardware->name, 0);
    uint8_t pixel[4] = {};
    f::gl().ReadPixels(3, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    f::gl().BindFramebuffer(GL_FRAMEBUFFER, 0);
    f::gl().DeleteFramebuffers(1, &framebuffer);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 255);
    EXPECT_EQ(pixel[3], 255);
}

TEST_F(TextureCacheTest, ClearAllEmptiesBothCachesAndTheRegistry) {
    // Does no GPU work; the registry checks only need two distinct addresses.
    struct NoGpu : f::GfxCacheDisposableItem {
        int releaseGpu() override { return 0; }
        int restoreGpu() override { return 0; }
    } a, b;
    f::GfxCache::registerDisposable(&a);
    f::GfxCache::registerDisposable(&b);
    f::GfxCache::registerDisposable(&a);
    // The registry keeps duplicates in order: a, b, a becomes b, a. One unregister therefore
    // undoes one registration, not all of them.
    f::GfxCache::unregisterDisposable(&a);  // the first of two goes
    ASSERT_EQ(f::disposableItems().size(), 2u);
    EXPECT_EQ(f::disposableItems()[0], &b);
    EXPECT_EQ(f::disposableItems()[1], &a);

    f::Texture* texture = f::GfxCache::acquireTexture("/tex/red.png", 1, false, false);
    f::GfxCache::bindTexture(texture, 0);
    f::Mesh* mesh = new f::Mesh(f::kVertexPTNC);
    mesh->buffer.allocate(3, 3);
    mesh->buffer.upload(false);
    f::GfxCache::meshes().insert(f::GfxCacheItemMesh::create(mesh, f::kVertexPTNC));
    // Three vertices of 36 bytes and three 16-bit indices: 108 + 6 = 114.
    EXPECT_EQ(f::GfxCache::meshes().total(), 3 * 36 + 3 * 2);

    // Neither texture nor mesh is used after this. Emptying the registry also matters for a and b,
    // which live on the stack and go away when the test returns.
    f::GfxCache::clearAll();
    EXPECT_EQ(f::GfxCache::textures().total(), 0);
    EXPECT_EQ(f::GfxCache::meshes().total(), 0);
    EXPECT_EQ(f::GfxCache::textures().size(), 0u);
    EXPECT_EQ(f::GfxCache::meshes().size(), 0u);
    EXPECT_TRUE(f::disposableItems().empty());
    // A later acquisition starts a new entry.
    f::GfxCache::acquireTexture("/tex/red.png", 1, false, false);
    EXPECT_EQ(f::GfxCache::textures().findByName("/tex/red.png")->references, 1);
}

// Swaps the platform made by SetUp for type 2 before any texture is acquired. The bind still fills
// in the image's width, so code that lays out by size can run on this platform.
TEST_F(TextureCacheTest, DummyPlatformLoadsNothingAndNeverCrashes) {
    f::GfxPlatform::destroyCurrent();
    f::GfxPlatform::create(2);
    f::Texture* texture = f::GfxCache::acquireTexture("/tex/red.png", 1, false, false);
    f::GfxCache::bindTexture(texture, 0);
    EXPECT_EQ(texture->width, 4.0f);
    f::GfxCache::releaseTexture(texture);
    EXPECT_EQ(f::GfxCache::textures().size(), 0u);
}

}  // namespace

namespace {

class TextureImageTest : public kvtest::GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        if (HasFatalFailure()) return;
        startGraphics(0, false);
    }
    // The wrap mode the upload chose for the texture.
    static int wrapOf(const kvtest::RecordingGl& recording) {
        // The recorded arguments are target, parameter and value. The first wrap along s wins; 0
        // means none was set and equals neither GL_REPEAT nor GL_CLAMP_TO_EDGE, so a missing call
        // fails the comparison.
        for (const kvtest::GlCall& call : recording.named("glTexParameteri"))
            if (call.args.size() == 3 && call.args[1] == GL_TEXTURE_WRAP_S) return int(call.args[2]);
        return 0;
    }
};

// Core OpenGL ES 2 samples a texture with a side that is not a power of two only if it clamps to
// the edge. One such side is enough: 64 x 3 clamps along s although 64 is a power of two.
TEST_F(TextureImageTest, PngSidesNotPowersOfTwoClamp) {
    struct Case {
        int width, height;
        bool linear;
        int wrap;
    };
    const Case cases[] = {{100, 64, false, GL_CLAMP_TO_EDGE}, {128, 64, false, GL_REPEAT}, {64, 3, true, GL_CLAMP_TO_EDGE}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> pixels = solidPixels(c.width, c.height, 0x336699FFu);
        const std::string png = f::encodePng(pixels.data(), c.width, c.height, false);
        f::Texture texture;
        kvtest::RecordingGl recording;
        ASSERT_TRUE(texture.loadPng(png.data(), png.size(), c.linear, 0));
        EXPECT_EQ(wrapOf(recording), c.wrap) << c.width << "x" << c.height;
        EXPECT_EQ(texture.width, float(c.width));
        EXPECT_EQ(texture.format, 0);
    }
    // Bytes that do not decode give the placeholder, reported to the caller.
    f::Texture broken;
    // Returning false and being loaded go together here: the caller learns of the failure, while
    // the texture holds the 16-pixel placeholder and can be bound.
    EXPECT_FALSE(broken.loadPng("garbage", 7, false, 0));
    EXPECT_EQ(broken.width, 16.0f);
    EXPECT_TRUE(broken.isLoaded());
    EXPECT_FALSE(broken.loadJpeg("garbage", 7));
    EXPECT_EQ(broken.width, 16.0f);
}

}  // namespace

namespace {

TEST_F(TextureImageTest, WrittenImageResourcesLoadInEveryFormat) {
    const std::vector<uint8_t> pixels = solidPixels(6, 3, 0x80C040FFu);
    // Format 2 is left out because the writer refuses it, as checked after the loops.
    for (int32_t format : {0, 1, 3, 4, 5}) {
        for (bool mips : {false, true}) {
            std::string error;
            const std::vector<uint8_t> resource = kv::writeImageResource(pixels.data(), 6, 3, format, mips, error);
            ASSERT_FALSE(resource.empty()) << error;
            // The 6 is the bytes a resource holds besides its level data, not the width, which
            // happens to be 6 as well.
            EXPECT_EQ(resource.size(), 6 + f::imageResourceDataSize(format, 6, 3, mips)) << format;
            f::Texture texture;
            EXPECT_TRUE(texture.loadImageResource(resource.data(), resource.size(), true, false)) << format;
            EXPECT_EQ(texture.format, format);
            EXPECT_EQ(texture.resourceFlags, mips ? 1 : 0);
            EXPECT_EQ(texture.width, 6.0f);
            // One byte short of its levels: refused, placeholder.
            f::Texture shortTexture;
            // A fresh texture, so the width of 16 cannot be left over from the good load above.
            EXPECT_FALSE(shortTexture.loadImageResource(resource.data(), resource.size() - 1, true, false));
            EXPECT_EQ(shortTexture.width, 16.0f);
        }
    }
    std::string error;
    EXPECT_TRUE(kv::writeImageResource(pixels.data(), 6, 3, 2, false, error).empty());
    EXPECT_TRUE(kv::writeImageResource(pixels.data(), 0, 3, 0, false, error).empty());
}

}  // namespace

namespace {

TEST_F(TextureImageTest, SystemFontTextBecomesATintableTexture) {
    f::Texture text;
    const int32_t drawn = text.createFromSystemText("Korvane", 24, 0);
    ASSERT_GT(drawn, 0);
    EXPECT_TRUE(text.isLoaded());
    EXPECT_EQ(text.format, 0);
    EXPECT_GE(text.width, float(drawn));
    // Drawn in red on black: the letters are red, the rest stays black.
    f::ShaderTable::createEngineShaders();
    // SetUp started graphics with false, so the test creates the engine shaders itself before
    // Draw2D draws with one.
    f::Draw2D::init();
    f::gl().ClearColor(0, 0, 0, 1);
    f::gl().Clear(GL_COLOR_BUFFER_BIT);
    f::Draw2D::begin(13, 1);
    f::Draw2D::drawSprite(&text, {160, 90, 0}, {text.width, text.height}, {}, {1, 0, 0, 1}, 0);
    f::Draw2D::end();
    const f::ImageBuffer screen = readScreen();
    // Red counts above 200, other when green or blue exceeds 10, so half-covered letter edges with
    // a middling red fall in neither group.
    int red = 0, other = 0;
    for (size_t i = 0; i < screen.pixels.size(); i += 4) {
        if (screen.pixels[i] > 200) ++red;
        if (screen.pixels[i + 1] > 10 || screen.pixels[i + 2] > 10) ++other;
    }
    EXPECT_GT(red, 50);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(f::Texture().createFromSystemText("x", 0, 0), 0);
}

}  // namespace
