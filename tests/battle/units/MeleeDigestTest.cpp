#include "foundation/util/Fnv1a.h"
#include "physics/dynamics/b2Body.h"
#include "tests/battle/units/MeleeFixture.h"

#include <gtest/gtest.h>

namespace {

class MeleeBattles : public meleetest::MeleeMatch {
protected:
    void SetUp() override
    {
        MeleeMatch::SetUp();
        match.setListener(&deaths);
    }

    class Deaths : public kv::GameWorldListener {
    public:
        void onUnitDied(kv::Match* match, kv::GameObject* victim, kv::GameObject* killer) override
        {
            died.push_back({match->tick, victim->side, killer != nullptr ? killer->side : -9});
        }
        struct Death {
            int32_t tick;
            int victimSide;
            int killerSide;
        };
        std::vector<Death> died;
    };

    // Every unit's position, velocity and health after each tick.
    uint64_t fightDigest(int ticks)
    {
        Fnv1a64 h;
        for (int t = 0; t < ticks; ++t) {
            fight();
            for (const kv::GameObject* u : match.units->units()) {
                const b2Body* b = bodyOf(u);
                for (int32_t w : {b->GetPosition().x.raw(), b->GetPosition().y.raw(), b->GetLinearVelocity().x.raw(),
                                  b->GetLinearVelocity().y.raw(), u->health}) {
                    h.addInt32(w);
                }
            }
            h.addInt32(static_cast<int32_t>(units.queue.attacks().size()));
        }
        return h.value();
    }

    Deaths deaths;
};

// Two opposing melee units on flat ground walk into each other and trade
// hits until one of them dies: the first hit of each is critical, later
// ones come every hit interval while they touch.
TEST_F(MeleeBattles, TwoUnitsFightToADeathDigest)
{
    walkForce = 0x80000;
    unit(1, 0, -3.0f);
    kv::GameObject* right = unit(2, 1, 3.0f);
    const uint64_t digest = fightDigest(900);
    // The weaker left unit dies at the hands of the right one, which lives on.
    ASSERT_EQ(deaths.died.size(), 1u);
    EXPECT_EQ(deaths.died[0].victimSide, 0);
    EXPECT_EQ(deaths.died[0].killerSide, 1);
    ASSERT_EQ(match.units->units().size(), 1u);
    EXPECT_EQ(match.units->units()[0], right);
    EXPECT_GT(right->health, 0);
    EXPECT_TRUE(units.queue.attacks().empty());
    EXPECT_EQ(digest, 3242850729787488851ull);
}

// A unit dropped onto another stomps it once: the stomp damage lands on
// the first touch and not again while it stands on it.
TEST_F(MeleeBattles, FallingUnitStompsOnceDigest)
{
    kv::GameObject* below = unit(1, 0, 0.0f);
    kv::GameObject* above = unit(1, 1, 0.2f, 4.0f);
    bodyOf(above)->SetLinearVelocity(b2Vec2(b2Fixed(), b2Fixed::fromInt(-9)));
    const int32_t full = below->health;
    int32_t firstHit = -1;
    Fnv1a64 h;
    for (int t = 0; t < 120; ++t) {
        fight();
        if (firstHit < 0 && below->health != full) {
            firstHit = t;
            EXPECT_EQ(full - below->health, stats(1).m_damageStomp);
        }
        h.addInt32(below->health);
        h.addInt32(bodyOf(above)->GetPosition().y.raw());
    }
    EXPECT_GE(firstHit, 0);
    EXPECT_EQ(h.value(), 13520815890426620558ull);
}

} // namespace
