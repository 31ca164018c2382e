#pragma once

#include <cstdint>

namespace kv {

class Match;

// The two teams share one level file: at run time the local player's team
// is dressed with the first texture set and the opponent with the second,
// on either side of the field. The forms it gives objects (tongues, big
// bows) are drawn ones: what the battle stores stays as a headless runner
// of the same battle has it.
// Textures come from the resources' graphics seam (the texture cache on a
// screen), so every owner releases them the same way, by path.
struct TeamDressingRecord {
    void* tower = nullptr;
    void* leader = nullptr;
    const char* towerPath = nullptr;
    const char* leaderPath = nullptr;
};

// Both teams in team order; a reload releases what it replaces first.
void loadTeamDressing(Match& match, int32_t localSide);
void releaseTeamDressing();
const TeamDressingRecord& teamDressing(int32_t team);
// The team's bow is drawn in its big form, keeping the old resource's texture.
void useBigTowerBow(Match& match, int32_t team);
// The texture path of a team's towers or leader for the local side.
const char* teamTowerTexturePath(int32_t team, int32_t localSide);
const char* teamLeaderTexturePath(int32_t team, int32_t localSide);

// The gizmo resources, looked up at every world start (loading them on
// first use) and forgotten at every stop. A name the catalogue lacks
// yields resource 0 and is reported once as a content error.
constexpr int32_t GIZMO_COUNT = 8;
void loadGizmoResources();
void clearGizmoResources();
const int32_t* gizmoResources();
const char* gizmoResourceName(int32_t i);

// The world's graphics (0 jungle, 1 desert, 2 ice, 3 lava) and variant:
// the bridge of "Land_0<w>" and the resources the world's set lists get
// the world's textures; the toon ramp follows. An index outside 0..3
// changes only the bridge.
void loadWorldGraphics(int32_t world, int32_t variant);
const char* worldGraphicsSetName(int32_t world);

}  // namespace kv
