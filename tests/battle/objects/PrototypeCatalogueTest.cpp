/*
 * Builds small level files in memory with the level writer and loads them into a
 * PrototypeCatalogue, which files objects by the number in their names. The tests follow a
 * catalogue through load, lookup, a second load and release, and through a load that fails. The
 * registry counts at the end show whether objects or components were left behind.
 */
#include "battle/components/Component.h"
#include "battle/components/LinkRecord.h"
#include "battle/files/LevelReader.h"
#include "battle/objects/GameObject.h"
#include "battle/objects/PrototypeCatalogue.h"
#include "tools/lib/LevelFileWriter.h"

#include <gtest/gtest.h>

namespace {

// Ids run on through the whole file, three to a name: the second name gets object 4 and components
// 5 and 6. The link in the type 5 component refers to the type 0 component by id, so that id must
// be assigned first.
std::vector<uint8_t> prototypeFile(const std::vector<const char*>& names)
{
    kv::LevelSource source;
    int32_t id = 1;
    for (const char* name : names) {
        kv::LevelObjectSource o;
        o.id = id++;
        o.name = name;
        kv::LevelComponentSource physical;
        physical.id = id++;
        physical.type = 0;
        // Chosen to differ from the default 1.0 (0x3F800000), so the tests can tell a reset
        // prototype from one that was not reset.
        physical.words[2] = 0x40000000u;  // density 2.0
        kv::LevelComponentSource joint;
        joint.id = id++;
        joint.type = 5;
        joint.links = {{0, 0, physical.id}};
        o.components = {physical, joint};
        source.objects.push_back(o);
    }
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(kv::LevelFileWriter::write(source, bytes, error)) << error;
    return bytes;
}

TEST(PrototypeCatalogue, FilesUnitsAndItemsByTheNumberInTheirNames)
{
    kv::PrototypeCatalogue catalogue;
    const auto bytes =
        prototypeFile({"UNIT7", "UNIT007", "UNIT12345", "UNITX", "ITEM3", "ITEM16", "UNI", "TOWER", "UNIT99", "UNIT100"});
    ASSERT_EQ(catalogue.load(bytes.data(), bytes.size(), nullptr), kv::LEVEL_OK);
    const auto& objects = catalogue.objects();
    ASSERT_EQ(objects.size(), 10u);
    EXPECT_EQ(catalogue.unitPrototype(7), objects[1]);  // the later one takes the slot
    // UNITX has no digits after the prefix and is filed as number 0.
    EXPECT_EQ(catalogue.unitPrototype(0), objects[3]);
    EXPECT_EQ(catalogue.unitPrototype(99), objects[8]);
    EXPECT_EQ(catalogue.itemPrototype(3), objects[4]);
    EXPECT_EQ(catalogue.itemPrototype(16), nullptr);
    EXPECT_EQ(catalogue.unitPrototypeCount(), 4);
    EXPECT_EQ(objects[1]->unitType, 7);
    EXPECT_EQ(objects[3]->unitType, 0);
    EXPECT_EQ(objects[4]->unitType, -1);   // items get no unit type and no reset
    // UNIT100 keeps -1, while UNIT99 above still gets a slot.
    EXPECT_EQ(objects[9]->unitType, -1);
    // Filed units are reset: the live block is the saved one.
    EXPECT_EQ(objects[1]->physical->liveWord(2), 0x40000000u);
    EXPECT_EQ(objects[4]->physical->liveWord(2), 0x3F800000u);  // still the constructor default
    EXPECT_EQ(objects[0]->flags, 0x201u);
    // Links are set without a world.
    kv::LinkList* links = objects[0]->components[1]->getLinks();
    ASSERT_NE(links, nullptr);
    // The file's id has become a pointer to the component in the same object, even though UNIT007
    // took this object's slot.
    EXPECT_EQ((*links)[0]->target, objects[0]->physical);

    // Loading again replaces everything; releasing leaves nothing registered.
    const auto second = prototypeFile({"UNIT5"});
    ASSERT_EQ(catalogue.load(second.data(), second.size(), nullptr), kv::LEVEL_OK);
    EXPECT_EQ(catalogue.objects().size(), 1u);
    EXPECT_EQ(catalogue.unitPrototype(7), nullptr);
    EXPECT_EQ(catalogue.unitPrototypeCount(), 1);
    catalogue.release();
    EXPECT_EQ(catalogue.registry().componentCount(), 0u);
    EXPECT_EQ(catalogue.registry().objectCount(), 0u);
    EXPECT_EQ(catalogue.unitPrototype(5), nullptr);
}

TEST(PrototypeCatalogue, BadFileFilesNothing)
{
    kv::PrototypeCatalogue catalogue;
    auto bytes = prototypeFile({"UNIT1", "UNIT2"});
    // Cutting four bytes costs the file its end, which is noticed only after objects may have been
    // read; the failed load must still leave no object, slot or registered component.
    bytes.resize(bytes.size() - 4);
    EXPECT_EQ(catalogue.load(bytes.data(), bytes.size(), nullptr), kv::LEVEL_NO_END);
    EXPECT_TRUE(catalogue.objects().empty());
    EXPECT_EQ(catalogue.unitPrototype(1), nullptr);
    EXPECT_EQ(catalogue.registry().componentCount(), 0u);
}

} // namespace
