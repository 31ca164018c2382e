#pragma once

#include <cstdint>

#include "engine/gfx/Camera.h"

namespace kv {

class GameWorld;

// Draws the running world once per frame (the battle, the chest scene and
// the menu background world all go through it): the shadow pass, the field
// and castle layers, the unit lists through the body dispatcher and queues,
// trails, aim drawing and the post-effect target. Null world: draws nothing.
// Drawing never changes the battle: every state it keeps is drawn-only.
void renderBattleWorld(GameWorld* world);

// The camera the last world frame drew with, saved once its passes are done:
// what picking and the reward sparks project through after the UI camera is
// back. Not valid before the first frame.
struct PickingMatrices {
    f::Matrix4 view;
    f::Matrix4 projection;
    bool valid = false;
};
const PickingMatrices& pickingMatrices();

// The world post-effect target (the menu background world creates,
// presents and destroys it; the world render only renders into it).
void createWorldPostTarget();
void destroyWorldPostTarget();
void presentWorldPostTarget();
// The same, opaque (see PostEffectTarget::presentOpaque).
void presentWorldPostTargetOpaque();
class PostEffectTarget;
PostEffectTarget* worldPostTarget();

// The battle screen's affordability answer for the selected card, handed to
// the aim drawing.
void setAimAffordability(int32_t mode);

// The model resource whose parts show the clan chest's label target in
// place of their own texture (-1: none); a chest scene sets it.
void setWorldLabelModel(int32_t resource);
int32_t worldLabelModel();

// The white texture the passes fall back to.
void loadWhiteTexture();
void releaseWhiteTexture();

}  // namespace kv
