#pragma once

#include <cstdint>

namespace f {
class ShaderI;
class GfxStateImpl;
class Mesh;
}  // namespace f

namespace kv {

class GameWorld;

// Where the world render takes its shaders: the engine's shader table by
// default; tests install a recording table to check what each pass binds
// and sets on the dummy platform.
class RenderShaderTable {
public:
    virtual ~RenderShaderTable() = default;
    // Binds the slot (an empty slot gives a do-nothing shader, never null).
    virtual f::ShaderI* use(int32_t slot) = 0;
    // The shader bound last (null after release).
    virtual f::ShaderI* current() = 0;
    virtual void release() = 0;
};
RenderShaderTable& renderShaders();
// Null restores the engine's table.
void setRenderShaderTable(RenderShaderTable* table);

// The render state the passes switch (the engine's, or one that ignores
// everything while graphics are not set up).
f::GfxStateImpl& renderState();

// What one frame drew, for the frame benchmark and the tests.
struct RenderCounters {
    int64_t drawCalls = 0;
    int64_t triangles = 0;
    int64_t units = 0;
    int64_t queueItems = 0;
};
RenderCounters& renderCounters();

// The visual layer's drawing entry points, each noted when it drew: the
// application's tests check that its frame still reaches every one.
enum DrawEntry {
    DRAW_TRAILS = 0,
    DRAW_SCREEN_FLASH,
    DRAW_REWARD_POOLS,
    DRAW_UNIT_PALETTE,
    DRAW_SLING,
    DRAW_SLING_SILHOUETTE,
    DRAW_ENTRY_COUNT
};
void noteDrawEntry(DrawEntry entry);
int64_t drawEntryCount(DrawEntry entry);
void resetDrawEntries();
// Draws a mesh's first indices through the engine and counts it.
void renderDrawMesh(f::Mesh* mesh, int32_t indexCount);

// The shadow-map pass belongs to the battle world runner: it installs it
// here (null: no shadow pass).
using ShadowPassHook = void (*)(GameWorld* world);
void setShadowPassHook(ShadowPassHook hook);
ShadowPassHook shadowPassHook();

// The overlay pass (banners, travelling effects) of the runner, called
// with the world (null: none).
using OverlayPassHook = void (*)(GameWorld* world);
void setOverlayPassHook(OverlayPassHook hook);

// Soft bodies queued by the unit bodies go to the runner's sphere mesh.
class GameObject;
using SoftBodyDrawHook = void (*)(GameObject* unit);
void setSoftBodyDrawHook(SoftBodyDrawHook hook);
SoftBodyDrawHook softBodyDrawHook();
OverlayPassHook overlayPassHook();

}  // namespace kv
