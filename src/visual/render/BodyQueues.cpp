/*
 * Collects drawable parts of battle units in numbered queues and replays them in a fixed order of
 * shaders and render states. Callers push items, or draw at once through drawBodyPart with the
 * bound shader; a colour or silhouette flush then draws the queues and empties them. The item
 * drawers look up the unit's view, its resource part and its pose at flush time, not at push time,
 * so an item's object and a preview's override must stay valid until the flush. The draws also
 * widen one screen box per object, which a flush leaves in place.
 */
#include "visual/render/BodyQueues.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "battle/common/FixedConvert.h"
#include "battle/components/CompPhysical.h"
#include "battle/components/types/CompCriticalDamage.h"
#include "battle/components/types/CompLaser.h"
#include "battle/components/types/CompSoftBody.h"
#include "battle/components/types/CompUnitAnimation.h"
#include "battle/objects/GameObject.h"
#include "battle/world/GameWorld.h"
#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Shader.h"
#include "foundation/models/ModelMesh.h"
#include "foundation/models/ModelSkin.h"
#include "foundation/models/ResourceObject.h"
#include "visual/render/PoseValues.h"
#include "visual/render/RenderHooks.h"
#include "visual/render/RenderMath.h"
#include "visual/resources/ModelGraphics.h"
#include "visual/resources/UnitResources.h"
#include "visual/resources/WorldMaterials.h"
#include "visual/world/BattleViewState.h"

namespace kv {

namespace {

std::vector<BodyDrawItem> g_bodyQueues[UnitBodyQueues::kCount];
// Shared between the passes, which write it through bodyPassState(), and this code: flushColour
// reads the cull pair and makeBodyUnit the local player index.
BodyPassState g_bodyPassState;
// Borrowed, not owned: the view must outlive its time as override, and setting null ends it.
// makeBodyUnit hands out copies of it.
const BodyUnit* g_bodyUnitOverride = nullptr;

const float kQueueWhite[4] = {1, 1, 1, 1};
const float kQueueWhite0[4] = {1, 1, 1, 0};
const float kQueueBlack[4] = {0, 0, 0, 1};
const float kQueueZero[4] = {0, 0, 0, 0};

// Pair each bind with queueUnbind. The result can be null, which the item drawers check, and a
// shader without the colour uniform is bound without one.
f::ShaderI* queueBind(int32_t slot, const float colour[4]) {
    f::ShaderI* shader = renderShaders().use(slot);
    if (shader && shader->hasUniform(f::kUniformColor))
        shader->setVec4(f::kUniformColor, colour[0], colour[1], colour[2], colour[3]);
    return shader;
}

void queueUnbind() { renderShaders().release(); }

void queueSetVec4(f::ShaderI* shader, int32_t id, const float v[4]) {
    if (shader && shader->hasUniform(id)) shader->setVec4(id, v[0], v[1], v[2], v[3]);
}

void queueSetLight(f::ShaderI* shader, const float light[3]) {
    if (shader && shader->hasUniform(f::kUniformLight)) shader->setVec4(f::kUniformLight, light[0], light[1], light[2], 0);
}

// The part's own mesh wins; the skin's mesh serves parts that have no mesh of their own on the
// engine side.
f::Mesh* partMesh(const ResourceObject* part) {
    if (!part) return nullptr;
    if (f::Mesh* mesh = engineMeshOf(part->m_mesh.get())) return mesh;
    if (part->m_skin) return engineMeshOf(part->m_skin->m_mesh.get());
    return nullptr;
}

void queueDrawPartMesh(const ResourceObject* part) {
    f::Mesh* mesh = partMesh(part);
    if (mesh) renderDrawMesh(mesh, mesh->buffer.indexCount);
}

// Read right to left: the world matrix places the part first, then view and projection apply.
// Swapping factors would break each draw and its screen box.
f::Matrix4 queueMvp(const f::Matrix4& world) { return f::g_camera.projection * f::g_camera.view * world; }

// Holds at most one entry per object, found by a linear search. UnitBodyQueues::clear() does not
// touch it, so boxes add up over several flushes until clearDrawnBodyBoxes().
std::vector<DrawnBodyBox> g_drawnBodyBoxes;

// Grows the object's screen box by the part's bounds as this draw projects them.
void noteDrawnPart(const GameObject* object, const ResourceObject* part, const f::Matrix4& mvp) {
    const f::ScreenMetrics& screen = f::g_screenMetrics;
    if (!object || !part || screen.pixelWidth <= 0 || screen.pixelHeight <= 0) return;
    // Starts inside out, so the first corner sets all four edges whatever its position.
    DrawnBodyBox box{object, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
    // The bits of the corner number choose maximum or minimum per axis: corner 5 (binary 101)
    // takes the maximum x, minimum y and maximum z.
    for (int corner = 0; corner < 8; ++corner) {
        const f::Vector4 local{(corner & 1) ? part->m_boundsMax[0] : part->m_boundsMin[0],
                               (corner & 2) ? part->m_boundsMax[1] : part->m_boundsMin[1],
                               (corner & 4) ? part->m_boundsMax[2] : part->m_boundsMin[2], 1.0f};
        const f::Vector4 clip = f::transformPoint(mvp, local);
        // A corner level with or behind the camera has no usable projection, so the whole part is
        // left out of the box. The negated test also catches a w that is not a number.
        if (!(clip.w > 0.0f)) return;
        // Maps -1..1 to 0..width: x/w = 0.5 on a screen 1000 pixels wide gives 0.75 * 1000 = 750.
        const float x = (clip.x / clip.w * 0.5f + 0.5f) * screen.pixelWidthF;
        // Clip y points up and screen y down, hence the subtraction: y/w = 0.5 on 800 pixels of
        // height gives 0.25 * 800 = 200.
        const float y = (0.5f - clip.y / clip.w * 0.5f) * screen.pixelHeightF;
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
    }
    // A unit is drawn in several parts, so later parts widen the entry of the first one.
    for (DrawnBodyBox& known : g_drawnBodyBoxes) {
        if (known.object == object) {
            known.left = std::min(known.left, box.left);
            known.right = std::max(known.right, box.right);
            known.top = std::min(known.top, box.top);
            known.bottom = std::max(known.bottom, box.bottom);
            return;
        }
    }
    g_drawnBodyBoxes.push_back(box);
}

// The environment basis: D * V * X, D facing from the camera to the part.
f::Matrix4 environmentMatrix(const f::Matrix4& world, const f::Matrix4& x) {
    const f::Matrix4& v = f::g_camera.view;
    f::Matrix4 d = f::Matrix4::identity();
    f::Vector3 dir{-v.m[12] - world.m[12], -v.m[13] - world.m[13], -v.m[14] - world.m[14]};
    f::matrixFromDirection(d, dir);
    return d * v * x;
}

// Takes the scale from makeBodyUnit, so a drawn-only scale or a preview's view counts. Without an
// object it gives ones and false, and the vector is still usable.
bool itemScaleVector(const BodyDrawItem& item, float scale[3]) {
    scale[0] = scale[1] = scale[2] = 1.0f;
    if (!item.object) return false;
    const BodyUnit unit = makeBodyUnit(item.object);
    for (int i = 0; i < 3; ++i) scale[i] = unit.scale[i];
    return true;
}

// The visual component's saved word 2 selects the team colour; items without an object or a visual
// fall back to entry 0.
const WorldMaterial& itemMaterial(const BodyDrawItem& item) {
    if (!item.object || !item.object->visual) return WorldMaterials::get(0);
    const int32_t index = static_cast<int32_t>(item.object->visual->savedWord(2));
    return WorldMaterials::teamColour(index);
}

// The shader must not be null here. Material 255 binds nothing, so texture unit 1 keeps whatever
// an earlier draw put there.
void bindItemTextures(f::ShaderI* shader, const BodyDrawItem& item) {
    if (item.texture && shader->hasUniform(f::kUniformSampler0)) f::GfxCache::bindTexture(item.texture, 0);
    if (item.material != 255 && shader->hasUniform(f::kUniformSampler1))
        if (f::Texture* material = materialTexture(item.material)) f::GfxCache::bindTexture(material, 1);
}

float queueBoneAngle(GameObject* object) {
    // Through the unit's view: a preview keeps its pose apart from the prototype's.
    const BodyUnit unit = makeBodyUnit(object);
    return unit.pose ? unit.pose->drawn.boneAngle : 0.0f;
}

// The palette to identity and bone 1 turned; at most the palette's 16 bones.
void poseSkin(ModelSkin& skin, const f::Matrix4& bone1) {
    // The skin belongs to the resource part, which units of one type share, so the palette must be
    // set again before each draw; otherwise the previous unit's pose would show.
    skin.resetPalette();
    skin.setBoneMatrix(1, bone1.m);
}

void drawQueue(int index, f::ShaderI* shader, void (*drawer)(f::ShaderI*, const BodyDrawItem&)) {
    for (const BodyDrawItem& item : g_bodyQueues[index]) drawer(shader, item);
}

// Draws with the shader and colour the caller bound, setting only the transform. The item's matrix
// is used as pushed, without articulateBodyPart, and textures and item colours are ignored.
void drawQueuePlain(int index) {
    for (const BodyDrawItem& item : g_bodyQueues[index]) {
        f::ShaderI* shader = renderShaders().current();
        const ResourceObject* part = bodyPart(0, item.unitType, item.part);
        if (!part || !shader) continue;
        shader->setMatrix4(f::kUniformMvp, queueMvp(item.matrix).m);
        noteDrawnPart(item.object, part, queueMvp(item.matrix));
        queueDrawPartMesh(part);
    }
}

}  // namespace

BodyPassState& bodyPassState() { return g_bodyPassState; }

float BodyUnit::parameter(int n) const {
    // Body type 18 keeps its reach (parameter 11) with its anchor, drawn-only.
    if (n == 11 && pose && pose->drawn.anchorSet) return pose->drawn.reach;
    // Without an animation, or with n outside 0 to WORDS - 1, the answer is 0, so recipes can ask
    // without checking first.
    return animation && n >= 0 && n < CompUnitAnimation::WORDS ? bitsFloat(animation->liveWord(n)) : 0.0f;
}

// Same range rule as parameter(), but the drawn-only reach never replaces word 11 here.
float BodyUnit::savedParameter(int n) const {
    return animation && n >= 0 && n < CompUnitAnimation::WORDS ? bitsFloat(animation->savedWord(n)) : 0.0f;
}

void setBodyUnitOverride(const BodyUnit* unit) { g_bodyUnitOverride = unit; }

BodyUnit makeBodyUnit(GameObject* object) {
    // Comparing the object keeps the override to the previewed unit; other units still get their
    // own view. The whole view is copied, so the steps below do not run for it.
    if (g_bodyUnitOverride && object && g_bodyUnitOverride->object == object) return *g_bodyUnitOverride;
    BodyUnit unit;
    unit.object = object;
    // Both material pointers are set before the early return, so callers can dereference them even
    // for a null object.
    unit.own = &WorldMaterials::get(0);
    unit.sideEntry = &WorldMaterials::get(9);
    if (!object) return unit;
    unit.side = object->side < 0 ? 0 : object->side;
    // The type is cut to 8 bits before the test: -1 becomes 255 and then 0, while 3 stays 3.
    const int32_t type = static_cast<uint8_t>(object->unitType);
    unit.unitType = type == 255 ? 0 : type;
    unit.matrix = rm::fromArray(object->renderMatrix);
    for (int i = 0; i < 3; ++i) {
        unit.scale[i] = object->transform.scale[i];
        // Elements 12 to 14 are the translation of the render matrix, so the position is where the
        // unit is drawn.
        unit.position[i] = object->renderMatrix[12 + i];
    }
    if (object->unitAnimation) {
        auto* anim = static_cast<CompUnitAnimation*>(object->unitAnimation);
        unit.animation = anim;
        unit.pose = &anim->pose();
        // A drawn-only scale replaces the transform's scale. The normal matrices are computed from
        // this vector, so it has to be the size really shown.
        if (unit.pose->drawn.scaleSet)
            for (int i = 0; i < 3; ++i) unit.scale[i] = unit.pose->drawn.scale[i];
        unit.bodyType = static_cast<int32_t>(anim->savedWord(CompUnitAnimation::ANIMATION_KIND));
        unit.animFlags = anim->liveWord(0);
    }
    const int32_t index = object->visual ? static_cast<int32_t>(object->visual->savedWord(2)) : 0;
    unit.own = &WorldMaterials::teamColour(index);
    // Only the lowest bit of the player index counts: index 3 gives 1, so a unit of side 1 gets
    // entry 8 and one of side 0 gets entry 9.
    unit.sideEntry = &WorldMaterials::get((g_bodyPassState.localPlayerIndex & 1) == unit.side ? 8 : 9);
    unit.overlay = (object->flags & 0x800u) != 0;
    return unit;
}

// The pointer leads into the slot's own array, so the caller must not free it. Null also covers a
// missing slot, a negative index and an array that is not there.
ResourceObject* bodyPart(int32_t side, int32_t unitType, int32_t part) {
    UnitResources::Slot* slot = UnitResources::get(side, unitType);
    if (!slot || part < 0 || part >= slot->bodyCount || !slot->bodies) return nullptr;
    return &slot->bodies[part];
}

f::Texture* bodyPartTexture(int32_t side, int32_t unitType, int32_t part) {
    ResourceObject* object = bodyPart(side, unitType, part);
    return object ? static_cast<f::Texture*>(object->m_texture) : nullptr;
}

int32_t bodyPartCount(int32_t side, int32_t unitType) {
    UnitResources::Slot* slot = UnitResources::get(side, unitType);
    return slot ? slot->bodyCount : 0;
}

f::Texture* materialTexture(int32_t index) { return UnitResources::material(index); }

void worldLightDirection(float out[3]) {
    GameWorld* world = battleViewState().world;
    const float fallback[3] = {0.41977704f, -0.85907853f, -0.29286769f};
    // Settings floats 0 to 2 hold the direction and are read again on each call, so a change of
    // world or settings shows at once.
    for (int i = 0; i < 3; ++i) out[i] = world ? world->settings().getFloat(i) : fallback[i];
}

void unitLightDirection(float x, float out[3]) {
    float light[3];
    worldLightDirection(light);
    // The light leans against the unit's x. With the fallback z of -0.2929 and x = 5 the vector is
    // (-5, 10, 8.79), normalised to about (-0.35, 0.70, 0.62). The constant 10 keeps the length
    // above zero for the normalising.
    out[0] = -x;
    out[1] = 10.0f;
    out[2] = -30.0f * light[2];
    rm::normalise3(out);
}

void UnitBodyQueues::push(int queue, const BodyDrawItem& item) {
    // An index out of range drops the item silently and does not count it.
    if (queue < 0 || queue >= kCount) return;
    // Growing a queue can move its storage, so nothing may push to a queue while a flush walks it.
    g_bodyQueues[queue].push_back(item);
    ++renderCounters().queueItems;
}

// The index must lie within 0 to kCount - 1; unlike size(), this does not check it. The next flush
// empties the vector behind the reference.
const std::vector<BodyDrawItem>& UnitBodyQueues::queue(int index) { return g_bodyQueues[index]; }
size_t UnitBodyQueues::size(int index) { return index >= 0 && index < kCount ? g_bodyQueues[index].size() : 0; }

void UnitBodyQueues::clear() {
    for (auto& queue : g_bodyQueues) queue.clear();
}

// The first queues draw with the blend, depth and cull state the caller left, since this sets none
// until later. The order of the blocks is the drawing order, so moving one changes what it is
// drawn over.
void UnitBodyQueues::flushColour() {
    f::GfxStateImpl& state = renderState();
    struct Step {
        int32_t slot;
        const float* colour;
        int queue;
        bool env;
    };
    // Row order is drawing order and differs from queue order: 0, 1, 6, 4, 2, 3. The last field
    // picks the environment drawer over the toon one.
    static const Step kSteps[] = {{24, kQueueWhite, 0, true},   {57, kQueueWhite0, 1, false},
                                  {59, kQueueWhite0, 6, false}, {53, kQueueWhite, 4, false},
                                  {58, kQueueWhite, 2, false},  {27, kQueueWhite, 3, false}};
    for (const Step& step : kSteps) {
        f::ShaderI* shader = queueBind(step.slot, step.colour);
        drawQueue(step.queue, shader, step.env ? drawBodyItemEnv : drawBodyItemToon);
        queueUnbind();
    }
    // Only the object reaches the hook, which runs after the previous shader was released. With no
    // hook installed, queue 8 is emptied below without being drawn.
    if (SoftBodyDrawHook hook = softBodyDrawHook())
        for (const BodyDrawItem& item : g_bodyQueues[8]) hook(item.object);
    {
        f::ShaderI* shader = queueBind(33, kQueueWhite);
        // The colour is a separate argument because the silhouette flush uses the same drawer with
        // zeros.
        for (const BodyDrawItem& item : g_bodyQueues[7]) drawBodyItemSkinned(shader, item, item.colourA);
        queueUnbind();
    }
    {
        f::ShaderI* shader = queueBind(60, kQueueWhite);
        drawQueue(10, shader, drawBodyItemSkinnedEnv);
        queueUnbind();
    }
    if (!g_bodyQueues[12].empty()) {
        state.setBlendMode(0);
        f::ShaderI* shader = queueBind(64, kQueueWhite);
        drawQueue(12, shader, drawBodyItemSkinnedEnv);
        queueUnbind();
        state.setBlendMode(0);
    }
    // Queue 9: each item's own depth rule (stages 0-19 test, others not).
    state.setDepthTest(0, false);
    {
        f::ShaderI* shader = queueBind(56, kQueueWhite);
        // Mirrors the depth state just set, so the state is touched only when the rule changes
        // between neighbouring items.
        bool testing = false;
        for (const BodyDrawItem& item : g_bodyQueues[9]) {
            // The unsigned cast turns a negative tag into a huge number, so -1 counts as not
            // testing, as does an item without an object.
            const bool test = item.object && static_cast<uint32_t>(item.object->tag) < 20u;
            if (test != testing) {
                state.setDepthTest(test ? 1 : 0, false);
                testing = test;
            }
            const BodyUnit unit = makeBodyUnit(item.object);
            // drawBodyPart sets neither the second colour nor the light, so both must be sent
            // before it for each item.
            queueSetVec4(shader, f::kUniformColor2, itemMaterial(item).ambient);
            float light[3];
            unitLightDirection(unit.position[0], light);
            queueSetLight(shader, light);
            // Flags 0 keep this an immediate draw; bit 1 would push to queue 5 in the middle of
            // the flush. The part is drawn at the unit's current render matrix with its own
            // texture, not with those of the item.
            drawBodyPart(unit, item.unitType, item.part, kQueueWhite0, 0);
        }
        queueUnbind();
    }
    // Ends queue 9's depth rules, whichever its last item left, before the overlay items of queue
    // 5 are drawn.
    state.setBlendMode(0);
    state.setDepthTest(1, true);
    {
        f::ShaderI* shader = queueBind(24, kQueueWhite);
        drawQueue(5, shader, drawBodyItemEnv);
        queueUnbind();
    }
    state.setBlendMode(1);
    state.setDepthTest(1, false);
    state.setCullMode(0);
    {
        f::ShaderI* shader = queueBind(65, kQueueWhite);
        // The queue is drawn twice, once with each cull value, so both sets of faces appear under
        // blend mode 1. Swapping the passes would change which set is blended over the other. The
        // values come from the pass state, so the passes decide which faces each one means.
        state.setCullMode(g_bodyPassState.cullBack);
        drawQueue(11, shader, drawBodyItemToon);
        state.setCullMode(g_bodyPassState.cullFront);
        drawQueue(11, shader, drawBodyItemToon);
        queueUnbind();
    }
    // Whatever the queues held, the flush ends with the front cull value, depth test 1 and blend
    // mode 0.
    state.setCullMode(g_bodyPassState.cullFront);
    state.setDepthTest(1, true);
    state.setBlendMode(0);
    clear();
}

// Queues 4, 8, 11 and 12 are not drawn in this look, yet clear() empties them too, so a colour
// flush afterwards finds nothing left.
void UnitBodyQueues::flushSilhouette() {
    queueBind(0, kQueueBlack);
    for (int index : {0, 5, 1, 2, 6, 3, 9}) drawQueuePlain(index);
    queueUnbind();
    f::ShaderI* shader = queueBind(32, kQueueBlack);
    // The drawer writes the zeros it is given over the black from the bind. Queue 10 also goes
    // through the plain skinned drawer here, so its items use their own matrix.
    for (int index : {7, 10})
        for (const BodyDrawItem& item : g_bodyQueues[index]) drawBodyItemSkinned(shader, item, kQueueZero);
    queueUnbind();
    clear();
}

f::Texture* drawBodyPart(const BodyUnit& unit, int32_t unitType, int32_t part, const float colour[4], uint32_t flags) {
    ResourceObject* object = bodyPart(unit.side, unitType, part);
    f::Texture* texture = object ? static_cast<f::Texture*>(object->m_texture) : nullptr;
    // Only bit 1 counts: flags 2 or 3 queue the part, flags 1 draw it now. The part's own texture
    // is returned either way, null when the part is missing.
    if (flags & 2u) {
        BodyDrawItem item;
        item.object = unit.object;
        item.texture = materialTexture(10);
        item.material = 10;
        // Type and part are stored in 8 bits, so both must stay within 0 to 255.
        item.unitType = static_cast<uint8_t>(unitType);
        item.part = static_cast<uint8_t>(part);
        item.matrix = unit.matrix;
        UnitBodyQueues::push(5, item);
        return texture;
    }
    drawBodyPartAt(unit, unitType, part, texture, unit.matrix, colour);
    return texture;
}

// Needs a shader bound by the caller and draws nothing without one. A null texture or colour
// leaves the earlier binding or value in force.
void drawBodyPartAt(const BodyUnit& unit, int32_t unitType, int32_t part, f::Texture* texture, const f::Matrix4& world,
                    const float colour[4]) {
    ResourceObject* object = bodyPart(unit.side, unitType, part);
    f::ShaderI* shader = renderShaders().current();
    if (!object || !shader) return;
    f::Matrix4 normal;
    // A singular part (scaled to nothing) has no normal matrix: not drawn.
    if (!rm::normalMatrix(world, unit.scale, normal)) return;
    if (texture && shader->hasUniform(f::kUniformSampler0)) f::GfxCache::bindTexture(texture, 0);
    if (colour && shader->hasUniform(f::kUniformColor))
        shader->setVec4(f::kUniformColor, colour[0], colour[1], colour[2], colour[3]);
    shader->setMatrix4(f::kUniformMvp, queueMvp(world).m);
    noteDrawnPart(unit.object, object, queueMvp(world));
    if (shader->hasUniform(f::kUniformModelViewInv)) shader->setMatrix4(f::kUniformModelViewInv, normal.m);
    queueDrawPartMesh(object);
}

// The local motion is multiplied on the right, so it acts in the part's own space before the given
// matrix places it. Types without a rule get the matrix back unchanged.
f::Matrix4 articulateBodyPart(const BodyUnit& unit, const f::Matrix4& matrix, int32_t part, float scale[3]) {
    const int32_t type = unit.unitType;
    GameObject* object = unit.object;
    if (part >= 1 && (type == 29 || type == 12)) {
        // The sine limits the swing to pi/4 either way: a pose value of pi/2 turns the part by 45
        // degrees, and 0 leaves it straight.
        const float a = unit.pose ? pose::value(*unit.pose, 20) : 0.0f;
        return matrix * rm::turnZ(std::sin(a) * 0.7853982f);
    }
    if (part == 1 && type == 3) {
        // Without the component the strength is 0, which collapses the part; drawBodyItemToon then
        // finds no normal matrix and skips it.
        const auto* critical = object ? static_cast<const CompCriticalDamage*>(object->getComponent(CompCriticalDamage::TYPE)) : nullptr;
        return matrix * rm::scale(critical ? critical->getEffectStrength() : 0.0f);
    }
    if (type == 52 || type == 53 || type == 54) {
        const float b = type == 54 ? 0.6f : 0.33f;
        f::Matrix4 turn = f::Matrix4::identity();
        // The four numbers are the cosine and sine of 0.8, a fixed turn of about 46 degrees around
        // x.
        turn.m[5] = 0.6967067f;
        turn.m[6] = 0.7173561f;
        turn.m[9] = -0.7173561f;
        turn.m[10] = 0.6967067f;
        // The scale vector shrinks with the matrix so that the normal matrix matches the drawn
        // size: 1 becomes 0.6 for type 54 and 0.33 for types 52 and 53.
        for (int i = 0; i < 3; ++i) scale[i] *= b;
        return matrix * rm::scale(b) * turn;
    }
    if (type == 36) {
        const auto* laser = object ? static_cast<const CompLaser*>(object->getComponent(CompLaser::TYPE)) : nullptr;
        // Parts 2, 3 and 4 ask for beams 2, 1 and 0. Without a laser a segment still gets its
        // offset but no turn.
        if (part > 1) {
            f::Matrix4 local = f::Matrix4::identity();
            // Each segment fans out by its own angle (the outermost first).
            if (laser) local = rm::turnZ(laser->getBeamAlpha(4 - part, nullptr)) * rm::turnX(laser->getAngle());
            return matrix * rm::translate(0.25f, 0.04f, 0.0f) * local;
        }
        if (!laser) return matrix;
        // Part 1 sways around y by at most 0.22, about 13 degrees, as the spin runs through the
        // sine; part 0 only takes the laser's angle around x.
        if (part == 1)
            return matrix * rm::turnY(std::sin(laser->getSpin()) * 0.22f) * rm::turnZ(laser->getTilt()) *
                   rm::turnX(laser->getAngle());
        return matrix * rm::turnX(laser->getAngle());
    }
    return matrix;
}

void drawBodyItemToon(f::ShaderI* shader, const BodyDrawItem& item) {
    // An item carries no side, so its part comes from side 0's slot, while drawBodyPart looks in
    // the slot of the unit's side.
    const ResourceObject* part = bodyPart(0, item.unitType, item.part);
    if (!shader || !part) return;
    const BodyUnit unit = makeBodyUnit(item.object);
    float scale[3];
    itemScaleVector(item, scale);
    // Has to come before the normal matrix, because articulation can change both the matrix and
    // the scale.
    const f::Matrix4 world = articulateBodyPart(unit, item.matrix, item.part, scale);
    f::Matrix4 normal;
    if (!rm::normalMatrix(world, scale, normal)) return;
    shader->setMatrix4(f::kUniformMvp, queueMvp(world).m);
    noteDrawnPart(item.object, part, queueMvp(world));
    bindItemTextures(shader, item);
    if (shader->hasUniform(f::kUniformModelView)) shader->setMatrix4(f::kUniformModelView, (f::g_camera.view * world).m);
    queueSetVec4(shader, f::kUniformColor, item.colourA);
    queueSetVec4(shader, f::kUniformColor2, item.colourB);
    if (shader->hasUniform(f::kUniformModelViewInv)) shader->setMatrix4(f::kUniformModelViewInv, normal.m);
    if (shader->hasUniform(f::kUniformView)) {
        // Only the last factor of the environment basis changes for soft bodies; the facing
        // direction still comes from the part's world matrix.
        f::Matrix4 x = world;
        if ((unit.unitType == 61 || unit.unitType == 14) && item.object) {
            // Without a soft body the part's own matrix stands in.
            if (const auto* soft = static_cast<const CompSoftBody*>(item.object->getComponent(CompSoftBody::TYPE)))
                x = rm::fromArray(soft->runtime().softTransform);
        }
        f::Matrix4 env;
        if (rm::normalMatrix(environmentMatrix(world, x), nullptr, env)) shader->setMatrix4(f::kUniformView, env.m);
    }
    float light[3];
    // Taken from the unit's x and not the part's, so the parts of one unit are lit alike.
    unitLightDirection(unit.position[0], light);
    queueSetLight(shader, light);
    queueDrawPartMesh(part);
}

void drawBodyItemEnv(f::ShaderI* shader, const BodyDrawItem& item) {
    const ResourceObject* part = bodyPart(0, item.unitType, item.part);
    if (!shader || !part) return;
    const BodyUnit unit = makeBodyUnit(item.object);
    float scale[3];
    itemScaleVector(item, scale);
    const f::Matrix4 world = articulateBodyPart(unit, item.matrix, item.part, scale);
    if (item.texture && shader->hasUniform(f::kUniformSampler0)) f::GfxCache::bindTexture(item.texture, 0);
    shader->setMatrix4(f::kUniformMvp, queueMvp(world).m);
    noteDrawnPart(item.object, part, queueMvp(world));
    f::Matrix4 normal;
    // This drawer sends the environment basis in the uniform where drawBodyItemToon sends the
    // plain normal matrix, so a shader slot cannot be moved between the two drawers unchanged.
    if (shader->hasUniform(f::kUniformModelViewInv) && rm::normalMatrix(environmentMatrix(world, world), scale, normal))
        shader->setMatrix4(f::kUniformModelViewInv, normal.m);
    queueSetVec4(shader, f::kUniformColor, item.colourA);
    queueDrawPartMesh(part);
}

void drawBodyItemSkinned(f::ShaderI* shader, const BodyDrawItem& item, const float colour[4]) {
    ResourceObject* part = bodyPart(0, item.unitType, item.part);
    if (!shader || !part) return;
    const BodyUnit unit = makeBodyUnit(item.object);
    f::Matrix4 normal;
    if (rm::normalMatrix(item.matrix, nullptr, normal) && shader->hasUniform(f::kUniformModelViewInv))
        shader->setMatrix4(f::kUniformModelViewInv, normal.m);
    float light[3];
    unitLightDirection(unit.position[0], light);
    queueSetLight(shader, light);
    if (item.texture && shader->hasUniform(f::kUniformSampler0)) f::GfxCache::bindTexture(item.texture, 0);
    queueSetVec4(shader, f::kUniformColor, colour);
    queueSetVec4(shader, f::kUniformColor2, itemMaterial(item).ambient);
    // A part without a skin gets its uniforms set but draws nothing.
    if (part->m_skin) {
        const float angle = queueBoneAngle(item.object);
        // Type 37 turns around z, with part 1 mirrored: an angle of 0.3 gives part 1 -0.3 and its
        // other parts 0.3. Other types turn around x.
        const f::Matrix4 turn = item.unitType == 37 ? rm::turnZ(item.part == 1 ? -angle : angle) : rm::turnX(angle);
        // The two shifts move the pivot to (0, -0.1, 0): that point goes to the origin, is not
        // moved by the turn and returns to its place.
        poseSkin(*part->m_skin, rm::translate(0, -0.1f, 0) * turn * rm::translate(0, 0.1f, 0));
        // The upload reads the shared skin, so it must follow poseSkin directly, before another
        // item poses the same skin.
        shader->setMatrix4Array(f::kUniformSpecific11, &part->m_skin->m_bones[0][0], part->m_skin->getPaletteCount());
        shader->setMatrix4(f::kUniformMvp, queueMvp(item.matrix).m);
        noteDrawnPart(item.object, part, queueMvp(item.matrix));
        // Takes the skin's mesh directly, since queueDrawPartMesh would prefer the part's own mesh
        // when there is one.
        if (f::Mesh* mesh = engineMeshOf(part->m_skin->m_mesh.get())) renderDrawMesh(mesh, mesh->buffer.indexCount);
    }
}

void drawBodyItemSkinnedEnv(f::ShaderI* shader, const BodyDrawItem& item) {
    ResourceObject* part = bodyPart(0, item.unitType, item.part);
    if (!shader || !part) return;
    const BodyUnit unit = makeBodyUnit(item.object);
    f::Matrix4 normal;
    // Unlike drawBodyItemSkinned, this places the part by the unit's render matrix and colours it
    // from the unit's team material; the item's matrix and colours are not read.
    if (rm::normalMatrix(unit.matrix, nullptr, normal) && shader->hasUniform(f::kUniformModelViewInv))
        shader->setMatrix4(f::kUniformModelViewInv, normal.m);
    float light[3];
    unitLightDirection(unit.position[0], light);
    queueSetLight(shader, light);
    if (item.material != 255 && shader->hasUniform(f::kUniformSampler1))
        if (f::Texture* material = materialTexture(item.material)) f::GfxCache::bindTexture(material, 1);
    if (item.texture && shader->hasUniform(f::kUniformSampler0)) f::GfxCache::bindTexture(item.texture, 0);
    queueSetVec4(shader, f::kUniformColor, unit.own->color);
    queueSetVec4(shader, f::kUniformColor2, unit.own->ambient);
    if (part->m_skin) {
        // No pivot shift here: the bone turns around the origin of the part's space.
        poseSkin(*part->m_skin, rm::turnX(queueBoneAngle(item.object)));
        shader->setMatrix4Array(f::kUniformSpecific11, &part->m_skin->m_bones[0][0], part->m_skin->getPaletteCount());
        shader->setMatrix4(f::kUniformMvp, queueMvp(unit.matrix).m);
        noteDrawnPart(unit.object, part, queueMvp(unit.matrix));
        if (f::Mesh* mesh = engineMeshOf(part->m_skin->m_mesh.get())) renderDrawMesh(mesh, mesh->buffer.indexCount);
    }
}

void clearDrawnBodyBoxes() { g_drawnBodyBoxes.clear(); }
const std::vector<DrawnBodyBox>& drawnBodyBoxes() { return g_drawnBodyBoxes; }

}  // namespace kv
