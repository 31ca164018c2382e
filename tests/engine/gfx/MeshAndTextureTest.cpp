// Hardware meshes (attribute layout, buffered and client draws, mapping)
// and textures (binding cache, levels, filters, bounds).
#include <gtest/gtest.h>

#include <cstring>

#include "engine/gfx/ShaderDrawing.h"
#include "engine/gfx/ShaderTable.h"
#include "engine/gfx/TextureFormat.h"
#include "foundation/system/AppError.h"
#include "support/gfx/GfxTestFixture.h"

namespace {

using kvtest::RecordingGl;

// Checks meshes and textures on the GLES platform from three sides: the state GL reports, the
// calls a RecordingGl lists, and the pixels read back. Mesh tests follow a handle from creation
// through upload, bind, draw and release. Texture tests watch the record of what each unit holds,
// which lets bindTexture() skip calls and so must be marked unknown whenever GL's own binding may
// have changed. Handles belong to the test, and their GL names have to be released before the
// handle is deleted.
class GfxMeshTest : public kvtest::GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        if (HasFatalFailure()) return;
        startGraphics(0, true);
        platform = f::GfxPlatform::current();
    }
    // Borrowed from the factory, which deletes it; it dangles once destroyCurrent() has run.
    f::GfxPlatform* platform = nullptr;
};

TEST_F(GfxMeshTest, VertexFormatSizes) {
    // The format is a set of bits that add up: 0x01 gives 12 bytes, 0x02 another 12, 0x04 gives 8,
    // 0x08 gives 4, and 0x20 and 0x40 give 16 each. So 0x4B is 12 + 12 + 4 + 16 = 44.
    const std::pair<uint8_t, int32_t> sizes[] = {{0x01, 12}, {0x05, 20}, {0x09, 16}, {0x0D, 24},
                                                 {0x0F, 36}, {0x2F, 52}, {0x4B, 44}, {0x03, 24}};
    for (const auto& [format, bytes] : sizes) EXPECT_EQ(f::vertexFormatSize(format), bytes) << int(format);
}

TEST_F(GfxMeshTest, UploadedLayoutAsGlHoldsIt) {
    // Format 0x0D: position, texture coordinate, colour.
    f::MeshDataHW* mesh = platform->createMeshData(24, 0x0D);
    // The vertices can all be zero, because the test asks GL about the layout and draws nothing.
    std::vector<uint8_t> vertices(4 * 24, 0);
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    platform->uploadMesh(mesh, vertices.data(), 4, indices, 6, GL_STATIC_DRAW);
    // The attribute queries below answer for the vertex array that is bound, so the mesh stays
    // bound until they are done.
    platform->bindMesh(mesh);
    struct Expected {
        GLuint location;
        bool enabled;
        GLint offset, size, type, normalised;
    };
    // Position fills bytes 0 to 11, the texture coordinate 12 to 19, and the colour 20 to 23 as
    // four bytes scaled to 0 to 1, which adds up to the stride of 24. Locations 2 to 4 belong to
    // parts this format lacks and must be off.
    const Expected expected[] = {
        {0, true, 0, 3, GL_FLOAT, 0},  {1, true, 12, 2, GL_FLOAT, 0}, {2, false, 0, 0, 0, 0},
        {3, false, 0, 0, 0, 0},        {4, false, 0, 0, 0, 0},        {5, true, 20, 4, GL_UNSIGNED_BYTE, 1},
    };
    for (const Expected& e : expected) {
        GLint enabled = -1, stride = -1, size = 0, type = 0, normalised = -1;
        f::gl().GetVertexAttribiv(e.location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        EXPECT_EQ(enabled != 0, e.enabled) << e.location;
        if (!e.enabled) continue;
        void* pointer = nullptr;
        f::gl().GetVertexAttribPointerv(e.location, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        f::gl().GetVertexAttribiv(e.location, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
        f::gl().GetVertexAttribiv(e.location, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
        f::gl().GetVertexAttribiv(e.location, GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
        f::gl().GetVertexAttribiv(e.location, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalised);
        // With a vertex buffer in use, GL keeps a byte offset in the place of the pointer.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer), static_cast<uintptr_t>(e.offset)) << e.location;
        EXPECT_EQ(stride, 24) << e.location;
        EXPECT_EQ(size, e.size) << e.location;
        EXPECT_EQ(type, e.type) << e.location;
        EXPECT_EQ(normalised, e.normalised) << e.location;
    }
    platform->unbindMesh(mesh);
    GLint boundVertexArray = -1;
    f::gl().GetIntegerv(GL_VERTEX_ARRAY_BINDING_OES, &boundVertexArray);
    EXPECT_EQ(boundVertexArray, 0);
    platform->releaseMesh(mesh);
    delete mesh;
}

// A mesh drawn from buffers, then rewritten through mapping, then drawn
// from client memory: each shows up where it should.
TEST_F(GfxMeshTest, BufferedMappedAndClientDrawsRender) {
    // The shader and its matrix stay in use for the three draws; between them just the colour
    // uniform changes, so the colour tells which draw a pixel came from.
    f::ShaderI* shader = f::ShaderTable::use(0);
    const f::Matrix4 mvp = gfxtest::pixelProjection(320, 180);
    shader->setMatrix4(f::kUniformMvp, mvp.m);
    shader->setVec4(f::kUniformColor, 1, 0, 0, 1);
    // Two triangles covering the left half of the screen.
    const float left[12] = {0, 0, 0, 160, 0, 0, 160, 180, 0, 0, 180, 0};
    // Two triangles share corners 0 and 2, so four vertices are enough for the quad.
    const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
    f::MeshDataHW* mesh = platform->createMeshData(12, 0x01);
    platform->uploadMesh(mesh, left, 4, quad, 6, GL_DYNAMIC_DRAW);
    f::gl().ClearColor(0, 0, 0, 1);
    f::gl().Clear(GL_COLOR_BUFFER_BIT);
    platform->bindMesh(mesh);
    platform->drawTriangles(mesh, 6);
    platform->unbindMesh(mesh);
    f::ImageBuffer screen = readScreen();
    EXPECT_EQ(gfxtest::pixel(screen, 10, 10), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(gfxtest::pixel(screen, 300, 10), (std::array<int, 4>{0, 0, 0, 255}));

    // Mapped: move the quad to the right half.
    f::MappedMesh mapped = platform->mapMesh(mesh);
    // Stops here when mapping fails, since the copies below would write through null.
    ASSERT_NE(mapped.vertices, nullptr);
    ASSERT_NE(mapped.indices, nullptr);
    const float right[12] = {160, 0, 0, 320, 0, 0, 320, 180, 0, 160, 180, 0};
    // Mapping through the OES extension is write-only, so the contents are replaced in full and
    // not edited in place.
    std::memcpy(mapped.vertices, right, sizeof right);
    std::memcpy(mapped.indices, quad, sizeof quad);
    // GL refuses to draw from a buffer that is still mapped, so this comes before the next draw.
    platform->unmapMesh(mesh);
    shader->setVec4(f::kUniformColor, 0, 1, 0, 1);
    platform->bindMesh(mesh);
    platform->drawTriangles(mesh, 6);
    platform->unbindMesh(mesh);
    screen = readScreen();
    // The screen is not cleared between the draws, so the red left half is still there for the
    // last check.
    EXPECT_EQ(gfxtest::pixel(screen, 300, 10), (std::array<int, 4>{0, 255, 0, 255}));

    // Client memory, a strip along the top, through the same handle's format.
    const float strip[12] = {0, 0, 0, 320, 0, 0, 0, 20, 0, 320, 20, 0};
    shader->setVec4(f::kUniformColor, 0, 0, 1, 1);
    // A strip takes its corners in zigzag order, top left, top right, bottom left, bottom right,
    // unlike the indexed quad above, which goes round the edge.
    platform->drawTriangleStrip(mesh, strip, 4);
    screen = readScreen();
    EXPECT_EQ(gfxtest::pixel(screen, 5, 5), (std::array<int, 4>{0, 0, 255, 255}));
    // Row 30 lies below the 20-row strip and still shows the red of the first draw.
    EXPECT_EQ(gfxtest::pixel(screen, 5, 30), (std::array<int, 4>{255, 0, 0, 255}));
    // Client draws leave no buffer bound.
    GLint arrayBuffer = -1;
    f::gl().GetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    // With a buffer still bound, GL would take the client pointer of a later draw for an offset
    // into that buffer.
    EXPECT_EQ(arrayBuffer, 0);

    // Resized buffers keep the mesh valid with the new sizes.
    platform->resizeMesh(mesh, 100, 300, GL_STREAM_DRAW);
    EXPECT_TRUE(mesh->isValid());
    // 100 vertices of 12 bytes make 1200, and 300 indices of 2 bytes make 600.
    EXPECT_EQ(mesh->vertexBytes, 1200u);
    EXPECT_EQ(mesh->indexBytes, 600u);
    platform->releaseMesh(mesh);
    delete mesh;
}

// A driver without the vertex-array, mapping and discard extensions: meshes
// still draw (bindMesh sets the attributes itself), mapping gives nothing
// and says so once, targets still end their rendering.
TEST_F(GfxMeshTest, DrawsWithoutTheOptionalExtensions) {
    // A reference to the table in use, so the nulls reach the platform as well. They are set
    // before the upload because that is where a mesh would get its vertex array.
    f::GlApi& table = f::gl();
    table.GenVertexArraysOES = nullptr;
    table.BindVertexArrayOES = nullptr;
    table.DeleteVertexArraysOES = nullptr;
    table.MapBufferOES = nullptr;
    table.UnmapBufferOES = nullptr;
    table.DiscardFramebufferEXT = nullptr;

    f::ShaderI* shader = f::ShaderTable::use(0);
    const f::Matrix4 mvp = gfxtest::pixelProjection(320, 180);
    shader->setMatrix4(f::kUniformMvp, mvp.m);
    shader->setVec4(f::kUniformColor, 0, 1, 0, 1);
    const float quad[12] = {0, 0, 0, 100, 0, 0, 100, 100, 0, 0, 100, 0};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    f::MeshDataHW* mesh = platform->createMeshData(12, 0x01);
    platform->uploadMesh(mesh, quad, 4, indices, 6, GL_STATIC_DRAW);
    EXPECT_TRUE(mesh->isValid());
    // The mesh is valid with no vertex array, so validity must not be judged by that name.
    EXPECT_EQ(mesh->vertexArray, 0u);
    f::gl().ClearColor(0, 0, 0, 1);
    f::gl().Clear(GL_COLOR_BUFFER_BIT);
    platform->bindMesh(mesh);
    platform->drawTriangles(mesh, 6);
    platform->unbindMesh(mesh);
    EXPECT_EQ(gfxtest::pixel(readScreen(), 50, 50), (std::array<int, 4>{0, 255, 0, 255}));

    int reports = 0;
    // The counter travels through the context pointer, since a lambda that captures could not be
    // passed as a plain function.
    f::AppError::instance().setObserver([](int, const char*, void* count) { ++*static_cast<int*>(count); }, &reports);
    EXPECT_EQ(platform->mapMesh(mesh).vertices, nullptr);
    // The second attempt must fail just as the first did, but without another report: two calls,
    // one count.
    EXPECT_EQ(platform->mapMesh(mesh).indices, nullptr);
    platform->unmapMesh(mesh);
    // Taken away before the test ends, because the observer holds the address of a local variable.
    f::AppError::instance().setObserver(nullptr, nullptr);
    EXPECT_EQ(reports, 1);

    f::TextureOffscreen* target = platform->createTextureOffscreen();
    target->init(8, 8, f::TextureOffscreen::kDepth);
    const float clear[4] = {1, 0, 0, 1};
    target->beginRender({8, 8}, clear);
    target->endRender();
    // Reading the clear colour back shows that the target was really rendered, besides getting
    // through endRender() with no discard function to call.
    EXPECT_EQ(gfxtest::pixel(target->readPixels(), 1, 1), (std::array<int, 4>{255, 0, 0, 255}));
    target->destroy();
    delete target;
    platform->releaseMesh(mesh);
    delete mesh;
}

TEST_F(GfxMeshTest, ReleaseWhileGraphicsDeadOnlyForgetsNames) {
    f::MeshDataHW* mesh = platform->createMeshData(12, 0x01);
    const float vertices[9] = {};
    const uint16_t indices[3] = {0, 1, 2};
    platform->uploadMesh(mesh, vertices, 3, indices, 3, GL_STATIC_DRAW);
    // Kept aside because the release sets the handle's names to 0, and GL is asked about this one
    // afterwards.
    const GLuint buffer = mesh->vertexBuffer;
    // A second platform object stands in while graphics are marked dead.
    f::GfxPlatform_GLES survivor;
    f::GfxPlatform::destroyCurrent();
    {
        RecordingGl recording;
        survivor.releaseMesh(mesh);
        EXPECT_TRUE(recording.empty());
    }
    EXPECT_EQ(mesh->vertexBuffer, 0u);
    EXPECT_EQ(mesh->vertexArray, 0u);
    // The context of this test is still alive, so GL can confirm that the buffer was forgotten by
    // the handle and not deleted.
    EXPECT_TRUE(f::gl().IsBuffer(buffer));
    delete mesh;
}

class GfxTextureTest : public GfxMeshTest {};

TEST_F(GfxTextureTest, BindingCacheSkipsRedundantBinds) {
    f::TextureDataHW texture;
    // A made-up name will do: OpenGL ES creates a texture when an unknown name is first bound.
    texture.name = 42;
    RecordingGl recording;
    platform->bindTexture(&texture, 0);
    platform->bindTexture(&texture, 0);
    EXPECT_EQ(recording.count("glBindTexture"), 1u);
    platform->bindTexture(&texture, 1);
    EXPECT_EQ(recording.count("glBindTexture"), 2u);
    // Index 1 is the second switch of units; the first came with the bind on unit 0.
    EXPECT_EQ(recording.named("glActiveTexture")[1].args, std::vector<double>{GL_TEXTURE1});
    EXPECT_EQ(f::textureBindingCache()[1], 42);
    recording.clear();
    f::TextureDataHW none;
    platform->deleteTexture(&none);
    // The handle never held a name, so there is nothing for GL to delete.
    EXPECT_TRUE(recording.empty());
}

// GL may hand a deleted texture's name out again for the next texture: the
// record must not claim any unit still holds it, or that texture's first
// bind would be skipped. The same for unit 3, which uploads and offscreen
// targets bind behind the record's back.
TEST_F(GfxTextureTest, BindingCacheForgetsDeletedAndOverwrittenNames) {
    const uint8_t white[4] = {255, 255, 255, 255};
    f::TextureDataHW first, second, third;
    // Both uploads come before the binds because uploading works on unit 3 and spoils that unit's
    // record.
    platform->uploadTexture(&first, 1, 1, white, 4, 0, 0);
    platform->uploadTexture(&second, 1, 1, white, 4, 0, 0);
    platform->bindTexture(&first, 0);
    platform->bindTexture(&second, 1);
    // The first texture sits on units 0 and 2, so forgetting it must search the units and not stop
    // at the first match, while unit 1 keeps its entry.
    platform->bindTexture(&first, 2);
    const uint32_t name = first.name;
    platform->deleteTexture(&first);
    EXPECT_EQ(f::textureBindingCache()[0], -1);
    EXPECT_EQ(f::textureBindingCache()[1], static_cast<int32_t>(second.name));
    EXPECT_EQ(f::textureBindingCache()[2], -1);
    {
        // A texture that got the name back is bound for real.
        f::TextureDataHW reused;
        // Sets the returned name by hand, since whether GL really reuses one cannot be relied on.
        reused.name = name;
        RecordingGl recording;
        platform->bindTexture(&reused, 0);
        EXPECT_EQ(recording.count("glBindTexture"), 1u);
    }
    platform->bindTexture(&second, 3);
    platform->uploadTexture(&third, 1, 1, white, 4, 0, 0);
    {
        RecordingGl recording;
        platform->bindTexture(&second, 3);
        EXPECT_EQ(recording.count("glBindTexture"), 1u);
    }
    GLint bound = 0;
    // The binding query answers for the active unit, so unit 3 has to be selected first.
    f::gl().ActiveTexture(GL_TEXTURE3);
    f::gl().GetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<uint32_t>(bound), second.name);
    platform->deleteTexture(&second);
    platform->deleteTexture(&third);
}

TEST_F(GfxTextureTest, MipmapChainUploadsEveryLevelFromItsOffset) {
    size_t total = 0;
    // Each side halves on its own and stops at 1: 256 x 64, 128 x 32, and so on to 4 x 1, 2 x 1
    // and 1 x 1, nine levels whose sizes add up to the buffer needed.
    for (int w = 256, h = 64;; w = std::max(w / 2, 1), h = std::max(h / 2, 1)) {
        total += f::textureByteSize(0, w, h);
        if (w == 1 && h == 1) break;
    }
    std::vector<uint8_t> pixels(total, 7);
    f::TextureDataHW* texture = platform->createTextureData();
    RecordingGl recording;
    platform->uploadTexture(texture, 256, 64, pixels.data(), pixels.size(), 0, f::kTextureMipmaps);
    const std::vector<kvtest::GlCall> levels = recording.named("glTexImage2D");
    // Must stop the test on failure, because levels up to index 8 are read below.
    ASSERT_EQ(levels.size(), 9u);
    // (target, level, internal format, w, h, border, format, type, data)
    EXPECT_EQ(levels[1].args[1], 1);
    EXPECT_EQ(levels[1].args[3], 128);
    EXPECT_EQ(levels[1].args[4], 32);
    const double base = static_cast<double>(reinterpret_cast<uintptr_t>(pixels.data()));
    // Level 1 starts right after level 0, 65536 bytes in. The recorder stores pointers as doubles,
    // so the offset is a difference of two of them.
    EXPECT_EQ(levels[1].args[8] - base, 256 * 64 * 4);
    EXPECT_EQ(levels[8].args[3], 1);
    EXPECT_EQ(levels[8].args[4], 1);
    // Uploaded on unit 3, whose record is left unknown.
    EXPECT_EQ(recording.named("glActiveTexture")[0].args, std::vector<double>{GL_TEXTURE3});
    EXPECT_EQ(f::textureBindingCache()[3], -1);
    platform->deleteTexture(texture);
    delete texture;
}

TEST_F(GfxTextureTest, FlagsSetFiltersAndWrapping) {
    struct Case {
        int32_t flags;
        GLint minFilter, magFilter, wrap;
    };
    // The cases separate the bits: 2 makes the filters linear, 4 makes the shrinking filter use
    // mipmaps, and 1, set just in flags 3, clamps the edges. The enlarging filter has no mipmap
    // form, so 4 leaves it alone.
    const Case cases[] = {{0, GL_NEAREST, GL_NEAREST, GL_REPEAT},
                          {3, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE},
                          {4, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, GL_REPEAT},
                          {6, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT}};
    // 512 bytes, more than the 84 that the three levels of a 4 x 4 picture take, so the mipmap
    // cases are not cut short.
    const std::vector<uint8_t> pixels(64 * 4 * 2, 255);
    for (const Case& c : cases) {
        f::TextureDataHW* texture = platform->createTextureData();
        platform->uploadTexture(texture, 4, 4, pixels.data(), pixels.size(), 0, c.flags);
        GLint minFilter = 0, magFilter = 0, wrapS = 0, wrapT = 0;
        // The query reads the texture on the active unit, so it depends on the upload leaving its
        // texture bound there.
        f::gl().GetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        f::gl().GetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
        f::gl().GetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
        f::gl().GetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
        EXPECT_EQ(minFilter, c.minFilter) << c.flags;
        EXPECT_EQ(magFilter, c.magFilter) << c.flags;
        EXPECT_EQ(wrapS, c.wrap) << c.flags;
        EXPECT_EQ(wrapT, c.wrap) << c.flags;
        platform->deleteTexture(texture);
        delete texture;
    }
}

TEST_F(GfxTextureTest, UploadsStayWithinTheirBytesAndHandles) {
    f::TextureDataHW* texture = platform->createTextureData();
    // 1024 bytes for 16 x 16 and 256 for 8 x 8; the 4 x 4 level would begin exactly at the end of
    // the data.
    std::vector<uint8_t> pixels(16 * 16 * 4 + 8 * 8 * 4, 1);  // two of the five levels
    {
        RecordingGl recording;
        platform->uploadTexture(texture, 16, 16, pixels.data(), pixels.size(), 0, f::kTextureMipmaps);
        EXPECT_EQ(recording.count("glTexImage2D"), 2u);  // the third level does not fit: not read
    }
    // A second upload into the same handle deletes the texture it held.
    const GLuint first = texture->name;
    {
        RecordingGl recording;
        platform->uploadTexture(texture, 4, 4, pixels.data(), 64, 0, 0);
        ASSERT_EQ(recording.count("glDeleteTextures"), 1u);
        // Deleting before generating means that the handle never has to hold two names.
        EXPECT_LT(recording.indexOf("glDeleteTextures"), recording.indexOf("glGenTextures"));
    }
    // GL may give the new texture the old name, in which case the name is rightly still a texture.
    EXPECT_FALSE(f::gl().IsTexture(first) && first != texture->name);
    // Formats with no image here (the block-compressed ones, and the phone's
    // compressed formats this GL lacks): a configured texture, no level.
    for (int32_t format : {2, 6, 12, 13, 16, 17, 20}) {
        RecordingGl recording;
        platform->uploadTexture(texture, 8, 8, pixels.data(), pixels.size(), format, 0);
        // Both upload calls are counted, so neither a plain nor a compressed image may be sent for
        // these formats.
        EXPECT_EQ(recording.count("glTexImage2D") + recording.count("glCompressedTexImage2D"), 0u) << format;
        EXPECT_NE(texture->name, 0u) << format;
    }
    // Narrow rows of 3-byte pixels are read tightly packed.
    const uint8_t rgb[3 * 3] = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    // A row is 9 bytes. GL's default row alignment of 4 would round that up to 12, more than the
    // array holds.
    platform->uploadTexture(texture, 3, 1, rgb, sizeof rgb, 1, 0);
    // GL keeps an error until it is asked for, so this answers for the uploads above as well.
    EXPECT_EQ(f::gl().GetError(), static_cast<GLenum>(GL_NO_ERROR));
    platform->deleteTexture(texture);
    EXPECT_EQ(texture->name, 0u);
    delete texture;
}

TEST_F(GfxTextureTest, MissingCompressionIsReportedOnce) {
    // Passed to the observer as its context, which lets the function count without capturing
    // anything.
    struct Seen {
        int count = 0;
    } seen;
    f::AppError::instance().setObserver(
        [](int, const char* text, void* context) {
            // Other reports may come through the same observer, so just those that mention
            // compression are counted.
            if (std::string(text).find("compressed") != std::string::npos) ++static_cast<Seen*>(context)->count;
        },
        &seen);
    f::TextureDataHW texture;
    const std::vector<uint8_t> data(256, 0);
    platform->uploadTexture(&texture, 8, 8, data.data(), data.size(), 15, 0);
    // A different format from the first upload, so the single report covers missing compression as
    // a whole and is not given once per format.
    platform->uploadTexture(&texture, 8, 8, data.data(), data.size(), 16, 0);
    f::AppError::instance().setObserver(nullptr, nullptr);
    EXPECT_EQ(seen.count, 1);
    platform->deleteTexture(&texture);
}

}  // namespace
