/*
 * Checks how CompExplosive reacts to contacts, its fuse and its flags, mostly inside a running
 * battle. Levels are assembled as JSON text from ball and level, built by the fixture, and the
 * named objects are then enlisted as units. Running the match lets physics deliver the contacts,
 * while the filter test calls onContact directly. The outcome is read from the unit list, from
 * health, and from what the recording listener and sounds collected. A digest of the simulated
 * state pins one whole run.
 */
#include "battle/common/FixedConvert.h"
#include "battle/components/types/CompExplosive.h"
#include "battle/components/types/CompParticle.h"
#include "battle/world/ContactEvent.h"
#include "foundation/battleconfig/UnitLevelStats.h"
#include "physics/common/b2StateStream.h"
#include "support/SampleLevelBattle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Unit 2 hits for 500 on contact; unit 3 takes half a shock wave.
const char* const kExplosiveUnits = R"({"2": {"Type": 0, "Levels": {"Health": 800, "DamageUnit": 500}},
  "3": {"Type": 0, "Levels": {"Health": 2000}, "Damage": {"ShockwaveResist": 0.5}}})";

// The explosive text is spliced in right after the first component, so it must be empty or begin
// with a comma. It may hold several components, as in the latch test.
std::string ball(const char* name, float x, float y, const std::string& explosive, float restitution = 0.2f)
{
    return std::string("{\"name\": \"") + name + "\", \"resource\": \"units/round\", \"position\": [" +
           std::to_string(x) + ", " + std::to_string(y) +
           ", 0], \"components\": [{\"type\": 0, \"i\": {\"1\": 2}, \"f\": {\"2\": 1.0, \"4\": " +
           std::to_string(restitution) + "}}" + explosive + "]}";
}

std::string level(const std::string& objects)
{
    return "{\"objects\": [" + objects + "]}";
}

class Explosive : public battletest::SampleLevelBattle {
protected:
    kv::CompExplosive* explosiveOf(const kv::GameObject* o)
    {
        return static_cast<kv::CompExplosive*>(o->getComponent(kv::CompExplosive::TYPE));
    }
    bool inUnits(const kv::GameObject* o) const
    {
        // Compares pointers without following them, so it can still be asked about a unit that the
        // match has dropped.
        const auto& list = match.units->units();
        return std::find(list.begin(), list.end(), o) != list.end();
    }
};

TEST_F(Explosive, BouncesTwiceThenExplodesOnTheThirdGroundImpactDigest)
{
    begin(kExplosiveUnits);
    // Word 4 at 2.0 allows two bounces, and the restitution of 0.8 keeps the ball bouncing long
    // enough to reach a third impact.
    build(level(ball("BOMB", -3.5f, -5.0f, R"(, {"type": 9, "flags": 1, "f": {"4": 2.0, "1": 3.0}})", 0.8f)));
    kv::GameObject* bomb = enlist("BOMB", 0, 2);
    kv::CompExplosive* x = explosiveOf(bomb);
    std::vector<int> counts;
    Fnv1a64 digest;
    int explodedAt = -1;
    for (int t = 0; t < 400 && explodedAt < 0; ++t) {
        const int32_t before = static_cast<int32_t>(x->liveWord(kv::CompExplosive::IMPACT_COUNT));
        run(1, &digest);
        // Checked before the component is read again, because x belongs to the bomb and is not to
        // be relied on once the unit has left the list. The third impact therefore never appears
        // in counts.
        if (!inUnits(bomb)) {
            explodedAt = t;
            break;
        }
        const int32_t now = static_cast<int32_t>(x->liveWord(kv::CompExplosive::IMPACT_COUNT));
        if (now != before) {
            counts.push_back(now);
        }
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 2}));
    ASSERT_GE(explodedAt, 0);
    ASSERT_EQ(listener.impacts.size(), 1u);
    EXPECT_EQ(listener.unitsDestroyed, 1);
    // The digest also takes in 30 ticks after the explosion, so a change in the aftermath alters
    // it too.
    run(30, &digest);
    EXPECT_EQ(digest.value(), 2678446853399369429u);
}

TEST_F(Explosive, FuseSetThroughTheValueWordGoesOffOnTheNextTick)
{
    begin(kExplosiveUnits);
    build(level(ball("BOMB", 0.0f, 2.0f, R"(, {"type": 9, "flags": 0})")));
    kv::GameObject* bomb = enlist("BOMB", 0, 2);
    explosiveOf(bomb)->setValue(kv::CompExplosive::FUSE, 1.0f);
    // The fuse word holds a whole number: setValue turns 1.0f into the integer 1 and does not
    // store its float bits.
    EXPECT_EQ(explosiveOf(bomb)->liveWord(kv::CompExplosive::FUSE), 1u);
    run(1);
    EXPECT_FALSE(inUnits(bomb));
    EXPECT_EQ(listener.impacts.size(), 1u);
}

TEST_F(Explosive, WithoutForceItHurtsAndPushesTheEnemyAndVanishesWithoutABlast)
{
    begin(kExplosiveUnits);
    build(level(ball("BOMB", -3.5f, -6.0f, R"(, {"type": 9, "flags": 1, "f": {"2": 0.0, "1": 4.0}})") + ", " +
                ball("FOE", -3.5f, -7.5f, "") + ", " + ball("BYSTANDER", -2.3f, -7.5f, "")));
    const int32_t damage = kv::BattleConfig::getUnitLevelStats(2, 0).m_damageUnit;
    // With a damage of 0 the health checks below would hold without any hit.
    ASSERT_GT(damage, 0);
    kv::GameObject* bomb = enlist("BOMB", 0, 2);
    // Three hits' worth of health lets the foe survive, so the loss can be measured as exactly one
    // hit.
    kv::GameObject* foe = enlist("FOE", 1, 3, 0, 3 * damage);
    kv::GameObject* bystander = enlist("BYSTANDER", 1, 3, 0, 3 * damage);
    b2Vec2 foeVelocity;
    for (int t = 0; t < 120 && inUnits(bomb); ++t) {
        run(1);
        // Read after every tick, including the one in which the bomb vanishes, so the value left
        // over shows the push before later ticks change it.
        foeVelocity = body(foe)->GetLinearVelocity();
    }
    EXPECT_FALSE(inUnits(bomb));
    EXPECT_EQ(foe->health, 2 * damage);
    // The bystander stands 1.2 from the foe, well inside the radius of 4.0. Its full health shows
    // that only the touched unit is hurt.
    EXPECT_EQ(bystander->health, 3 * damage);
    EXPECT_LT(foeVelocity.y.raw(), -65536);  // pushed down along the contact normal
    EXPECT_TRUE(listener.impacts.empty());
    EXPECT_EQ(listener.hitSounds, (std::vector<int32_t>{damage}));
}

TEST_F(Explosive, UnarmedTouchingTerrainGivesItsLatchFeedbackOnce)
{
    begin(kExplosiveUnits);
    build(level(ball("BOMB", -3.5f, -5.0f, R"(, {"type": 9, "flags": 0}, {"type": 10, "flags": 0})", 0.8f)));
    kv::GameObject* bomb = enlist("BOMB", 0, 2);
    // The pending bit is set by hand here. The first terrain contact uses it up, which is why
    // later contacts give no second sound.
    bomb->stateHalf |= kv::CompExplosive::STATE_LATCH_PENDING;
    run(240);
    EXPECT_TRUE(inUnits(bomb));
    EXPECT_EQ(sounds.of(battletest::RecordingBattleSounds::ATTACH), (std::vector<int32_t>{2}));
    EXPECT_EQ(sounds.loops, 1);
    EXPECT_EQ(bomb->stateHalf & kv::CompExplosive::STATE_LATCH_PENDING, 0);
    // Bit 0 of the particle component was loaded as 0, so the touch must have switched it on.
    EXPECT_EQ(bomb->getComponent(kv::CompParticle::TYPE)->liveWord(0) & 1u, 1u);
}

TEST_F(Explosive, ArmedContactsPassTheFlagFiltersInOrder)
{
    begin(kExplosiveUnits);
    build(level(ball("BOMB", -3.0f, 3.0f, R"(, {"type": 9, "flags": 0})") + ", " + ball("OTHER", 3.0f, 3.0f, "")));
    kv::GameObject* bomb = enlist("BOMB", 0, 2);
    kv::GameObject* other = enlist("OTHER", 1, 3);
    kv::CompExplosive* x = explosiveOf(bomb);
    struct Case {
        uint32_t flags;
        bool withOther;
        int8_t side;
        int8_t type;
        uint8_t sensor;
        bool passes;
    };
    // Columns are flags, whether an object is passed, its side, unit type, sensor mark and the
    // expected result. The bomb is on side 0. For example, 0x2 needs an object that is not on side
    // -2, and 0x6 also rejects side 0. 0x8 lets through only side -2 or no object at all. A sensor
    // contact needs 0x100, and side 0 still fails then.
    const Case cases[] = {
        {0x2, false, 1, 3, 0, false},  {0x2, true, 1, 3, 0, true},     {0x2, true, -2, 3, 0, false},
        {0x6, true, 0, 3, 0, false},   {0x6, true, 1, 3, 0, true},     {0x80, true, -2, 3, 0, false},
        {0x80, false, 1, 3, 0, true},  {0x400, true, 1, 20, 0, false}, {0x400, true, 1, 5, 0, true},
        {0x10, true, 0, 2, 0, false},  {0x10, true, 1, 6, 0, false},   {0x10, true, 1, 2, 0, true},
        {0x8, true, 1, 3, 0, false},   {0x8, true, -2, 3, 0, true},    {0x8, false, 1, 3, 0, true},
        {0x0, true, 1, 3, 1, false},   {0x100, true, 1, 3, 1, true},   {0x100, true, 0, 3, 1, false},
    };
    for (const Case& c : cases) {
        // With an arm delay and no bounces a passing contact only disarms.
        x->setLiveWord(kv::CompExplosive::FLAGS, c.flags | kv::CompExplosive::FLAG_ARMED);
        x->setLiveWord(kv::CompExplosive::ARM_DELAY, kv::floatBits(1.0f));
        other->side = c.side;
        other->unitType = c.type;
        kv::ContactEvent e;
        e.kind = kv::ContactEvent::BEGIN;
        e.sensor = c.sensor;
        x->onContact(&match, c.withOther ? other : nullptr, e);
        EXPECT_EQ((x->liveWord(0) & kv::CompExplosive::FLAG_ARMED) == 0, c.passes)
            << std::hex << c.flags << " side " << int(c.side) << " type " << int(c.type);
    }
    // The last case left side 0 behind, so the side given at enlisting is put back.
    other->side = 1;
}

TEST_F(Explosive, StateRecordRoundTripsFiftySixBytes)
{
    begin(kExplosiveUnits);
    build(level(ball("BOMB", 0.0f, 3.0f, R"(, {"type": 9, "flags": 3, "f": {"1": 2.5, "4": 1.0}})")));
    kv::CompExplosive* x = explosiveOf(object("BOMB"));
    for (int w = 6; w < kv::CompExplosive::WORDS; ++w) {
        // Each word gets its own value, such as 6007 and 7007, so two words swapped in the record
        // would not compare equal.
        x->setLiveWord(w, static_cast<uint32_t>(w * 1000 + 7));
    }
    uint8_t buffer[64];
    b2StateStream out(buffer, sizeof(buffer));
    x->writeState(out);
    ASSERT_EQ(out.GetPosition(), 56);
    EXPECT_EQ(buffer[3], 3);                                      // flags, big-endian
    // Byte order differs within the record: the flag word has its low byte last, while the radius
    // has its high byte last.
    EXPECT_EQ(buffer[4 + 3], kv::floatBits(2.5f) >> 24);          // radius, lowest byte first
    // 11007 is 42 * 256 + 255, so the low byte expected at the very end is 255.
    EXPECT_EQ(buffer[52 + 3], (11 * 1000 + 7) & 0xFF);            // the impact tick comes last
    kv::CompExplosive copy(object("BOMB"), false);
    b2StateStream in(static_cast<const uint8_t*>(buffer), out.GetPosition());
    copy.readState(in);
    for (int w = 0; w < kv::CompExplosive::WORDS; ++w) {
        EXPECT_EQ(copy.liveWord(w), x->liveWord(w)) << w;
    }
}

} // namespace
