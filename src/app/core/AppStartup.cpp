/*
 * Keeps the start-up resources in one static record: material textures, the leader faces' resource
 * indices and whether the resource file was loaded from here. Each texture slot holds one cache
 * reference, so load and release can be repeated without upsetting the balance. LeaderFaces::find
 * searches what Resources holds at that moment, so acquire has to come first. The getters answer
 * null or -1 for an index out of range or an entry not filled.
 */
#include "app/core/AppStartup.h"

#include <string>

#include "engine/gfx/GfxCache.h"
#include "engine/ui/UIDefs.h"
#include "foundation/resources/Resources.h"

namespace kv {

namespace {

// Compressed-texture pack: where the tokens' textures live.
constexpr int32_t kStartupTexturePack = 2;

// leaderFaces lists its -1 values one by one; an element beyond the list would start at 0, which
// reads as a found index, so a larger Count needs more entries.
struct StartupResourceState {
    f::Texture* materials[MaterialTextures::Count] = {};
    bool resourcesOwned = false;
    int32_t leaderFaces[LeaderFaces::Count] = {-1, -1, -1, -1, -1};
};

StartupResourceState& startupResources()
{
    static StartupResourceState state;
    return state;
}

// Takes the slot by reference and empties it, so a second release does nothing and a later load
// acquires the texture again.
void releaseStartupTexture(f::Texture*& texture)
{
    if (texture != nullptr) {
        f::GfxCache::releaseTexture(texture);
        texture = nullptr;
    }
}

}  // namespace

const char* const MaterialTextures::Paths[MaterialTextures::Count] = {"/material/mat_gem.png",
                                                                      "/material/mat_coin.png", "/gfx/black_8x8.png"};

void MaterialTextures::load()
{
    StartupResourceState& state = startupResources();
    for (int32_t i = 0; i < Count; ++i) {
        if (state.materials[i] == nullptr) {
            state.materials[i] = f::GfxCache::acquireTexture(Paths[i], kStartupTexturePack, false, true);
        }
    }
}

void MaterialTextures::release()
{
    for (f::Texture*& texture : startupResources().materials) {
        releaseStartupTexture(texture);
    }
}

f::Texture* MaterialTextures::get(int32_t index)
{
    return index >= 0 && index < Count ? startupResources().materials[index] : nullptr;
}

bool WorldResourceDefs::acquire()
{
    StartupResourceState& state = startupResources();
    if (Resources::getCount() == 0) {
        // Ownership is noted only when init succeeds here; release then leaves alone resources
        // that were already loaded by someone else.
        state.resourcesOwned = Resources::init(Resources::DEFAULT_FILE);
    } else {
        // Loaded before the graphics existed (the in-process server's data):
        // what the world draws goes to the device now.
        Resources::uploadLoaded();
    }
    return Resources::getCount() > 0;
}

void WorldResourceDefs::release()
{
    StartupResourceState& state = startupResources();
    if (state.resourcesOwned) {
        Resources::shutdown();
        state.resourcesOwned = false;
    }
}

bool WorldResourceDefs::ownedByApp() { return startupResources().resourcesOwned; }

void LeaderFaces::find()
{
    for (int32_t face = 0; face < Count; ++face) {
        const std::string name = "Leader_Face0" + std::to_string(face);
        bool found = false;
        const int32_t at = Resources::findByName(name.c_str(), &found);
        // The returned position counts only when found is set; face 3, for example, is looked up
        // as "Leader_Face03".
        startupResources().leaderFaces[face] = found ? at : -1;
    }
}

void LeaderFaces::clear()
{
    for (int32_t& face : startupResources().leaderFaces) {
        face = -1;
    }
}

int32_t LeaderFaces::index(int32_t face)
{
    return face >= 0 && face < Count ? startupResources().leaderFaces[face] : -1;
}

}  // namespace kv
