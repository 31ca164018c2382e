#pragma once

#include <cstdint>

namespace f {
class ShaderI;
}
struct b2BodyDef;

namespace kv {

class GameObject;
struct BodyUnit;

// Turns one battle unit into draw calls and queued parts by its body type
// (the unit animation's saved word 1): recipes 0-39, anything above draws
// nothing. Colour c is the pass colour. Every state the recipes keep is
// drawn-only (the unit's pose record).
void drawUnitBody(GameObject* unit, f::ShaderI* shader, const float colour[4]);
// Half the angle of the unit's revolute joint, negated for side 1; 0 without one.
float getJointBodyAngle(const GameObject* unit);
// The hit-point flicker of a base colour; touches the stored flicker value
// only inside the window 1 <= hit points < 180 x the level's eighth stat.
void flickerColour(const BodyUnit& unit, const float base[4], float out[4]);
// The battle's prototype of a unit type drawn at a position for a side
// (negative: 0), posed for a launch at the velocity (its pose routine runs
// on a body turned to pi/2 - angle; unit type 56 for side 1 turns by a
// further pi), facing -x when facing is set, in the normal or the
// silhouette look, followed by a flush of the queues. The prototype itself
// is not written: the preview poses its own copy of the unit animation.
// Nothing without a prototype.
void drawUnitPreview(int32_t side, int32_t unitType, const float position[3], const float velocity[2],
                     int32_t facing, bool previewFlag, float angle, bool silhouette);
// The same at rest (zero velocity).
void drawUnitPreview(int32_t side, int32_t unitType, const float position[3], int32_t facing, float angle,
                     bool silhouette);
// The preview's body: dynamic at the origin, angle pi/2 - angle in 16.16,
// the launch velocity in 16.16, awake only when that velocity is not zero.
void initPreviewBodyDef(b2BodyDef& def, float angle, const float velocity[2]);
// The reduced preview of unit type 56.
void drawSplitUnitPreview(GameObject* unit, f::ShaderI* shader);

}  // namespace kv
