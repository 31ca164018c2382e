/*
 * Puts the poison aura, impact wear, arrow and explosive components through scenes described as
 * JSON text. Each test loads unit stats with begin, makes the objects with build and then gives
 * units their side and type with enlist. Two tests run whole match ticks and pin a digest; the
 * others call onContact, tick or resetData on the component directly, which lets them make up
 * contacts and count ticks exactly. Expected health losses come from the loaded level stats or,
 * for poison, from the component's own parameter.
 */
#include "battle/common/FixedConvert.h"
#include "battle/components/types/CompArrow.h"
#include "battle/components/types/CompCriticalDamage.h"
#include "battle/components/types/CompExplosive.h"
#include "battle/components/types/CompPoisonous.h"
#include "battle/world/ContactEvent.h"
#include "foundation/battleconfig/UnitLevelStats.h"
#include "foundation/util/VisualRandom.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2World.h"
#include "physics/dynamics/joints/b2WeldJoint.h"
#include "support/SampleLevelBattle.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Unit 2 shoots for 300 and wears by 7 per impact; unit 3 has plain health.
const char* const kDamageUnits = R"({"2": {"Type": 0, "Levels": {"Health": 1000, "DamageSpecial": 300}},
  "3": {"Type": 0, "Levels": {"Health": 900}}})";

// Gives one object as JSON, with a type 0 component that carries the body type in integer word 1
// (2 dynamic, 0 static). The extra text lands inside the components array after that entry, so it
// has to begin with a comma. Nothing is escaped, so name and resource must not contain quotes.
std::string shape(const char* name, const char* resource, float x, float y, int bodyType, const std::string& extra = "")
{
    return std::string("{\"name\": \"") + name + "\", \"resource\": \"" + resource + "\", \"position\": [" +
           std::to_string(x) + ", " + std::to_string(y) + ", 0], \"components\": [{\"type\": 0, \"i\": {\"1\": " +
           std::to_string(bodyType) + "}, \"f\": {\"2\": 1.0}}" + extra + "]}";
}

class Damage : public battletest::SampleLevelBattle {};

// FOE and FRIEND stand 1.5 to either side of BLOB, FAR is 6 away and WALL sits above it. With
// equal distances FRIEND tests the side rule, while FAR tests the reach and WALL the static body.
TEST_F(Damage, PoisonAuraHurtsEachTouchingEnemyFixtureEveryTickDigest)
{
    begin(kDamageUnits);
    build("{\"objects\": [" +
          shape("BLOB", "units/round", -3.5f, -7.4f, 2, R"(, {"type": 21, "flags": 1, "f": {"1": 5.0, "2": 0.6}})") +
          ", " + shape("FOE", "units/round", -2.0f, -7.4f, 2) + ", " + shape("FRIEND", "units/round", -5.0f, -7.4f, 2) +
          ", " + shape("FAR", "units/round", 2.5f, -7.4f, 2) + ", " + shape("WALL", "units/square", -3.0f, -5.5f, 0) +
          "]}");
    enlist("BLOB", 0, 2);
    kv::GameObject* foe = enlist("FOE", 1, 3, 0, 10000000);
    kv::GameObject* ally = enlist("FRIEND", 0, 3, 0, 10000000);
    kv::GameObject* far = enlist("FAR", 1, 3, 0, 10000000);
    // WALL is put on the enemy side by hand, so its side cannot be what spares it.
    kv::GameObject* wall = object("WALL");
    wall->side = 1;
    wall->health = 10000000;
    Fnv1a64 digest;
    run(1, &digest);
    // One hit is 5.0 * 4096 = 20480, with the 5.0 from parameter 1 of the component.
    EXPECT_EQ(foe->health, 10000000 - 20480);
    run(59, &digest);
    // The number of hits in 60 ticks depends on how many fixtures touch and for how long, so this
    // asks only for whole hits and more than one of them; the digest pins the exact course.
    EXPECT_EQ((10000000 - foe->health) % 20480, 0);
    EXPECT_GT(10000000 - foe->health, 20480);
    EXPECT_EQ(ally->health, 10000000);
    EXPECT_EQ(far->health, 10000000);
    EXPECT_EQ(wall->health, 10000000);  // static bodies never count
    EXPECT_EQ(digest.value(), 3736839032936868131u);

    // A polygon owner has no aura; a polygon victim inside the box touches.
    kv::CompPoisonous* poison =
        static_cast<kv::CompPoisonous*>(object("BLOB")->getComponent(kv::CompPoisonous::TYPE));
    // (3, 4) lies 5 from the origin; less the radius of 0.5 that leaves 4.5, which in raw 16.16
    // form is 4 * 65536 + 32768.
    EXPECT_EQ(kv::CompPoisonous::circleGap(b2Vec2(b2Fixed::fromInt(3), b2Fixed::fromInt(4)), b2Vec2(),
                                           b2Fixed::fromFloat(0.5f)),
              4 * 65536 + 32768);
    uint8_t bytes[12];
    b2StateStream out(bytes, sizeof(bytes));
    poison->writeState(out);
    ASSERT_EQ(out.GetPosition(), 12);
    // Byte 3 is the low end of the big-endian flag word. Byte 7 is the high end of the
    // little-endian 5.0f, 0x40A00000, so 0x40.
    EXPECT_EQ(bytes[3], 1);
    EXPECT_EQ(bytes[7], kv::floatBits(5.0f) >> 24);
}

// The steps build on each other: the sensor event comes first, while health and the hit mark are
// untouched, then the solid contact, then the ticks that count up from it.
TEST_F(Damage, ImpactWearCostsHealthOnSolidContactsAndResetsTheGlowCounter)
{
    const std::string units = R"({"2": {"Type": 0, "Levels": {"Health": 1000}, "Damage": {"HealthDegeneratePerTick": 7}},
      "3": {"Type": 0, "Levels": {"Health": 900}}})";
    begin(units.c_str());
    build("{\"objects\": [" + shape("WEARY", "units/round", -3.5f, 0.0f, 2, R"(, {"type": 18, "flags": 1, "f": {"1": 20.0}})") +
          "]}");
    kv::GameObject* weary = enlist("WEARY", 0, 2, 0, 100000);
    auto* wear = static_cast<kv::CompCriticalDamage*>(weary->getComponent(kv::CompCriticalDamage::TYPE));
    // The counter starts at 80, four times the 20.0 of parameter 1, and the effect strength is 1.0
    // before any impact.
    EXPECT_EQ(wear->liveWord(kv::CompCriticalDamage::COUNTER), 80u);
    EXPECT_EQ(wear->getEffectStrength(), 1.0f);
    const int32_t loss = kv::BattleConfig::getUnitLevelStats(2, 0).m_healthLossPerTick;
    kv::ContactEvent sensor;
    sensor.sensor = 1;
    wear->onContact(&match, nullptr, sensor);
    EXPECT_EQ(weary->health, 100000);
    EXPECT_EQ(wear->liveWord(kv::CompCriticalDamage::HIT), 0u);
    kv::ContactEvent solid;
    weary->levelFlags |= kv::GameObject::LEVEL_DAMAGE_IMMUNE;  // worn through invulnerability
    wear->onContact(&match, nullptr, solid);
    EXPECT_EQ(weary->health, 100000 - loss);
    // Health was already charged inside onContact, but the counter is checked after the next tick,
    // which has counted once since the restart: 1, not 0.
    wear->tick(&match);
    EXPECT_EQ(wear->liveWord(kv::CompCriticalDamage::COUNTER), 1u);
    EXPECT_EQ(wear->getEffectStrength(), 0.0f);
    for (int t = 0; t < 9; ++t) {
        // Eight of these ticks take the counter from 1 to 9. The ninth brings it to 10, half of
        // the 20.0, and adds 2 more, which makes 12.
        wear->tick(&match);
    }
    // From half the threshold on, high above the ground it counts three a tick.
    EXPECT_EQ(wear->liveWord(kv::CompCriticalDamage::COUNTER), 10u + 2u);
    uint8_t bytes[17];
    b2StateStream out(bytes, sizeof(bytes));
    wear->writeState(out);
    ASSERT_EQ(out.GetPosition(), 17);
    // Made without defaults and filled only from the 17 bytes, so equal words show that the record
    // carries all five live words: 4 * 4 bytes and a single one.
    kv::CompCriticalDamage copy(weary, false);
    b2StateStream in(static_cast<const uint8_t*>(bytes), 17);
    copy.readState(in);
    for (int w = 0; w < 5; ++w) {
        EXPECT_EQ(copy.liveWord(w), wear->liveWord(w)) << w;
    }
}

TEST_F(Damage, ArrowFacesItsFlightAndSticksAtOnceIntoAnEnemyDigest)
{
    begin(kDamageUnits);
    build("{\"objects\": [" +
          shape("ARROW", "units/round", -3.5f, -6.5f, 2, R"(, {"type": 29, "flags": 5, "f": {"1": 1.0}})") + ", " +
          shape("FOE", "units/tall", -1.5f, -7.0f, 2) + "]}");
    kv::GameObject* arrow = enlist("ARROW", 0, 2);
    kv::GameObject* foe = enlist("FOE", 1, 3, 0, 10000000);
    body(arrow)->SetLinearVelocity(b2Vec2(b2Fixed::fromInt(10), b2Fixed::fromFloat(0.5f)));
    auto* a = static_cast<kv::CompArrow*>(arrow->getComponent(kv::CompArrow::TYPE));
    Fnv1a64 digest;
    // Ends on the tick in which the arrow sticks, with 120 as a limit so that a miss leads to a
    // failed check and not an endless loop. The number of ticks folded in depends on the hit, so
    // an earlier or later hit changes the digest too.
    for (int t = 0; t < 120 && a->liveWord(kv::CompArrow::STUCK) == 0; ++t) {
        run(1, &digest);
    }
    EXPECT_EQ(a->liveWord(kv::CompArrow::STUCK), 1u);
    // Read before the 30 further ticks, so the full special damage has to be done by the end of
    // the tick in which the arrow sticks.
    EXPECT_EQ(foe->health, 10000000 - kv::BattleConfig::getUnitLevelStats(2, 0).m_damageSpecial);
    run(30, &digest);
    EXPECT_EQ(digest.value(), 5621147520520234686u);
}

// Once the scene stands, the test calls only the arrow's own onContact and tick, so the welds are
// what leads from it to the other two. FOE and FRIEND are held alike, so FRIEND keeping its health
// shows that the side counts and not just the joint.
TEST_F(Damage, StuckArrowWithAnExplosiveHitsOnTheSixtyFirstTickThroughItsWeld)
{
    begin(kDamageUnits);
    build("{\"objects\": [" +
          shape("ARROW", "units/round", -3.5f, 2.0f, 2,
                R"(, {"type": 29, "flags": 5, "f": {"1": 1.0, "3": 0.7}}, {"type": 9, "flags": 0, "f": {"1": 0.0}})") +
          ", " + shape("FOE", "units/square", -3.5f, 3.0f, 2) + ", " + shape("FRIEND", "units/square", -3.5f, 1.0f, 2) +
          "]}");
    kv::GameObject* arrow = enlist("ARROW", 0, 2);
    kv::GameObject* foe = enlist("FOE", 1, 3, 0, 10000000);
    kv::GameObject* ally = enlist("FRIEND", 0, 3, 0, 10000000);
    for (kv::GameObject* held : {foe, ally}) {
        b2WeldJointDef def;
        def.Initialize(body(arrow), body(held), body(arrow)->GetPosition());
        match.world->physics().world()->CreateJoint(&def);
    }
    auto* a = static_cast<kv::CompArrow*>(arrow->getComponent(kv::CompArrow::TYPE));
    // Grazing (|cos| 0.5 against 0.7) keeps it flying; head-on sticks.
    kv::ContactEvent graze;
    graze.fixtureA = body(arrow)->GetFixtureList();
    // The normal has length 1 (0.25 + 0.75), and the unturned arrow points along +x, so the cosine
    // is simply the x part, 0.5.
    graze.setWorldManifold().normal = b2Vec2(b2Fixed::fromFloat(0.5f), b2Fixed::fromFloat(0.8660254f));
    // The return value goes with the outcome: 1 while the arrow flies on, 0 when it sticks.
    EXPECT_EQ(a->onContact(&match, nullptr, graze), 1);
    EXPECT_EQ(a->liveWord(kv::CompArrow::STUCK), 0u);
    kv::ContactEvent square = graze;
    square.setWorldManifold().normal = b2Vec2(b2Fixed::fromInt(1), b2Fixed());
    EXPECT_EQ(a->onContact(&match, nullptr, square), 0);
    ASSERT_EQ(a->liveWord(kv::CompArrow::STUCK), 1u);
    for (int t = 0; t < 60; ++t) {
        a->tick(&match);
    }
    EXPECT_EQ(foe->health, 10000000);
    // The 61st tick: the damage, the arrow's health of 0 and its removal flag are all expected
    // from this one call.
    a->tick(&match);
    EXPECT_EQ(foe->health, 10000000 - kv::BattleConfig::getUnitLevelStats(2, 0).m_damageSpecial);
    EXPECT_EQ(ally->health, 10000000);
    EXPECT_EQ(arrow->health, 0);
    EXPECT_NE(arrow->flags & kv::GameObject::FLAG_REMOVING, 0u);

    uint8_t bytes[21];
    b2StateStream out(bytes, sizeof(bytes));
    a->writeState(out);
    ASSERT_EQ(out.GetPosition(), 21);
    EXPECT_EQ(bytes[20], 1);
}

TEST_F(Damage, ArrowRollComesFromTheVisualTableUnlessSwitchedOffAndSideOneFacesBackwards)
{
    begin(kDamageUnits);
    build("{\"objects\": [" + shape("ARROW", "units/round", -3.5f, 2.0f, 2,
                                    R"(, {"type": 29, "flags": 1, "f": {"2": 2.0}})") + "]}");
    kv::GameObject* arrow = enlist("ARROW", 1, 2);
    auto* a = static_cast<kv::CompArrow*>(arrow->getComponent(kv::CompArrow::TYPE));
    kv::VisualRandom::fill(7);
    a->resetData(match.world);
    // Filling again with the same seed makes next() repeat the draw that the reset took. The
    // formula centres it on zero: a draw of 0 gives -2, 0.5 gives 0 and 1 gives 2.
    kv::VisualRandom::fill(7);
    const float expected = 2.0f * (2.0f * kv::VisualRandom::next() - 1.0f);
    EXPECT_EQ(arrow->rollAngle, expected);
    // The flag goes into both the live and the saved word, so it holds whichever of the two the
    // reset reads.
    a->setLiveWord(0, 1 | kv::CompArrow::FLAG_NO_ROLL);
    a->setSavedWord(0, 1 | kv::CompArrow::FLAG_NO_ROLL);
    // 9.0 lies outside the range of -2 to 2 that a roll can take here, so finding it again means
    // the reset left the angle alone.
    arrow->rollAngle = 9.0f;
    a->resetData(match.world);
    EXPECT_EQ(arrow->rollAngle, 9.0f);
    // Flying towards -x, side 1 turns its body towards the velocity angle plus pi: angle 0.
    body(arrow)->SetLinearVelocity(b2Vec2(b2Fixed::fromInt(-5), b2Fixed()));
    // From 0.5 the short way to angle 0 is a negative turn, while facing along the flight, at pi,
    // would need a positive one, so the sign alone tells the two apart.
    body(arrow)->SetTransform(body(arrow)->GetPosition(), b2Fixed::fromFloat(0.5f));
    a->tick(&match);
    EXPECT_LT(body(arrow)->GetAngularVelocity().raw(), 0);
}

} // namespace
