/*
 * Runs the chest scene as a small offline match and throws the rewards out of the chest as units
 * of that match. ChestWorld handles the match's start, frame and end; ChestAnim moves the chest
 * through an opening and an idle animation tree, writing the render matrices of objects found by
 * name in the level. After start(), showReward() spawns a card or tokens, update() steps the
 * world, places the chest and tumbles the tokens, and render() draws. Those three do nothing once
 * another battle has taken the world, since running() checks the match count kept at the start.
 */
#include "visual/menu/ChestWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "audio/Audio.h"
#include "audio/AudioDefs.h"
#include "battle/common/FixedConvert.h"
#include "battle/components/CompPhysical.h"
#include "battle/components/types/CompAnimSimple.h"
#include "battle/components/types/CompParticle.h"
#include "battle/components/types/CompUnitAnimation.h"
#include "battle/components/types/CompVisual.h"
#include "battle/files/LevelReader.h"
#include "battle/match/Match.h"
#include "battle/match/MatchUnitList.h"
#include "battle/objects/GameObject.h"
#include "battle/world/GameWorld.h"
#include "battle/world/PhysicsWorld.h"
#include "engine/gfx/GfxCache.h"
#include "engine/particles/ParticleManager.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/models/ResourceObject.h"
#include "foundation/resources/Resources.h"
#include "foundation/system/AppError.h"
#include "foundation/util/VisualRandom.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2Fixture.h"
#include "physics/dynamics/b2World.h"
#include "visual/menu/ChestModels.h"
#include "visual/render/WorldRender.h"
#include "visual/resources/UnitResources.h"
#include "visual/world/BattleStarts.h"
#include "visual/world/BattleWorld.h"
#include "visual/world/CameraController.h"
#include "visual/world/TeamDressing.h"

namespace kv {

namespace {

constexpr const char* kChestLevelName = "chest0.bin";
constexpr uint32_t kChestScenePreset = 0x01;
constexpr uint32_t kChestSceneNoAim = 0x10;
constexpr int32_t kChestFirstBurstEffect = 73;
constexpr int32_t kChestExtraRewardSound = 177;
constexpr float kChestTwoPi = 6.2831855f;
// Where cards leave the chest (16.16), how long and how low their flight is probed.
constexpr int32_t kChestCardStartX = -626524;
// In world units cards start at x -9.56, y -7.14 (-626524 / 65536 and -467927 / 65536), and their
// flight is probed for 5.0 down to y -9.5.
constexpr int32_t kChestCardStartY = -467927;
constexpr int32_t kChestProbeTime = 5 * 65536;
constexpr int32_t kChestProbeFloor = -622592;
// The camera's look point and distance.
constexpr float kChestLookX = -4.0f;
constexpr float kChestLookY = -4.0f;
constexpr float kChestEyeDistance = 22.0f;
constexpr float kChestTilt = -0.35f;

// Each fault once a process: a scene opened again says nothing new.
void chestReportOnce(bool& said, const char* what, const std::string& detail)
{
    if (!said) {
        said = true;
        f::reportErrorDetail(what, detail.c_str());
    }
}
bool g_chestSaidLevel = false;
bool g_chestSaidObject = false;
bool g_chestSaidUnit = false;

// Writes the word to both the saved data and the live copy, so the two agree whichever is read
// next.
void chestSetVisualWord(GameObject* object, int word, uint32_t bits)
{
    if (object == nullptr || object->visual == nullptr) {
        return;
    }
    static_cast<uint32_t*>(object->visual->getSavedData())[word] = bits;
    object->visual->setLiveWord(word, bits);
}

// Gives the raw bits of a float: material 6 is stored as 6.0f, which is 0x40C00000, not as the
// integer 6. Copying with memcpy keeps within the aliasing rules.
uint32_t chestFloatWord(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

CompAnimSimple* chestAnimSimpleOf(GameObject* object)
{
    return object != nullptr ? static_cast<CompAnimSimple*>(object->getComponent(CompAnimSimple::TYPE)) : nullptr;
}

CompParticle* chestParticleOf(GameObject* object)
{
    return object != nullptr ? static_cast<CompParticle*>(object->getComponent(CompParticle::TYPE)) : nullptr;
}

// The object must not be null here, unlike in the two helpers above; the result may be.
b2Body* chestBodyOf(GameObject* object)
{
    return object->physical != nullptr ? static_cast<CompPhysical*>(object->physical)->getBody() : nullptr;
}

}  // namespace

// setup() fills m_objects in this order and the Object values index it, so the names and the
// enumeration must stay in step. FX1 is left out because only a boosted chest requires it.
const char* const ChestAnim::ObjectNames[ObjectCount] = {"CHEST0", "EXTRA2", "EXTRA3", "EXTRA4", "CHEST1", "EXTRA0",
                                                        "EXTRA1", "EXTRA5", "CHEST2", "CHEST3", "CHEST4", "FX0"};

ChestAnim::ChestAnim() = default;

ChestAnim::~ChestAnim() { clear(); }

bool ChestAnim::start(GameWorld* world, int32_t chestType, bool boosted)
{
    clear();
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    // Both trees are initialised before setup(), which adds the tweens and children to them.
    m_opening.init(nullptr, origin, 0, 0, OpeningLength);
    m_idle.init(nullptr, origin, UIAnim::FLAG_LOOP, 0, IdleLength);
    return setup(world, chestType, boosted, OpeningLength);
}

bool ChestAnim::setup(GameWorld* world, int32_t chestType, bool boosted, float lidLoopLength)
{
    m_ready = false;
    std::fill(std::begin(m_objects), std::end(m_objects), nullptr);
    m_boost = nullptr;
    if (world == nullptr) {
        return false;
    }
    // Collects all the missing names first, so the single report lists them together.
    std::string missing;
    for (int32_t i = 0; i < ObjectCount; ++i) {
        m_objects[i] = world->findObject(ObjectNames[i]);
        if (m_objects[i] == nullptr) {
            missing += missing.empty() ? ObjectNames[i] : std::string(", ") + ObjectNames[i];
        }
    }
    GameObject* boost = world->findObject("FX1");
    // Only a boosted chest needs its pulse.
    if (boosted && chestAnimSimpleOf(boost) == nullptr) {
        missing += missing.empty() ? "FX1" : ", FX1";
    }
    // The glow and the burst need their components as much as their objects.
    if (missing.empty() && (chestAnimSimpleOf(m_objects[Glow]) == nullptr || chestParticleOf(m_objects[Burst]) == nullptr)) {
        missing = "CHEST4's animation or FX0's particles";
    }
    if (!missing.empty()) {
        // The scene shows nothing then: an empty world rather than a crash.
        chestReportOnce(g_chestSaidObject, "Chest scene level lacks:", missing);
        std::fill(std::begin(m_objects), std::end(m_objects), nullptr);
        return false;
    }
    if (boosted) {
        m_boostPhase = 0.0f;
        m_boost = chestAnimSimpleOf(boost);
        m_boost->setColourScale(1.0f);
    } else if (boost != nullptr) {
        // Without a boost the pulse object is removed, and m_boost stays null, which is what
        // update() tests.
        world->destroyObject(boost);
    }
    // The burst is off and the glow at 0 until setGlow() starts them for a reward.
    chestParticleOf(m_objects[Burst])->disable(false);
    chestAnimSimpleOf(m_objects[Glow])->setColourScale(0.0f);
    dress(chestType);
    m_ready = true;
    buildOpening();
    // Child 1 is the lid because buildOpening() adds the body first; swapping the two there would
    // put this loop length on the body.
    UIAnim* lid = m_opening.children.size() > 1 ? m_opening.children[1] : nullptr;
    if (lid != nullptr) {
        lid->loopLength = lidLoopLength;
    }
    buildIdle();
    return true;
}

void ChestAnim::dress(int32_t chestType)
{
    ChestModels::Row* row = ChestModels::row(chestType);
    // The row is null both before a build and for a type out of range. Building and then clamping
    // covers both cases: 25 shows row 18 and -3 shows row 0.
    if (row == nullptr) {
        ChestModels::build();
        row = ChestModels::row(std::clamp(chestType, 0, ChestModels::RowCount - 1));
    }
    if (row == nullptr) {
        return;
    }
    // The clan chest's label part shows the label target in the world too.
    setWorldLabelModel(chestType == ChestModels::LabelRow ? ChestModels::labelResource() : -1);
    // Part i of a list goes on object i of its group, so at most four parts of each list are
    // shown. Row 16's body fills all four objects; row 0's fills one, and the other three are
    // switched off.
    const Object groups[2][4] = {{Body, Extra2, Extra3, Extra4}, {Lid, Extra0, Extra1, Extra5}};
    const std::vector<ChestModels::Part>* lists[2] = {&row->body, &row->lid};
    for (int g = 0; g < 2; ++g) {
        for (size_t i = 0; i < 4; ++i) {
            GameObject* object = m_objects[groups[g][i]];
            if (i < lists[g]->size()) {
                const ChestModels::Part& part = (*lists[g])[i];
                object->drawn.resourceIndex = part.resource;
                object->drawn.material = part.material;
                chestSetVisualWord(object, CompVisual::VISUAL_VALUE, chestFloatWord(static_cast<float>(part.material)));
                chestSetVisualWord(object, CompVisual::VISUAL_FLAGS, CompVisual::FLAG_ACTIVE);
            } else {
                chestSetVisualWord(object, CompVisual::VISUAL_FLAGS, 0);
            }
        }
    }
}

void ChestAnim::buildOpening()
{
    GameObject* body = m_objects[Body];
    std::copy(body->transform.position, body->transform.position + 3, m_opening.position);
    float* y = &m_opening.position[1];
    // The resting height is read before a tween can move y, so both impulses work from the same
    // base.
    const float base = *y;
    float* scaleY = &m_opening.scale[1];
    m_opening.addTween(new UITweenImpulse(0.1f, 4.1f, 0.12f, -0.01f, 0.4f, base, y));
    m_opening.addTween(new UITweenImpulse(1.1f, 5.1f, 0.08f, -0.01f, 0.4f, base, y));
    // The height squashes to 0.9 between 0.0 and 0.1 and is full again at 0.2, then repeats from
    // 1.0 to 1.2. The two impulses above begin where the squash is deepest, at 0.1 and 1.1.
    m_opening.addTween(new UITweenBasic(0.0f, 0.1f, 2, 1.0f, 0.9f, scaleY));
    m_opening.addTween(new UITweenBasic(0.1f, 0.2f, 1, 0.9f, 1.0f, scaleY));
    m_opening.addTween(new UITweenBasic(1.0f, 1.1f, 2, 1.0f, 0.9f, scaleY));
    m_opening.addTween(new UITweenBasic(1.1f, 1.2f, 1, 0.9f, 1.0f, scaleY));
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    UIAnim* bodyNode = m_opening.addChild();
    bodyNode->init(nullptr, origin, 0, 0, 0.0f);
    // userValue ties a node to the object that drawAnimNode() places. The root gets none here: it
    // carries the hop and squash that the body and lid share as its children.
    bodyNode->userValue = m_objects[Body];
    UIAnim* lidNode = m_opening.addChild();
    lidNode->init(nullptr, origin, 0, 0, OpeningLength);
    lidNode->userValue = m_objects[Lid];
    float* turn = &lidNode->rotation[2];
    // The two springs drive the same angle one after the other, the second taking over at 1.1 just
    // as the second hop begins.
    lidNode->addTween(new UITweenSpring(0.1f, 1.1f, 0.0f, 1.4f, 0.002f, 60.0f, turn));
    lidNode->addTween(new UITweenSpring(1.1f, 5.1f, 0.03f, 1.46f, 0.002f, 60.0f, turn));
}

void ChestAnim::buildIdle()
{
    GameObject* body = m_objects[Body];
    // The position comes from the body's transform rather than from the opening tree, so idling
    // does not depend on how far the opening has run.
    std::copy(body->transform.position, body->transform.position + 3, m_idle.position);
    float* y = &m_idle.position[1];
    float* scaleY = &m_idle.scale[1];
    m_idle.addTween(new UITweenImpulse(0.1f, 0.90000004f, 0.12f, -0.01f, 0.4f, *y, y));
    // A softer squash than the opening's, to 0.95 instead of 0.9. Neither child gets a tween, so
    // the lid does not turn while idling.
    m_idle.addTween(new UITweenBasic(0.0f, 0.1f, 1, 1.0f, 0.95f, scaleY));
    m_idle.addTween(new UITweenBasic(0.1f, 0.2f, 3, 0.95f, 1.0f, scaleY));
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    UIAnim* bodyNode = m_idle.addChild();
    bodyNode->init(nullptr, origin, 0, 0, 0.0f);
    bodyNode->userValue = m_objects[Body];
    UIAnim* lidNode = m_idle.addChild();
    lidNode->init(nullptr, origin, 0, 0, 0.0f);
    lidNode->userValue = m_objects[Lid];
}

void ChestAnim::setOpenTime(bool force, float time) { m_opening.setTime(force, time); }

float ChestAnim::glowValue() const
{
    const CompAnimSimple* glow = chestAnimSimpleOf(m_objects[Glow]);
    return glow != nullptr ? glow->colourScale() : 0.0f;
}

void ChestAnim::setGlow(int32_t rarity)
{
    static const char* const kPictures[4] = {"/gfx/ui/chest/chest_glow_0.png", "/gfx/ui/chest/chest_glow_1.png",
                                             "/gfx/ui/chest/chest_glow_2.png", "/gfx/ui/chest/chest_glow_3.png"};
    // Rarities outside 1 to 3 take entry 0. Rarity 2 gives chest_glow_2 and effect 73 + 2 = 75;
    // rarity 5 gives chest_glow_0 and effect 73.
    const bool rare = rarity >= 1 && rarity <= 3;
    m_glowPicture = kPictures[rare ? rarity : 0];
    m_burstEffect = kChestFirstBurstEffect + (rare ? rarity : 0);
    // The picture and effect are remembered by now even without a scene; the objects used below
    // are there only after a successful setup().
    if (!m_ready) {
        return;
    }
    GameObject* glow = m_objects[Glow];
    if (ResourceObject* model = Resources::get(glow->shownResourceIndex())) {
        // The texture is replaced on the model resource itself, not on the object. The old
        // reference is given back first, so repeated rewards do not pile up references in the
        // cache.
        if (model->m_texture != nullptr) {
            f::GfxCache::releaseTexture(static_cast<f::Texture*>(model->m_texture));
        }
        model->m_texture = f::GfxCache::acquireTexture(m_glowPicture, 2, false, true);
    }
    CompParticle* burst = chestParticleOf(m_objects[Burst]);
    // The effect is set before the burst is enabled, so it starts with the one for this rarity.
    burst->setLiveWord(CompParticle::EFFECT, static_cast<uint32_t>(m_burstEffect));
    burst->enable(false);
    chestAnimSimpleOf(glow)->setColourScale(1.0f);
}

void ChestAnim::clear()
{
    // Empties the trees but leaves m_ready and the object pointers alone; setup() resets those.
    // ChestWorld relies on running(), which also checks the world, before it uses them again.
    m_opening.clear();
    m_idle.clear();
}

void ChestAnim::update(float dt)
{
    if (!m_ready) {
        return;
    }
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // A step of exactly 0 means idle: the idle tree then advances by a fixed 1/60, and the opening
    // tree keeps its time. ChestWorld passes dt * speed, so a speed of 0 selects it.
    UIAnim& tree = dt == 0.0f ? m_idle : m_opening;
    tree.update(dt == 0.0f ? 0.016666668f : dt);
    tree.draw(this, kIdentity);
    if (CompAnimSimple* glow = chestAnimSimpleOf(m_objects[Glow])) {
        // The fade goes by calls, not by dt: from 1.0 the glow is at about half after 23 updates
        // and 0.16 after 60.
        glow->setColourScale(glow->colourScale() * 0.97f);
    }
    if (m_boost != nullptr) {
        m_boostPhase += 0.1f;
        // The sine plus 1 runs from 0 to 2, so the pulse stays between 0.3 and 1.0. At 0.1 a call,
        // one cycle takes about 63 updates.
        m_boost->setColourScale(0.3f + 0.35f * (std::sin(m_boostPhase) + 1.0f));
    }
}

void ChestAnim::drawAnimNode(UIAnim& node, const float world[16])
{
    auto* object = static_cast<GameObject*>(node.userValue);
    if (object == nullptr) {
        return;
    }
    // The tree's matrix replaces the object's render matrix and leaves its transform alone, so
    // physics and game state do not see the animation.
    std::memcpy(object->renderMatrix, world, sizeof object->renderMatrix);
    static const Object kBodyFollowers[] = {Extra2, Extra3, Extra4, BodyFollower, Glow};
    static const Object kLidFollowers[] = {Extra0, Extra1, Extra5, LidFollower};
    auto follow = [&](const Object* first, const Object* last) {
        for (const Object* o = first; o != last; ++o) {
            std::memcpy(m_objects[*o]->renderMatrix, world, sizeof object->renderMatrix);
        }
    };
    // Only the body and the lid have nodes; the extra parts, the followers and the glow copy the
    // matrix of whichever they belong to, so the pieces move as one.
    if (object == m_objects[Body]) {
        follow(std::begin(kBodyFollowers), std::end(kBodyFollowers));
    } else if (object == m_objects[Lid]) {
        follow(std::begin(kLidFollowers), std::end(kLidFollowers));
    }
}

ChestWorld::ChestWorld() = default;

ChestWorld::~ChestWorld() { stop(1); }

const ChestWorld::UnitRecord& ChestWorld::unitRecord(int32_t unitType) const
{
    static const UnitRecord kNone;
    return unitType >= 0 && unitType < UnitTypes ? m_units[unitType] : kNone;
}

bool ChestWorld::idleDue(const UnitRecord& record, int32_t age, int32_t draw)
{
    // A non-zero switch turns idling off. Otherwise the age must equal the delay plus a draw made
    // anew at each call: delay 120 with range 1 hits exactly at 120, while range 30 can hit at any
    // age from 120 to 149, more than once or not at all.
    if (record.idleSwitch != 0) {
        return false;
    }
    // A range of 0 takes the draw whole.
    return age == record.idleDelay + (record.idleRange != 0 ? draw % record.idleRange : draw);
}

int32_t ChestWorld::shownAmount(int32_t amount) { return std::clamp(amount, 0, MostShown); }

ChestWorld::Filter ChestWorld::depthFilter(float depth)
{
    // Near the middle, tokens share one category and meet each other. Elsewhere the depth picks
    // one of eight layers that meets itself and its neighbours: depth 2.5 gives m = 6, category
    // 0x1000 and mask 0x3804, which is layers 5 to 7 plus 0x0004. At the ends the missing
    // neighbour drops out, so depth -4 gives mask 0x00C4. Middle tokens and layered ones do not
    // meet, as neither mask holds the other's category.
    if (depth > -1.0f && depth < 1.0f) {
        return {0x0001, 0x0005};
    }
    const int32_t m = std::clamp(static_cast<int32_t>(depth + 4.0f), 0, 7);
    uint16_t mask = 0x0004;
    for (int32_t layer = std::max(m - 1, 0); layer <= std::min(m + 1, 7); ++layer) {
        mask = static_cast<uint16_t>(mask | (1u << (layer + 6)));
    }
    return {static_cast<uint16_t>(0x40u << m), mask};
}

bool ChestWorld::ownsWorld() const
{
    // A changed match count means the running world belongs to another battle, even though
    // m_started is still set.
    return m_started && getBattleMatch() != nullptr && battleWorldGeneration() == m_generation &&
           getBattleWorld() != nullptr;
}

bool ChestWorld::running() const { return ownsWorld() && m_anim.ready(); }

void ChestWorld::start(int32_t chestType, int32_t boosted)
{
    // Ends an earlier run but keeps the label target and the m_preloaded list, which is loaded
    // again below.
    teardown(false);
    setNextBattleMode(2);
    setLocalPlayerIndex(0);
    startBattleWorld(-1, 0, defaultBattleSettings());
    // Read after the start, so it names this match and not the one before.
    m_generation = battleWorldGeneration();
    // Set before the world is checked, so a failed start is still cleaned up by teardown().
    m_started = true;
    GameWorld* world = getBattleWorld();
    if (world == nullptr) {
        return;
    }
    world->setFlags(world->flags() | kChestScenePreset | kChestSceneNoAim);
    const int32_t result = loadLevelFile(*world, kChestLevelName);
    // A failed load is reported but does not end the start: ChestAnim then finds its objects
    // missing, stays not ready, and running() keeps the scene still.
    if (result != LEVEL_OK) {
        chestReportOnce(g_chestSaidLevel, "Chest scene level not loaded:", std::string("/level/") + kChestLevelName);
    }
    setBattleViewInsets(0.0f, 0.0f, 0.0f, 0.0f);
    // Comes before the camera fields are written below, since it sets up the framing they replace.
    setupBattleCamera(true);
    // The first land's look (its ground and toon ramp), whatever world ran
    // before: the scene looks the same after the hub's arena or none.
    loadWorldGraphics(0, 0);
    // The framing fits a battle field; the scene looks at its chest and
    // where the rewards land.
    CameraController& camera = battleCamera();
    const float look[3] = {kChestLookX, kChestLookY, kChestEyeDistance};
    for (int k = 0; k < 2; ++k) {
        // The current and target values are set together, so the camera has no distance left to
        // glide.
        camera.eye[k] = camera.targetEye[k] = camera.look[k] = camera.targetLook[k] = look[k];
    }
    camera.eye[2] = camera.targetEye[2] = camera.distance = look[2];
    camera.targetLook[2] = 0.0f;
    // Tilted down a little more than a battle's view: the lid's top shows.
    camera.rotation[0] = std::sin(kChestTilt * 0.5f);
    // With the x and w parts this forms a unit quaternion about x, built from half the angle:
    // sin(-0.175) is about -0.174 and cos(-0.175) about 0.985.
    camera.rotation[1] = camera.rotation[2] = 0.0f;
    camera.rotation[3] = std::cos(kChestTilt * 0.5f);
    camera.progress = 2.0f;
    // Built before the animation starts, so dress() finds its row without a second build.
    ChestModels::build();
    for (UnitRecord& record : m_units) {
        record = UnitRecord{};
        record.launchX = fixed(6.0f);
        record.launchY = fixed(12.0f);
    }
    const struct {
        int32_t type;
        int16_t delay;
        int16_t idleSwitch;
        int32_t range;
        float vx;
        float vy;
    } kOverrides[] = {{0, 120, 0, 1, 6.0f, 10.0f},  {1, -1, -1, 0, 6.0f, 10.0f}, {2, 220, 0, 1, 8.0f, 13.0f},
                      {10, -1, -1, 0, 6.0f, 9.0f},  {17, 120, 0, 30, 6.0f, 12.0f}, {30, -1, -1, 0, 5.0f, 9.0f},
                      {56, -1, -1, 0, 9.0f, 8.0f}};
    for (const auto& o : kOverrides) {
        // Replaces the whole record, launch speeds included. Types 1, 10, 30 and 56 get a non-zero
        // switch, so idleDue() turns them down at any age.
        m_units[o.type] = UnitRecord{o.delay, o.idleSwitch, o.range, fixed(o.vx), fixed(o.vy)};
    }
    m_anim.start(world, chestType, boosted != 0);
    for (int32_t type = FirstTokenType; type <= LastTokenType; ++type) {
        UnitResources::load(0, type);
    }
    // Starting the world stopped the one before, with the models it held.
    for (int32_t type : m_preloaded) {
        UnitResources::load(0, type);
    }
}

void ChestWorld::preloadUnit(int32_t unitType)
{
    if (unitType >= 0 && unitType < UnitTypes) {
        UnitResources::load(0, unitType);
        // Remembered so that start() can load the model again after the old world's models are
        // released; stop() empties the list.
        m_preloaded.push_back(unitType);
    }
}

void ChestWorld::rewindOpening(int32_t force) { m_anim.setOpenTime(force != 0, ChestAnim::RewindTime); }

float ChestWorld::getAnimTime() const { return m_anim.openTime(); }

void ChestWorld::showReward(const ChestReward& reward)
{
    if (!running()) {
        return;
    }
    if (reward.kind == 0) {
        // The amount is split into ones and tens, so 37, if within MostShown, becomes 7 single
        // tokens and 3 ten-tokens instead of 37 bodies. An amount of 0 spawns none but still plays
        // the sound and the glow.
        const int32_t shown = shownAmount(reward.amount);
        switch (reward.id) {
        case 0:
            spawnTokens(shown % 10, GoldToken);
            spawnTokens(shown / 10, TenGoldToken);
            AudioDefs::playUnitSpawnSound(GoldToken);
            break;
        case 1:
            spawnTokens(shown % 10, GemToken);
            spawnTokens(shown / 10, TenGemToken);
            AudioDefs::playUnitSpawnSound(GemToken);
            break;
        case 2:
            // The amount is not used here: one token stands for the whole reward.
            spawnTokens(1, ExtraToken);
            Audio::playSfx(kChestExtraRewardSound);
            break;
        default: break;
        }
        m_anim.setGlow(0);
        return;
    }
    if (reward.kind == 1) {
        // spawnCard() indexes m_units with this id unchecked, so the range must be tested here.
        if (reward.id < 0 || reward.id >= UnitTypes) {
            chestReportOnce(g_chestSaidUnit, "Chest scene card outside the unit types:", std::to_string(reward.id));
            return;
        }
        spawnCard(reward.id);
    }
}

void ChestWorld::spawnCard(int32_t unitType)
{
    Match* match = getBattleMatch();
    const UnitRecord& record = m_units[unitType];
    // Not preloaded: loaded now rather than shown without a body.
    UnitResources::load(0, unitType);
    GameObject* unit =
        match->spawnUnit(0, unitType, 0, kChestCardStartX, kChestCardStartY, record.launchX, record.launchY);
    const UnitConfig& config = BattleConfig::getUnit(unitType);
    // For units that come in groups, the one just spawned flies out first. Its landing is
    // predicted from the same start and launch values, and the group is queued with it for
    // update() to advance.
    if (unit != nullptr && config.m_spawnCount >= 2) {
        // Used when the unit has no physics: no damping and a gravity scale of 1.0 (65536 in
        // 16.16).
        int32_t damping = 0;
        int32_t gravityScale = 65536;
        if (unit->physical != nullptr) {
            const auto* physical = static_cast<const CompPhysical*>(unit->physical);
            damping = fixed(physical->saved().linearDamping);
            gravityScale = fixed(physical->saved().gravityScale);
        }
        b2Vec2 gravity;
        if (b2World* physics = match->world->physics().world()) {
            gravity = physics->GetGravity();
        }
        const SquadLanding landing =
            SquadSpawner::predictLanding(kChestCardStartX, kChestCardStartY, record.launchX, record.launchY, gravity.x.raw(),
                                         gravity.y.raw(), damping, gravityScale, kChestProbeTime, kChestProbeFloor);
        match->groupSpawns.enqueue(0, unitType, 0, kChestCardStartX, kChestCardStartY, record.launchX, record.launchY, landing);
    }
    // Sound and glow follow even when the spawn gave no unit.
    AudioDefs::playUnitSpawnSound(unitType);
    m_anim.setGlow(config.m_rarity);
}

void ChestWorld::spawnTokens(int32_t count, int32_t unitType)
{
    Match* match = getBattleMatch();
    for (int32_t i = 0; i < count; ++i) {
        // All eight draws are taken before the spawn, so a failed spawn uses up as many as a good
        // one. Draws of 0.5 throughout give a start at -8.0, -7.0, a launch of 6.0, 9.5, and no
        // spin or depth drift.
        float r[8];
        for (float& value : r) {
            value = nextVisualRandom();
        }
        GameObject* token = match->spawnUnit(0, unitType, 0, fixed(-8.6f + 1.2f * r[0]), fixed(-7.6f + 1.2f * r[1]),
                                             fixed(5.0f + 2.0f * r[2]), fixed(8.0f + 3.0f * r[3]));
        if (token == nullptr) {
            continue;
        }
        if (b2Body* body = chestBodyOf(token); body != nullptr && body->GetType() != b2_staticBody) {
            // Setting a spin that is not nil wakes the body.
            body->SetAngularVelocity(b2Fixed::fromRaw(fixed(-16.0f + 32.0f * r[4])));
        }
        if (token->unitAnimation != nullptr) {
            CompUnitAnimation::Tumble& tumble = static_cast<CompUnitAnimation*>(token->unitAnimation)->tumble();
            tumble.depth = 0.0f;
            tumble.depthVelocity = -0.02f + 0.04f * r[5];
            tumble.spin[0] = kChestTwoPi * r[6];
            tumble.spin[1] = kChestTwoPi * r[7];
        }
        // Membership decides which tokens get depth layers and tumbling; update() drops those the
        // match no longer lists.
        m_tokens.insert(token);
    }
}

void ChestWorld::refreshTokenLayer(GameObject* token) const
{
    if (m_tokens.count(token) == 0 || token->unitAnimation == nullptr) {
        return;
    }
    b2Body* body = chestBodyOf(token);
    b2Fixture* fixture = body != nullptr ? body->GetFixtureList() : nullptr;
    if (fixture == nullptr) {
        return;
    }
    // The filter follows the depth left by the last tumble, since updateTokens() refreshes layers
    // before it moves the depths.
    const Filter wanted = depthFilter(static_cast<CompUnitAnimation*>(token->unitAnimation)->tumble().depth);
    const b2Filter& current = fixture->GetFilterData();
    // Setting a filter refilters the fixture's contacts: only on a change.
    if (current.categoryBits != wanted.category || current.maskBits != wanted.mask) {
        b2Filter filter;
        filter.categoryBits = wanted.category;
        filter.maskBits = wanted.mask;
        // Group 0 leaves the decision to the category and mask bits.
        filter.groupIndex = 0;
        fixture->SetFilterData(filter);
    }
}

void ChestWorld::updateTokens()
{
    for (GameObject* token : m_tokens) {
        refreshTokenLayer(token);
    }
    tumbleTokens();
}

void ChestWorld::tumbleTokens()
{
    for (GameObject* token : m_tokens) {
        if (token->unitAnimation == nullptr) {
            continue;
        }
        CompUnitAnimation::Tumble& tumble = static_cast<CompUnitAnimation*>(token->unitAnimation)->tumble();
        // The upper limit stays just under 4 so that 3.99 + 4 truncates to layer 7. The drift is
        // not reversed at a limit, so the token stays there. At 0.01 an update, a token leaves the
        // middle band after about 100 updates.
        tumble.depth = std::clamp(tumble.depth + tumble.depthVelocity, -4.0f, 3.99f);
        // Drawn nearer or farther by its depth, turned by its two spins.
        const float cx = std::cos(tumble.spin[0]), sx = std::sin(tumble.spin[0]);
        const float cy = std::cos(tumble.spin[1]), sy = std::sin(tumble.spin[1]);
        // Stored column by column: a turn by spin[0] about x, then by spin[1] about y. Two zero
        // spins give the identity.
        const float turn[9] = {cy, 0.0f, -sy, sx * sy, cx, sx * cy, cx * sy, -sx, cx * cy};
        float* m = token->renderMatrix;
        // Each result needs all three old columns, so they are gathered here before m is
        // overwritten.
        float columns[9];
        for (int c = 0; c < 3; ++c) {
            for (int r = 0; r < 3; ++r) {
                columns[c * 3 + r] =
                    m[0 * 4 + r] * turn[c * 3 + 0] + m[1 * 4 + r] * turn[c * 3 + 1] + m[2 * 4 + r] * turn[c * 3 + 2];
            }
        }
        for (int c = 0; c < 3; ++c) {
            for (int r = 0; r < 3; ++r) {
                m[c * 4 + r] = columns[c * 3 + r];
            }
        }
        // Turn and depth are applied onto the matrix already there, so a second call without a
        // fresh matrix would add them twice.
        m[14] += tumble.depth;
    }
}

void ChestWorld::update(float dt, float speed)
{
    if (!running()) {
        return;
    }
    GameWorld* world = getBattleWorld();
    Match* match = getBattleMatch();
    // One step a call whatever dt is; speed scales only the chest's animation.
    world->step();
    world->updateCamera(dt);
    match->groupSpawns.advance(*match);
    // The trees place the chest after the step, which recomputes the
    // matrices of the objects it touched.
    m_anim.update(dt * speed);
    // Tokens the world freed (fallen out, removed) leave the set; cards
    // with idle animations play one when their age meets the record's.
    std::set<GameObject*> alive;
    for (GameObject* object : match->units->units()) {
        const int32_t type = object->unitType;
        if (type >= FirstTokenType && type <= LastTokenType) {
            // The old pointers are only compared here, never followed, because the step may have
            // freed their tokens.
            if (m_tokens.count(object) != 0) {
                alive.insert(object);
            }
        } else if (type >= 0 && type < UnitTypes && object->unitAnimation != nullptr &&
                   idleDue(m_units[type], object->age, std::rand())) {
            static_cast<CompUnitAnimation*>(object->unitAnimation)->playAction(-1);
        }
    }
    // Must come before updateTokens(), which follows each pointer in the set.
    m_tokens.swap(alive);
    updateTokens();
    if (ParticleManager* particles = battleParticles()) {
        particles->update(dt);
    }
}

void ChestWorld::render()
{
    if (!running()) {
        return;
    }
    renderBattleWorld(getBattleWorld());
}

void ChestWorld::stop(int32_t releaseTarget)
{
    // Cleared here and not in teardown(), because start() also calls teardown() and still needs
    // the list.
    m_preloaded.clear();
    teardown(releaseTarget != 0);
}

void ChestWorld::teardown(bool releaseTarget)
{
    // Done even when nothing was started, so no tree or token pointer from an earlier world is
    // left.
    m_anim.clear();
    m_tokens.clear();
    if (!m_started) {
        return;
    }
    UnitResources::releaseAll();
    // Tested while m_started is still set, as ownsWorld() needs it. A world taken over by another
    // battle is left running.
    if (ownsWorld()) {
        stopBattle();
    }
    // Stops the world drawing from swapping in the label before the target may be destroyed.
    setWorldLabelModel(-1);
    ChestModels::release(releaseTarget);
    m_started = false;
}

}  // namespace kv
