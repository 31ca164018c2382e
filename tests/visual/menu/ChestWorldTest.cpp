// The chest opening's scene on the world runner, drawn on the headless
// context (llvmpipe): the level's chest dressed for its type, the opening
// and idle trees, tokens tumbling out in depth layers and cards flung out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

#include "battle/components/CompPhysical.h"
#include "battle/components/types/CompAnimSimple.h"
#include "battle/components/types/CompParticle.h"
#include "battle/components/types/CompUnitAnimation.h"
#include "battle/components/types/CompVisual.h"
#include "battle/match/Match.h"
#include "battle/match/MatchUnitList.h"
#include "battle/objects/GameObject.h"
#include "battle/world/GameWorld.h"
#include "foundation/models/ResourceObject.h"
#include "foundation/resources/Resources.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/system/AppError.h"
#include "foundation/util/VisualRandom.h"
#include "engine/gfx/GlApi.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2Fixture.h"
#include "visual/menu/ChestModels.h"
#include "visual/menu/ChestWorld.h"
#include "visual/render/WorldRender.h"
#include "visual/world/BattleStarts.h"
#include "visual/world/BattleWorld.h"
#include "MenuDrawing.h"

namespace {

struct ChestReports {
    ChestReports() { f::AppError::instance().setObserver(&ChestReports::count, this); }
    ~ChestReports() { f::AppError::instance().setObserver(nullptr, nullptr); }
    static void count(int, const char*, void* self) { ++static_cast<ChestReports*>(self)->seen; }
    int32_t seen = 0;
};

class ChestWorldTest : public menutest::MenuDrawingTest {
protected:
    void SetUp() override
    {
        menutest::MenuDrawingTest::SetUp();
        kv::setBattleViewport(float(kvtest::HeadlessGl::kWidth), float(kvtest::HeadlessGl::kHeight));
        kv::VisualRandom::fill(7);
    }
    void TearDown() override
    {
        scene.stop(1);
        kv::stopBattle();
        kv::setNextBattleMode(0);
        kv::setBattleViewport(568.0f, 320.0f);
        menutest::MenuDrawingTest::TearDown();
    }

    // Tokens in the world by unit type.
    std::map<int32_t, int32_t> tokenCounts() const
    {
        std::map<int32_t, int32_t> counts;
        for (kv::GameObject* object : kv::getBattleMatch()->units->units()) {
            if (object->unitType >= 65 && object->unitType <= 71) {
                ++counts[object->unitType];
            }
        }
        return counts;
    }

    void run(int32_t frames, float speed)
    {
        for (int32_t i = 0; i < frames; ++i) {
            scene.update(1.0f / 60.0f, speed);
        }
    }

    f::ImageBuffer draw()
    {
        f::gl().ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        f::gl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene.render();
        f::gl().Finish();
        return readScreen();
    }

    kv::ChestWorld scene;
};

TEST_F(ChestWorldTest, StartBuildsTheSceneOnTheRunner)
{
    scene.start(2, 0);
    ASSERT_TRUE(scene.running());
    kv::GameWorld* world = kv::getBattleWorld();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(kv::getBattleMatch()->mode, 2);
    EXPECT_EQ(world->flags() & 0x11u, 0x11u);
    // Unit-type table: defaults and the overridden records.
    const struct {
        int32_t type;
        int32_t delay, idleSwitch, range;
        float vx, vy;
    } records[] = {{0, 120, 0, 1, 6, 10},   {1, -1, -1, 0, 6, 10},   {2, 220, 0, 1, 8, 13}, {10, -1, -1, 0, 6, 9},
                   {17, 120, 0, 30, 6, 12}, {30, -1, -1, 0, 5, 9},   {56, -1, -1, 0, 9, 8}, {3, -1, -1, 0, 6, 12},
                   {99, -1, -1, 0, 6, 12}};
    for (const auto& r : records) {
        SCOPED_TRACE(r.type);
        const kv::ChestWorld::UnitRecord& record = scene.unitRecord(r.type);
        EXPECT_EQ(record.idleDelay, r.delay);
        EXPECT_EQ(record.idleSwitch, r.idleSwitch);
        EXPECT_EQ(record.idleRange, r.range);
        EXPECT_EQ(record.launchX, int32_t(r.vx * 65536));
        EXPECT_EQ(record.launchY, int32_t(r.vy * 65536));
    }
    // Unboosted: no FX1 once the removals are flushed.
    run(1, 0.0f);
    EXPECT_EQ(world->findObject("FX1"), nullptr);
    EXPECT_EQ(scene.anim().boostGlow(), nullptr);
    EXPECT_FLOAT_EQ(scene.anim().glowValue(), 0.0f);
}

// Row 2 has three body and four lid parts: the fourth body object is
// switched off; row 0 has one of each and hides three of either group.
TEST_F(ChestWorldTest, TheChestIsDressedForItsType)
{
    const struct {
        int32_t type;
        size_t body, lid;
    } cases[] = {{2, 3, 4}, {0, 1, 1}, {9, 4, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        scene.start(c.type, 0);
        ASSERT_TRUE(scene.running());
        const kv::ChestModels::Row* row = kv::ChestModels::row(c.type);
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(row->body.size(), c.body);
        ASSERT_EQ(row->lid.size(), c.lid);
        using O = kv::ChestAnim::Object;
        const O groups[2][4] = {{O::Body, O::Extra2, O::Extra3, O::Extra4}, {O::Lid, O::Extra0, O::Extra1, O::Extra5}};
        const std::vector<kv::ChestModels::Part>* lists[2] = {&row->body, &row->lid};
        for (int g = 0; g < 2; ++g) {
            for (size_t i = 0; i < 4; ++i) {
                const kv::GameObject* object = scene.anim().object(groups[g][i]);
                const uint32_t shown = object->visual->savedWord(kv::CompVisual::VISUAL_FLAGS) & 1u;
                EXPECT_EQ(shown, i < lists[g]->size() ? 1u : 0u) << g << " " << i;
                if (i < lists[g]->size()) {
                    EXPECT_EQ(object->shownResourceIndex(), (*lists[g])[i].resource);
                    float material = 0;
                    const uint32_t bits = object->visual->savedWord(kv::CompVisual::VISUAL_VALUE);
                    std::memcpy(&material, &bits, 4);
                    EXPECT_EQ(material, float((*lists[g])[i].material));
                }
            }
        }
    }
}

TEST_F(ChestWorldTest, ABoostedChestPulsesItsGlow)
{
    scene.start(3, 1);
    ASSERT_NE(scene.anim().boostGlow(), nullptr);
    EXPECT_NE(kv::getBattleWorld()->findObject("FX1"), nullptr);
    float low = 2.0f, high = -1.0f;
    for (int i = 0; i < 200; ++i) {
        run(1, 0.0f);
        const float v = scene.anim().boostGlow()->colourScale();
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_GE(low, 0.3f - 1e-5f);
    EXPECT_LE(high, 1.0f + 1e-5f);
    EXPECT_LT(low, 0.32f);
    EXPECT_GT(high, 0.98f);
}

// Gold 37: seven one-gold and three ten-gold tokens; gems as many one- and
// ten-gem tokens; 100 or more shows 99; 0 none, and the glow still lights.
TEST_F(ChestWorldTest, ResourceRewardsSpawnTokens)
{
    const struct {
        int32_t id, amount;
        std::map<int32_t, int32_t> tokens;
    } cases[] = {{0, 37, {{67, 7}, {68, 3}}},
                 {1, 23, {{70, 3}, {71, 2}}},
                 {0, 250, {{67, 9}, {68, 9}}},
                 {1, 100, {{70, 9}, {71, 9}}},
                 {0, 0, {}},
                 {2, 5, {{65, 1}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.amount);
        scene.start(1, 0);
        scene.showReward({0, c.id, 0, c.amount});
        EXPECT_EQ(tokenCounts(), c.tokens);
        EXPECT_FLOAT_EQ(scene.anim().glowValue(), 1.0f);
        EXPECT_EQ(scene.anim().burstEffect(), 73);
        EXPECT_STREQ(scene.anim().glowPicture(), "/gfx/ui/chest/chest_glow_0.png");
        size_t expected = 0;
        for (const auto& [type, count] : c.tokens) expected += size_t(count);
        EXPECT_EQ(scene.tokens().size(), expected);
        run(1, 1.0f);
        EXPECT_NEAR(scene.anim().glowValue(), 0.97f, 1e-6f);
    }
    EXPECT_EQ(kv::ChestWorld::shownAmount(37), 37);
    EXPECT_EQ(kv::ChestWorld::shownAmount(100), 99);
    EXPECT_EQ(kv::ChestWorld::shownAmount(1234), 99);
    EXPECT_EQ(kv::ChestWorld::shownAmount(-5), 0);
}

// Each token takes eight values of the shared table, in order.
TEST_F(ChestWorldTest, TokensDrawTheirStartFromTheVisualTable)
{
    scene.start(1, 0);
    kv::VisualRandom::cursor() = 100;
    float r[8];
    for (int i = 0; i < 8; ++i) r[i] = kv::VisualRandom::at(101 + i);
    scene.showReward({0, 1, 0, 1});
    ASSERT_EQ(scene.tokens().size(), 1u);
    kv::GameObject* token = *scene.tokens().begin();
    // The spawn itself may take more (the unit's own jitter).
    EXPECT_GE(kv::VisualRandom::cursor(), 108u);
    const auto* animation = static_cast<const kv::CompUnitAnimation*>(token->unitAnimation);
    ASSERT_NE(animation, nullptr);
    EXPECT_FLOAT_EQ(animation->tumble().depth, 0.0f);
    EXPECT_FLOAT_EQ(animation->tumble().depthVelocity, -0.02f + 0.04f * r[5]);
    EXPECT_FLOAT_EQ(animation->tumble().spin[0], 6.2831855f * r[6]);
    EXPECT_FLOAT_EQ(animation->tumble().spin[1], 6.2831855f * r[7]);
    b2Body* body = static_cast<kv::CompPhysical*>(token->physical)->getBody();
    ASSERT_NE(body, nullptr);
    EXPECT_NEAR(body->GetPosition().x.toFloat(), -8.6f + 1.2f * r[0], 1e-3f);
    EXPECT_NEAR(body->GetPosition().y.toFloat(), -7.6f + 1.2f * r[1], 1e-3f);
    EXPECT_NEAR(body->GetAngularVelocity().toFloat(), -16.0f + 32.0f * r[4], 1e-3f);
    EXPECT_TRUE(body->IsAwake());
}

TEST_F(ChestWorldTest, TokenDepthPicksItsCollisionLayer)
{
    const struct {
        float depth;
        uint16_t category, mask;
    } cases[] = {{0.0f, 0x0001, 0x0005},  {0.99f, 0x0001, 0x0005}, {-0.99f, 0x0001, 0x0005},
                 {-1.0f, 0x0200, 0x0704}, {3.5f, 0x2000, 0x3004},  {-4.0f, 0x0040, 0x00C4},
                 {-9.0f, 0x0040, 0x00C4}, {9.0f, 0x2000, 0x3004},  {1.0f, 0x0800, 0x1C04}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        const kv::ChestWorld::Filter filter = kv::ChestWorld::depthFilter(c.depth);
        EXPECT_EQ(filter.category, c.category);
        EXPECT_EQ(filter.mask, c.mask);
    }
    // The token's fixture follows its depth as it drifts.
    scene.start(1, 0);
    scene.showReward({0, 0, 0, 1});
    ASSERT_EQ(scene.tokens().size(), 1u);
    kv::GameObject* token = *scene.tokens().begin();
    auto* animation = static_cast<kv::CompUnitAnimation*>(token->unitAnimation);
    animation->tumble().depthVelocity = 0.0f;
    animation->tumble().depth = -1.5f;
    run(1, 1.0f);
    const b2Filter& filter = static_cast<kv::CompPhysical*>(token->physical)->getBody()->GetFixtureList()->GetFilterData();
    EXPECT_EQ(filter.categoryBits, 0x0100);
    EXPECT_EQ(filter.maskBits, 0x0384);
}

// A card's glow and burst follow its rarity: 1-3 their own, others the plain one.
TEST_F(ChestWorldTest, CardsTakeTheirRarityGlow)
{
    std::map<int32_t, int32_t> unitOfRarity;
    int32_t squadUnit = -1;
    for (int32_t unit = 0; unit < 100; ++unit) {
        const kv::UnitConfig& config = kv::BattleConfig::getUnit(unit);
        if (config.m_loaded == 0) continue;
        unitOfRarity.emplace(config.m_rarity, unit);
        if (config.m_spawnCount >= 2 && squadUnit < 0) squadUnit = unit;
    }
    ASSERT_FALSE(unitOfRarity.empty());
    for (const auto& [rarity, unit] : unitOfRarity) {
        SCOPED_TRACE(unit);
        scene.start(4, 0);
        scene.showReward({1, unit, 0, 1});
        ASSERT_EQ(kv::getBattleMatch()->units->units().size(), 1u);
        EXPECT_EQ(kv::getBattleMatch()->units->units()[0]->unitType, unit);
        EXPECT_TRUE(scene.tokens().empty());
        EXPECT_FLOAT_EQ(scene.anim().glowValue(), 1.0f);
        const bool rare = rarity >= 1 && rarity <= 3;
        EXPECT_EQ(scene.anim().burstEffect(), 73 + (rare ? rarity : 0));
        const std::string picture = "/gfx/ui/chest/chest_glow_" + std::to_string(rare ? rarity : 0) + ".png";
        EXPECT_EQ(scene.anim().glowPicture(), picture);
        const auto* burst = static_cast<const kv::CompParticle*>(
            scene.anim().object(kv::ChestAnim::Burst)->getComponent(kv::CompParticle::TYPE));
        EXPECT_EQ(burst->liveWord(kv::CompParticle::EFFECT), uint32_t(73 + (rare ? rarity : 0)));
        EXPECT_NE(burst->liveWord(0) & kv::CompParticle::FLAG_ENABLED, 0u);
        // The glow's model shows the rarity's picture.
        const kv::ResourceObject* model =
            kv::Resources::get(scene.anim().object(kv::ChestAnim::Glow)->shownResourceIndex());
        ASSERT_NE(model, nullptr);
        EXPECT_NE(model->m_texture, nullptr);
    }
    if (squadUnit >= 0) {
        // A card of a squad queues the rest of its units.
        scene.start(4, 0);
        scene.showReward({1, squadUnit, 0, 1});
        ASSERT_EQ(kv::getBattleMatch()->groupSpawns.queue().size(), 1u);
        EXPECT_EQ(kv::getBattleMatch()->groupSpawns.queue()[0].remaining,
                  kv::BattleConfig::getUnit(squadUnit).m_spawnCount - 1);
    }
}

// Unit types outside the table spawn nothing and are reported once.
TEST_F(ChestWorldTest, CardsOutsideTheUnitTypesAreSkipped)
{
    scene.start(4, 0);
    ChestReports reports;
    scene.showReward({1, 100, 0, 1});
    scene.showReward({1, -1, 0, 1});
    EXPECT_TRUE(kv::getBattleMatch()->units->units().empty());
    EXPECT_LE(reports.seen, 1);
}

// A level without one of the named objects: nothing is moved or spawned,
// nothing crashes, and the fault is said once.
TEST_F(ChestWorldTest, ALevelLackingObjectsIsSkipped)
{
    scene.start(0, 0);
    kv::GameWorld* world = kv::getBattleWorld();
    world->destroyObject(world->findObject("EXTRA5"));
    world->flushRemovals();
    ChestReports reports;
    EXPECT_FALSE(scene.anim().setup(world, 0, false, 8.0f));
    EXPECT_FALSE(scene.anim().setup(world, 0, false, 8.0f));
    EXPECT_LE(reports.seen, 1);
    EXPECT_FALSE(scene.running());
    EXPECT_EQ(scene.anim().object(kv::ChestAnim::Body), nullptr);
    scene.showReward({0, 0, 0, 37});
    EXPECT_TRUE(scene.tokens().empty());
    run(10, 1.0f);
    draw();
}

// The opening clock: the tap runs it from 0; a rewind before 0.9 s moves it
// forward to 0.9 s, a later one back; the idle hop leaves it alone.
TEST_F(ChestWorldTest, RewindingReturnsToTheSecondBounce)
{
    scene.start(5, 0);
    run(30, 0.0f);
    EXPECT_FLOAT_EQ(scene.getAnimTime(), 0.0f);
    run(30, 1.0f);
    EXPECT_NEAR(scene.getAnimTime(), 0.5f, 1e-4f);
    scene.rewindOpening(0);
    EXPECT_FLOAT_EQ(scene.getAnimTime(), 0.9f);
    run(60, 1.0f);
    EXPECT_NEAR(scene.getAnimTime(), 1.9f, 1e-4f);
    scene.rewindOpening(0);
    EXPECT_FLOAT_EQ(scene.getAnimTime(), 0.9f);
}

// The opening squashes and lifts the chest and swings the lid open; the
// followers move with their part.
TEST_F(ChestWorldTest, TheOpeningMovesBodyAndLid)
{
    scene.start(2, 0);
    const kv::ChestAnim& anim = scene.anim();
    const float restY = anim.object(kv::ChestAnim::Body)->transform.position[1];
    run(1, 0.0f);
    EXPECT_NEAR(anim.object(kv::ChestAnim::Body)->renderMatrix[13], restY, 0.05f);
    float highest = -100.0f;
    for (int i = 0; i < 60; ++i) {
        run(1, 1.0f);
        highest = std::max(highest, anim.object(kv::ChestAnim::Body)->renderMatrix[13]);
    }
    EXPECT_GT(highest, restY + 0.3f);
    const float* lid = anim.object(kv::ChestAnim::Lid)->renderMatrix;
    // Turned about z towards 1.4 rad: its x axis now points mostly up.
    EXPECT_GT(lid[1], 0.8f);
    for (kv::ChestAnim::Object follower : {kv::ChestAnim::Extra0, kv::ChestAnim::LidFollower}) {
        for (int k = 0; k < 16; ++k) EXPECT_EQ(anim.object(follower)->renderMatrix[k], lid[k]) << k;
    }
    const float* body = anim.object(kv::ChestAnim::Body)->renderMatrix;
    for (kv::ChestAnim::Object follower : {kv::ChestAnim::Extra4, kv::ChestAnim::BodyFollower, kv::ChestAnim::Glow}) {
        for (int k = 0; k < 16; ++k) EXPECT_EQ(anim.object(follower)->renderMatrix[k], body[k]) << k;
    }
}

// Cards play an idle animation when their age meets the record's delay plus
// the frame's draw within the range; switched-off records never.
TEST_F(ChestWorldTest, CardsPlayTheirIdleAnimationAtTheirAge)
{
    scene.start(1, 0);
    const struct {
        int32_t unit, age, draw;
        bool due;
    } cases[] = {{0, 120, 12345, true},  {0, 119, 0, false},   {0, 121, 7, false}, {17, 120, 60, true},
                 {17, 149, 29, true},    {17, 121, 30, false}, {2, 220, 3, true},  {1, 120, 0, false},
                 {30, -1, 0, false},     {10, -1, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unit << " " << c.age << " " << c.draw);
        EXPECT_EQ(kv::ChestWorld::idleDue(scene.unitRecord(c.unit), c.age, c.draw), c.due);
    }
}

// The clan chest (row 14): its third lid part shows the label target in the
// world as in the widget; other rows bind nothing of the kind.
TEST_F(ChestWorldTest, TheClanChestsLabelPartIsBoundInTheWorld)
{
    const struct {
        int32_t row;
        bool label;
    } cases[] = {{14, true}, {10, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        scene.start(c.row, 0);
        EXPECT_EQ(kv::worldLabelModel(), c.label ? kv::ChestModels::labelResource() : -1);
        EXPECT_EQ(scene.anim().object(kv::ChestAnim::Extra1)->shownResourceIndex(),
                  kv::ChestModels::row(c.row)->lid[2].resource);
    }
    ASSERT_GE(kv::ChestModels::labelResource(), 0);
}

// Started and stopped twice: the runner is free after each stop, a stop
// keeps the label target and the last one frees it.
TEST_F(ChestWorldTest, StartStopTwice)
{
    for (int round = 0; round < 2; ++round) {
        scene.start(14, round);
        ASSERT_TRUE(scene.running());
        EXPECT_EQ(kv::worldLabelModel(), kv::ChestModels::labelResource());
        scene.showReward({0, 0, 0, 12});
        run(20, 1.0f);
        draw();
        scene.stop(0);
        EXPECT_FALSE(scene.started());
        EXPECT_EQ(kv::getBattleMatch(), nullptr);
        EXPECT_TRUE(scene.tokens().empty());
        EXPECT_EQ(kv::worldLabelModel(), -1);
        EXPECT_NE(kv::ChestModels::labelTarget(), nullptr);
    }
    scene.start(0, 0);
    scene.stop(1);
    EXPECT_EQ(kv::ChestModels::labelTarget(), nullptr);
}

}  // namespace

namespace {

// What the player sees: the chest waiting, the burst of a rare card's
// reveal, and 37 gold tumbling out (a fixed clock and table).
TEST_F(ChestWorldTest, TheSceneMatchesItsGoldens)
{
    scene.start(5, 0);
    run(40, 0.0f);
    EXPECT_TRUE(kvtest::matchesGolden(draw(), "visual/menu/golden/chest_scene_idle.png", {8, 0.01}));

    scene.preloadUnit(17);
    scene.start(5, 1);
    run(66, 1.0f);
    scene.showReward({1, 17, 0, 1});
    run(14, 1.0f);
    EXPECT_TRUE(kvtest::matchesGolden(draw(), "visual/menu/golden/chest_scene_reveal.png", {8, 0.01}));

    scene.start(5, 0);
    run(66, 1.0f);
    scene.showReward({0, 0, 0, 37});
    run(24, 1.0f);
    EXPECT_TRUE(kvtest::matchesGolden(draw(), "visual/menu/golden/chest_scene_gold.png", {8, 0.01}));
}

}  // namespace
