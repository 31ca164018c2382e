#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/gfx/Camera.h"

namespace f {
class ShaderI;
class Texture;
}  // namespace f

namespace kv {

class Component;
class GameObject;
class ResourceObject;
struct UnitPose;
struct WorldMaterial;

// One queued part of a unit body.
struct BodyDrawItem {
    GameObject* object = nullptr;
    f::Texture* texture = nullptr;
    uint8_t material = 255;  // material texture on unit 1; 255 the part's own look, 10 the overlay
    uint8_t unitType = 0;
    uint8_t part = 0;
    f::Matrix4 matrix;
    float colourA[4] = {0, 0, 0, 0};
    float colourB[4] = {0, 0, 0, 0};
};

// The thirteen process-wide queues of unit body parts, each drawn with its
// own shader and render state by the flushes. Storage is kept between
// frames; a flush empties every queue.
class UnitBodyQueues {
public:
    static constexpr int kCount = 13;
    static void push(int queue, const BodyDrawItem& item);
    static const std::vector<BodyDrawItem>& queue(int index);
    static size_t size(int index);
    static void flushColour();
    static void flushSilhouette();
    static void clear();
};

// What the body drawing reads of a unit, gathered once per call.
struct BodyUnit {
    GameObject* object = nullptr;
    int32_t side = 0;       // for the resource slot (negative taken as 0)
    int32_t unitType = 0;   // 255 / negative taken as 0
    f::Matrix4 matrix;      // render matrix
    float scale[3] = {1, 1, 1};
    float position[3] = {0, 0, 0};
    UnitPose* pose = nullptr;  // null without a unit-animation component
    const Component* animation = nullptr;  // whose words the parameters read (a preview's own copy)
    const WorldMaterial* own = nullptr;   // E
    const WorldMaterial* sideEntry = nullptr;  // S
    bool overlay = false;
    int32_t bodyType = -1;
    uint32_t animFlags = 0;
    float parameter(int n) const;       // live words of the unit animation
    float savedParameter(int n) const;  // saved words
};
BodyUnit makeBodyUnit(GameObject* object);
// While set, makeBodyUnit answers this view for its object: a preview draws
// a prototype at another place and side without writing into it.
void setBodyUnitOverride(const BodyUnit* unit);

// Where the unit bodies drawn since the last clear showed: per object the
// screen box (pixels, y down) of the bounds of every part drawn, as each
// draw projected it. The world render clears it as a frame begins.
struct DrawnBodyBox {
    const GameObject* object = nullptr;
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};
void clearDrawnBodyBoxes();
const std::vector<DrawnBodyBox>& drawnBodyBoxes();

// The resource part of a slot, null past its bodies.
ResourceObject* bodyPart(int32_t side, int32_t unitType, int32_t part);
f::Texture* bodyPartTexture(int32_t side, int32_t unitType, int32_t part);
int32_t bodyPartCount(int32_t side, int32_t unitType);
f::Texture* materialTexture(int32_t index);

// Light direction of a unit: (-x, 10, -30 Lz) normalised.
void unitLightDirection(float x, float out[3]);
// The battle world's light direction (the world of the view state; a
// default without one).
void worldLightDirection(float out[3]);

// Draws part i now with the current shader at the unit's render matrix, or
// with flags bit 1 queues an overlay item. Returns the part's texture.
f::Texture* drawBodyPart(const BodyUnit& unit, int32_t unitType, int32_t part, const float colour[4], uint32_t flags);
// The same at a given matrix (the animators' immediate draws).
void drawBodyPartAt(const BodyUnit& unit, int32_t unitType, int32_t part, f::Texture* texture, const f::Matrix4& world,
                    const float colour[4]);
// Per-unit-type articulation of a part: M * L; the scale vector may grow.
f::Matrix4 articulateBodyPart(const BodyUnit& unit, const f::Matrix4& matrix, int32_t part, float scale[3]);

// The four item drawers.
void drawBodyItemToon(f::ShaderI* shader, const BodyDrawItem& item);
void drawBodyItemEnv(f::ShaderI* shader, const BodyDrawItem& item);
void drawBodyItemSkinned(f::ShaderI* shader, const BodyDrawItem& item, const float colour[4]);
void drawBodyItemSkinnedEnv(f::ShaderI* shader, const BodyDrawItem& item);

// The world's scene flag 8 look and the mirror, as the passes set them for
// the queues' cull pair.
struct BodyPassState {
    int32_t cullFront = 1;
    int32_t cullBack = 2;
    int32_t localPlayerIndex = 0;
    uint32_t matchTick = 0;
};
BodyPassState& bodyPassState();

}  // namespace kv
