// Mesh files and image resources from the fuzzer on the dummy graphics
// platform: a mesh loads with every index inside its vertices or is refused
// with no arrays; an image resource loads only when its data covers every
// level, else it becomes the 16 x 16 placeholder. First byte: which reader.
#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Texture.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static f::GfxPlatform* platform = f::GfxPlatform::create(2);
    (void)platform;
    if (size < 1) return 0;
    const uint8_t which = data[0] % 4;
    ++data;
    --size;
    if (which < 3) {
        static const uint8_t kFormats[3] = {f::kVertexPTNC, f::kVertexPTNWC, f::kVertexP};
        f::Mesh mesh(kFormats[which]);
        if (f::readMeshFile(data, size, mesh)) {
            for (uint32_t i = 0; i < mesh.buffer.indexCount; ++i)
                if (mesh.buffer.indices[i] >= mesh.buffer.vertexCount) abort();
        } else if (mesh.buffer.vertices || mesh.buffer.vertexCount) {
            abort();
        }
        return 0;
    }
    f::Texture texture;
    const bool loaded = texture.loadImageResource(data, size, false, true);
    if (!loaded && texture.width != 16) abort();
    if (loaded && size < 6 + f::imageResourceDataSize(texture.format, texture.storedWidth, texture.storedHeight,
                                                      texture.resourceFlags & 1))
        abort();
    return 0;
}
