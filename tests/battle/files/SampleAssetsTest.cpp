// The prototype file the build makes from the unit table: every unit of the
// rule set and both items are filed, with the row's mass over the body
// outline's area and its kit of components.
#include "support/PackFixture.h"

#include "battle/components/CompPhysical.h"
#include "battle/files/LevelReader.h"
#include "battle/objects/GameObject.h"
#include "battle/objects/PrototypeCatalogue.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/resources/ResourceStream.h"

#include <gtest/gtest.h>

#include <cmath>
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
    EXPECT_EQ(catalogue.unitPrototypeCount(), 72);
    for (int unit = 0; unit < 72; ++unit) {
        const kv::GameObject* prototype = catalogue.unitPrototype(unit);
        ASSERT_NE(prototype, nullptr) << unit;
        EXPECT_EQ(prototype->unitType, unit);
        EXPECT_EQ(prototype->componentCount(), 3) << unit;
        const auto* physical = static_cast<const kv::CompPhysical*>(prototype->getComponent(kv::CompPhysical::TYPE));
        ASSERT_NE(physical, nullptr) << unit;
        const auto* data = static_cast<const kv::CompPhysicalData*>(physical->getSavedData());
        EXPECT_EQ(data->bodyType, 2) << unit;
        EXPECT_EQ(data->flags, 0x3041u) << unit; // the factory's default kept
        EXPECT_GT(data->density, 0.0f) << unit;
    }
    // Unit 0: mass 1.0 on a round body of radius 0.5.
    const auto* round = static_cast<const kv::CompPhysicalData*>(
        catalogue.unitPrototype(0)->getComponent(kv::CompPhysical::TYPE)->getSavedData());
    EXPECT_NEAR(round->density * 3.14159265f * 0.25f, 1.0f, 1e-5f);
    ASSERT_NE(catalogue.itemPrototype(1), nullptr);
    EXPECT_EQ(catalogue.itemPrototype(1)->levelFlags, kv::GameObject::LEVEL_BEGIN_CONTACT);
    EXPECT_NE(catalogue.itemPrototype(1)->getComponent(11), nullptr); // collectable
    ASSERT_NE(catalogue.itemPrototype(2), nullptr);
    EXPECT_EQ(catalogue.unitPrototype(72), nullptr);
}

} // namespace
