#pragma once

#include <cstdint>

namespace kv {

// The live arena behind the hub and the card upgrade menu: an offline
// match on the world runner, its level picked by the player's arena, drawn
// through the world post-effect target in one of its looks and panned by
// the menu's scroll. Only one world runs at a time: any battle start stops
// this one first.
class BgWorld {
public:
    static constexpr int32_t LastWorld = 11;

    BgWorld() = default;
    virtual ~BgWorld();
    BgWorld(const BgWorld&) = delete;
    BgWorld& operator=(const BgWorld&) = delete;

    // Look 0 blurred, 1 the menu-background shader, 2 a plain copy (others
    // keep the target's effect). Does nothing while started.
    void start(int32_t look, int32_t worldIndex, const char* prefix);
    // prefix + index + ".bin" into the running world, the old objects gone.
    void loadLevel(int32_t worldIndex, const char* prefix);
    void stop();
    void update(float dt, float scrollX, float scrollZ);
    void render();

    bool started() const { return m_started; }
    int32_t worldIndex() const { return m_worldIndex; }
    // The level reader's code for the last load (0: read).
    int32_t lastLoadResult() const { return m_loadResult; }

private:
    // Started, and the runner's world is still the scene's.
    bool ownsWorld() const;

    bool m_started = false;
    // The runner's match count at the start: a world some battle took
    // since is not this scene's to step or stop.
    uint32_t m_generation = 0;
    int32_t m_worldIndex = 0;
    int32_t m_loadResult = 0;
};

}  // namespace kv
