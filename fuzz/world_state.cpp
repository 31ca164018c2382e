// Whole-world state records from the fuzzer. A record is either refused,
// leaving the world empty, or accepted; an accepted world must survive a
// few steps, queries, activity changes and destruction.
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2Explosion.h"
#include "physics/dynamics/b2Fixture.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2World.h"
#include "physics/state/b2WorldState.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

class Sink : public b2Explosion::Listener
{
public:
    void ReportImpulse(b2Fixture* fixture, b2Fixed&, b2Vec2& impulse, b2Vec2& point) override
    {
        fixture->GetBody()->ApplyLinearImpulse(impulse, point, true);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    b2World world(b2Vec2(b2Fixed(), b2Fixed::fromInt(-10)));
    b2WorldState state;
    b2StateStream stream(data, static_cast<int64_t>(size));
    const b2WorldState::Result result = state.Read(&stream, &world);

    if (result != b2WorldState::e_ok)
    {
        if (world.GetBodyCount() != 0 || world.GetStaticBodyCount() != 0 || world.GetJointCount() != 0 ||
            world.GetContactCount() != 0 || world.GetProxyCount() != 0)
            std::abort();
        return 0;
    }

    const b2Fixed dt = b2Fixed::fromRaw(1092);
    for (int i = 0; i < 3; ++i)
        world.Step(dt, 8, 1, 1);

    Sink sink;
    b2Explosion explosion;
    explosion.Explode(&world, b2Fixed(), b2Fixed(), b2Fixed::fromInt(5), b2Fixed::fromInt(1), &sink);

    for (b2Body* body : state.m_bodies)
        body->SetActive(!body->IsActive());
    world.Step(dt, 8, 1, 1);
    for (b2Body* body : state.m_bodies)
        body->SetActive(true);
    world.Step(dt, 8, 1, 1);

    // Half the bodies go, the rest dies with the world.
    for (size_t i = 0; i < state.m_bodies.size(); i += 2)
        world.DestroyBody(state.m_bodies[i]);
    world.Step(dt, 8, 1, 1);
    return 0;
}
