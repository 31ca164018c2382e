#pragma once

#include <cstdint>

namespace f {
class Texture;
namespace Ui {
struct AtlasDef;
}
}  // namespace f

namespace kv {

// Start-up resources that live beside the application object: created by
// its init once graphics exist, released by its deinit.

// The reward tokens' materials: gem, coin and the black square.
class MaterialTextures {
public:
    static constexpr int32_t Count = 3;
    static const char* const Paths[Count];
    static void load();
    static void release();
    // Null outside 0..2 or while not loaded.
    static f::Texture* get(int32_t index);
};

// The world resource definitions for the client's visuals. The in-process
// server's battle data may already hold the same process-wide catalogue:
// then it is shared, not reloaded (which would swap it under the server),
// and stays its owner's to release.
class WorldResourceDefs {
public:
    // True when the catalogue holds definitions afterwards.
    static bool acquire();
    static void release();
    static bool ownedByApp();
};

// The five leader faces' resource indices ("Leader_Face00" .. "Leader_Face04"),
// looked up once the world resources are loaded; -1 for a face not defined.
class LeaderFaces {
public:
    static constexpr int32_t Count = 5;
    static void find();
    static void clear();
    static int32_t index(int32_t face);
};

}  // namespace kv
