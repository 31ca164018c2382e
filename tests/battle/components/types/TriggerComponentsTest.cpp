/*
 * Exercises area sensors, the effect lists they feed and collision activators inside a sample
 * level battle. Tests build extra objects from JSON, enlist them with a side and a unit, then
 * either run whole ticks or hand contacts straight to a component. A sensor first has to deploy on
 * a low enough contact; after that, sensor contacts of its fixture enter objects into the lists or
 * take them out, and updateAreaEffects advances those lists. Results are read from live words,
 * bodies, health, recorded sounds and a temporary world listener.
 */
#include "battle/common/FixedConvert.h"
#include "battle/components/LinkRecord.h"
#include "battle/components/types/CompActivatorCollision.h"
#include "battle/components/types/CompAreaSensor.h"
#include "battle/components/types/CompModifierAction.h"
#include "battle/world/AreaEffects.h"
#include "battle/world/ContactEvent.h"
#include "battle/world/SignalManager.h"
#include "foundation/battleconfig/UnitLevelStats.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2Fixture.h"
#include "foundation/system/AppError.h"
#include "support/RecordingBattleListeners.h"
#include "support/SampleLevelBattle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Unit 2 heals and hurts by area; unit 3 has 900 health at every level.
const char* const kAreaUnits = R"({"2": {"Type": 0, "Levels": {"Health": 1000, "DamageArea": 40}},
  "3": {"Type": 0, "Levels": {"Health": 900}}})";

// Type 22 is the area sensor that sensorOf looks up. Its kind picks the effect list: 0 gives
// SUSPEND, 1 DAMAGE and 2 HEAL in the tests below. The name goes into the JSON unescaped, so it
// must hold no quotes or backslashes.
std::string areaObject(const char* name, float x, float y, int kind, float radius)
{
    return std::string("{\"name\": \"") + name + "\", \"resource\": \"units/square\", \"position\": [" +
           std::to_string(x) + ", " + std::to_string(y) +
           ", 0], \"components\": [{\"type\": 0, \"i\": {\"1\": 2}, \"f\": {\"2\": 1.0}}, {\"type\": 22, \"i\": {\"1\": " +
           std::to_string(kind) + "}, \"f\": {\"2\": " + std::to_string(radius) + "}}]}";
}

// The same body component as in areaObject, but with no sensor, so such an object can be caught by
// an area without being one.
std::string ballObject(const char* name, float x, float y)
{
    return std::string("{\"name\": \"") + name + "\", \"resource\": \"units/round\", \"position\": [" +
           std::to_string(x) + ", " + std::to_string(y) +
           ", 0], \"components\": [{\"type\": 0, \"i\": {\"1\": 2}, \"f\": {\"2\": 1.0}}]}";
}

class Triggers : public battletest::SampleLevelBattle {
protected:
    // The component is looked up by its type number, which is what makes the static_cast valid;
    // the name must belong to an object already in the level.
    kv::CompAreaSensor* sensorOf(const char* name)
    {
        return static_cast<kv::CompAreaSensor*>(object(name)->getComponent(kv::CompAreaSensor::TYPE));
    }
    kv::AreaEffects& effects() { return match.world->areaEffects(); }
};

// ZONE starts at y -6.0 and falls until its first low contact deploys it, while FOE drops from
// -2.0 into the area. Stepping one tick at a time lets the test note the tick of deployment, of
// entry into the damage list and of each loss of health.
TEST_F(Triggers, AreaDeploysOnTheFirstLowContactAndDamagesEveryThirtyOneTicksDigest)
{
    begin(kAreaUnits);
    build("{\"objects\": [" + areaObject("ZONE", -3.5f, -6.0f, 1, 1.5f) + ", " + ballObject("FOE", -3.0f, -2.0f) +
          "]}");
    kv::GameObject* zone = enlist("ZONE", 0, 2, 0);
    // One million health keeps the foe alive through all 200 ticks, so its death cannot cut the
    // series of hits short.
    kv::GameObject* foe = enlist("FOE", 1, 3, 0, 1000000);
    kv::CompAreaSensor* sensor = sensorOf("ZONE");
    battletest::RecordingWorldListener seen;
    kv::GameWorldListener* const before = &match.world->listener();
    match.world->setListener(&seen);
    Fnv1a64 digest;
    int deployedAt = -1;
    int enteredAt = -1;
    std::vector<int> hits;
    int32_t health = foe->health;
    for (int t = 0; t < 200; ++t) {
        run(1, &digest);
        if (deployedAt < 0 && (sensor->liveWord(0) & kv::CompAreaSensor::FLAG_DEPLOYED) != 0) {
            deployedAt = t;
            EXPECT_EQ(body(zone)->GetPosition().y.raw(), kv::CompAreaSensor::DEPLOYED_Y);
            EXPECT_TRUE(body(zone)->GetFixtureList()->IsSensor());
            EXPECT_EQ(body(zone)->GetFixtureList()->GetUserTag(), kv::CompAreaSensor::FIXTURE_TAG);
            EXPECT_EQ(sounds.of(battletest::RecordingBattleSounds::ATTACH), (std::vector<int32_t>{2}));
        }
        // Noted before the health check below, because hits are counted from the tick of entry and
        // not from the start of the run.
        if (enteredAt < 0 && effects().find(kv::AreaEffects::DAMAGE, foe) != nullptr) {
            enteredAt = t;
        }
        if (foe->health != health) {
            hits.push_back(t - enteredAt);
            health = foe->health;
            // Each hit is seen travelling from the area's unit to the one it hurts.
            ASSERT_EQ(seen.pointEvents.size(), hits.size());
            const std::vector<int32_t>& travel = seen.pointEvents.back();
            // The amount comes from unit 2 at level 0, the area's own unit, and not from the stats
            // of the foe's unit 3.
            EXPECT_EQ(travel[0], kv::BattleConfig::getUnitLevelStats(2, 0).m_damageArea);
            EXPECT_EQ(travel[1], 12);
            // From where both stood in the tick (the foe moved on since).
            const int32_t near = 32768;
            // 32768 raw is 0.5 in 16.16 fixed point, which leaves room for the movement within one
            // tick.
            EXPECT_NEAR(travel[2], body(zone)->GetPosition().x.raw(), near);
            EXPECT_NEAR(travel[3], body(zone)->GetPosition().y.raw(), near);
            EXPECT_NEAR(travel[4], body(foe)->GetPosition().x.raw(), near);
            EXPECT_NEAR(travel[5], body(foe)->GetPosition().y.raw(), near);
        }
    }
    // The world belongs to the fixture and outlives the local listener, so the earlier one goes
    // back before the checks below can end the test.
    match.world->setListener(before);
    ASSERT_GE(deployedAt, 0);
    ASSERT_GT(enteredAt, deployedAt);
    ASSERT_GE(hits.size(), 2u);
    // The interval is 31 ticks and not 30: an entry at tick 50 would hurt first at tick 81 and
    // again at 112.
    EXPECT_EQ(hits[0], 31);
    EXPECT_EQ(hits[1], 62);
    // Shows that the hits alone cost health: with 4 hits of 40 the foe would be left with 999840.
    EXPECT_EQ(foe->health, 1000000 - static_cast<int32_t>(hits.size()) *
                                          kv::BattleConfig::getUnitLevelStats(2, 0).m_damageArea);
    // run folds its ticks into the digest, so a drift in the simulation that the checks above miss
    // can still show here. The number has to be taken anew whenever the simulated behaviour is
    // changed on purpose.
    EXPECT_EQ(digest.value(), 12684321663152088374u);
}

// A point event names its two objects: one that left the field is told in
// one line and nothing is reported, whichever end it was.
TEST_F(Triggers, PointEventNamingAnObjectNoLongerOnTheFieldIsIgnoredWithOneLine)
{
    begin(kAreaUnits);
    // Objects named by their own ids.
    std::string a0 = ballObject("A", -3.0f, 3.0f);
    std::string b0 = ballObject("B", 3.0f, 3.0f);
    // Position 1 is just behind the opening brace, so the text becomes {"id": 1, "name": ... and
    // stays valid JSON.
    a0.insert(1, "\"id\": 1, ");
    b0.insert(1, "\"id\": 2, ");
    build("{\"objects\": [" + a0 + ", " + b0 + "]}");
    kv::GameObject* a = object("A");
    kv::GameObject* b = object("B");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    battletest::RecordingWorldListener seen;
    kv::GameWorldListener* const before = &match.world->listener();
    match.world->setListener(&seen);
    std::vector<std::string> lines;
    // The lambda captures nothing so that it can be passed as a plain function pointer; the vector
    // travels as the context argument instead. The observer is taken off again before that vector
    // goes out of scope, as AppError is a shared instance.
    f::AppError::instance().setObserver(
        [](int, const char* text, void* context) { static_cast<std::vector<std::string>*>(context)->push_back(text); },
        &lines);
    EXPECT_TRUE(match.world->raisePointEvent(7, 20, a->id, b->id));
    ASSERT_EQ(seen.pointEvents.size(), 1u);
    EXPECT_EQ(seen.pointEvents[0], (std::vector<int32_t>{7, 20, body(a)->GetPosition().x.raw(),
                                                         body(a)->GetPosition().y.raw(), body(b)->GetPosition().x.raw(),
                                                         body(b)->GetPosition().y.raw()}));
    // The id is copied while the object still exists; after the flush b must not be read, and the
    // calls below name it by number only.
    const int32_t gone = b->id;
    match.world->destroyObject(b);
    match.world->flushRemovals();
    // The missing object is tried as the second end and then as the first. Both calls return
    // false, reach no listener and leave the same line of text.
    EXPECT_FALSE(match.world->raisePointEvent(7, 20, a->id, gone));
    EXPECT_FALSE(match.world->raisePointEvent(7, 20, gone, a->id));
    f::AppError::instance().setObserver(nullptr, nullptr);
    match.world->setListener(before);
    EXPECT_EQ(seen.pointEvents.size(), 1u);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Point event ignored: object " + std::to_string(gone) + " is no longer on the field");
    EXPECT_EQ(lines[1], lines[0]);
}

// The zone hangs at 3.0 and run is not called, so the contacts that reach the sensor are the ones
// built here. The limit is inclusive: -7.5 * 65536 = -491520 is low enough, while -491519, one raw
// step higher, is not.
TEST_F(Triggers, ContactsAboveTheLineOrWithObjectsInTerrainModeDoNotDeploy)
{
    begin(kAreaUnits);
    build("{\"objects\": [" + areaObject("ZONE", -3.5f, 3.0f, 0, 2.0f) + "]}");
    kv::GameObject* zone = enlist("ZONE", 0, 2);
    kv::CompAreaSensor* sensor = sensorOf("ZONE");
    kv::ContactEvent e;
    e.kind = kv::ContactEvent::BEGIN;
    e.setWorldManifold().points[0] = b2Vec2(b2Fixed(), b2Fixed::fromRaw(-491519));
    sensor->onContact(&match, nullptr, e);  // a wall just above -7.5
    EXPECT_EQ(sensor->liveWord(0) & kv::CompAreaSensor::FLAG_DEPLOYED, 0u);
    // This replaces the whole word, so no other flag stays set. From here the height is low
    // enough, and a contact is turned down first for naming an object and then for being a sensor
    // contact; only a solid one without an object deploys.
    sensor->setLiveWord(0, kv::CompAreaSensor::FLAG_TERRAIN_ONLY);
    e.setWorldManifold().points[0] = b2Vec2(b2Fixed(), b2Fixed::fromRaw(-491520));
    sensor->onContact(&match, zone, e);
    EXPECT_EQ(sensor->liveWord(0) & kv::CompAreaSensor::FLAG_DEPLOYED, 0u);
    e.sensor = 1;
    sensor->onContact(&match, nullptr, e);
    EXPECT_EQ(sensor->liveWord(0) & kv::CompAreaSensor::FLAG_DEPLOYED, 0u);
    e.sensor = 0;
    sensor->onContact(&match, nullptr, e);
    EXPECT_NE(sensor->liveWord(0) & kv::CompAreaSensor::FLAG_DEPLOYED, 0u);
    EXPECT_EQ(body(zone)->GetPosition().y.raw(), kv::CompAreaSensor::DEPLOYED_Y);
}

// Overlaps are counted per object: two BEGIN contacts leave a single entry with a count of 2, the
// first END lowers it and the second removes the entry. Only that removal clears the flag and
// brings the gravity scale from 0 back to 65536, which is 1.0.
TEST_F(Triggers, SuspendKeepsOneEntryPerObjectRestoresFromTheSavedRestitutionAndEndsAtSixHundred)
{
    begin(kAreaUnits);
    build("{\"objects\": [" + areaObject("ZONE", -3.5f, 3.0f, 0, 2.0f) + ", " + ballObject("FOE", 3.0f, 3.0f) + "]}");
    enlist("ZONE", 0, 2);
    kv::GameObject* foe = enlist("FOE", 1, 3);
    kv::CompAreaSensor* sensor = sensorOf("ZONE");
    kv::ContactEvent deploy;
    deploy.setWorldManifold().points[0] = b2Vec2(b2Fixed(), b2Fixed::fromInt(-8));
    sensor->onContact(&match, nullptr, deploy);
    b2Fixture* area = body(object("ZONE"))->GetFixtureList();
    b2Fixture* foeFixture = body(foe)->GetFixtureList();
    foeFixture->SetRestitution(b2Fixed::fromRaw(1234));
    kv::ContactEvent enter;
    enter.kind = kv::ContactEvent::BEGIN;
    enter.sensor = 1;
    enter.fixtureA = area;
    sensor->onContact(&match, foe, enter);
    sensor->onContact(&match, foe, enter);
    ASSERT_EQ(effects().list(kv::AreaEffects::SUSPEND).size(), 1u);
    EXPECT_EQ(effects().list(kv::AreaEffects::SUSPEND)[0].overlaps, 2);
    EXPECT_NE(foe->flags & kv::AreaEffects::FLAG_SUSPENDED, 0u);
    EXPECT_EQ(body(foe)->GetGravityScale().raw(), 0);
    // Copied from enter so that the sensor mark and the area's fixture stay the same and only the
    // kind differs.
    kv::ContactEvent leave = enter;
    leave.kind = kv::ContactEvent::END;
    sensor->onContact(&match, foe, leave);
    EXPECT_NE(foe->flags & kv::AreaEffects::FLAG_SUSPENDED, 0u);
    sensor->onContact(&match, foe, leave);
    EXPECT_TRUE(effects().list(kv::AreaEffects::SUSPEND).empty());
    EXPECT_EQ(foe->flags & kv::AreaEffects::FLAG_SUSPENDED, 0u);
    EXPECT_EQ(foeFixture->GetFriction().raw(), 1234);  // the restitution saved at entry
    EXPECT_EQ(body(foe)->GetGravityScale().raw(), 65536);

    // Left alone in the area, it falls again after 600 ticks.
    sensor->onContact(&match, foe, enter);
    // The lists are advanced directly, without physics steps, so the foe does not move. The entry
    // must still be there after 599 calls and be gone after 601; which of the last two removes it
    // is left open.
    for (int t = 0; t < 599; ++t) {
        match.world->updateAreaEffects(&match);
    }
    EXPECT_EQ(effects().list(kv::AreaEffects::SUSPEND).size(), 1u);
    match.world->updateAreaEffects(&match);
    match.world->updateAreaEffects(&match);
    EXPECT_TRUE(effects().list(kv::AreaEffects::SUSPEND).empty());
    EXPECT_EQ(body(foe)->GetGravityScale().raw(), 65536);
}

// ZONE is enlisted at level 2 and the three units at level 0 with 100 health. The limit for
// healing is therefore looked up for unit 3 at level 2, the sensor's level and not the unit's own.
TEST_F(Triggers, HealingStopsAtTheHealthAtTheSensorsLevelAndListsKeepInsertionOrder)
{
    begin(kAreaUnits);
    build("{\"objects\": [" + areaObject("ZONE", -3.5f, 3.0f, 2, 2.0f) + ", " + ballObject("A", 3.0f, 3.0f) + ", " +
          ballObject("B", 5.0f, 3.0f) + ", " + ballObject("C", 7.0f, 3.0f) + "]}");
    enlist("ZONE", 0, 2, 2);
    kv::GameObject* a = enlist("A", 0, 3, 0, 100);
    kv::GameObject* b = enlist("B", 0, 3, 0, 100);
    kv::GameObject* c = enlist("C", 0, 3, 0, 100);
    kv::CompAreaSensor* sensor = sensorOf("ZONE");
    kv::ContactEvent deploy;
    deploy.setWorldManifold().points[0] = b2Vec2(b2Fixed(), b2Fixed::fromInt(-8));
    sensor->onContact(&match, nullptr, deploy);
    kv::ContactEvent enter;
    enter.kind = kv::ContactEvent::BEGIN;
    enter.sensor = 1;
    enter.fixtureA = body(object("ZONE"))->GetFixtureList();
    for (kv::GameObject* o : {a, b, c}) {
        sensor->onContact(&match, o, enter);
    }
    kv::ContactEvent leave = enter;
    leave.kind = kv::ContactEvent::END;
    // Taking out the middle entry must leave A ahead of C, and the order of the effects checked at
    // the end depends on that.
    sensor->onContact(&match, b, leave);
    const auto& heal = effects().list(kv::AreaEffects::HEAL);
    ASSERT_EQ(heal.size(), 2u);
    EXPECT_EQ(heal[0].object, a);
    EXPECT_EQ(heal[1].object, c);
    const int32_t cap = kv::BattleConfig::getUnitLevelStats(3, 2).m_health;
    battletest::RecordingWorldListener seen;
    kv::GameWorldListener* const before = &match.world->listener();
    match.world->setListener(&seen);
    // The bound of 2000 stops the loop if healing never reaches the limit. A and C entered before
    // the first update with equal health, so they fill up in the same call and the number of
    // effects goes from 0 straight to 2.
    for (int t = 0; t < 2000 && a->health < cap; ++t) {
        match.world->updateAreaEffects(&match);
        EXPECT_EQ(seen.objectEffects.size(), a->health < cap ? 0u : 2u) << t;
    }
    // Two further updates show that health does not climb past the limit and that the effect is
    // not raised a second time.
    match.world->updateAreaEffects(&match);
    match.world->updateAreaEffects(&match);
    match.world->setListener(before);
    EXPECT_EQ(a->health, cap);
    EXPECT_EQ(b->health, 100);
    // Healed whole is shown once per unit, at the unit (A and C in the
    // list's order); the one that left the area shows nothing.
    ASSERT_EQ(seen.objectEffects.size(), 2u);
    EXPECT_FLOAT_EQ(seen.objectEffects[0][0], a->transform.position[0]);
    EXPECT_FLOAT_EQ(seen.objectEffects[0][1], a->transform.position[1]);
    EXPECT_FLOAT_EQ(seen.objectEffects[1][0], c->transform.position[0]);
}

// The second argument selects the effect: false gives the slippery one, while true gives a
// suspension, as in the round trip test below. The result is 1 for a new entry and 0 when a
// running one is merely restarted.
TEST_F(Triggers, TimedSlipperyRestartsInsteadOfStackingAndPlaysOneSoundWhenItEnds)
{
    begin(kAreaUnits);
    build("{\"objects\": [" + ballObject("A", 3.0f, 3.0f) + ", " + ballObject("B", 5.0f, 3.0f) + "]}");
    kv::GameObject* a = enlist("A", 0, 3);
    kv::GameObject* b = enlist("B", 0, 3);
    const int32_t friction = body(a)->GetFixtureList()->GetFriction().raw();
    EXPECT_EQ(match.world->addTimedEffect(a, false, 10), 1);
    EXPECT_EQ(match.world->addTimedEffect(b, false, 10), 1);
    // A slippery object falls faster and grips less: 98304 is a gravity scale of 1.5, and 4587 is
    // a friction of 0.07 (0.07 * 65536 = 4587.5, cut down).
    EXPECT_EQ(body(a)->GetGravityScale().raw(), 98304);
    EXPECT_EQ(body(a)->GetFixtureList()->GetFriction().raw(), 4587);
    for (int t = 0; t < 4; ++t) {
        match.world->updateAreaEffects(&match);
    }
    EXPECT_EQ(match.world->getSlipperyTicksLeft(a), 6);
    EXPECT_EQ(match.world->addTimedEffect(a, false, 10), 0);
    EXPECT_EQ(match.world->getSlipperyTicksLeft(a), 10);
    // The restart must keep the friction saved at first entry. Saving again would store the 4587
    // already in force, and the original surface would be lost.
    EXPECT_EQ(match.world->areaEffects().list(kv::AreaEffects::SLIPPERY)[0].savedSurface, friction);
    // Both flags are set by hand, so finding b's cleared and a's still set tells whose effect has
    // ended.
    a->flags |= kv::AreaEffects::FLAG_SLIPPERY;
    b->flags |= kv::AreaEffects::FLAG_SLIPPERY;
    // B has now used up its ten ticks, 4 + 6, while A, restarted at 10 after the fourth, still has
    // 4 left.
    for (int t = 0; t < 6; ++t) {
        match.world->updateAreaEffects(&match);
    }
    EXPECT_EQ(b->flags & kv::AreaEffects::FLAG_SLIPPERY, 0u);
    EXPECT_NE(a->flags & kv::AreaEffects::FLAG_SLIPPERY, 0u);
    EXPECT_EQ(sounds.of(battletest::RecordingBattleSounds::SFX),
              (std::vector<int32_t>{kv::AreaEffects::SOUND_SLIPPERY_ENDS}));
    EXPECT_EQ(match.world->getSlipperyTicksLeft(b), 0);
}

// Fills three of the lists for one object and leaves HEAL empty. The single update moves the
// counters off their starting values, so the comparison of ticks covers a running effect and not a
// fresh one.
TEST_F(Triggers, AreaListsAndSensorRecordsRoundTrip)
{
    begin(kAreaUnits);
    build("{\"objects\": [" + areaObject("ZONE", -3.5f, 3.0f, 1, 2.0f) + ", " + ballObject("A", 3.0f, 3.0f) + "]}");
    enlist("ZONE", 0, 2);
    kv::GameObject* a = enlist("A", 1, 3);
    kv::CompAreaSensor* sensor = sensorOf("ZONE");
    effects().enter(kv::AreaEffects::DAMAGE, sensor, a);
    match.world->addTimedEffect(a, false, 30);
    match.world->addTimedEffect(a, true, 30);
    match.world->updateAreaEffects(&match);
    std::vector<uint8_t> buffer(512);
    b2StateStream out(buffer.data(), static_cast<int64_t>(buffer.size()));
    effects().writeState(out, match.world->objects());
    sensor->writeState(out);
    // Four 4-byte counts, one for each list even when it is empty, then three records of 40 bytes
    // and the sensor's three words: 16 + 120 + 12 = 148.
    ASSERT_EQ(out.GetPosition(), 4 * 4 + 3 * 40 + 12);
    kv::AreaEffects copy;
    b2StateStream in(static_cast<const uint8_t*>(buffer.data()), out.GetPosition());
    // Objects are stored as indices into the list passed in, so reading needs the same objects in
    // the same order as writing. That is how the copied entries come to point at the very same
    // object and sensor.
    ASSERT_TRUE(copy.readState(in, match.world->objects()));
    for (kv::AreaEffects::List l : {kv::AreaEffects::SUSPEND, kv::AreaEffects::DAMAGE, kv::AreaEffects::SLIPPERY}) {
        ASSERT_EQ(copy.list(l).size(), 1u) << l;
        EXPECT_EQ(copy.list(l)[0].object, a);
        EXPECT_EQ(copy.list(l)[0].ticks, effects().list(l)[0].ticks);
        EXPECT_EQ(copy.list(l)[0].savedSurface, effects().list(l)[0].savedSurface);
    }
    EXPECT_EQ(copy.list(kv::AreaEffects::DAMAGE)[0].sensor, sensor);
    kv::CompAreaSensor reread(object("ZONE"), false);
    // Continues on the same stream, so it must come after the lists, in the order in which both
    // were written.
    reread.readState(in);
    for (int w = 0; w < 3; ++w) {
        EXPECT_EQ(reread.liveWord(w), sensor->liveWord(w));
    }
    // An object index past the list is refused.
    std::vector<uint8_t> bad(buffer.begin(), buffer.begin() + out.GetPosition());
    // Bytes 0 to 3 hold the list's count, so byte 4 is the high byte of the index. Setting it to
    // 0x7F makes the index at least 0x7F000000, far beyond any object here.
    bad[4] = 0x7F;  // the first suspend record's object index
    kv::AreaEffects refused;
    b2StateStream badIn(static_cast<const uint8_t*>(bad.data()), static_cast<int64_t>(bad.size()));
    EXPECT_FALSE(refused.readState(badIn, match.world->objects()));
}

// SWITCH and GATE come with the sample level. resetData arms the activator, and a falling ball
// then sets it off; firing clears FLAG_ARMED, which is what keeps later contacts from firing it
// again.
TEST_F(Triggers, SampleSwitchFiresOnceOnTheFirstContactWithItsLinkedRecords)
{
    begin(kAreaUnits);
    kv::GameObject* sw = object("SWITCH");
    ASSERT_NE(sw, nullptr);
    auto* activator = static_cast<kv::CompActivatorCollision*>(sw->getComponent(kv::CompActivatorCollision::TYPE));
    ASSERT_NE(activator, nullptr);
    auto* modifier = object("GATE")->getComponent(kv::CompModifierAction::TYPE);
    ASSERT_NE(modifier, nullptr);
    activator->resetData(match.world);
    EXPECT_NE(activator->liveWord(0) & kv::CompActivatorCollision::FLAG_ARMED, 0u);
    // Records as a sender holds them: index 0 (begin) and 1 (end), with an owner.
    kv::createLinkRecords(match.world, activator->senderLinks(), 2, activator);
    // Nonzero marks in both records make it visible which of them the activator writes to.
    for (kv::LinkRecord* r : activator->senderLinks()) {
        r->target = modifier;
        r->delay = 5;
        r->value = 9;
    }
    // The ball is added to the level already loaded: activator was fetched before this call and is
    // still used after it.
    build("{\"objects\": [" + ballObject("DROP", -6.0f, -5.0f) + "]}");
    enlist("DROP", 0, 3);
    run(120);
    EXPECT_EQ(activator->liveWord(0) & kv::CompActivatorCollision::FLAG_ARMED, 0u);
    // Firing overwrote the marks 9 and 5 of the begin record with zeros.
    EXPECT_EQ(activator->senderLinks()[0]->value, 0);
    EXPECT_EQ(activator->senderLinks()[0]->delay, 0);
    EXPECT_EQ(activator->senderLinks()[1]->value, 9);  // the end phase never came armed
    // Index 3 lies beyond the begin and end records, yet it yields the same name as index 0 does
    // in the next test.
    EXPECT_EQ(std::string(activator->getLinkName(3)), "Collision Signal: On Enter");
}

TEST_F(Triggers, ActivatorImpulseAndLinkedObjectRules)
{
    begin(kAreaUnits);
    build("{\"objects\": [{\"name\": \"TRIGGER\", \"resource\": \"units/square\", \"components\": [{\"type\": 7, "
          "\"flags\": 12, \"f\": {\"1\": 1.0}}]}, " +
          ballObject("A", 3.0f, 3.0f) + "]}");
    auto* activator =
        static_cast<kv::CompActivatorCollision*>(object("TRIGGER")->getComponent(kv::CompActivatorCollision::TYPE));
    activator->resetData(match.world);
    kv::ContactEvent impact;
    impact.kind = kv::ContactEvent::IMPACT;
    impact.pointCount = 1;
    // The trigger's float 1 is the least impulse that fires it. 0.5 stays below 1.0 and leaves it
    // armed, while exactly 1.0 is enough.
    impact.normalImpulse[0] = b2Fixed::fromFloat(0.5f);
    activator->onContact(&match, object("A"), impact);
    EXPECT_NE(activator->liveWord(0) & kv::CompActivatorCollision::FLAG_ARMED, 0u);
    impact.normalImpulse[0] = b2Fixed::fromFloat(1.0f);
    activator->onContact(&match, object("A"), impact);
    EXPECT_EQ(activator->liveWord(0) & kv::CompActivatorCollision::FLAG_ARMED, 0u);

    // Only linked objects, and the match report without firing.
    activator->setLiveWord(0, kv::CompActivatorCollision::FLAG_ON_BEGIN | kv::CompActivatorCollision::FLAG_ARMED |
                                  kv::CompActivatorCollision::FLAG_LINKED_ONLY);
    // The kind is left at its default, which has to count as BEGIN for FLAG_ON_BEGIN to react to
    // it.
    kv::ContactEvent begin;
    activator->onContact(&match, object("A"), begin);
    EXPECT_NE(activator->liveWord(0) & kv::CompActivatorCollision::FLAG_ARMED, 0u);
    // The same contact was turned down above because no record pointed at A. A link to any fitting
    // component will do: here the target is A's physical component, and the contact with A then
    // fires.
    kv::createLinkRecords(match.world, activator->senderLinks(), 1, activator);
    activator->senderLinks()[0]->target = object("A")->physical;
    activator->onContact(&match, object("A"), begin);
    EXPECT_EQ(activator->liveWord(0) & kv::CompActivatorCollision::FLAG_ARMED, 0u);
    activator->setLiveWord(0, kv::CompActivatorCollision::FLAG_ON_BEGIN | kv::CompActivatorCollision::FLAG_ARMED |
                                  kv::CompActivatorCollision::FLAG_TO_MATCH);
    // With FLAG_TO_MATCH the activator stays armed after a matching contact, unlike in the two
    // cases above where it fired.
    activator->onContact(&match, nullptr, begin);
    EXPECT_NE(activator->liveWord(0) & kv::CompActivatorCollision::FLAG_ARMED, 0u);

    uint8_t bytes[8];
    b2StateStream out(bytes, sizeof(bytes));
    activator->writeState(out);
    ASSERT_EQ(out.GetPosition(), 8);
    // 1.0f has the bits 0x3F800000, so the expected byte is 0x3F. Finding the highest byte last
    // means this float is written low byte first, unlike the big-endian words of CompVisual.
    EXPECT_EQ(bytes[7], kv::floatBits(1.0f) >> 24);
    EXPECT_EQ(std::string(activator->getLinkName(0)), "Collision Signal: On Enter");
}

} // namespace
