#include "battle/components/types/BehaviourMatch.h"
#include "battle/components/types/CompLinearVelocity.h"
#include "battle/components/types/CompParticle.h"
#include "battle/components/types/CompSoftBody.h"
#include "battle/components/types/CompUnitAnimation.h"
#include "battle/poses/UnitPose.h"
#include "foundation/util/VisualRandom.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using behaviourtest::BehaviourMatch;
using behaviourtest::LayeredResources;

// Poses, tails, soft bodies and particles draw from the visual random table
// and float state only: a battle drawn every tick under two table seeds,
// once headless, keeps the same checksum and unit bodies at every tick.
class VisualOnly : public BehaviourMatch {
protected:
    std::vector<uint64_t> play(uint32_t visualSeed, bool headless)
    {
        kv::VisualRandom::fill(visualSeed);
        startBattle(3, headless);
        const float groundY = static_cast<float>(match.groundTop) / 65536.0f;
        std::map<kv::GameObject*, std::pair<kv::UnitPose, int>> poses;
        for (int i = 0; i < 18; ++i) {
            const int8_t side = static_cast<int8_t>(i & 1);
            kv::GameObject* o = addUnit(LayeredResources::CIRCLE, -8.0f + static_cast<float>(i), groundY + 1.0f, side);
            addBehaviour<kv::CompLinearVelocity>(o, 20, 0x1,
                                                 {{kv::CompLinearVelocity::STRENGTH, 1.0f},
                                                  {kv::CompLinearVelocity::INTERVAL, 30.0f + static_cast<float>(i)},
                                                  {kv::CompLinearVelocity::HOP_X, 1.5f},
                                                  {kv::CompLinearVelocity::HOP_Y, 4.0f}});
            addBehaviour<kv::CompSoftBody>(o, 35, 1);
            addBehaviour<kv::CompParticle>(o, 10, 1);
            addBehaviour<kv::CompUnitAnimation>(o, 27, 0x3E);
            finish(o);
            poses[o].second = i;
        }
        std::vector<uint64_t> checksums;
        for (int tick = 0; tick < 240; ++tick) {
            run(1);
            Fnv1a<uint64_t> h;
            foldUnits(h);
            checksums.push_back(h.value());
            if (headless) {
                continue;
            }
            // A drawn frame: every pose, ring and effect, as the visual side asks for them.
            for (auto& [unit, entry] : poses) {
                float position[3] = {unit->transform.position[0], unit->transform.position[1], 0.0f};
                kv::PoseCall call;
                auto* animation = static_cast<kv::CompUnitAnimation*>(unit->getComponent(27));
                call.saved = static_cast<const uint32_t*>(animation->getSavedData());
                call.liveFlags = animation->liveWord(0);
                call.pose = &entry.first;
                call.owner = unit;
                call.body = bodyOf(unit);
                call.position = position;
                call.facingLeft = unit->side == 1;
                entry.first.shakeStrength = 1.0f;
                float q[4];
                kv::computeUnitPose(entry.second, call, q);
                float ring[kv::CompSoftBody::RING_POINTS][3];
                static_cast<kv::CompSoftBody*>(unit->getComponent(35))->updateVisualTransform(ring);
            }
        }
        match.stop();
        return checksums;
    }
};

TEST_F(VisualOnly, SeedsAndDrawingLeaveTheChecksumsAlone)
{
    const std::vector<uint64_t> drawn = play(1, false);
    EXPECT_EQ(play(2, false), drawn);
    EXPECT_EQ(play(3, true), drawn);
    ASSERT_EQ(drawn.size(), 240u);
    EXPECT_NE(drawn.front(), drawn.back());
}

} // namespace
