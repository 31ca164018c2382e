#pragma once

#include <cstdint>

namespace kv {

class Banner;
class GameObject;
class GameWorld;

// The runner's own parts of the world render: the shadow map before the
// main passes, the overlay (banners, travelling effects) after the unit
// rows, and the soft bodies the unit queues hand over. Installed while a
// world runs, removed at stop.
void installBattleRenderHooks();
void removeBattleRenderHooks();

// The soft-body sphere (unit material 13, radius 1) while a world runs;
// nothing without graphics.
void createSoftBodyMesh();
void releaseSoftBodyMesh();

void renderBattleShadowPass(GameWorld* world);
// Banners two-sided through entry 23, then the travelling effects at the
// match tick. Nothing while the local index is negative.
void drawBattleOverlays(GameWorld* world);
// Steps the object's soft body and draws the sphere when its draw flag is
// set. Answers whether it drew.
bool drawSoftBody(GameObject* object);

// One banner's cloth through the bound entry-23 shader: front at full
// colour with the front cull mode, back at 60 % with the back one.
void drawBanner(Banner& banner, int32_t cullFront, int32_t cullBack);
// Travelling effects drawn by the last overlay pass.
int32_t lastTravellingQuads();

// Drops the frame's GPU pieces (banner meshes, quad, particle texture).
void releaseBattleOverlayMeshes();

}  // namespace kv
