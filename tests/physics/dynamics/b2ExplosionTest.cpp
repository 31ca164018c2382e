// The radial explosion query: which fixtures it reports, with what
// magnitude, direction and application point, and that it pushes harder
// when closer.

#include "support/physics/SceneTestUtil.h"

#include "physics/collision/shapes/b2ChainShape.h"
#include "physics/dynamics/b2Explosion.h"

#include <gtest/gtest.h>

#include <vector>

using namespace physics_test;

namespace
{

// Holds copies of what one callback received, so a test can check them after Explode has returned.
// The fixture stays a pointer into the world, so the world must outlive the checks.
struct Report
{
    b2Fixture* fixture;
    b2Fixed magnitude;
    b2Vec2 impulse;
    b2Vec2 point;
};

class Recorder : public b2Explosion::Listener
{
public:
    void ReportImpulse(b2Fixture* fixture, b2Fixed& magnitude, b2Vec2& impulse, b2Vec2& point) override
    {
        // Copies the arguments before anything is applied: they arrive as non-const references,
        // and the record has to show the values as Explode handed them over.
        reports.push_back({fixture, magnitude, impulse, point});
        if (apply)
            fixture->GetBody()->ApplyLinearImpulse(impulse, point, true);
    }
    std::vector<Report> reports;
    bool apply = false;
};

void explode(b2World* world, Recorder* recorder, const b2Vec2& c, double radius, double strength)
{
    b2Explosion explosion;
    explosion.Explode(world, c.x, c.y, fx(radius), fx(strength), recorder);
}

b2Fixed magnitudeFor(b2Fixed radius, b2Fixed distance, b2Fixed strength, int32_t n)
{
    const b2Fixed s = b2Sqrt(radius - distance);
    return (s * strength) / b2Fixed::fromInt(n);
}

}  // namespace

TEST(PhysicsExplosion, EdgeOfTheBlastGivesZeroButIsReported)
{
    auto world = std::make_unique<b2World>(b2Vec2());
    addCircle(world.get(), 3.0, 0.0, 0.5);
    Recorder rec;
    explode(world.get(), &rec, b2Vec2(), 3.0, 10.0);
    // The limit is inclusive: at distance 3.0 and radius 3.0 the root is of 0, so magnitude and
    // impulse vanish, but the point is still worked out as 3.0 − 0.5 = 2.5, on the near side of
    // the circle.
    ASSERT_EQ(rec.reports.size(), 1u);
    EXPECT_EQ(rec.reports[0].magnitude.raw(), 0);
    EXPECT_EQ(rec.reports[0].impulse, b2Vec2());
    EXPECT_EQ(rec.reports[0].point, vec(2.5, 0.0));

    // Just outside the radius: skipped, though its box is in the query.
    Recorder outside;
    explode(world.get(), &outside, vec(0.0, 0.0), 2.99, 10.0);
    EXPECT_TRUE(outside.reports.empty());
}

TEST(PhysicsExplosion, ShareIsSplitOverTheBodysFixtures)
{
    auto world = std::make_unique<b2World>(b2Vec2());
    b2BodyDef bd;
    bd.type = b2_dynamicBody;
    bd.position = vec(2.0, 0.0);
    b2Body* body = world->CreateBody(&bd);
    b2CircleShape small, large;
    small.m_radius = fx(0.25);
    small.m_p = vec(0.0, 0.5);
    large.m_radius = fx(0.5);
    large.m_p = vec(0.0, -0.5);
    body->CreateFixture(&small, fx(1.0));
    body->CreateFixture(&large, fx(1.0));

    Recorder rec;
    explode(world.get(), &rec, b2Vec2(), 4.0, 3.0);
    ASSERT_EQ(rec.reports.size(), 2u);

    // The larger circle pulls the centre of mass down: with masses of 1 to 4 its y is (0.5 − 4 ×
    // 0.5) / 5 = −0.3, so the distance is about 2.02 and not the 2.0 of the body's position.
    b2Vec2 dir = body->GetWorldCenter();
    const b2Fixed distance = dir.Normalize();
    const b2Fixed expected = magnitudeFor(fx(4.0), distance, fx(3.0), 2);
    for (const Report& r : rec.reports)
    {
        EXPECT_EQ(r.magnitude, expected);
        EXPECT_EQ(r.impulse, b2Vec2(expected * dir.x, expected * dir.y));
        // Both points are measured from the body's centre of mass, not from each circle's own
        // centre; stepping back by 0.25 and by 0.5 is what makes them differ.
        const b2Fixed radius = r.fixture->GetShape()->m_radius;
        EXPECT_EQ(r.point, body->GetWorldCenter() + b2Vec2(radius * (-dir.x), radius * (-dir.y)));
    }
    EXPECT_NE(rec.reports[0].point, rec.reports[1].point);
}

TEST(PhysicsExplosion, CentreOnTheBodyGivesMagnitudeWithoutDirection)
{
    auto world = std::make_unique<b2World>(b2Vec2());
    addCircle(world.get(), 1.0, 1.0, 0.5);
    Recorder rec;
    explode(world.get(), &rec, vec(1.0, 1.0), 4.0, 2.0);
    ASSERT_EQ(rec.reports.size(), 1u);
    // At distance 0 the magnitude peaks at 2.0 × 2.0 = 4.0, while the direction stays a zero
    // vector, which leaves no impulse and no offset from the centre.
    EXPECT_EQ(rec.reports[0].magnitude, b2Sqrt(fx(4.0)) * fx(2.0));
    EXPECT_EQ(rec.reports[0].impulse, b2Vec2());
    EXPECT_EQ(rec.reports[0].point, vec(1.0, 1.0));
}

TEST(PhysicsExplosion, WhoIsReported)
{
    auto world = std::make_unique<b2World>(b2Vec2());
    addCircle(world.get(), 1.0, 0.0, 0.5, b2_staticBody);
    addCircle(world.get(), -1.0, 0.0, 0.5, b2_kinematicBody);
    b2Body* sensor = addCircle(world.get(), 0.0, 1.0, 0.5);
    // The body's first fixture decides, whichever is reported.
    b2CircleShape extra;
    extra.m_radius = fx(0.2);
    sensor->CreateFixture(&extra, fx(1.0))->SetSensor(false);
    // Just the head of the list becomes a sensor, yet neither fixture of this body may turn up in
    // the reports.
    sensor->GetFixtureList()->SetSensor(true);

    // A dynamic body with an edge and a chain: no direction, no point.
    b2BodyDef bd;
    bd.type = b2_dynamicBody;
    bd.position = vec(0.0, -1.0);
    b2Body* lines = world->CreateBody(&bd);
    b2EdgeShape edge;
    edge.Set(vec(-0.5, 0.0), vec(0.5, 0.0));
    lines->CreateFixture(&edge, fx(1.0));
    b2ChainShape chain;
    const b2Vec2 pts[2] = {vec(-0.5, 0.2), vec(0.5, 0.2)};
    chain.CreateChain(pts, 2);
    lines->CreateFixture(&chain, fx(1.0));

    Recorder rec;
    explode(world.get(), &rec, b2Vec2(), 3.0, 1.0);
    ASSERT_EQ(rec.reports.size(), 2u);
    for (const Report& r : rec.reports)
    {
        EXPECT_EQ(r.fixture->GetBody(), lines);
        // The distance counts as 0 for these shapes although the body sits 1.0 away, so each
        // fixture gets sqrt(3.0) × 1.0 / 2, about 0.87.
        EXPECT_EQ(r.magnitude, magnitudeFor(fx(3.0), b2Fixed(), fx(1.0), 2));
        EXPECT_EQ(r.impulse, b2Vec2());
        EXPECT_EQ(r.point, b2Vec2());
    }
}

TEST(PhysicsExplosion, PolygonsPushAtTheirNearestVertexDistance)
{
    auto world = std::make_unique<b2World>(b2Vec2());
    b2Body* box = addBox(world.get(), 0.0, 3.0, 0.5, 0.5);
    // All vertices 16.0 or farther from the origin: r = 0.
    b2BodyDef bd;
    bd.type = b2_dynamicBody;
    bd.position = vec(0.0, -3.0);
    b2Body* far = world->CreateBody(&bd);
    b2PolygonShape big;
    // The centroid is near (0, 5) locally and so near (0, 2) in the world, which is within the
    // radius of 5.0 even though the vertices lie far outside it.
    const b2Vec2 verts[3] = {vec(16.0, 0.0), vec(0.0, 16.0), vec(-16.0, -1.0)};
    big.Set(verts, 3);
    far->CreateFixture(&big, fx(0.001));

    Recorder rec;
    b2Explosion explosion;
    b2AABB probe;
    explosion.Explode(world.get(), b2Fixed(), b2Fixed(), fx(5.0), fx(1.0), &rec);
    ASSERT_EQ(rec.reports.size(), 2u);
    for (const Report& r : rec.reports)
    {
        const b2Body* body = r.fixture->GetBody();
        b2Vec2 dir = body->GetWorldCenter();
        dir.Normalize();
        if (body == box)
        {
            const b2Fixed corner = vec(0.5, 0.5).Length();
            EXPECT_EQ(r.point, body->GetWorldCenter() + b2Vec2(corner * (-dir.x), corner * (-dir.y)));
        }
        else
        {
            EXPECT_EQ(r.point, body->GetWorldCenter());
        }
    }
    (void)probe;
}

TEST(PhysicsExplosion, PushesAwayAndHarderWhenCloser)
{
    auto world = std::make_unique<b2World>(b2Vec2());
    std::vector<b2Body*> balls;
    // Alternates between the two lines, so balls[i - 2] is the next closer ball on the same line.
    // The farthest one, at 4.8, is still inside the radius of 6.0.
    for (int i = 1; i <= 4; ++i)
    {
        balls.push_back(addCircle(world.get(), i * 1.0, 0.0, 0.25));   // to the right
        balls.push_back(addCircle(world.get(), 0.0, -i * 1.2, 0.25));  // below
    }
    Recorder rec;
    rec.apply = true;
    explode(world.get(), &rec, b2Vec2(), 6.0, 1.0);
    EXPECT_EQ(rec.reports.size(), balls.size());
    step(world.get(), 10);

    for (size_t i = 0; i < balls.size(); ++i)
    {
        const b2Vec2 v = balls[i]->GetLinearVelocity();
        const b2Vec2 p = balls[i]->GetPosition();
        // The blast was at the origin, so a ball's position doubles as its outward direction.
        EXPECT_GT(b2Dot(v, p).raw(), 0) << "ball " << i << " not pushed away";
        if (i >= 2)
        {
            // Same line, one step farther: slower.
            const b2Vec2 closer = balls[i - 2]->GetLinearVelocity();
            EXPECT_LT(v.LengthSquared(), closer.LengthSquared()) << "ball " << i;
        }
    }
}
