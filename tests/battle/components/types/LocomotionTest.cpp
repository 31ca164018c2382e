/*
 * Tests the components that move units: first the hop arithmetic alone, then single units in a
 * running match, then a mixed battle reduced to one digest. The fixture adds a weightless hopper
 * to BehaviourMatch, so a test hands it ground contacts by calling onContact() and sees the answer
 * on the next world step. Expected velocities, ramps and pushes are mostly raw 16.16 fixed-point
 * values, where 65536 is 1.0. Units are built in a fixed order: addUnit(), addBehaviour(), then
 * finish(), after which the match is stepped.
 */
#include "battle/components/types/BehaviourMatch.h"
#include "battle/components/types/CompAngularVelocity.h"
#include "battle/components/types/CompHover.h"
#include "battle/components/types/CompLinearVelocity.h"
#include "battle/components/types/CompMover.h"
#include "battle/world/ContactEvent.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "support/ComponentRecord.h"
#include "support/RecordingBattleSounds.h"

#include <gtest/gtest.h>

namespace {

using behaviourtest::BehaviourMatch;
using behaviourtest::LayeredResources;
using kv::CompLinearVelocity;

// Builds a contact whose world normal has only a vertical part, ny, converted to fixed point. The
// hopper tests pass negative values: below -0.5 counts as ground under the unit.
kv::ContactEvent ground(float ny, uint8_t kind = kv::ContactEvent::BEGIN)
{
    kv::ContactEvent e;
    e.kind = kind;
    e.setWorldManifold().normal = b2Vec2(b2Fixed(), b2Fixed::fromRaw(kv::fixed(ny)));
    return e;
}

// b is the present horizontal velocity and wantX the wanted one. Against the motion, the push
// grows by half the present speed (2.0 against -3.0 gives 2.0 + 1.5 = 3.5, or 229376 raw), while
// at the slow speed of -1.0 it grows by 1.1 times that speed. The row with -2.0 and -5.0 mirrors
// the sign: 2 * -2.0 + 5.0 = 1.0.
TEST(CompLinearVelocity, HorizontalChangeAgainstAndWithTheMotion)
{
    struct Case {
        float wantX;
        float b;
        bool velocityTarget;
        int32_t expected;
    };
    const Case cases[] = {
        {2.0f, -3.0f, false, 131072 + 98304},          // against, fast: half the motion first
        {2.0f, -1.0f, false, 131072 + 72089},          // against, slow: cancels 1.1 of it
        {2.0f, 1.0f, false, 131072},                   // with the motion: the plain push
        {2.0f, 1.0f, true, 131072},                    // velocity target below the wanted speed
        {2.0f, 3.0f, true, 65536},                     // above it: 2 wantX - b
        {2.0f, 5.0f, true, -65536},                    // ... but never below -wantX
        {-2.0f, -5.0f, true, 65536},
        {0.0f, 0.0f, true, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompLinearVelocity::horizontalChange(kv::fixed(c.wantX), kv::fixed(c.b), c.velocityTarget),
                  c.expected)
            << c.wantX << " " << c.b;
    }
}

class Locomotion : public BehaviourMatch {
protected:
    // A weightless hopper far above the ground: it only hops when a test says it touched ground.
    CompLinearVelocity* floatingHopper(uint32_t flags, kv::GameObject** unit)
    {
        kv::GameObject* o = addUnit(LayeredResources::BOX, -2.0f, 20.0f, 0);
        // Without gravity the vertical velocity stays at exactly 0 between hops, so the tests can
        // compare raw values with 0 and put any change down to a hop.
        static_cast<kv::CompPhysical*>(o->physical)->saved().gravityScale = 0.0f;
        auto* hop = addBehaviour<CompLinearVelocity>(
            o, 20, flags,
            {{CompLinearVelocity::STRENGTH, 1.0f}, {CompLinearVelocity::INTERVAL, 10.0f},
             {CompLinearVelocity::HOP_X, 2.0f}, {CompLinearVelocity::HOP_Y, 4.0f},
             {CompLinearVelocity::SELF_DAMAGE, 0.0f}});
        finish(o);
        *unit = o;
        return hop;
    }
};

TEST_F(Locomotion, HopsOnlyAfterGroundBelowTheThresholdAndAddsManaSlots)
{
    startBattle();
    battletest::RecordingBattleSounds sounds;
    match.world->setSounds(&sounds);
    kv::GameObject* o = nullptr;
    CompLinearVelocity* hop = floatingHopper(0x3, &o);
    // 30 ticks is well past the interval of 10, so it is the missing ground contact that holds the
    // hop back here, not the interval.
    run(30);
    EXPECT_EQ(bodyOf(o)->GetLinearVelocity().y.raw(), 0);
    // Exactly the threshold is not ground; a leaving contact neither.
    hop->onContact(&match, nullptr, ground(-0.5f));
    run(1);
    EXPECT_EQ(bodyOf(o)->GetLinearVelocity().y.raw(), 0);
    // The normal of -0.6 would pass the threshold; only the END kind rules this contact out.
    hop->onContact(&match, nullptr, ground(-0.6f, kv::ContactEvent::END));
    run(1);
    EXPECT_EQ(bodyOf(o)->GetLinearVelocity().y.raw(), 0);

    const int32_t total = kv::BattleConfig::getManaTotal();
    const int32_t slot = kv::MatchPlayer::manaSlot();
    ASSERT_GT(slot, 0);
    // Half a slot short of the total, so that adding a whole slot would overshoot and the cap at
    // the total is tested as well.
    match.players[0].mana = total - slot / 2;
    listener.messages.clear();
    const int32_t manaBefore = match.players[0].mana;
    hop->onContact(&match, nullptr, ground(-0.6f));
    match.world->step();
    EXPECT_NEAR(bodyOf(o)->GetLinearVelocity().y.toFloat(), 4.0f, 0.01f);
    EXPECT_NEAR(bodyOf(o)->GetLinearVelocity().x.toFloat(), 2.0f, 0.01f);
    // The hop uses up the touch: another one needs a new contact.
    EXPECT_EQ(hop->liveWord(CompLinearVelocity::GROUND_STATE), CompLinearVelocity::NO_GROUND);
    EXPECT_EQ(match.players[0].mana, std::min(manaBefore + slot, total));
    EXPECT_EQ(listener.messages, std::vector<int>{0});
    // After a hop the live INTERVAL word holds the age at which the next one is due: the
    // configured 10 plus the age at the hop, which is one less than the age read after the step.
    // If age now reads 33, the word is 42.
    EXPECT_EQ(hop->liveFloat(CompLinearVelocity::INTERVAL), 10.0f + static_cast<float>(o->age - 1));

    // Before the interval has passed a second touch does not hop; a slippery unit never does.
    hop->onContact(&match, nullptr, ground(-1.0f));
    // Clears the first hop's velocity, so that a second hop would show.
    bodyOf(o)->SetLinearVelocity(b2Vec2());
    match.world->step();
    EXPECT_EQ(bodyOf(o)->GetLinearVelocity().y.raw(), 0);
    o->flags |= kv::GameObject::FLAG_SLIPPERY;
    match.world->step();
    // Together with the two steps before it this makes 22, more than the interval of 10, so by the
    // end only the slippery flag prevents the hop.
    for (int i = 0; i < 20; ++i) {
        match.world->step();
    }
    EXPECT_EQ(bodyOf(o)->GetLinearVelocity().y.raw(), 0);
    o->flags &= ~kv::GameObject::FLAG_SLIPPERY;
    // No new contact is given: the touch reported before the slippery spell is still pending and
    // sets off the hop as soon as the flag is cleared.
    match.world->step();
    EXPECT_GT(bodyOf(o)->GetLinearVelocity().y.raw(), 0);
    // Mana was already full, so the second hop leaves it at the total, yet it still sends its
    // message.
    EXPECT_EQ(match.players[0].mana, total);
    EXPECT_EQ(listener.messages.size(), 2u);
    // Each hop, and only a hop, plays the unit type's motion sound.
    EXPECT_EQ(sounds.of(battletest::RecordingBattleSounds::MOTION), (std::vector<int32_t>{5, 5}));
    // The recorder is a local of this test while the match belongs to the fixture, so it is
    // detached before it goes out of scope.
    match.world->setSounds(nullptr);

    kv::GameObject bare;
    CompLinearVelocity copy(&bare, false);
    EXPECT_EQ(battletest::roundTripRecord(*hop, copy), 40u);
}

TEST_F(Locomotion, HoverSpringRampsOver200TicksAndNeedsTerrainBelow)
{
    startBattle();
    const float groundY = static_cast<float>(match.groundTop) / 65536.0f;
    kv::GameObject* low = addUnit(LayeredResources::BOX, -4.0f, groundY + 1.5f, 0);
    auto* hover = addBehaviour<kv::CompHover>(low, 17, kv::CompHover::FLAG_ENABLED);
    finish(low);
    kv::GameObject* high = addUnit(LayeredResources::BOX, -6.0f, groundY + 40.0f, 0);
    addBehaviour<kv::CompHover>(high, 17, kv::CompHover::FLAG_ENABLED);
    finish(high);
    // The control for the high unit: same shape, height and side but no hover, so equal raw
    // heights after the fall show that the spring added nothing.
    kv::GameObject* plain = addUnit(LayeredResources::BOX, -8.0f, groundY + 40.0f, 0);
    finish(plain);
    run(100);
    // The ramp gains 65536 / 200 = 327 a tick, rounded down, so 100 ticks give 32700.
    EXPECT_EQ(hover->liveWord(kv::CompHover::RAMP), 32700u);
    // Nothing below within reach: it falls as a unit without the component.
    EXPECT_EQ(bodyOf(high)->GetPosition().y.raw(), bodyOf(plain)->GetPosition().y.raw());
    // 200 ticks reach only 65400 because of the rounding; the 201st would give 65727 and is capped
    // at 65536.
    run(101);
    EXPECT_EQ(hover->liveWord(kv::CompHover::RAMP), 65536u);
    EXPECT_NEAR(bodyOf(low)->GetPosition().y.toFloat() - groundY, 2.0f, 0.6f);
    // A slippery unit loses its ramp.
    low->flags |= 0x4000u;
    // A single tick takes the ramp from full to 0; it does not run down gradually.
    run(1);
    EXPECT_EQ(hover->liveWord(kv::CompHover::RAMP), 0u);

    kv::GameObject bare;
    kv::CompHover copy(&bare, false);
    EXPECT_EQ(battletest::roundTripRecord(*hover, copy), 24u);
}

// Hoppers of both sides, a hover unit, a driving wheel and a mover, 600
// ticks on the sample level: the digest of every unit body at every tick.
TEST_F(Locomotion, MicroBattleDigest)
{
    auto play = [this]() {
        startBattle(11);
        const float groundY = static_cast<float>(match.groundTop) / 65536.0f;
        for (int side = 0; side < 2; ++side) {
            kv::GameObject* o = addUnit(LayeredResources::BOX, side == 0 ? -6.0f : 6.0f, groundY + 1.0f,
                                        static_cast<int8_t>(side));
            addBehaviour<CompLinearVelocity>(o, 20, 0x1D,
                                             {{CompLinearVelocity::STRENGTH, 1.0f},
                                              {CompLinearVelocity::INTERVAL, 40.0f},
                                              {CompLinearVelocity::HOP_X, 3.0f},
                                              {CompLinearVelocity::HOP_Y, 5.0f}});
            // Hoppers and the wheel hear every solve of their ground contact.
            o->levelFlags |= kv::GameObject::LEVEL_SOLVED_CONTACTS;
            finish(o);
        }
        kv::GameObject* flyer = addUnit(LayeredResources::CIRCLE, -3.0f, groundY + 3.0f, 0);
        addBehaviour<kv::CompHover>(flyer, 17, 0x1 | 0x4 | 0x200 | 0x800);
        finish(flyer);
        kv::GameObject* wheel = addUnit(LayeredResources::CIRCLE, 3.0f, groundY + 1.0f, 1, 38);
        addBehaviour<kv::CompAngularVelocity>(wheel, 13, 0x1 | 0x2 | 0x80 | 0x100 | 0x200,
                                              {{kv::CompAngularVelocity::DRIVE_FORCE, 4.0f},
                                               {kv::CompAngularVelocity::DRIVE_SPEED, 3.0f},
                                               {kv::CompAngularVelocity::SPIN_STEP, 0.5f},
                                               {kv::CompAngularVelocity::TARGET_SPIN, 4.0f}});
        wheel->levelFlags |= kv::GameObject::LEVEL_SOLVED_CONTACTS;
        finish(wheel);
        kv::GameObject* lift = addUnit(LayeredResources::BOX, 0.0f, groundY + 0.6f, -1, 9, 1);
        addBehaviour<kv::CompMover>(lift, 23, 1, {{kv::CompMover::MOVE_DURATION, 2.0f}});
        finish(lift);
        // One hash runs through all 600 ticks, so a body that strays for a single tick changes the
        // digest even if it ends in the same place.
        Fnv1a<uint64_t> h;
        for (int tick = 0; tick < 600; ++tick) {
            run(1);
            foldUnits(h);
        }
        const uint64_t digest = h.value();
        // Ends this battle so that play() can start the next one on the same fixture.
        match.stop();
        return digest;
    };
    const uint64_t first = play();
    // The second run catches results that vary or state carried over from the first battle. The
    // constant below pins the behaviour itself, so a deliberate change to how these units move
    // needs a new value there.
    EXPECT_EQ(play(), first);
    EXPECT_EQ(first, 6384942714702327290ull);
}

} // namespace
