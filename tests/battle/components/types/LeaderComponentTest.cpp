#include "battle/components/types/CompLeader.h"
#include "battle/components/types/CompUnitEmitter.h"
#include "foundation/models/AnimationPlayer.h"
#include "foundation/models/AnimationSet.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "foundation/util/VisualRandom.h"
#include "support/BuildPaths.h"
#include "support/MicroBattle.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using battletest::MicroBattle;
using battletest::MicroObject;
using kv::CompLeader;

// Collision mask bit 3: what units carry.
constexpr uint32_t kLeaderUnitMask = 0x8000;

struct LeaderBattle {
    LeaderBattle()
    {
        objects = battle.load({MicroObject("box", 5.0f, 5.0f, 2, "LEADER1").with(CompLeader::TYPE, 1),
                               MicroObject("box", 6.0f, 8.0f, 2, "BOW1").with(kv::CompUnitEmitter::TYPE, 0),
                               MicroObject("box", 7.0f, 5.0f, 2).side(0).unit(1),
                               MicroObject("box", 5.0f, 9.0f, 0, "FACE1"), MicroObject("box", 5.0f, 9.5f, 0, "EYES1")});
        leader = MicroBattle::comp<CompLeader>(objects[0]);
        leader->face = objects[3];
        leader->eyes = objects[4];
        auto* physical = static_cast<kv::CompPhysical*>(objects[2]->physical);
        physical->live().flags |= kLeaderUnitMask;
        battle.match.teams[1].leaders.leader = objects[0];
    }
    MicroBattle battle;
    std::vector<kv::GameObject*> objects;
    CompLeader* leader = nullptr;
};

// A second hit within 120 ticks of the first does not restart anything; a
// change to the special state is not throttled.
TEST(Leader, HitsThrottledFor120Ticks)
{
    LeaderBattle s;
    kv::Match& match = s.battle.match;
    b2Body* body = MicroBattle::bodyOf(s.objects[0]);
    match.tick = 300;
    s.leader->setState(&match, CompLeader::HIT);
    EXPECT_EQ(s.leader->stateTick(), 300);
    EXPECT_GT(body->GetLinearVelocity().y.raw(), 9 * 65536);  // a jump of 10.0
    EXPECT_EQ(s.battle.sounds.of(battletest::RecordingBattleSounds::SFX), std::vector<int>({CompLeader::BOW_SOUND}));
    EXPECT_EQ(s.objects[1]->resourceIndex, s.battle.resources.findByHash(f::murmurHash2("TowerBowBig_1")));
    EXPECT_EQ(s.leader->expression(), 2);
    s.leader->setState(&match, CompLeader::CALM);
    match.tick = 419;
    s.leader->setState(&match, CompLeader::HIT);
    EXPECT_EQ(s.leader->state(), CompLeader::CALM);
    match.tick = 420;
    s.leader->setState(&match, CompLeader::HIT);
    EXPECT_EQ(s.leader->stateTick(), 420);
    EXPECT_EQ(s.battle.sounds.of(battletest::RecordingBattleSounds::SFX).size(), 3u);
    s.leader->setState(&match, CompLeader::SPECIAL);
    EXPECT_EQ(s.leader->state(), CompLeader::SPECIAL);
}

// The bow swings over ticks stateTick .. stateTick + 29 and its emitter is
// enabled from stateTick + 30 on.
TEST(Leader, BowSwingThenEmitter)
{
    LeaderBattle s;
    kv::Match& match = s.battle.match;
    b2Body* bow = MicroBattle::bodyOf(s.objects[1]);
    auto* emitter = MicroBattle::comp<kv::CompUnitEmitter>(s.objects[1]);
    match.tick = 500;
    s.leader->setState(&match, CompLeader::HIT);
    for (int t = 500; t <= 531; ++t) {
        match.tick = t;
        s.leader->tick(&match);
        const bool swinging = t < 530;
        EXPECT_EQ((emitter->liveWord(0) & 1u) != 0, !swinging) << t;
        if (swinging) {
            const int32_t p = static_cast<int32_t>(((static_cast<int64_t>(t - 500) << 48) / 1966080) >> 16);
            EXPECT_EQ(bow->GetAngle().raw(), CompLeader::swingEase(p, 51471, -180152)) << t;
        }
    }
    EXPECT_EQ(CompLeader::swingEase(0, 51471, -180152), 51471);
}

// A unit hitting a right-half leader from its right is kicked right by
// KnockBack and up by 3.0; from its left, left and up by 1.0. A sensor
// or an object without the unit mask bit does nothing.
TEST(Leader, KnockBackByHalfAndSide)
{
    for (float x : {7.0f, 3.0f}) {
        LeaderBattle s;
        b2Body* unit = MicroBattle::bodyOf(s.objects[2]);
        unit->SetTransform(b2Vec2(b2Fixed::fromFloat(x), unit->GetPosition().y), b2Fixed());
        s.battle.match.tick = 1000;
        kv::ContactEvent e = MicroBattle::contact(kv::ContactEvent::BEGIN, s.objects[0], s.objects[2]);
        e.sensor = 1;
        s.leader->onContact(&s.battle.match, s.objects[2], e);
        EXPECT_EQ(unit->GetLinearVelocity().x.raw(), 0);
        e.sensor = 0;
        s.leader->onContact(&s.battle.match, s.objects[2], e);
        const b2Vec2 v = unit->GetLinearVelocity();
        EXPECT_NEAR(v.x.toFloat(), x > 5.0f ? 4.0f : -4.0f, 0.01f);
        EXPECT_NEAR(v.y.toFloat(), x > 5.0f ? 3.0f : 1.0f, 0.01f);
        EXPECT_EQ(s.leader->state(), CompLeader::HIT);
    }
}

// The face shows the expression after its delay and returns to face 0
// (eyes hidden meanwhile); the idle animation from the sample set wraps
// onto 0 and every seventh wrap of leader 1 onto a special with face 1; a
// missing file leaves the leader without one.
TEST(Leader, ExpressionAndIdleAnimation)
{
    LeaderBattle s;
    s.leader->setExpression(3, 2, 4);
    const int32_t face3 = s.battle.resources.findByHash(f::murmurHash2("Leader_Face03"));
    const int32_t face0 = s.battle.resources.findByHash(f::murmurHash2("Leader_Face00"));
    std::vector<int32_t> faces;
    for (int i = 0; i < 7; ++i) {
        s.leader->tick(&s.battle.match);
        faces.push_back(s.objects[3]->resourceIndex == face3 ? 3 : (s.objects[3]->resourceIndex == face0 ? 0 : -1));
        if (i == 2) {
            EXPECT_NE(s.objects[4]->levelFlags & 0x800u, 0u);
        }
    }
    EXPECT_EQ(faces, std::vector<int32_t>({-1, 3, 3, 3, 3, 0, 0}));
    EXPECT_EQ(s.objects[4]->levelFlags & 0x800u, 0u);

    EXPECT_FALSE(s.leader->loadAnimations("/world/3d/anim/none.bin"));
    s.leader->tick(&s.battle.match);
    EXPECT_EQ(s.leader->animationIndex(), -1);

    f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
    ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
    ASSERT_TRUE(s.leader->loadAnimations());
    f::ResourcePack::close(0);
    f::File::setBundleDirectory(nullptr);
    EXPECT_EQ(s.leader->animationSet()->count(), 13);
    EXPECT_EQ(s.leader->animationIndex(), 0);
    s.leader->animationPlayer()->setTime(0.0f);
    std::vector<int32_t> wraps;
    for (int i = 0; i < 600 && s.leader->animationIndex() == 0; ++i) {
        const int32_t before = s.leader->loopCounter();
        s.leader->tick(&s.battle.match);
        if (s.leader->loopCounter() != before) {
            wraps.push_back(s.leader->loopCounter());
            EXPECT_EQ(s.leader->animationPlayer()->time() < 0.02f, true);
        }
    }
    EXPECT_EQ(wraps, std::vector<int32_t>({1, 2, 3, 4, 5, 6, 0}));
    const int32_t special = s.leader->animationIndex();
    EXPECT_TRUE(special == 1 || special == 11 || special == 12) << special;
    EXPECT_EQ(s.leader->animationPlayer()->animation(), s.leader->animationSet()->animation(special));
    EXPECT_EQ(s.leader->expression(), 1);
    EXPECT_EQ(s.leader->expressionDelay(), 29);  // 30, one tick of it run
}

// What the screens show (emojis, the listener's hit face) is drawn on the
// face only; the battle's own expressions are stored and shown.
TEST(Leader, ShownExpressionsLeaveTheStoredFaceAlone)
{
    LeaderBattle s;
    const int32_t face3 = s.battle.resources.findByHash(f::murmurHash2("Leader_Face03"));
    const int32_t face0 = s.battle.resources.findByHash(f::murmurHash2("Leader_Face00"));
    const int32_t face2 = s.battle.resources.findByHash(f::murmurHash2("Leader_Face02"));
    kv::GameObject* face = s.objects[3];
    kv::GameObject* eyes = s.objects[4];
    const int32_t storedFace = face->resourceIndex;
    const uint16_t storedEyes = eyes->levelFlags;
    s.leader->showExpression(3, 1, 4);
    std::vector<int32_t> shown;
    for (int i = 0; i < 6; ++i) {
        s.leader->tick(&s.battle.match);
        shown.push_back(face->shownResourceIndex());
        EXPECT_EQ(face->resourceIndex, storedFace) << i;
        EXPECT_EQ(eyes->levelFlags, storedEyes) << i;
    }
    EXPECT_EQ(shown, std::vector<int32_t>({face3, face3, face3, face3, face0, face0}));
    EXPECT_EQ(s.leader->expressionTicks(), 0);

    // The battle's own: stored and shown alike.
    s.leader->setExpression(2, 1, 3);
    s.leader->tick(&s.battle.match);
    EXPECT_EQ(face->resourceIndex, face2);
    EXPECT_EQ(face->shownResourceIndex(), face2);
    EXPECT_NE(eyes->levelFlags & 0x800u, 0u);
    // A screen's face over it changes the drawing only.
    s.leader->showExpression(3, 1, 10);
    s.leader->tick(&s.battle.match);
    EXPECT_EQ(face->resourceIndex, face2);
    EXPECT_EQ(face->shownResourceIndex(), face3);
    for (int i = 0; i < 3; ++i) {
        s.leader->tick(&s.battle.match);
    }
    EXPECT_EQ(face->resourceIndex, face0);
    EXPECT_EQ(eyes->levelFlags & 0x800u, 0u);
    EXPECT_EQ(face->shownResourceIndex(), face3);
}

// When the special clips come decides when the battle stores face 1: the
// clips and their start follow the battle, not what a drawn client's
// frames take from the visual table.
TEST(Leader, SpecialClipsFollowTheBattleNotTheDrawing)
{
    f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
    ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
    auto runWith = [](int drawsPerFrame) {
        kv::VisualRandom::fill(11);
        LeaderBattle s;
        EXPECT_TRUE(s.leader->loadAnimations());
        std::vector<int32_t> trail;
        int32_t specials = 0;
        for (int t = 0; t < 4000; ++t) {
            s.battle.match.tick = t;
            s.leader->tick(&s.battle.match);
            for (int k = 0; k < drawsPerFrame * (t % 3); ++k) {
                kv::nextVisualRandom();
            }
            trail.push_back(s.leader->animationIndex());
            trail.push_back(s.objects[3]->resourceIndex);
            trail.push_back(s.objects[4]->levelFlags);
            specials += s.leader->animationIndex() != 0 ? 1 : 0;
        }
        EXPECT_GT(specials, 0);
        return trail;
    };
    const std::vector<int32_t> still = runWith(0);
    const std::vector<int32_t> drawn = runWith(5);
    f::ResourcePack::close(0);
    f::File::setBundleDirectory(nullptr);
    ASSERT_EQ(drawn.size(), still.size());
    for (size_t i = 0; i < still.size(); i += 3) {
        ASSERT_EQ(std::vector<int32_t>(drawn.begin() + static_cast<long>(i), drawn.begin() + static_cast<long>(i) + 3),
                  std::vector<int32_t>(still.begin() + static_cast<long>(i), still.begin() + static_cast<long>(i) + 3))
            << "tick " << i / 3;
    }
}

} // namespace
