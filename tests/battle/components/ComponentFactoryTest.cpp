/*
 * Checks how components are created, numbered, looked up and destroyed through the factory and a
 * registry. Tests build their own registry, so the id counter does not carry over between them. A
 * component keeps a saved and a live copy of its words: resetData fills the live copy from the
 * saved one, copySavedData passes the saved one to another component, and flag and value changes
 * go to the live one.
 */
#include "battle/components/ComponentFactory.h"
#include "battle/components/Component.h"
#include "battle/components/LinkRecord.h"
#include "battle/components/ObjectRegistry.h"
#include "battle/files/LevelFields.h"
#include "battle/objects/GameObject.h"
#include "battle/world/GameWorld.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using kv::Component;
using kv::ObjectRegistry;

TEST(ComponentFactory, IdsFollowRequestsAndTheSharedCounter)
{
    ObjectRegistry registry;
    kv::GameObject owner;
    // Id 0 asks for the next free id, so a fresh registry hands out 1.
    Component* a = kv::createComponent(registry, &owner, 2, 0, true);
    EXPECT_EQ(a->getId(), 1);
    EXPECT_EQ(registry.takeId(0), 2);  // an object takes the next id in between
    Component* b = kv::createComponent(registry, &owner, 2, 0, true);
    EXPECT_EQ(b->getId(), 3);

    registry.setNextId(10);
    Component* c = kv::createComponent(registry, &owner, 13, 500, true);
    EXPECT_EQ(c->getId(), 500);
    // A requested id above the counter moves it: the counter is 10, 500 is asked for, and the next
    // id becomes 501. Otherwise the counter would reach 500 later and hand it out again.
    EXPECT_EQ(registry.nextId(), 501u);
    Component* d = kv::createComponent(registry, &owner, 13, 20, true);
    EXPECT_EQ(d->getId(), 20);
    // 20 is below 501, so the counter stays; moving it back to 21 would give out 500 a second time
    // later on.
    EXPECT_EQ(registry.nextId(), 501u);

    // Valid types run from 0 to 37. A refused type must neither use up an id nor add an entry, so
    // the counter stays at 501 and the count at the four components made above.
    EXPECT_EQ(kv::createComponent(registry, &owner, 38, 0, true), nullptr);
    EXPECT_EQ(kv::createComponent(registry, &owner, -1, 0, true), nullptr);
    EXPECT_EQ(registry.nextId(), 501u);
    EXPECT_EQ(registry.componentCount(), 4u);

    for (Component* x : {a, b, c, d}) {
        kv::destroyComponent(registry, nullptr, x);
    }
    EXPECT_EQ(registry.componentCount(), 0u);
}

TEST(ComponentFactory, EveryTypeHasItsIdCategoryAndBaseDefaults)
{
    ObjectRegistry registry;
    kv::GameObject owner;
    const int categories[Component::TYPE_COUNT] = {0, 0, 1, 2, 2, 2, 2, 3, 4, 3, 5, 3, 6, 5, 5, 3, 5, 5, 5,
                                                    5, 5, 5, 3, 5, 3, 5, 3, 1, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
    for (int type = 0; type < Component::TYPE_COUNT; ++type) {
        SCOPED_TRACE(type);
        for (bool withDefaults : {false, true}) {
            Component* c = kv::createComponent(registry, &owner, type, 0, withDefaults);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->getType(), type);
            EXPECT_EQ(c->getCategory(), categories[type]);
            EXPECT_EQ(kv::componentCategory(type), categories[type]);
            EXPECT_EQ(c->getOwner(), &owner);
            // The level reader fills every word the type's file fields name.
            EXPECT_GT(c->getBlockWords(), kv::levelFieldMaxWord(type));
            if (c->getCategory() == 2) {
                EXPECT_STREQ(c->getLinkName(7), "Jointed Objects");
            } else if (type == 7) {
                // The activator names the contact phases its flags react to (9 with defaults: begin).
                EXPECT_STREQ(c->getLinkName(3), withDefaults ? "Collision Signal: On Enter" : "Collision Signal");
                ASSERT_NE(c->getLinks(), nullptr);
                EXPECT_TRUE(c->getLinks()->empty());
            } else if (type == 8) {
                EXPECT_STREQ(c->getLinkName(0), "Target Object");
                EXPECT_EQ(c->getLinks(), nullptr);
            } else {
                EXPECT_STREQ(c->getLinkName(0), "Unknown");
                EXPECT_EQ(c->getLinks(), nullptr);
            }
            // resetData makes the live block the saved one; copySavedData carries it to a twin.
            c->setSavedWord(1, 0x3F000000u);
            // The saved word is written first because resetData reads it; the null world shows
            // that this copy needs none.
            c->resetData(nullptr);
            EXPECT_EQ(c->liveWord(1), 0x3F000000u);
            Component* twin = kv::createComponent(registry, &owner, type, 0, withDefaults);
            twin->copySavedData(*c);
            EXPECT_EQ(twin->savedWord(0), c->savedWord(0));
            EXPECT_EQ(twin->savedWord(1), c->savedWord(1));
            kv::destroyComponent(registry, nullptr, twin);
            kv::destroyComponent(registry, nullptr, c);
        }
    }
}

TEST(ComponentFactory, FlagsAndValuesTouchOnlyTheirLiveWord)
{
    ObjectRegistry registry;
    kv::GameObject owner;
    Component* c = kv::createComponent(registry, &owner, 13, 0, false);
    c->resetData(nullptr);
    const uint32_t before = c->liveWord(0);
    const uint32_t saved3 = c->savedWord(3);
    const uint32_t live2 = c->liveWord(2);
    const uint32_t live4 = c->liveWord(4);
    // Flag numbers wrap within the word: 33 mod 32 is bit 1, which is 2u.
    c->setFlag(33, true);
    EXPECT_EQ(c->liveWord(0), before | 2u);
    // Bit 5 is already clear, so clearing it changes nothing, and bit 1 must survive.
    c->setFlag(5, false);
    EXPECT_EQ(c->liveWord(0), before | 2u);
    c->setValue(3, 0.5f);
    EXPECT_FLOAT_EQ(c->liveFloat(3), 0.5f);
    EXPECT_EQ(c->liveWord(2), live2);
    EXPECT_EQ(c->liveWord(4), live4);
    EXPECT_EQ(c->savedWord(3), saved3);
    // Out-of-block indices are ignored rather than written past the block.
    c->setValue(c->getBlockWords(), 1.0f);
    c->setValue(-1, 1.0f);
    EXPECT_EQ(c->liveWord(c->getBlockWords()), 0u);
    kv::destroyComponent(registry, nullptr, c);
}

TEST(ComponentFactory, ReplacedIdKeepsTheNewerEntryWhenTheOlderGoes)
{
    ObjectRegistry registry;
    kv::GameObject owner;
    Component* older = kv::createComponent(registry, &owner, 2, 7, true);
    Component* newer = kv::createComponent(registry, &owner, 2, 7, true);
    EXPECT_EQ(registry.findComponent(7), newer);
    // The older component no longer holds entry 7. Its removal must compare the stored component
    // and not just the id, or the newer one would vanish from the lookup.
    kv::destroyComponent(registry, nullptr, older);
    EXPECT_EQ(registry.findComponent(7), newer);
    kv::destroyComponent(registry, nullptr, newer);
    EXPECT_EQ(registry.findComponent(7), nullptr);
}

} // namespace
