// The prototype file the build makes from the unit table: every unit of the
// rule set and both items are filed, with the row's mass over the body
// outline's area, its kit of components and the multi-body unit's hinge.
#include "support/PackFixture.h"

#include "battle/components/CompPhysical.h"
#include "battle/components/LinkRecord.h"
#include "battle/files/LevelReader.h"
#include "battle/objects/GameObject.h"
#include "battle/objects/PrototypeCatalogue.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/resources/ResourceStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace {

TEST(SampleAssets, EveryUnitAndItemIsFiled)
{
    packtest::PackDir dir;
    f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
    ASSERT_EQ(f::ResourcePack::open("live.bin", f::ResourcePack::SlotLive), 0);
    f::ResourceStream stream = f::ResourcePack::openResource("/world/level/assets.bin", f::ResourcePack::SlotLive);
    ASSERT_FALSE(stream.isEmpty());
    std::vector<uint8_t> bytes(stream.getSize());
    ASSERT_EQ(stream.read(bytes.data(), stream.getSize()), stream.getSize());

    kv::PrototypeCatalogue catalogue;
    ASSERT_EQ(catalogue.load(bytes.data(), bytes.size(), nullptr), kv::LEVEL_OK);
    EXPECT_EQ(catalogue.unitPrototypeCount(), 73);
    // The component after the picture and the animation that a unit's rules
    // look for (explosive, emitter, laser, sticky, drive, arrow); 0 for none.
    const std::map<int, int> extra = {{6, 9},   {9, 9},   {23, 9},  {26, 9},  {12, 14}, {42, 14},
                                      {36, 32}, {40, 15}, {38, 13}, {28, 29}, {72, 9},  {30, 3}};
    for (int unit = 0; unit < 73; ++unit) {
        SCOPED_TRACE(unit);
        const kv::GameObject* prototype = catalogue.unitPrototype(unit);
        ASSERT_NE(prototype, nullptr);
        EXPECT_EQ(prototype->unitType, unit);
        const auto found = extra.find(unit);
        const int kit = found == extra.end() ? 0 : found->second;
        // The units that fly leave a trail, their last component.
        const bool trail = unit == 8 || unit == 10 || unit == 28 || unit == 45;
        ASSERT_EQ(prototype->componentCount(), (kit == 0 ? 3 : 4) + (trail ? 1 : 0));
        EXPECT_EQ(prototype->components[1]->getType(), 2);
        EXPECT_EQ(prototype->components[2]->getType(), 27);
        if (kit != 0) {
            EXPECT_EQ(prototype->components[3]->getType(), kit);
        }
        if (trail) {
            EXPECT_EQ(prototype->components[static_cast<size_t>(prototype->componentCount() - 1)]->getType(), 37);
        }
        const auto* physical = static_cast<const kv::CompPhysical*>(prototype->getComponent(kv::CompPhysical::TYPE));
        ASSERT_NE(physical, nullptr);
        const auto* data = static_cast<const kv::CompPhysicalData*>(physical->getSavedData());
        EXPECT_EQ(data->bodyType, 2);
        EXPECT_EQ(data->flags, 0x3041u); // the factory's default kept
        EXPECT_GT(data->density, 0.0f);
    }
    // Unit 0: mass 1.0 on a round body of radius 0.5 scaled by 1.62.
    const auto* round = static_cast<const kv::CompPhysicalData*>(
        catalogue.unitPrototype(0)->getComponent(kv::CompPhysical::TYPE)->getSavedData());
    EXPECT_FLOAT_EQ(catalogue.unitPrototype(0)->initialTransform.scale[0], 1.62f);
    EXPECT_NEAR(round->density * 3.14159265f * 0.25f * 1.62f * 1.62f, 1.0f, 1e-5f);
    // The slippery bomb blasts in mode 1; the carrier's sticky holds several units.
    EXPECT_EQ(catalogue.unitPrototype(26)->getComponent(9)->savedWord(6), 1u);
    EXPECT_EQ(catalogue.unitPrototype(40)->getComponent(15)->savedWord(0), 0x13u);

    // Unit 30 is the head of a multi-body unit: its hinge joins its own body
    // (link 0) to the bomb of unit 72 hung 1.2 below it, which spawns as a
    // part of its own type.
    kv::GameObject* head = catalogue.unitPrototype(30);
    kv::GameObject* part = catalogue.unitPrototype(72);
    EXPECT_EQ(head->levelFlags & 0x100, 0x100);
    kv::Component* hinge = head->getComponent(3);
    ASSERT_NE(hinge, nullptr);
    ASSERT_NE(hinge->getLinks(), nullptr);
    ASSERT_EQ(hinge->getLinks()->size(), 2u);
    EXPECT_EQ((*hinge->getLinks())[0]->target, head->physical);
    EXPECT_EQ((*hinge->getLinks())[1]->target, part->physical);
    EXPECT_FLOAT_EQ(part->initialTransform.position[1] - head->initialTransform.position[1], -1.2f);
    EXPECT_FLOAT_EQ(hinge->savedFloat(6), -0.6f);
    // The part's explosive starts without terrain feedback, which the head's death gives back.
    EXPECT_EQ(part->getComponent(9)->savedWord(0), 0x201u);

    ASSERT_NE(catalogue.itemPrototype(1), nullptr);
    EXPECT_EQ(catalogue.itemPrototype(1)->levelFlags, kv::GameObject::LEVEL_BEGIN_CONTACT);
    EXPECT_NE(catalogue.itemPrototype(1)->getComponent(11), nullptr); // collectable
    ASSERT_NE(catalogue.itemPrototype(2), nullptr);
    EXPECT_EQ(catalogue.unitPrototype(73), nullptr);
}

} // namespace
