// The unit preview posed for a launch (its body definition, the pose
// routine, the split preview's half turn) and the leader's skinned figure
// posed by its idle animation, on the dummy platform with a recording
// shader table.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "battle/common/FixedConvert.h"
#include "battle/components/types/CompLeader.h"
#include "battle/components/types/CompParticle.h"
#include "battle/components/types/ParticleEffects.h"
#include "battle/components/types/CompUnitAnimation.h"
#include "battle/objects/GameObject.h"
#include "battle/objects/PrototypeCatalogue.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/GfxState.h"
#include "foundation/models/AnimationPlayer.h"
#include "foundation/models/AnimationSet.h"
#include "foundation/models/ModelSkin.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/resources/Resources.h"
#include "physics/dynamics/b2Body.h"
#include "support/HeadlessDataFixture.h"
#include "visual/render/BodyDispatcher.h"
#include "visual/render/BodyQueues.h"
#include "visual/render/LeaderPose.h"
#include "visual/resources/ModelGraphics.h"
#include "visual/resources/UnitResources.h"
#include "visual/resources/WorldMaterials.h"
#include "visual/world/BattleViewState.h"
#include "RenderRecording.h"

#include "DummyWorldGraphics.h"

namespace {

constexpr float kPreviewPi = 3.14159265f;

TEST(PreviewBodyDefTest, TurnedToTheLaunchAngleAndAwakeOnlyWhenMoving) {
    struct Case {
        float angle, vx, vy;
        int32_t rawAngle;
        bool awake;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 102943, false},       // resting: asleep
        {0.5f, 0.0f, 0.0f, 102943 - 32768, false},
        {-1.0f, 3.0f, -4.0f, 102943 + 65536, true},
        {0.0f, 0.01f, 0.0f, 102943, true},       // the smallest squared length that counts
        {0.0f, 0.001f, 0.0f, 102943, false},     // squares to nothing in 16.16
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        SCOPED_TRACE(c.vx);
        b2BodyDef def;
        def.awake = !c.awake;
        const float velocity[2] = {c.vx, c.vy};
        kv::initPreviewBodyDef(def, c.angle, velocity);
        EXPECT_EQ(def.type, b2_dynamicBody);
        EXPECT_EQ(def.position.x.raw(), 0);
        EXPECT_EQ(def.position.y.raw(), 0);
        EXPECT_EQ(def.angle.raw(), c.rawAngle);
        EXPECT_EQ(def.linearVelocity.x.raw(), b2Fixed::fromFloat(c.vx).raw());
        EXPECT_EQ(def.linearVelocity.y.raw(), b2Fixed::fromFloat(c.vy).raw());
        EXPECT_EQ(def.awake, c.awake);
    }
}

class PreviewPoseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { rendertest::startDummyWorldGraphics(); }
    static void TearDownTestSuite() { rendertest::stopDummyWorldGraphics(); }
    void SetUp() override {
        f::g_camera.projection = f::Matrix4::identity();
        f::g_camera.view = f::Matrix4::identity();
        kv::UnitBodyQueues::clear();
    }
    void TearDown() override {
        for (auto& [unit, kind] : savedKinds_) unit->setSavedWord(kv::CompUnitAnimation::ANIMATION_KIND, kind);
        savedKinds_.clear();
        kv::UnitBodyQueues::clear();
        kv::battleViewState() = kv::BattleViewState{};
        f::g_camera = f::Camera{};
    }

    // The prototype of a unit type with its body type (and pose routine)
    // switched for the test; put back after it.
    kv::GameObject* prototypeAs(int32_t unitType, uint32_t bodyType) {
        kv::GameObject* prototype = kv::prototypeCatalogue().unitPrototype(unitType);
        if (!prototype || !prototype->unitAnimation) return nullptr;
        kv::Component* animation = prototype->unitAnimation;
        savedKinds_.emplace_back(animation, animation->savedWord(kv::CompUnitAnimation::ANIMATION_KIND));
        animation->setSavedWord(kv::CompUnitAnimation::ANIMATION_KIND, bodyType);
        return prototype;
    }

    // The model-view-projection of the last part the preview drew.
    static std::vector<float> previewMatrix(int32_t side, int32_t unitType, float angle, const float velocity[2],
                                            int32_t facing = 0) {
        const float position[3] = {1.5f, -2.0f, 0.25f};
        rendertest::RenderRecording recording;
        kv::drawUnitPreview(side, unitType, position, velocity, facing, true, angle, false);
        return recording.log.matrices.empty() ? std::vector<float>{} : recording.log.matrices.back();
    }

private:
    std::vector<std::pair<kv::Component*, uint32_t>> savedKinds_;
};

void expectSameMatrix(const std::vector<float>& a, const std::vector<float>& b) {
    ASSERT_EQ(a.size(), 16u);
    ASSERT_EQ(b.size(), 16u);
    for (int e = 0; e < 16; ++e) EXPECT_NEAR(a[e], b[e], 1e-4f) << e;
}

TEST_F(PreviewPoseTest, RestingPreviewTurnsWithTheBodyItIsPosedOn) {
    // Body type 22 queues part 0 at the unit's matrix; its pose routine is
    // the resting one, turning about z by the body's own angle.
    kv::GameObject* prototype = prototypeAs(5, 22);
    ASSERT_NE(prototype, nullptr);
    const float scale = prototype->transform.scale[0];
    const float yawBefore = static_cast<kv::CompUnitAnimation*>(prototype->unitAnimation)->pose().yaw;
    const float resting[2] = {0.0f, 0.0f};
    for (float angle : {0.0f, 0.5f, -1.2f}) {
        SCOPED_TRACE(angle);
        const std::vector<float> m = previewMatrix(0, 5, angle, resting);
        ASSERT_EQ(m.size(), 16u);
        EXPECT_NEAR(m[0], scale * std::cos(angle - kPreviewPi / 2), 1e-4f);
        EXPECT_NEAR(m[1], scale * std::sin(angle - kPreviewPi / 2), 1e-4f);
        EXPECT_FLOAT_EQ(m[12], 1.5f);
        EXPECT_FLOAT_EQ(m[13], -2.0f);
        EXPECT_FLOAT_EQ(m[14], 0.25f);
    }
    // The pose the preview ran on belongs to the preview.
    EXPECT_EQ(static_cast<kv::CompUnitAnimation*>(prototype->unitAnimation)->pose().yaw, yawBefore);
    EXPECT_EQ(kv::UnitBodyQueues::size(2), 0u);  // flushed
}

TEST_F(PreviewPoseTest, LaunchVelocityPosesAFlyingPreview) {
    // Body type 2 flies: its pose leans into the velocity.
    ASSERT_NE(prototypeAs(5, 2), nullptr);
    const float right[2] = {3.0f, 4.0f};
    const float left[2] = {-3.0f, 4.0f};
    const float resting[2] = {0.0f, 0.0f};
    const std::vector<float> a = previewMatrix(0, 5, 0.0f, right);
    const std::vector<float> b = previewMatrix(0, 5, 0.0f, left);
    const std::vector<float> c = previewMatrix(0, 5, 0.0f, resting);
    ASSERT_EQ(a.size(), 16u);
    ASSERT_EQ(b.size(), 16u);
    ASSERT_EQ(c.size(), 16u);
    float ab = 0.0f, ac = 0.0f;
    for (int e = 0; e < 12; ++e) {
        ab += std::fabs(a[e] - b[e]);
        ac += std::fabs(a[e] - c[e]);
    }
    EXPECT_GT(ab, 1e-2f);
    EXPECT_GT(ac, 1e-3f);
    // Drawn twice the same way: the preview restarts from rest each time.
    expectSameMatrix(previewMatrix(0, 5, 0.0f, right), a);
}

TEST_F(PreviewPoseTest, SplitPreviewForTheSecondSideIsTurnedByHalfATurn) {
    // Unit type 56 draws one part of its body (body type 49: part 1).
    ASSERT_NE(prototypeAs(56, 49), nullptr);
    ASSERT_GE(kv::bodyPartCount(1, 56), 2);
    const float resting[2] = {0.0f, 0.0f};
    const std::vector<float> second = previewMatrix(1, 56, 0.3f, resting);
    const std::vector<float> firstTurned = previewMatrix(0, 56, 0.3f + kPreviewPi, resting);
    const std::vector<float> first = previewMatrix(0, 56, 0.3f, resting);
    expectSameMatrix(second, firstTurned);
    ASSERT_EQ(first.size(), 16u);
    EXPECT_NEAR(second[0], -first[0], 1e-4f);
    EXPECT_NEAR(second[1], -first[1], 1e-4f);
    // Any other unit type keeps its angle on either side.
    ASSERT_NE(prototypeAs(5, 22), nullptr);
    expectSameMatrix(previewMatrix(1, 5, 0.3f, resting), previewMatrix(0, 5, 0.3f, resting));
}

// Where the preview's emitter advanced, and how often.
class PreviewTestEffects final : public kv::ParticleEffects {
public:
    void update(kv::CompParticle&, int32_t, const float position[3], float, float) override {
        ++updates;
        for (int k = 0; k < 3; ++k) at[k] = position[k];
    }
    int updates = 0;
    float at[3] = {0, 0, 0};
};

TEST_F(PreviewPoseTest, PreviewEmitterEmitsFromThePreviewsPlace) {
    // A prototype given an enabled emitter at an offset for the test.
    kv::GameObject* prototype = kv::prototypeCatalogue().unitPrototype(5);
    ASSERT_NE(prototype, nullptr);
    ASSERT_EQ(prototype->getComponent(kv::CompParticle::TYPE), nullptr);
    auto* particle = new kv::CompParticle(prototype, true);
    particle->setLiveWord(kv::CompParticle::FLAGS, kv::CompParticle::FLAG_ENABLED);
    const float offset[3] = {0.5f, 1.0f, -0.25f};
    for (int k = 0; k < 3; ++k) particle->setLiveWord(kv::CompParticle::OFFSET_X + k, kv::floatBits(offset[k]));
    ASSERT_TRUE(prototype->addComponent(particle));
    const kv::ObjectTransform before = prototype->transform;
    PreviewTestEffects effects;
    kv::ParticleEffects::install(&effects);
    const float position[3] = {4.0f, -3.0f, 0.5f};
    const float resting[2] = {0.0f, 0.0f};
    for (int frame = 1; frame <= 2; ++frame) {
        rendertest::RenderRecording recording;
        kv::drawUnitPreview(0, 5, position, resting, 0, false, 0.0f, false);
        EXPECT_EQ(effects.updates, frame);
    }
    kv::ParticleEffects::install(nullptr);
    prototype->components.pop_back();
    prototype->updateCategoryMask();
    delete particle;
    // At the preview's place plus the offset (the prototype rests unturned),
    // and the prototype put back where it was.
    ASSERT_EQ(before.rotation[3], 1.0f);
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(effects.at[k], position[k] + offset[k]) << k;
        EXPECT_EQ(prototype->transform.position[k], before.position[k]) << k;
    }
}

// A leader's figure: the idle animation's skeleton ("Root", "Body", the
// arms, "Head" = bone 6) as a tree, the head under the body.
std::unique_ptr<kv::ModelSkin> leaderTestSkin() {
    auto skin = std::make_unique<kv::ModelSkin>();
    auto node = [](uint8_t bone, float y) {
        auto n = std::make_unique<kv::ModelSkin::BoneNode>();
        n->boneIndex = bone;
        n->position[1] = y;
        return n;
    };
    skin->m_root = node(0, 0.0f);
    auto body = node(1, 0.5f);
    for (uint8_t arm : {2, 4}) {
        auto a = node(arm, 0.8f);
        a->children.push_back(node(static_cast<uint8_t>(arm + 1), 0.8f));
        body->children.push_back(std::move(a));
    }
    body->children.push_back(node(6, 1.2f));
    skin->m_root->children.push_back(std::move(body));
    skin->m_nodeCount = 7;
    skin->linkParents();
    return skin;
}

bool isIdentity(const float m[16]) {
    for (int e = 0; e < 16; ++e)
        if (std::fabs(m[e] - (e % 5 == 0 ? 1.0f : 0.0f)) > 1e-6f) return false;
    return true;
}

TEST_F(PreviewPoseTest, LeaderFigureFollowsItsIdleAnimationAndItsFaceTheHead) {
    bool found = false;
    const int32_t figure = kv::Resources::findByName("Leader_00", &found);
    ASSERT_TRUE(found);
    kv::GameObject leader;
    leader.resourceIndex = figure;
    auto* component = new kv::CompLeader(&leader, true);
    leader.addComponent(component);
    ASSERT_NE(component->animationPlayer(), nullptr);
    ASSERT_NE(component->animationPlayer()->animation(), nullptr) << "the sample leader animation is missing";
    ASSERT_EQ(kv::leaderHeadBone(&leader), 6);
    // Half-way into the idle clip every tracked bone has turned.
    component->animationPlayer()->setTime(0.0f);
    component->animationPlayer()->advance(0.5f);
    auto skin = leaderTestSkin();
    EXPECT_TRUE(kv::poseLeaderSkin(&leader, *skin));
    for (int bone = 0; bone < 6; ++bone) EXPECT_FALSE(isIdentity(skin->m_bones[bone])) << bone;
    // The head has no track: it moves with the body, and so does the face.
    EXPECT_TRUE(isIdentity(skin->m_bones[6]));
    for (int e = 0; e < 16; ++e) EXPECT_FLOAT_EQ(component->matrix()[e], skin->m_bones[1][e]) << e;

    // Any object without a leader shows the default pose; its matrices untouched.
    kv::GameObject plain;
    plain.resourceIndex = figure;
    EXPECT_FALSE(kv::poseLeaderSkin(&plain, *skin));
    for (int bone = 0; bone < 7; ++bone) EXPECT_TRUE(isIdentity(skin->m_bones[bone])) << bone;
    // A figure without a head bone poses its palette and leaves the attachment.
    float before[16];
    for (int e = 0; e < 16; ++e) before[e] = component->matrix()[e];
    auto headless = std::make_unique<kv::ModelSkin>();
    headless->m_root = std::make_unique<kv::ModelSkin::BoneNode>();
    headless->m_nodeCount = 1;
    component->animationPlayer()->advance(0.25f);
    EXPECT_TRUE(kv::poseLeaderSkin(&leader, *headless));
    for (int e = 0; e < 16; ++e) EXPECT_EQ(component->matrix()[e], before[e]) << e;
    delete component;
}

// The avatar and the road pose a figure from a player of their own, with no
// battle object: the same palette and head matrix as the battle's leader.
TEST_F(PreviewPoseTest, AFigurePosedFromAPlayerMatchesTheBattlesLeader) {
    kv::GameObject leader;
    auto* component = new kv::CompLeader(&leader, true);
    leader.addComponent(component);
    const kv::AnimationSet* set = component->animationSet();
    ASSERT_NE(set, nullptr);
    ASSERT_GT(set->count(), 0);
    component->animationPlayer()->setTime(0.0f);
    component->animationPlayer()->advance(0.5f);
    auto battleSkin = leaderTestSkin();
    ASSERT_TRUE(kv::poseLeaderSkin(&leader, *battleSkin));

    kv::AnimationPlayer own;
    own.init(component->animationPlayer()->animation(),
             static_cast<int>(component->animationPlayer()->poses().size()));
    own.advance(0.5f);
    auto skin = leaderTestSkin();
    float head[16] = {};
    ASSERT_TRUE(kv::poseLeaderSkin(&own, set, *skin, head));
    for (int bone = 0; bone < 7; ++bone)
        for (int e = 0; e < 16; ++e) EXPECT_FLOAT_EQ(skin->m_bones[bone][e], battleSkin->m_bones[bone][e]) << bone;
    for (int e = 0; e < 16; ++e) EXPECT_FLOAT_EQ(head[e], component->matrix()[e]) << e;
    // No player: the default pose, the head matrix left alone.
    head[0] = 7.0f;
    EXPECT_FALSE(kv::poseLeaderSkin(nullptr, set, *skin, head));
    EXPECT_TRUE(isIdentity(skin->m_bones[1]));
    EXPECT_EQ(head[0], 7.0f);
    delete component;
}

}  // namespace

#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"

namespace {

// The card in the sling is drawn where the pouch holds it and at about its
// unit's size, for every card and both sides: a part placed elsewhere (at
// the prototype's own place or outside the world) or scaled far past the
// unit shows as a huge model in front of the camera.
TEST_F(PreviewPoseTest, EveryCardsPreviewStaysAtThePouchAndItsOwnSize) {
    const float position[3] = {-18.0f, -3.0f, 0.75f};
    int32_t drawnCards = 0;
    for (int32_t unitType = 0; unitType < kv::BattleConfig::UNIT_COUNT; ++unitType) {
        kv::GameObject* prototype = kv::prototypeCatalogue().unitPrototype(unitType);
        if (prototype == nullptr || kv::BattleConfig::getUnit(unitType).m_loaded == 0 ||
            kv::BattleConfig::getUnit(unitType).m_manaCostSlots <= 0) {
            continue;
        }
        const float scale = prototype->transform.scale[0];
        for (int32_t side : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "unit type " << unitType << ", side " << side);
            rendertest::RenderRecording recording;
            kv::drawUnitPreview(side, unitType, position, side, 0.4f, false);
            const std::vector<std::vector<float>> mvps = recording.log.matricesOf(f::kUniformMvp);
            drawnCards += mvps.empty() ? 0 : 1;
            for (const std::vector<float>& m : mvps) {
                EXPECT_NEAR(m[12], position[0], 3.0f * scale);
                EXPECT_NEAR(m[13], position[1], 3.0f * scale);
                EXPECT_NEAR(m[14], position[2], 3.0f * scale);
                for (int column = 0; column < 3; ++column) {
                    const float length = std::sqrt(m[4 * column] * m[4 * column] + m[4 * column + 1] * m[4 * column + 1] +
                                                   m[4 * column + 2] * m[4 * column + 2]);
                    EXPECT_LT(length, 3.0f * scale) << "column " << column;
                }
            }
            // Skinned parts: every bone keeps the part near its unit.
            for (const std::vector<float>& bone : recording.log.matricesOf(f::kUniformSpecific11)) {
                EXPECT_LT(std::fabs(bone[12]) + std::fabs(bone[13]) + std::fabs(bone[14]), 3.0f);
            }
            EXPECT_EQ(kv::UnitBodyQueues::size(9), 0u);
        }
    }
    EXPECT_GT(drawnCards, 40);
}

}  // namespace
