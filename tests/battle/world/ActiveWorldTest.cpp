/*
 * Checks how ActiveWorld sorts a frame's objects into layer lists, flagged and marked lists and
 * the two rows of animated units. The fixture builds objects with or without a body, gives them a
 * visual component whose first two words are flags and layer, and calls beginFrame. The tests then
 * look for the objects in the lists, which are rebuilt each frame. ActiveWorld also serves as the
 * callback of a physics query, and the frame stamp it shares with its objects ties the two paths
 * together.
 */
#include "battle/components/types/CompUnitAnimation.h"
#include "battle/world/ActiveWorld.h"
#include "physics/collision/b2Collision.h"
#include "physics/dynamics/b2World.h"
#include "support/BattleWorldFixture.h"
#include "support/RecordingBattleSounds.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using kv::ActiveWorld;
using kv::GameObject;

// Each test gets a new fixture, so the lists and the frame stamp start afresh after init.
class Gather : public ::testing::Test {
protected:
    Gather() { scene.world.activeWorld().init(); }

    // Word 0 holds the flags and word 1 the layer. Both are written before the component joins the
    // object.
    kv::Component* addVisual(GameObject* o, uint32_t flags, int32_t layer)
    {
        kv::Component* v = kv::createComponent(scene.world.registry(), o, 2, 0, true);
        v->setSavedWord(0, flags);
        v->setSavedWord(1, static_cast<uint32_t>(layer));
        o->addComponent(v);
        return v;
    }
    // An object without a body cannot be found through the physics world, so it reaches the lists
    // by way of the object list that frame passes in.
    GameObject* bodiless(uint32_t flags, int32_t layer, bool withVisual = true)
    {
        GameObject* o = scene.world.createObject(scene.world.objects(), 0, kv::ObjectTransform(), false, 0);
        if (withVisual) {
            addVisual(o, flags, layer);
        }
        return o;
    }
    GameObject* withBody(uint32_t flags, int32_t layer, int resource = battletest::BattleWorld::BOX)
    {
        GameObject* o = scene.addBody(resource, 0, 0, 2);
        addVisual(o, flags, layer);
        return o;
    }
    void frame() { active().beginFrame(nullptr, 1.0f, scene.world.objects()); }
    ActiveWorld& active() { return scene.world.activeWorld(); }
    // The layer lists that hold the object.
    std::vector<int> layersOf(const GameObject* o)
    {
        // Returns all matches rather than the first, so comparing with a one-element vector also
        // proves that the object is in no second layer.
        std::vector<int> found;
        for (int l = 0; l < ActiveWorld::LAYERS; ++l) {
            const auto& list = active().layer(l);
            if (std::find(list.begin(), list.end(), o) != list.end()) {
                found.push_back(l);
            }
        }
        return found;
    }
    static bool holds(const ActiveWorld::ObjectList& list, const GameObject* o)
    {
        return std::find(list.begin(), list.end(), o) != list.end();
    }

    battletest::BattleWorld scene;
};

TEST_F(Gather, LayersFlagsAndTheBodilessTick)
{
    GameObject* drawn = withBody(0x1 | 0x2, 4);
    GameObject* inactive = withBody(0x0, 7);
    GameObject* hidden = withBody(0x1 | 0x2, 5);
    // This bit keeps the object out of the flagged list although its visual has 0x2 set; its layer
    // is not affected.
    hidden->flags |= 1u << 22;
    // Flag 0x1 is missing here, yet the object is gathered, while the one with a body and no 0x1
    // is left out. Bit 0x8 also puts it on the marked list.
    GameObject* picture = bodiless(0x2 | 0x8, 7);
    GameObject* bare = bodiless(0, 0, false);
    GameObject* gone = bodiless(0x1, 3);
    gone->flags |= GameObject::FLAG_REMOVING;
    GameObject* badLayer = bodiless(0x1, 40);
    frame();
    EXPECT_EQ(layersOf(drawn), std::vector<int>{4});
    EXPECT_TRUE(holds(active().flaggedList(), drawn));
    EXPECT_NE(drawn->flags & GameObject::FLAG_GATHERED, 0u);
    EXPECT_TRUE(layersOf(inactive).empty());
    EXPECT_EQ(layersOf(hidden), std::vector<int>{5});
    EXPECT_FALSE(holds(active().flaggedList(), hidden));
    EXPECT_EQ(layersOf(picture), std::vector<int>{7});
    EXPECT_TRUE(holds(active().flaggedList(), picture));
    EXPECT_TRUE(holds(active().markedList(), picture));
    EXPECT_EQ(picture->age, 1);
    // Without a visual the object does not even age.
    EXPECT_EQ(bare->age, 0);
    EXPECT_TRUE(layersOf(bare).empty());
    EXPECT_TRUE(layersOf(gone).empty());
    EXPECT_TRUE(layersOf(badLayer).empty());
    // Layer 40 puts the object in no list, but its age still advances: ageing does not depend on
    // being filed.
    EXPECT_EQ(badLayer->age, 1);
    // The next frame starts from empty lists.
    frame();
    EXPECT_EQ(active().layer(4).size(), 1u);
    EXPECT_EQ(picture->age, 2);
}

TEST_F(Gather, AnimatedUnitsGoToTheirRowInsteadOfALayer)
{
    struct Case {
        uint32_t state;
        int row;
    };
    // Bit 18 or bit 22 selects row 1, but bit 9 together with bit 18 sends the unit back to row 0.
    for (const Case& c : {Case{0, 0}, Case{1u << 18, 1}, Case{1u << 22, 1}, Case{(1u << 18) | (1u << 9), 0}}) {
        GameObject* unit = withBody(0x1, 2);
        kv::Component* animation = kv::createComponent(scene.world.registry(), unit, 27, 0, true);
        animation->setLiveWord(0, 1);
        unit->addComponent(animation);
        // Bit 9 is cleared first so that a value left by object creation cannot decide the row;
        // the case then sets it where wanted.
        unit->flags = (unit->flags & ~(1u << 9)) | c.state;
        frame();
        EXPECT_TRUE(layersOf(unit).empty()) << c.state;
        EXPECT_TRUE(holds(active().animatedUnits(c.row), unit)) << c.state;
        EXPECT_FALSE(holds(active().animatedUnits(1 - c.row), unit)) << c.state;
        // The scene is shared by all four cases, and an object marked as removing is not gathered,
        // so each later round starts without the earlier units.
        unit->flags |= GameObject::FLAG_REMOVING;
    }
}

// A gathered animated unit is drawn through its pose (kind 6: a sway about
// the vertical, its loop sound on every frame through the world's sounds).
TEST_F(Gather, AnimatedUnitsAreDrawnThroughTheirPoseWithTheWorldsSounds)
{
    battletest::RecordingBattleSounds sounds;
    scene.world.setSounds(&sounds);
    GameObject* unit = withBody(0x1, 2);
    auto* animation = static_cast<kv::CompUnitAnimation*>(kv::createComponent(scene.world.registry(), unit, 27, 0, true));
    // The kind is set before the component is added, so the object never holds it with another
    // kind.
    animation->setSavedWord(kv::CompUnitAnimation::ANIMATION_KIND, 6);
    unit->addComponent(animation);
    scene.world.advanceFrame();
    scene.world.advanceFrame();
    // Two frames give two calls, so the loop sound is asked for in each frame and not just at the
    // start.
    EXPECT_EQ(sounds.loops, 2);
    // Qy(phi) x Qz(0): a turn about the vertical alone.
    EXPECT_NE(unit->transform.rotation[1], 0.0f);
    EXPECT_EQ(unit->transform.rotation[2], 0.0f);
    // The recorder is local to the test while the scene belongs to the fixture and outlives it, so
    // the pointer has to be taken back here.
    scene.world.setSounds(nullptr);
}

TEST_F(Gather, FrameStampSkipsZeroAndFullListsGrow)
{
    for (int i = 0; i < 600; ++i) {
        bodiless(0x1, 0);
    }
    // Counting up from -1 would give 0, which is passed over, so the next stamp is 1.
    active().setFrameStamp(-1);
    frame();
    EXPECT_EQ(active().frameStamp(), 1);
    EXPECT_EQ(active().layer(0).size(), 600u);
    GameObject* first = scene.world.objects()[0];
    active().removeObject(first);
    EXPECT_EQ(active().layer(0).size(), 599u);
    EXPECT_FALSE(holds(active().layer(0), first));
    // Removing an object that is no longer listed is harmless: the size stays at 599.
    active().removeObject(first);
    EXPECT_EQ(active().layer(0).size(), 599u);
}

TEST_F(Gather, QueryFilesAnObjectWithTwoOverlappingFixturesOnce)
{
    // One outline lies inside the other, so a query box around the object meets both fixtures.
    const int32_t twin = scene.resources.add("twin", {battletest::boxOutline(0.5f), battletest::boxOutline(0.4f)});
    GameObject* o = withBody(0x1, 6, twin);
    frame();
    ASSERT_EQ(active().layer(6).size(), 1u);
    // An empty object list starts a new frame, and the query is then run by hand with ActiveWorld
    // as its callback.
    active().beginFrame(nullptr, 1.0f, {});
    b2AABB box;
    box.lowerBound = b2Vec2(b2Fixed::fromInt(-2), b2Fixed::fromInt(-2));
    box.upperBound = b2Vec2(b2Fixed::fromInt(2), b2Fixed::fromInt(2));
    scene.world.physics().world()->QueryAABB(&active(), box);
    EXPECT_EQ(active().layer(6).size(), 1u);
    // The object now carries the stamp of the current frame, and the second fixture's report did
    // not add it again.
    EXPECT_EQ(o->frameStamp, active().frameStamp());
}

} // namespace
