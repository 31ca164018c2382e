// Physical sense of whole scenes: things come to rest, stacks stand, piles
// stay in their box, chains hold together, explosions push outwards.
// Tolerances come from the geometry (polygon skin 0.01, linear slop 0.005).

#include "support/physics/SceneTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace physics_test;

namespace
{

// Angle folded into (-pi/4, pi/4]: a box at rest lies on one of its sides.
double sideAngle(b2Fixed angle)
{
    const double a = toDouble(angle);
    const double quarter = 1.5707963267948966;
    return a - quarter * std::round(a / quarter);
}

}  // namespace

TEST(PhysicsWorldScene, DroppedBoxComesToRestAndSleeps)
{
    auto world = makeWorld();
    addGround(world.get());
    b2Body* box = addBox(world.get(), 0.0, 4.0, 0.5, 0.5, 0.3);

    int32_t steps = 0;
    while (box->IsAwake() && steps < 600)
    {
        step(world.get());
        ++steps;
    }
    EXPECT_LT(steps, 300) << "still awake after five seconds";
    EXPECT_FALSE(box->IsAwake());
    // Resting on a side: centre half a side plus the skin above the ground.
    EXPECT_NEAR(toDouble(box->GetPosition().y), 0.51, 0.01);
    EXPECT_NEAR(sideAngle(box->GetAngle()), 0.0, 0.01);
    EXPECT_EQ(box->GetLinearVelocity(), b2Vec2());

    // And it stays there.
    const b2Vec2 p = box->GetPosition();
    step(world.get(), 60);
    EXPECT_EQ(box->GetPosition(), p);
}

TEST(PhysicsWorldScene, PyramidOfTenRowsStandsForTenSeconds)
{
    auto world = makeWorld();
    buildPyramid(world.get(), 10);
    struct Start
    {
        b2Body* body;
        b2Vec2 position;
    };
    std::vector<Start> starts;
    for (b2Body* b = world->GetBodyList(); b; b = b->GetNext())
        starts.push_back({b, b->GetPosition()});
    ASSERT_EQ(starts.size(), 55u);

    step(world.get(), 600);

    double top = 0.0;
    for (const Start& s : starts)
    {
        const b2Vec2 p = s.body->GetPosition();
        // Standing: no box slid by more than a tenth of its width.
        EXPECT_NEAR(toDouble(p.x), toDouble(s.position.x), 0.1);
        // Each row settles onto the skins below it: at most 0.02 per row.
        EXPECT_NEAR(toDouble(p.y), toDouble(s.position.y), 0.25);
        EXPECT_NEAR(toDouble(s.body->GetAngle()), 0.0, 0.02);
        top = std::max(top, toDouble(p.y));
    }
    EXPECT_GT(top, 9.4);
}

TEST(PhysicsWorldScene, RainStaysInItsBox)
{
    auto world = makeWorld();
    buildRain(world.get(), 120);
    step(world.get(), 300);

    double highest = 0.0;
    for (const b2Body* b = world->GetBodyList(); b; b = b->GetNext())
    {
        const b2Vec2 p = b->GetPosition();
        EXPECT_GT(toDouble(p.x), -5.0 + 0.2);
        EXPECT_LT(toDouble(p.x), 5.0 - 0.2);
        EXPECT_GT(toDouble(p.y), 0.2);
        highest = std::max(highest, toDouble(p.y));
    }
    // 120 circles of 0.5 in a box 10 wide: about eight layers.
    EXPECT_LT(highest, 6.0);
}

TEST(PhysicsWorldScene, ChainHangsAndHoldsTogether)
{
    auto world = makeWorld();
    buildChain(world.get(), 40);
    step(world.get(), 300);

    // Consecutive links still share their joint point.
    std::vector<const b2Body*> links;
    for (const b2Body* b = world->GetBodyList(); b; b = b->GetNext())
        links.insert(links.begin(), b);  // oldest first
    ASSERT_EQ(links.size(), 40u);
    for (size_t i = 1; i < links.size(); ++i)
    {
        const b2Vec2 end = links[i - 1]->GetWorldPoint(vec(0.5, 0.0));
        const b2Vec2 start = links[i]->GetWorldPoint(vec(-0.5, 0.0));
        EXPECT_LT(toDouble(b2Distance(end, start)), 0.05) << "link " << i;
    }
    const b2Vec2 first = links.front()->GetWorldPoint(vec(-0.5, 0.0));
    EXPECT_LT(toDouble(b2Distance(first, vec(0.0, 30.0))), 0.05);
    // It fell: the free end is well below the anchor.
    EXPECT_LT(toDouble(links.back()->GetPosition().y), 15.0);
}

TEST(PhysicsWorldScene, ExplosionScattersHarderNearTheCentre)
{
    auto world = makeWorld();
    buildScatter(world.get());
    step(world.get(), 10);

    const b2Vec2 centre = vec(0.0, 2.0);
    EXPECT_GT(explodeScatter(world.get()), 50);

    // Right after the blast: outward, and faster the closer (by rings).
    double nearSpeed = 0.0, farSpeed = 0.0;
    int nearCount = 0, farCount = 0;
    for (const b2Body* b = world->GetBodyList(); b; b = b->GetNext())
    {
        const b2Vec2 d = b->GetWorldCenter() - centre;
        const double distance = toDouble(d.Length());
        const b2Vec2 v = b->GetLinearVelocity();
        const double speed = std::sqrt(toDouble(v.x) * toDouble(v.x) + toDouble(v.y) * toDouble(v.y));
        if (distance > 0.5 && distance < 8.0)
        {
            EXPECT_GT(toDouble(b2Dot(v, d)), 0.0) << "body at " << distance;
        }
        if (distance < 3.0)
        {
            nearSpeed += speed;
            ++nearCount;
        }
        else if (distance > 5.0 && distance < 8.0)
        {
            farSpeed += speed;
            ++farCount;
        }
    }
    ASSERT_GT(nearCount, 0);
    ASSERT_GT(farCount, 0);
    EXPECT_GT(nearSpeed / nearCount, 1.5 * (farSpeed / farCount));

    // Two seconds later the grid has spread out.
    step(world.get(), 120);
    double spread = 0.0;
    for (const b2Body* b = world->GetBodyList(); b; b = b->GetNext())
        spread += std::fabs(toDouble(b->GetPosition().x));
    EXPECT_GT(spread / 100.0, 4.0);
}
