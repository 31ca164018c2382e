#pragma once

#include <cstdint>

namespace kv {

class AnimationPlayer;
class AnimationSet;
class GameObject;
class ModelSkin;

// A leader figure's skin posed from a player of its animation set (the
// battle's leader, the avatar widget and the trophy road share it): the
// palette from the player's clip (identity without a player or clip), and,
// when the set names a "Head" bone, its matrix copied into head (a bone
// without a track moves with its nearest posed ancestor); head is left as
// it is without one. False when the palette was left at the default pose.
bool poseLeaderSkin(const AnimationPlayer* player, const AnimationSet* set, ModelSkin& skin, float head[16]);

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
