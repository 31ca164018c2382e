#pragma once

#include <cstdint>

#include "engine/gfx/Shader.h"

namespace f {

// The process-wide table of 68 shader slots selected by id: 0-36 the engine
// shaders, 37-65 the game's, 66-67 empty. The table owns every shader.
class ShaderTable {
public:
    static constexpr int32_t kSlotCount = 68;
    static constexpr int32_t kEngineShaderCount = 37;
    // Pipeline states.
    enum Pipeline : int32_t { kReleased = 0, kInUse = 1, kDirty = 2 };

    // Builds the 37 engine shaders (slots of failed builds stay empty).
    static void createEngineShaders();
    // Stores what the platform builds from `shader` (which it takes over):
    // the shader, or null when building failed.
    static void set(int32_t slot, ShaderI* shader, const char* fragmentPrefix, const char* vertexPrefix);
    // Binds the shader of slot `id` unless it is current already, sets its
    // samplers on a switch, and returns it. An empty or unknown slot gives a
    // do-nothing stand-in (reported once), never a crash.
    static ShaderI* use(int32_t id);
    static void release();
    static void unbind();
    static void deleteAll();

    static ShaderI* get(int32_t slot);
    static int32_t currentId();
    static int32_t pipelineState();
    static void setPipelineState(int32_t state);
};

}  // namespace f
