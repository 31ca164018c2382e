// The side-by-side comparison's scenes of the wider set, played on our world
// with the vector units on and off: every body's bits must agree after every
// step. Also the comparison's own report of scenes that outgrow our world.

#include "../bench/compare/CompareScenes.h"
#include "../bench/compare/OursOps.h"

#include "physics/common/b2VectorUnits.h"
#include "support/physics/PhysicsDigest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

using CompareOursScenes = compare::Scenes<compare_ours::Ops>;

class CompareScenesVectorSwitch
{
public:
    explicit CompareScenesVectorSwitch(bool on) : m_was(b2VectorUnitsEnabled()) { b2SetVectorUnitsEnabled(on); }
    ~CompareScenesVectorSwitch() { b2SetVectorUnitsEnabled(m_was); }

private:
    bool m_was;
};

// One digest of every dynamic and kinematic body per step.
std::vector<uint64_t> playCompareScene(const CompareOursScenes::Scene& scene, int32_t steps, bool vectorUnits)
{
    CompareScenesVectorSwitch units(vectorUnits);
    b2World* world = compare_ours::Ops::create();
    scene.build(world);
    std::vector<uint64_t> digests;
    for (int32_t i = 0; i < steps; ++i)
    {
        if (scene.beforeStep)
            scene.beforeStep(world, i);
        compare_ours::Ops::step(world);
        physics_test::Digest d;
        d.addBodies(*world);
        d.add(world->GetContactCount());
        digests.push_back(d.value());
    }
    compare_ours::Ops::destroy(world);
    return digests;
}

const CompareOursScenes::Scene* findCompareScene(const char* name)
{
    int count = 0;
    const CompareOursScenes::Scene* scenes = CompareOursScenes::all(&count);
    for (int i = 0; i < count; ++i)
        if (std::strcmp(scenes[i].name, name) == 0)
            return &scenes[i];
    return nullptr;
}

TEST(CompareScenesVector, WiderSetMatchesScalarPathsEveryStep)
{
    if (!b2VectorUnitsAvailable())
        GTEST_SKIP() << "no vector units";
    // Steps enough for each scene's event: the rain's first rows landing,
    // the block meeting the wall, the bullets meeting walls and posts.
    const struct
    {
        const char* name;
        int32_t steps;
    } cases[] = {
        {"joint_grid30", 40},  {"pyramid100", 8},   {"pyramids20x10", 40}, {"rain_mixed800", 130},
        {"smash", 100},        {"spinner600", 60},  {"tumbler576", 60},    {"blast196", 90},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CompareOursScenes::Scene* scene = findCompareScene(c.name);
        ASSERT_NE(scene, nullptr);
        const std::vector<uint64_t> scalar = playCompareScene(*scene, c.steps, false);
        const std::vector<uint64_t> vector = playCompareScene(*scene, c.steps, true);
        ASSERT_EQ(vector.size(), scalar.size());
        for (size_t i = 0; i < scalar.size(); ++i)
            ASSERT_EQ(vector[i], scalar[i]) << "first difference after step " << i + 1;
    }
}

// A body flung past our per-step motion limit is counted (ours clamps it),
// one inside it is not; nothing here leaves the 16.16 range.
TEST(CompareScenesVector, LimitsCountBodiesAtTheMotionLimit)
{
    const struct
    {
        double speed;
        double spin;
        bool atLimit;
    } cases[] = {{10.0, 0.0, false}, {34.0, 0.0, false}, {60.0, 0.0, true}, {0.0, 50.0, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.speed);
        b2World* world = compare_ours::Ops::create();
        compare_ours::Ops::setGravity(world, 0.0, 0.0);
        b2Body* body = compare_ours::Ops::dynamicBodyAt(world, 0.0, 0.0);
        compare_ours::Ops::circleFixture(body, 0.25, 1.0, 0.4);
        compare_ours::Ops::setVelocity(body, c.speed, 0.0, c.spin);
        CompareOursScenes::Limits limits;
        for (int i = 0; i < 3; ++i)
        {
            compare_ours::Ops::step(world);
            limits.count(world);
        }
        EXPECT_EQ(limits.atLimit, c.atLimit ? 3 : 0);
        EXPECT_EQ(limits.pastRange, 0);
        compare_ours::Ops::destroy(world);
    }
}

}  // namespace
