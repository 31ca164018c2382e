/*
 * Checks two components that only affect what is drawn: a soft body whose squash spring reacts to
 * contacts, and a particle holder that follows its owner. The soft body tests feed handmade
 * contact events or ticks to a component in a small world, then compare its runtime values and its
 * ring of points. The particle tests install a recording ParticleEffects globally, drive the
 * component directly and read back the calls it made. That recorder is a local object, so each
 * test installs nullptr before it goes out of scope.
 */
#include "battle/components/types/CompParticle.h"
#include "battle/components/types/CompSoftBody.h"
#include "battle/components/types/ParticleEffects.h"
#include "battle/common/FixedConvert.h"
#include "battle/world/ContactEvent.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2Body.h"
#include "support/BattleWorldFixture.h"
#include "support/ComponentRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using battletest::BattleWorld;

// The cast isn't checked, so the type number has to be the one that belongs to T. resetData() runs
// after the component is attached, so that it starts from its saved values with its owner known.
template <class T>
T* addComponent(BattleWorld& scene, kv::GameObject* o, int type)
{
    auto* c = static_cast<T*>(kv::createComponent(scene.world.registry(), o, type, 0, true));
    o->addComponent(c);
    c->resetData(&scene.world);
    return c;
}

// Builds a contact with a single point, carrying only what the soft body tests vary: impulse,
// normal and kind.
kv::ContactEvent impact(float impulse, float nx, float ny, uint8_t kind = kv::ContactEvent::BEGIN)
{
    kv::ContactEvent e;
    e.kind = kind;
    e.normalImpulse[0] = b2Fixed::fromFloat(impulse);
    e.pointCount = 1;
    e.setWorldManifold().normal = b2Vec2(b2Fixed::fromFloat(nx), b2Fixed::fromFloat(ny));
    return e;
}

TEST(CompSoftBody, ImpulsesFeedTheSpringWithinLimits)
{
    BattleWorld scene;
    kv::GameObject* o = scene.addBody(BattleWorld::CIRCLE, 0, 0, 2, 0);
    auto* soft = addComponent<kv::CompSoftBody>(scene, o, 35);
    soft->onContact(nullptr, nullptr, impact(0.9f, 0, 1.0f));
    EXPECT_EQ(soft->runtime().squashVelocity, 0.0f);
    // The angle for a normal of (0, 1) is pi / 2, as the stronger hit below shows. Finding pi here
    // means that a hit too weak for the spring leaves the angle alone as well.
    EXPECT_FLOAT_EQ(soft->runtime().hitAngle, 3.14159265f);
    // An END event is ignored however strong it is, so one touch can't push the spring twice.
    soft->onContact(nullptr, nullptr, impact(30.0f, 0, 1.0f, kv::ContactEvent::END));
    EXPECT_EQ(soft->runtime().squashVelocity, 0.0f);
    soft->onContact(nullptr, nullptr, impact(30.0f, 0, 1.0f));
    EXPECT_FLOAT_EQ(soft->runtime().squashVelocity, 0.1f);
    EXPECT_NEAR(soft->runtime().hitAngle, 1.5707964f, 1e-4f);
    // A second hit of 6.0 (e = 0.1): m = 1, so the spring keeps its velocity.
    soft->onContact(nullptr, nullptr, impact(6.0f, 1.0f, 0));
    EXPECT_FLOAT_EQ(soft->runtime().squashVelocity, 0.1f);
    // The spring decays by 6 % a call.
    ASSERT_TRUE(soft->updateVisualTransform(nullptr));
    const float v1 = soft->runtime().squashVelocity;
    EXPECT_FLOAT_EQ(v1, 0.1f * 0.94f);
    // The squash moves by the velocity from before the decay: 0.1, not 0.094.
    EXPECT_FLOAT_EQ(soft->runtime().squash, 0.1f);
    soft->updateVisualTransform(nullptr);
    // The spring pulls back by 6 % of the squash before the decay: (0.094 - 0.006) * 0.94 =
    // 0.08272. It uses the squash from before this call, 0.1, not the one this call produces.
    EXPECT_FLOAT_EQ(soft->runtime().squashVelocity, (v1 - 0.06f * 0.1f) * 0.94f);
}

TEST(CompSoftBody, RestingRingIsACircleRaisedByTheWobbleAndMirroredWhenFacingLeft)
{
    BattleWorld scene;
    kv::GameObject* o = scene.addBody(BattleWorld::CIRCLE, 2.0f, 1.0f, 0, 0);
    auto* soft = addComponent<kv::CompSoftBody>(scene, o, 35);
    const float size = 1.5f;
    // Writes the size into word 1 of the component's data. memcpy keeps the float's bits, where an
    // assignment to the uint32_t would convert 1.5 to 1.
    std::memcpy(static_cast<uint32_t*>(soft->getData()) + 1, &size, 4);
    for (int i = 0; i < 3; ++i) {
        soft->tick(nullptr);
    }
    // After three ticks this is sin(0.2) * 0.06, about 0.0119, and it lifts the whole ring.
    const float wobble = std::sin(3 * 0.06666667f) * 0.06f;
    EXPECT_FLOAT_EQ(soft->runtime().wobble, wobble);
    float ring[kv::CompSoftBody::RING_POINTS][3];
    ASSERT_TRUE(soft->updateVisualTransform(ring));
    EXPECT_FLOAT_EQ(soft->runtime().softScale[0], size);
    EXPECT_FLOAT_EQ(soft->runtime().softScale[1], size);
    for (const auto& p : ring) {
        // The radius is the size squared, 1.5 * 1.5 = 2.25, although softScale holds the size just
        // once. The centre is the body's position (2, 1) plus the wobble in y.
        EXPECT_NEAR(std::hypot(p[0] - 2.0f, p[1] - 1.0f - wobble), size * size, 1e-4f);
    }
    EXPECT_NEAR(ring[0][0], 2.0f + size * size, 1e-4f);
    static_cast<kv::CompPhysical*>(o->physical)->setMirrored(1);
    soft->updateVisualTransform(ring);
    // Ring point 0 lies on the right at x = 4.25. Mirroring moves it to the other side of the
    // centre, to x = -0.25, without moving the centre.
    EXPECT_NEAR(ring[0][0], 2.0f - size * size, 1e-4f);
    EXPECT_EQ(soft->runtime().mirror[0], -1.0f);
    EXPECT_EQ(soft->runtime().mirror[10], -1.0f);

    // The snapshot keeps the flag word and the size only.
    kv::GameObject bare;
    kv::CompSoftBody copy(&bare, false);
    EXPECT_EQ(battletest::roundTripRecord(*soft, copy), 8u);
    EXPECT_EQ(copy.liveFloat(1), size);
    EXPECT_EQ(copy.liveWord(0), 1u);
    // The copy's owner has no physical component, so there is no position to build a ring around
    // and the update reports false.
    EXPECT_FALSE(copy.updateVisualTransform(nullptr));
    EXPECT_EQ(copy.runtime().softScale[2], 1.0f);
}

// Records what the particle component asks for instead of drawing. Each row of `updates` holds
// effect, x, y, z, dt and scale in that order, and the tests index into it by position.
class RecordingEffects : public kv::ParticleEffects {
public:
    // Effect 7 has three emitters and any other effect as many as its own number, so a test can
    // ask for huge or negative counts through the effect word.
    int32_t emitterCount(int32_t effect) const override { return effect == 7 ? 3 : effect; }
    void restart(kv::CompParticle&, int32_t effect) override { restarts.push_back(effect); }
    // Runs the emitters as the visuals would: each state gathers time.
    void update(kv::CompParticle& component, int32_t effect, const float p[3], float dt, float scale) override
    {
        updates.push_back({static_cast<float>(effect), p[0], p[1], p[2], dt, scale});
        for (kv::ParticleEmitterState& e : component.emitters()) {
            e.time += dt;
            e.age += dt;
        }
    }
    bool mirroredView() const override { return mirrored; }
    std::vector<int32_t> restarts;
    std::vector<std::vector<float>> updates;
    bool mirrored = false;
};

TEST(CompParticle, FollowsTheOwnerAndMirrorsOnlyInTheDrawnPosition)
{
    RecordingEffects effects;
    kv::ParticleEffects::install(&effects);
    kv::GameObject o;
    kv::CompParticle particle(&o, true);
    particle.setSavedWord(kv::CompParticle::EFFECT, 7);
    const float offsetX = 1.0f;
    particle.setSavedWord(kv::CompParticle::OFFSET_X, kv::floatBits(offsetX));
    particle.resetData(nullptr);
    o.transform.position[0] = 3.0f;
    o.transform.position[1] = 2.0f;
    // A quarter turn about z takes the offset to +y.
    o.transform.rotation[2] = std::sin(0.7853982f);
    // The quaternion holds half the angle: 0.7853982 is 45 degrees, for a turn of 90.
    o.transform.rotation[3] = std::cos(0.7853982f);
    particle.tick(nullptr);
    ASSERT_EQ(effects.updates.size(), 1u);
    EXPECT_NEAR(effects.updates[0][1], 3.0f, 1e-6f);
    // The offset (1, 0) turns into (0, 1), so the owner at (3, 2) gives a drawn position of (3,
    // 3).
    EXPECT_NEAR(effects.updates[0][2], 3.0f, 1e-6f);
    EXPECT_FLOAT_EQ(effects.updates[0][4], 1.0f / 60.0f);
    // Mirrored drawing negates the drawn x each time, never the object's own.
    effects.mirrored = true;
    // Attached twice on purpose: if attaching flipped a stored position, the second call would
    // undo the first and x would come out as 3 instead of -3.
    particle.attachToMatch(nullptr);
    particle.attachToMatch(nullptr);
    particle.tick(nullptr);
    EXPECT_NEAR(effects.updates[1][1], -3.0f, 1e-6f);
    EXPECT_EQ(o.transform.position[0], 3.0f);
    // Disabled from outside, or an owner in goal-line bookkeeping: no update.
    particle.disable(false);
    particle.tick(nullptr);
    // enable(true) resumes the effect without a restart, while enable(false) starts it over and
    // reaches restart().
    particle.enable(true);
    EXPECT_TRUE(effects.restarts.empty());
    particle.enable(false);
    EXPECT_EQ(effects.restarts, std::vector<int32_t>{7});
    o.flags |= 0x400000u;
    particle.tick(nullptr);
    // Still the two updates from before: neither the tick while disabled nor the one with the
    // owner's flag set added a row.
    EXPECT_EQ(effects.updates.size(), 2u);
    // Applying any value restores the saved block, effect included.
    particle.setValue(1, 9.0f);
    // Changes only the live word, so reading 7 again below shows that applyValue() copied the
    // saved block back.
    particle.setLiveWord(kv::CompParticle::EFFECT, 9);
    particle.applyValue(3, 0);
    EXPECT_EQ(particle.liveWord(kv::CompParticle::EFFECT), 7u);
    kv::CompParticle copy(&o, false);
    EXPECT_EQ(battletest::roundTripRecord(particle, copy), 24u);
    kv::ParticleEffects::install(nullptr);
}

// The component keeps a state per emitter of its effect, zeroed at every
// start; the record stays the six words.
TEST(CompParticle, KeepsOneZeroedStatePerEmitterFromEachStart)
{
    RecordingEffects effects;
    kv::ParticleEffects::install(&effects);
    kv::GameObject o;
    kv::CompParticle particle(&o, true);
    EXPECT_TRUE(particle.emitters().empty());
    struct Case {
        uint32_t effect;
        size_t emitters;
    };
    // 0x7FFFFFFF is cut to the limit of 64 states, and 0x80000000 is negative as an int32_t and
    // gives none. The same component runs through all cases, so its list has to shrink and grow:
    // 3, 2, 64, 0.
    for (const Case c : {Case{7, 3}, Case{2, 2}, Case{0x7FFFFFFF, 64}, Case{0x80000000u, 0}}) {
        particle.setSavedWord(kv::CompParticle::EFFECT, c.effect);
        particle.resetData(nullptr);
        particle.enable(false);
        ASSERT_EQ(particle.emitters().size(), c.emitters) << c.effect;
        particle.tick(nullptr);
        particle.tick(nullptr);
        for (const kv::ParticleEmitterState& e : particle.emitters()) {
            // Two ticks of 1/60 second each, which shows that the states persist from one tick to
            // the next.
            EXPECT_FLOAT_EQ(e.age, 2.0f / 60.0f);
        }
        particle.enable(false);  // starts over from zero
        for (const kv::ParticleEmitterState& e : particle.emitters()) {
            EXPECT_EQ(e.time, 0.0f);
            EXPECT_EQ(e.age, 0.0f);
        }
    }
    kv::CompParticle copy(&o, false);
    EXPECT_EQ(battletest::roundTripRecord(particle, copy), 24u);
    kv::ParticleEffects::install(nullptr);
}

} // namespace
