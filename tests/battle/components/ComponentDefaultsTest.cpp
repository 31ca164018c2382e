// Constructor values of every component type (as files and prototypes get
// them, and as a snapshot restore starts), and what resetData and
// copySavedData add beyond the plain block copy.
#include "battle/components/ComponentFactory.h"
#include "battle/components/LinkRecord.h"
#include "battle/components/ObjectRegistry.h"
#include "battle/components/types/CompActivatorCollision.h"
#include "battle/components/types/CompBalancer.h"
#include "battle/components/types/CompJointDistance.h"
#include "battle/components/types/CompJumper.h"
#include "battle/components/types/CompLeader.h"
#include "battle/components/types/CompScaler.h"
#include "battle/components/types/CompSticky.h"
#include "battle/components/types/CompUnitAnimation.h"
#include "battle/components/types/CompUnitEmitter.h"
#include "battle/objects/GameObject.h"
#include "foundation/resources/ShapeOutline.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using kv::Component;

// Returns the bit pattern of a float; memcpy is a well-defined way to get it. Comparing words
// instead of floats makes the checks exact, so a 0 in the table below means +0.0 and would not
// match -0.0.
uint32_t bitsOf(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// Keeps one registry and one owner for a test and destroys the components made with them. The
// destructor body runs before the members go, so registry and owner still exist while the
// components are destroyed. make alone records nothing: a component that is not passed to keep is
// not destroyed here.
struct Made {
    kv::ObjectRegistry registry;
    kv::GameObject owner;
    Component* make(int type, bool withDefaults) { return kv::createComponent(registry, &owner, type, 0, withDefaults); }
    ~Made()
    {
        for (Component* c : made) {
            kv::destroyComponent(registry, nullptr, c);
        }
    }
    // Returns its argument, so a make call can be wrapped in place.
    Component* keep(Component* c)
    {
        made.push_back(c);
        return c;
    }
    std::vector<Component*> made;
};

// Builds each listed type twice, once as from a file and once as for a restore, and compares raw
// words. In the table only word 0, the flags, may differ between the two. Type 20 does not fit
// that pattern and is checked after the loop.
TEST(ComponentDefaults, EveryTypeStartsWithItsValues)
{
    struct Case {
        int type;
        uint32_t flagsFromFile;  // saved word 0 with the factory's from-file argument
        uint32_t flagsRestored;  // saved word 0 without it
        std::vector<uint32_t> words;  // saved words 1.. (the same either way)
    };
    const uint32_t pi = bitsOf(3.14159265f);
    // Row 7, for example, reads: flags 9 from a file and 0 on a restore, then word 1 is 0 either
    // way. Only the words that a row lists are compared, so a new saved word needs a new entry to
    // be covered.
    const Case cases[] = {
        {1, 1, 0, {bitsOf(0.0f), 0}},
        {2, 5, 0, {0, 0, 2, bitsOf(3.0f)}},
        {3, 0, 0, {0, 0, 0, 0, 0, 0, 0}},
        {4, 0, 0, {0, 0, 0, 0}},
        {5, 0, 0, {0, 0, 0, 0}},
        {6, 0, 0, {bitsOf(-1.0f), bitsOf(1.0f), 0, 0}},
        {7, 9, 0, {0}},
        {8, 1, 1, {0}},
        {9, 1, 0, {bitsOf(10.0f), bitsOf(6.0f), bitsOf(12.0f), 0, 0, 0, 0}},
        {10, 1, 0, {0, bitsOf(1.0f), 0, 0, 0}},
        {11, 1, 1, {0}},
        {12, 1, 0, {0, bitsOf(1.0f), bitsOf(1.0f), bitsOf(1.0f), bitsOf(1.0f), bitsOf(0.5f)}},
        {13, 1, 0, {0, bitsOf(5.0f), bitsOf(2.0f), 0, 0, bitsOf(2.0f)}},
        {14, 1, 0, {0, 0, bitsOf(1.0f), 0, pi, bitsOf(0.5f), bitsOf(1.57079633f), bitsOf(1.0f), bitsOf(10.0f), 0, 0, 0,
                    bitsOf(20.0f), bitsOf(-1.0f)}},
        {15, 1, 0, {bitsOf(10.0f), bitsOf(120.0f), 0, 0}},
        {16, 1, 0, {bitsOf(10.0f), bitsOf(0.5f)}},
        {17, 1, 0, {bitsOf(2.0f), bitsOf(50.0f), bitsOf(0.15f), bitsOf(100.0f)}},
        {18, 1, 0, {0}},
        {19, 1, 0, {bitsOf(120.0f), bitsOf(1.5f), bitsOf(2.3f), bitsOf(0.04f), bitsOf(0.04f), bitsOf(0.02f), 0}},
        {21, 1, 0, {bitsOf(5.0f), 0}},
        {22, 0, 0, {0, bitsOf(6.0f)}},
        {23, 1, 1, {0, bitsOf(1.0f), 0, bitsOf(3.0f)}},
        {24, 1, 0, {bitsOf(6.0f), bitsOf(10.0f), 0, 0, bitsOf(-1.0f)}},
        {25, 1, 0, {bitsOf(10.0f), bitsOf(40.0f), bitsOf(60.0f), 0}},
        {26, 1, 1, {bitsOf(3.0f), bitsOf(8.0f), bitsOf(20.0f)}},
        {27, 1, 0, {0, 0, bitsOf(-0.25f), bitsOf(0.05f), bitsOf(0.5f), 0, bitsOf(-0.45f), bitsOf(0.3f), bitsOf(0.2f), 0,
                    bitsOf(0.46f), bitsOf(-0.04f), bitsOf(0.18f), 0, 0, 0}},
        {28, 1, 1, {bitsOf(5.0f), bitsOf(10.0f)}},
        {29, 1, 1, {bitsOf(1.0f), bitsOf(1.0f), 0}},
        {30, 1, 0, {bitsOf(4.0f)}},
        {31, 1, 1, {bitsOf(4.0f)}},
        {32, 1, 1, {0, bitsOf(2.0f), bitsOf(0.01f), 0, 0, 0, 0, 0, 0}},
        {33, 1, 0, {0, 0, bitsOf(2.5f), bitsOf(4.0f), bitsOf(10.0f)}},
        {34, 1, 1, {0, bitsOf(2.0f), bitsOf(0.01f), bitsOf(20.0f), bitsOf(1.0f), 0, 0, 0, 0}},
        {35, 1, 1, {bitsOf(1.0f), bitsOf(0.3f), bitsOf(0.3f), bitsOf(0.1f), bitsOf(0.8f), bitsOf(10.0f), bitsOf(0.9f)}},
        {36, 1, 1, {0, 0, 0, 0, 0, 0, 0, 0}},
        {37, 1, 0, {0, bitsOf(1.0f), bitsOf(1.5f), 0}},
    };
    Made m;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        for (bool fromFile : {true, false}) {
            const Component* x = m.keep(m.make(c.type, fromFile));
            EXPECT_EQ(x->savedWord(0), fromFile ? c.flagsFromFile : c.flagsRestored) << fromFile;
            // i counts the entries of the row and i + 1 the words, since word 0 was checked above.
            for (size_t i = 0; i < c.words.size(); ++i) {
                EXPECT_EQ(x->savedWord(static_cast<int>(i + 1)), c.words[i]) << "word " << i + 1;
                // The live block starts as the saved one.
                EXPECT_EQ(x->liveWord(static_cast<int>(i + 1)), c.words[i]) << "live word " << i + 1;
            }
        }
    }
    // Hopping: a level object also hurts itself 1.0 per hop.
    EXPECT_EQ(m.keep(m.make(20, true))->savedWord(3), bitsOf(1.0f));
    // Without the from-file argument word 3 stays 0, which is why type 20 cannot have a row in the
    // table: one word list there serves both ways.
    EXPECT_EQ(m.keep(m.make(20, false))->savedWord(3), 0u);
    EXPECT_EQ(m.keep(m.make(20, false))->savedWord(6), bitsOf(-0.5f));
}

// Each block gives the component a stale live value to replace, or a saved or owner value to read,
// then resets it and looks at the result. The world passed is null throughout, so these resets
// have to work without one.
TEST(ComponentDefaults, ResetFillsTheLiveOnlyWordsAndRuntime)
{
    Made m;
    // Set before any reset, because the explosive, hopping and scaler components take their
    // starting numbers from the owner at that moment.
    m.owner.health = 4096 * 300;
    m.owner.initialTransform.scale[0] = 1.5f;

    // Critical damage: counter = threshold as ticks + 60, no hit.
    Component* wear = m.keep(m.make(18, true));
    // 2.99999 truncates to 2 ticks, and 2 + 60 = 62. Rounding to nearest would give 63.
    wear->setSavedWord(1, bitsOf(2.99999f));
    // Plants a hit in the live block, which the reset must clear.
    wear->setLiveWord(4, 1);
    wear->resetData(nullptr);
    EXPECT_EQ(wear->liveWord(2), 62u);
    EXPECT_EQ(wear->liveWord(4), 0u);

    // Explosive and hopping remember the health at reset; hopping starts without ground.
    Component* bomb = m.keep(m.make(9, true));
    bomb->resetData(nullptr);
    // Health is remembered in its raw form, 300 * 4096 = 1228800, without conversion to a display
    // value.
    EXPECT_EQ(bomb->liveWord(8), 4096u * 300u);
    Component* hop = m.keep(m.make(20, true));
    hop->resetData(nullptr);
    EXPECT_EQ(hop->liveWord(7), 1u);
    EXPECT_EQ(hop->liveWord(8), 4096u * 300u);

    // Scaler: sizes from the owner's x scale, tick count 60.
    auto* scaler = static_cast<kv::CompScaler*>(m.keep(m.make(19, true)));
    scaler->resetData(nullptr);
    // 1.5 * 65536 = 98304, so current and start size agree and the scaler begins without a jump.
    // The target of 65536 is 1.0.
    EXPECT_EQ(scaler->state().currentSize, 98304);
    EXPECT_EQ(scaler->state().startSize, 98304);
    EXPECT_EQ(scaler->state().targetSize, 65536);
    EXPECT_EQ(scaler->state().tickCount, 60);

    // Balancer: the target angle in 16.16, truncated.
    auto* balancer = static_cast<kv::CompBalancer*>(m.keep(m.make(25, true)));
    balancer->setSavedWord(4, bitsOf(-0.5f));
    balancer->resetData(nullptr);
    // -0.5 * 65536 = -32768.
    EXPECT_EQ(balancer->targetAngle(), -32768);

    // Hover's ramp restarts.
    Component* hover = m.keep(m.make(17, true));
    // A ramp value left from earlier use, so that the 0 below shows the reset at work and not just
    // the constructor.
    hover->setLiveWord(5, 1234);
    hover->resetData(nullptr);
    EXPECT_EQ(hover->liveWord(5), 0u);

    // Unit animation: bounce pair by flag, the higher one first.
    auto* anim = static_cast<kv::CompUnitAnimation*>(m.keep(m.make(27, true)));
    EXPECT_FLOAT_EQ(anim->pose().gaitScale, 1.0f);
    // 0x810 sets bits 0x800 and 0x10 together and gives the 0.75 scale. With 0x10 alone the scale
    // is 0.5, so 0x800 wins when both are present.
    anim->setSavedWord(0, 0x810u);
    anim->resetData(nullptr);
    EXPECT_FLOAT_EQ(anim->pose().gaitScale, 0.75f);
    EXPECT_FLOAT_EQ(anim->pose().bounceLimit, 0.2f);
    anim->setSavedWord(0, 0x10u);
    anim->resetData(nullptr);
    EXPECT_FLOAT_EQ(anim->pose().gaitScale, 0.5f);
    EXPECT_EQ(anim->runtime().keyframe, -1);

    // Emitter: target dropped, aim back to pi.
    auto* emitter = static_cast<kv::CompUnitEmitter*>(m.keep(m.make(14, true)));
    kv::GameObject unit;
    emitter->onUnitRemoved(&unit);
    emitter->resetData(nullptr);
    EXPECT_EQ(emitter->target(), nullptr);
    EXPECT_FLOAT_EQ(emitter->aimAngle(), 3.14159265f);

    // Sticky: the latches go with a reset.
    auto* sticky = static_cast<kv::CompSticky*>(m.keep(m.make(15, true)));
    // The latch points at unit, a local declared after m and therefore destroyed before the
    // components are. Once the reset has emptied the list, no latch refers to it any more.
    sticky->latches().push_back({nullptr, &unit, 5});
    sticky->resetData(nullptr);
    EXPECT_TRUE(sticky->latches().empty());

    // Jumper: 60 ticks of cooldown after a reset.
    auto* jumper = static_cast<kv::CompJumper*>(m.keep(m.make(26, true)));
    jumper->resetData(nullptr);
    EXPECT_EQ(jumper->cooldown(), 60);
}

TEST(ComponentDefaults, ActivatorSelectsLinkedContactsFromItsThirdLink)
{
    Made m;
    auto* activator = static_cast<kv::CompActivatorCollision*>(m.keep(m.make(7, true)));
    // With no links the live flags are just the saved 9. This is the baseline that shows the link
    // alone adds the bit below.
    activator->resetData(nullptr);
    EXPECT_EQ(activator->liveWord(0), 9u);
    kv::LinkRecord record;
    // Index 2 is the third link, counting from 0. The list holds a pointer to this local record,
    // so it is cleared before the record goes out of scope.
    record.index = 2;
    activator->getLinks()->push_back(&record);
    activator->resetData(nullptr);
    EXPECT_EQ(activator->liveWord(0), 9u | kv::CompActivatorCollision::FLAG_LINKED_ONLY);
    // The derived bit stays out of the saved block. If it were stored there, a later reset would
    // bring it back even with the link gone.
    EXPECT_EQ(activator->savedWord(0), 9u);
    activator->getLinks()->clear();
    activator->setSavedWord(0, 3);
    activator->resetData(nullptr);
    EXPECT_STREQ(activator->getLinkName(0), "Collision Signal: On Enter: On Exit");
}

TEST(ComponentDefaults, CopiesCarryTheAuthoredExtras)
{
    Made m;
    // Set before the joint is made, because its constructor takes the anchor from the owner's
    // position: y is 3.0 - 1.0 = 2.0.
    m.owner.initialTransform.position[0] = 2.0f;
    m.owner.initialTransform.position[1] = 3.0f;
    // Joints with an anchor put it one unit below the owner until a file says otherwise.
    auto* distance = static_cast<kv::CompJointDistance*>(m.keep(m.make(5, true)));
    EXPECT_EQ(distance->hasAnchorOffset(), 1);
    EXPECT_FLOAT_EQ(distance->getAnchorOffset()[0], 2.0f);
    EXPECT_FLOAT_EQ(distance->getAnchorOffset()[1], 2.0f);
    distance->setAnchorOffset(7.0f, 8.0f, 0.0f);
    // Made without defaults and with the same owner, so 7 and 8 can only come from the copy.
    auto* twin = static_cast<kv::CompJointDistance*>(m.keep(m.make(5, false)));
    twin->copySavedData(*distance);
    EXPECT_FLOAT_EQ(twin->getAnchorOffset()[0], 7.0f);
    EXPECT_FLOAT_EQ(twin->getAnchorOffset()[1], 8.0f);

    // Shape outlines travel with the copy.
    Component* shape = m.keep(m.make(1, true));
    shape->getOutline()->append(1.0f, 2.0f);
    Component* shapeTwin = m.keep(m.make(1, true));
    // Nothing was appended to the twin itself, so the one point counted below must have come with
    // the copy.
    shapeTwin->copySavedData(*shape);
    EXPECT_EQ(shapeTwin->getOutline()->count(), 1);

    // Magnet, jumper and area sensor copy into both blocks; others only the saved one.
    for (int type : {22, 24, 26, 16}) {
        SCOPED_TRACE(type);
        Component* source = m.keep(m.make(type, true));
        // 0.25 is not the default of word 1 for these four types (0, 6.0, 3.0 and 10.0), so a
        // copied value cannot be mistaken for one that was already there.
        source->setSavedWord(1, bitsOf(0.25f));
        Component* copy = m.keep(m.make(type, true));
        // Matters for type 16, whose live word has to keep its constructor value of 10.0 while the
        // saved word changes to 0.25.
        const uint32_t liveBefore = copy->liveWord(1);
        copy->copySavedData(*source);
        EXPECT_EQ(copy->savedWord(1), bitsOf(0.25f));
        EXPECT_EQ(copy->liveWord(1), type == 16 ? liveBefore : bitsOf(0.25f));
    }
    // A source of another type copies nothing.
    Component* hover = m.keep(m.make(17, true));
    Component* homing = m.keep(m.make(16, true));
    // Word 1 starts at 10.0 in type 16 and at 2.0 in type 17, so a copy made without comparing the
    // types would show as 2.0.
    homing->copySavedData(*hover);
    EXPECT_EQ(homing->savedWord(1), bitsOf(10.0f));

    // The leader reads its number and side of the field from its owner.
    kv::GameObject leaderOwner;
    leaderOwner.name = "LEADER2";
    leaderOwner.initialTransform.position[0] = 5.0f;
    // constructComponent takes no registry, so a unique_ptr can own the result in place of Made.
    // The owner is declared first and outlives the component, and its name and position are set
    // before the constructor reads them.
    std::unique_ptr<Component> leader(kv::constructComponent(30, &leaderOwner, true));
    // The digit is the 2 in LEADER2, and an x of 5.0 gives facing 1.
    EXPECT_EQ(static_cast<kv::CompLeader*>(leader.get())->leaderDigit(), 2);
    EXPECT_EQ(static_cast<kv::CompLeader*>(leader.get())->facing(), 1);
    EXPECT_EQ(static_cast<kv::CompLeader*>(leader.get())->stateTick(), -1);
}

} // namespace
