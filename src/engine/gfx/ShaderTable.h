#pragma once

#include <cstdint>

#include "engine/gfx/Shader.h"

namespace f {

// The process-wide table of 68 shader slots selected by id: 0-36 the engine
// shaders, 37-65 the game's, 66 the 2D quad runs' (Draw2D), 67 empty. The table
// owns every shader.
class ShaderTable {
public:
    static constexpr int32_t kSlotCount = 68;
    static constexpr int32_t kEngineShaderCount = 37;
    // Pipeline states.
    enum Pipeline : int32_t { kReleased = 0, kInUse = 1, kDirty = 2 };

    // Called once a deferred shader was built (or failed: built false).
    using BuildObserver = void (*)(int32_t slot, bool built);

    // Builds the 37 engine shaders (slots of failed builds stay empty).
    static void createEngineShaders();
    // The same set, each shader kept to be built when first asked for (get
    // or use) or by buildPending: start-up does not wait for shaders its
    // first screens never draw with.
    static void deferEngineShaders();
    // Stores what the platform builds from `shader` (which it takes over):
    // the shader, or null when building failed.
    static void set(int32_t slot, ShaderI* shader, const char* fragmentPrefix, const char* vertexPrefix);
    // Takes `shader` over and builds it as set() would when the slot is
    // first asked for or by buildPending; the prefixes must outlive that.
    // `observer` (may be null) hears how the build went.
    static void defer(int32_t slot, ShaderI* shader, const char* fragmentPrefix, const char* vertexPrefix,
                      BuildObserver observer);
    // Builds up to `count` deferred shaders in the order they were deferred;
    // returns how many still wait.
    static int32_t buildPending(int32_t count);
    static int32_t pendingCount();
    // Binds the shader of slot `id` unless it is current already, sets its
    // samplers on a switch, and returns it. An empty or unknown slot gives a
    // do-nothing stand-in (reported once), never a crash.
    static ShaderI* use(int32_t id);
    static void release();
    static void unbind();
    static void deleteAll();

    // Builds a deferred shader first.
    static ShaderI* get(int32_t slot);
    static int32_t currentId();
    static int32_t pipelineState();
    static void setPipelineState(int32_t state);
};

}  // namespace f
