#pragma once

#include <cstdint>

namespace kv {

class GameObject;
class ModelSkin;

// A leader's skinned figure posed for this frame: the palette is sampled
// from the leader's idle animation player (identity for a leader without
// one, or for an object without a leader component), and the leader's
// attachment matrix follows the head bone, so its face and eyes move with
// it. Nothing the simulation reads is written. False when the palette was
// left at the default pose.
bool poseLeaderSkin(GameObject* object, ModelSkin& skin);

// The palette index of the leader figure's head: the bone named "Head" in
// the leader's animation set; -1 without one.
int32_t leaderHeadBone(const GameObject* object);

}  // namespace kv
