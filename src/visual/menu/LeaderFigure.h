#pragma once

#include <cstdint>

namespace f {
class Texture;
struct Matrix4;
}  // namespace f

namespace kv {

class AnimationPlayer;
class AnimationSet;
class ResourceObject;

// The leader's figure as the menus draw it (the avatar widget and the
// trophy road): its parts by name from the catalogue, the skinned body
// posed by a clip, and the head parts placed by the head's matrix.
namespace leaderfigure {

// The catalogue's object of that name, loaded; null when it lacks one.
ResourceObject* part(const char* name);
// Its index in the catalogue (-1 without one), and the object at an index
// (loaded; null for -1).
int32_t partIndex(const char* name);
ResourceObject* partAt(int32_t index);
// The body toon lit from light (a direction), skinned and posed by the
// player (its own texture unless one is given); head receives the head's
// matrix, left as it was without a head bone. An unskinned body is drawn
// as it is.
void drawBody(ResourceObject& body, const AnimationPlayer& player, const AnimationSet& set, const f::Matrix4& model,
              const float scale, const float light[3], f::Texture* texture, float head[16]);
// A head part toon lit at model (uniform scale): the environment texture,
// when given, reflects on it.
void drawHeadPart(const ResourceObject* part, int32_t slot, const f::Matrix4& model, float scale,
                  const float light[3], f::Texture* environment);
// Where the head parts sit above the figure's centre at rest (the battle's
// leaders carry their face and eyes there too).
constexpr float FACE_HEIGHT = 1.0f;
constexpr float EYES_HEIGHT = 1.1f;
constexpr int32_t TOON_SLOT = 56;
constexpr int32_t TOON_ENV_SLOT = 57;

}  // namespace leaderfigure

}  // namespace kv
