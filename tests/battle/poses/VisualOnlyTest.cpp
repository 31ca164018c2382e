/*
 * Plays one battle three times, twice with every tick drawn and once headless, and compares the
 * checksum lists. Each tick runs the simulation, records a checksum and then draws, so anything
 * drawing disturbs shows up from the next tick on. Counters for sounds and keyframed frames
 * confirm that the drawing really took place.
 */
#include "battle/components/types/BehaviourMatch.h"
#include "battle/components/types/CompLinearVelocity.h"
#include "battle/components/types/CompParticle.h"
#include "battle/components/types/CompSoftBody.h"
#include "battle/components/types/CompUnitAnimation.h"
#include "support/RecordingBattleSounds.h"
#include "foundation/util/VisualRandom.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using behaviourtest::BehaviourMatch;
using behaviourtest::LayeredResources;

// Poses, tails, soft bodies and particles draw from the visual random table
// and float state only: a battle drawn every tick under two table seeds,
// once headless, keeps the same checksum and unit bodies at every tick.
class VisualOnly : public BehaviourMatch {
protected:
    // Returns one checksum per tick. Everything but the two arguments is the same in each play, so
    // a difference between two results comes from the table seed or from drawing.
    std::vector<uint64_t> play(uint32_t visualSeed, bool headless)
    {
        kv::VisualRandom::fill(visualSeed);
        startBattle(3, headless);
        battletest::RecordingBattleSounds sounds;
        const float groundY = static_cast<float>(match.groundTop) / 65536.0f;
        std::vector<kv::GameObject*> drawn;
        // One unit for each pose kind from 0 to 17, at x from -8 to 9, with the sides alternating.
        // The hop intervals run from 30 to 47, so the units do not stay in step.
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
            auto* animation = addBehaviour<kv::CompUnitAnimation>(o, 27, 0x23E);
            animation->setSavedWord(kv::CompUnitAnimation::ANIMATION_KIND, static_cast<uint32_t>(i));
            animation->setSavedWord(kv::CompUnitAnimation::ACTION_SET, 3);
            finish(o);
            animation->pose().shakeStrength = 1.0f;
            drawn.push_back(o);
        }
        std::vector<uint64_t> checksums;
        int keyframedFrames = 0;
        for (int tick = 0; tick < 240; ++tick) {
            run(1);
            // Taken before the drawing below, so the frame drawn after the last tick has no
            // checksum behind it.
            Fnv1a<uint64_t> h;
            foldUnits(h);
            checksums.push_back(h.value());
            if (headless) {
                continue;
            }
            // A drawn frame: every pose (kinds 0 to 17, with their sounds and
            // keyframed actions, some stopped halfway), ring and effect, as
            // the visual side asks for them.
            for (kv::GameObject* unit : drawn) {
                // The pointers gathered at the start are used through all 240 ticks, so the setup
                // must not let a unit be removed on the way.
                auto* animation = static_cast<kv::CompUnitAnimation*>(unit->unitAnimation);
                // Actions start at ticks 0, 40, 80 and so on; units with an odd id are stopped 15
                // ticks later, and the others run on.
                if (tick % 40 == 0) {
                    animation->playAction(-1);
                } else if (tick % 40 == 15 && (unit->id & 1) != 0) {
                    animation->stopAction();
                }
                static_cast<kv::CompPhysical*>(unit->physical)->computeVisualTransform(&sounds);
                keyframedFrames += animation->runtime().actionClock > 0.0f ? 1 : 0;
                float ring[kv::CompSoftBody::RING_POINTS][3];
                // 35 is the type number the soft body was added under, and the cast is right only
                // while the two agree.
                static_cast<kv::CompSoftBody*>(unit->getComponent(35))->updateVisualTransform(ring);
            }
        }
        match.stop();
        // Guards against an empty comparison: a drawn play must have looped a sound and shown a
        // keyframed action, a headless one neither.
        EXPECT_EQ(sounds.loops == 0, headless);
        EXPECT_EQ(keyframedFrames == 0, headless);
        return checksums;
    }
};

TEST_F(VisualOnly, SeedsAndDrawingLeaveTheChecksumsAlone)
{
    const std::vector<uint64_t> drawn = play(1, false);
    EXPECT_EQ(play(2, false), drawn);
    EXPECT_EQ(play(3, true), drawn);
    ASSERT_EQ(drawn.size(), 240u);
    // A checksum that never changed would pass the comparisons above, so the first and last must
    // differ.
    EXPECT_NE(drawn.front(), drawn.back());
}

} // namespace
