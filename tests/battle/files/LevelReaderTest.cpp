/*
 * Sends level bytes through the reader and checks what lands in objects, components, settings and
 * the registry. The usual path is a LevelSource filled by hand, turned into bytes by build(), then
 * read into a bare registry through Prototypes or into a whole world through readInto(). One test
 * spells out its bytes itself, which would show up a mistake that writer and reader share. The
 * last one damages a good file in several ways and checks that a refused read changes nothing.
 */
#include "battle/components/Component.h"
#include "battle/components/JointCommon.h"
#include "battle/components/LinkRecord.h"
#include "battle/files/LevelFields.h"
#include "battle/files/LevelReader.h"
#include "battle/objects/GameObject.h"
#include "battle/world/GameWorld.h"
#include "foundation/resources/ShapeOutline.h"
#include "foundation/util/MurmurHash2.h"
#include "physics/dynamics/b2World.h"
#include "support/BattleWorldFixture.h"
#include "support/RecordingBattleListeners.h"
#include "tools/lib/LevelFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using kv::LevelComponentSource;
using kv::LevelObjectSource;
using kv::LevelSource;

// memcpy takes the bit pattern without the aliasing trouble of a pointer cast: 5.0f gives
// 0x40A00000.
uint32_t levelBitsOf(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// A failed write is reported with EXPECT, since ASSERT needs a function returning void. The caller
// then goes on with whatever bytes there are, so look at this failure before later ones.
std::vector<uint8_t> build(const LevelSource& source)
{
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(kv::LevelFileWriter::write(source, bytes, error)) << error;
    return bytes;
}

// Every word i of every listed field holds 100 + i, so a test sees where each landed.
LevelComponentSource numbered(int32_t id, int type)
{
    LevelComponentSource c;
    c.id = id;
    c.type = type;
    for (int w = 0; w <= kv::levelFieldMaxWord(type); ++w) {
        c.words[w] = static_cast<uint32_t>(100 + w);
    }
    return c;
}

// Holds prototypes read without a world, and owns them. The destructor body runs while the
// registry member is still alive; it deletes an object last because destroy() and
// unregisterObject() still need it.
struct Prototypes {
    ~Prototypes()
    {
        for (kv::GameObject* o : list) {
            o->destroy(nullptr, &registry, 1);
            registry.unregisterObject(o);
            delete o;
        }
    }
    int read(const std::vector<uint8_t>& bytes)
    {
        return kv::readPrototypes(registry, list, bytes.data(), bytes.size(), &resources);
    }
    kv::ObjectRegistry registry;
    std::vector<kv::GameObject*> list;
    kv::ResourceTable resources;
};

int readInto(kv::GameWorld& world, const std::vector<uint8_t>& bytes)
{
    return kv::readLevel(world, bytes.data(), bytes.size(), nullptr);
}

// One source is written at six versions. Below 40 the level flags take one byte, so 0x1234 comes
// back as 0x34. Version 1 carries no name, which leaves no number for the unit type, so that stays
// -1.
TEST(LevelReader, VersionsGateNamesFlagsAndFields)
{
    struct Case {
        uint32_t version;
        bool named;
        uint16_t levelFlags;
        uint32_t visualS3;     // type 2 s3 from 52
        uint32_t unitAnimS10;  // type 27: s1 copied before 32, own field from 32
        uint32_t emitterS14;   // type 14 s14 from 56
    };
    // A field the version lacks keeps the constructor value: death effect 2, no emitter effect (-1.0).
    const uint32_t none = 0xBF800000u;
    const Case cases[] = {
        {1, false, 0x34, 2, 101, none},   {2, true, 0x34, 2, 101, none},      {39, true, 0x34, 2, 110, none},
        {40, true, 0x1234, 2, 110, none}, {52, true, 0x1234, 103, 110, none}, {56, true, 0x1234, 103, 110, 114},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        LevelSource source;
        source.version = c.version;
        LevelObjectSource o;
        o.id = 3;
        o.name = "UNIT007";
        o.levelFlags = 0x1234;
        o.components = {numbered(4, 2), numbered(5, 27), numbered(6, 14)};
        source.objects.push_back(o);
        Prototypes p;
        ASSERT_EQ(p.read(build(source)), kv::LEVEL_OK);
        ASSERT_EQ(p.list.size(), 1u);
        const kv::GameObject* object = p.list[0];
        EXPECT_EQ(object->name, c.named ? "UNIT007" : "");
        EXPECT_EQ(object->unitType, c.named ? 7 : -1);
        EXPECT_EQ(object->levelFlags, c.levelFlags);
        const kv::Component* visual = object->components[0];
        EXPECT_EQ(visual->savedWord(1), 101u);
        EXPECT_EQ(visual->savedWord(2), 102u);
        EXPECT_EQ(visual->savedWord(3), c.visualS3);
        EXPECT_EQ(object->components[1]->savedWord(10), c.unitAnimS10);
        EXPECT_EQ(object->components[2]->savedWord(14), c.emitterS14);
    }
}

// Pins the layout without the writer's help. The header is 16 bytes with the version in front, so
// the object tag starts at byte 16 and the object count at byte 20.
TEST(LevelReader, FileOrderOfHandWrittenRecords)
{
    // A type-2 component whose three file words are 1, 2, 3 lands as s0 = 1, s2 = 2, s1 = 3.
    std::vector<uint8_t> bytes = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Appends a word low byte first, as the file stores it: 0x12345678 goes in as 78 56 34 12.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
    };
    u32(kv::LEVEL_TAG_OBJS);
    u32(1);
    u32(9);  // id (no name in version 1)
    u32(0);  // resource hash
    u32(static_cast<uint32_t>(-1));
    // Ten words for the transform: position 3, rotation 4, scale 3.
    for (int i = 0; i < 10; ++i) {
        u32(0);
    }
    bytes.push_back(0);  // one-byte level flags
    u32(1);
    u32(2);  // component id
    u32(2);  // type
    u32(1);
    u32(2);
    u32(3);
    u32(0x12345678);  // not a chunk tag: read again as a tag
    u32(0);
    Prototypes p;
    ASSERT_EQ(p.read(bytes), kv::LEVEL_OK);
    const kv::Component* c = p.list[0]->components[0];
    EXPECT_EQ(c->savedWord(0), 1u);
    EXPECT_EQ(c->savedWord(2), 2u);
    EXPECT_EQ(c->savedWord(1), 3u);
}

// Word w is given the value w, so a word taken from the file can be told from one the reader fills
// in. Version 50 gets fixed values in words 3 to 6 and 0 in word 27; at 51, words 3 and 27 come
// from the file.
TEST(LevelReader, SettingsOfOldVersionsGetFixedDepthWords)
{
    for (uint32_t version : {50u, 51u}) {
        SCOPED_TRACE(version);
        LevelSource source;
        source.version = version;
        source.hasSettings = true;
        for (int w = 0; w < 30; ++w) {
            source.settings[w] = levelBitsOf(static_cast<float>(w));
        }
        battletest::BattleWorld w;
        ASSERT_EQ(readInto(w.world, build(source)), kv::LEVEL_OK);
        const kv::LevelSettings& s = w.world.settings();
        EXPECT_EQ(s.getFloat(0), 0.0f);
        EXPECT_EQ(s.getFloat(28), 28.0f);
        if (version == 50) {
            EXPECT_EQ(s.getFloat(3), -16.0f);
            EXPECT_EQ(s.getFloat(4), 256.0f);
            EXPECT_EQ(s.getFloat(5), 16.0f);
            EXPECT_EQ(s.getFloat(6), -256.0f);
            EXPECT_EQ(s.getFloat(27), 0.0f);
        } else {
            EXPECT_EQ(s.getFloat(3), 3.0f);
            EXPECT_EQ(s.getFloat(27), 27.0f);
        }
        EXPECT_EQ(s.words[14], static_cast<uint32_t>(-0xF8000));  // never in the file
    }
}

// A lock makes the reader pass over the settings without failing, so the result is still LEVEL_OK.
// The check relies on word 0 of a new world not being 5.0 already.
TEST(LevelReader, LockedSettingsStayAsTheyWere)
{
    LevelSource source;
    source.hasSettings = true;
    source.settings[0] = levelBitsOf(5.0f);
    battletest::BattleWorld w;
    w.world.setFlags(w.world.flags() | kv::GameWorld::FLAG_SETTINGS_LOCKED);
    ASSERT_EQ(readInto(w.world, build(source)), kv::LEVEL_OK);
    EXPECT_NE(w.world.settings().getFloat(0), 5.0f);
}

TEST(LevelReader, OutlinesKeepSixteenVertices)
{
    LevelSource source;
    // With splitting off the writer lets 20 vertices through. Left on, it refuses an outline of
    // more than 16, and the reader's own limit would not be reached.
    source.splitEdges = false;
    LevelObjectSource o;
    LevelComponentSource shape;
    shape.type = 1;
    for (int i = 0; i < 20; ++i) {
        shape.outline.push_back({static_cast<float>(i), 0.0f});
    }
    o.components.push_back(shape);
    // Follows the long outline in the stream, so it is read correctly only if the reader also
    // consumed the four vertices it drops, x = 16 to 19.
    o.components.push_back(numbered(0, 31));
    source.objects.push_back(o);
    Prototypes p;
    ASSERT_EQ(p.read(build(source)), kv::LEVEL_OK);
    kv::ShapeOutline* outline = p.list[0]->components[0]->getOutline();
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->count(), 16);
    EXPECT_EQ(outline->vertices()[15].x, 15.0f);
    EXPECT_EQ(p.list[0]->components.size(), 2u);  // the stream stayed in step
}

TEST(LevelReader, ParentsAttachOrResetPositionAndRotationOnly)
{
    LevelSource source;
    for (int i = 1; i <= 3; ++i) {
        LevelObjectSource o;
        o.id = i;
        o.position = {1.0f, 2.0f, 3.0f};
        o.rotation = {0.0f, 0.0f, 0.5f, 0.8f};
        o.scale = {2.0f, 2.0f, 2.0f};
        source.objects.push_back(o);
    }
    // Ids count from 1 and indices from 0: object 2 hangs from object 1, and object 3 names a
    // parent that is not there.
    source.objects[1].parent = 1;
    source.objects[2].parent = 99;
    battletest::BattleWorld w;
    ASSERT_EQ(readInto(w.world, build(source)), kv::LEVEL_OK);
    const auto& objects = w.world.objects();
    EXPECT_EQ(objects[1]->root, objects[0]);
    EXPECT_NE(objects[1]->levelFlags & kv::GameObject::LEVEL_HEAD, 0);
    // An object whose parent isn't found becomes its own root. Its position goes to zero and its
    // rotation to the identity (0, 0, 0, 1), but the scale of 2 from the file stays.
    EXPECT_EQ(objects[2]->root, objects[2]);
    EXPECT_EQ(objects[2]->initialTransform.position[0], 0.0f);
    EXPECT_EQ(objects[2]->initialTransform.rotation[2], 0.0f);
    EXPECT_EQ(objects[2]->initialTransform.rotation[3], 1.0f);
    EXPECT_EQ(objects[2]->initialTransform.scale[0], 2.0f);
}

TEST(LevelReader, SecondFileIdsStartAtTheNextFreeIdAndLinksResolve)
{
    battletest::BattleWorld w;
    LevelSource first;
    LevelObjectSource a;
    a.id = 1;
    a.resourceHash = f::murmurHash2("box");
    a.components = {numbered(2, 0)};
    first.objects.push_back(a);
    ASSERT_EQ(readInto(w.world, build(first)), kv::LEVEL_OK);
    const uint32_t next = w.world.registry().nextId();
    EXPECT_EQ(next, 3u);

    LevelSource second = first;
    LevelObjectSource hinge;
    hinge.id = 3;
    LevelComponentSource joint = numbered(4, 3);
    // Targets are ids of this file, so 2 means the component read here and not the one the first
    // file left in the world.
    joint.links = {{0, 0, 2}, {0, 0, 0}, {0, 0, 77}};  // a target, a skipped 0, a missing id
    hinge.components = {joint};
    second.objects.push_back(hinge);
    ASSERT_EQ(readInto(w.world, build(second)), kv::LEVEL_OK);
    const auto& objects = w.world.objects();
    ASSERT_EQ(objects.size(), 3u);
    // File ids are shifted by the next free id at the start of the read: object 1 becomes 3 + 1 =
    // 4 and its component 2 becomes 3 + 2 = 5, clear of the first file's ids 1 and 2.
    EXPECT_EQ(objects[1]->id, static_cast<int32_t>(next + 1));
    EXPECT_EQ(objects[1]->resourceIndex, battletest::BattleWorld::BOX);
    EXPECT_EQ(objects[1]->physical->getId(), static_cast<int32_t>(next + 2));
    kv::LinkList* links = objects[2]->components[0]->getLinks();
    ASSERT_NE(links, nullptr);
    // Target 0 leaves no link at all, while id 77 leaves a link with a null target, so code that
    // walks the list must allow for null.
    ASSERT_EQ(links->size(), 2u);
    EXPECT_EQ((*links)[0]->target, objects[1]->physical);
    EXPECT_EQ((*links)[1]->target, nullptr);
    EXPECT_EQ(w.world.signals().records().size(), 2u);
}

TEST(LevelReader, FileNamesAndNumberedNames)
{
    EXPECT_EQ(kv::levelFileName(0), "/world/level/level0.bin");
    EXPECT_EQ(kv::levelFileName(10), "/world/level/level10.bin");
    EXPECT_EQ(kv::levelFileName(12), "/world/level/level11.bin");
    struct Case {
        const char* name;
        int number;
    };
    // At most four digits are read, and reading stops at the first other character. A missing
    // prefix gives -1; a prefix without digits gives 0, so that answer doesn't prove a number was
    // there.
    const Case cases[] = {{"UNIT7", 7}, {"UNIT007", 7}, {"UNIT12345", 1234}, {"UNITX", 0},
                          {"UNIT", 0},  {"UNI", -1},    {"ITEM3", -1},       {"UNIT1X2", 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(kv::numberAfterPrefix(c.name, "UNIT"), c.number) << c.name;
    }
}

TEST(LevelReader, ListenersSeeEveryObjectAndTheChallengeSeesItBeforeItsBody)
{
    LevelSource source;
    for (const char* name : {"A", "B"}) {
        LevelObjectSource o;
        o.name = name;
        o.resourceHash = f::murmurHash2("box");
        o.components = {numbered(0, 0)};
        source.objects.push_back(o);
    }
    battletest::BattleWorld w;
    battletest::RecordingWorldListener listener;
    battletest::RecordingLevelListener challenge;
    w.world.setListener(&listener);
    const auto bytes = build(source);
    ASSERT_EQ(kv::readLevel(w.world, bytes.data(), bytes.size(), &challenge), kv::LEVEL_OK);
    EXPECT_EQ(listener.added, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(challenge.seen, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(challenge.hadBody, (std::vector<bool>{false, false}));
    // The listener is declared after the world and so is destroyed before it; detaching keeps the
    // world from holding a dangling pointer.
    w.world.setListener(nullptr);
}

TEST(LevelReader, TenthComponentIsReleasedNotKept)
{
    LevelSource source;
    LevelObjectSource o;
    o.name = std::string(300, 'N');  // cut to what an object record carries
    for (int i = 0; i < 10; ++i) {
        o.components.push_back(numbered(10 + i, 13));
    }
    source.objects.push_back(o);
    Prototypes p;
    ASSERT_EQ(p.read(build(source)), kv::LEVEL_OK);
    EXPECT_EQ(p.list[0]->componentCount(), 9);
    EXPECT_EQ(p.list[0]->name.size(), 255u);
    EXPECT_EQ(p.registry.componentCount(), 9u);
    // The last id handed out was the tenth component's: the id is used up, but nothing is
    // registered under it.
    EXPECT_EQ(p.registry.findComponent(static_cast<int32_t>(p.registry.nextId()) - 1), nullptr);
}

// Any damage to a file leaves the world and the registry as they were.
TEST(LevelReader, BadFilesAreRefusedWithNothingLeftBehind)
{
    LevelSource source;
    source.hasSettings = true;
    source.groups = {{1, 2}};
    for (int i = 1; i <= 2; ++i) {
        LevelObjectSource o;
        o.id = i;
        o.name = "PIECE";
        o.resourceHash = f::murmurHash2("box");
        o.components = {numbered(10 * i, 0), numbered(10 * i + 1, 3)};
        // Both joints link to components 10 and 20, so the first object points ahead to one not
        // yet read and the second points back.
        o.components[1].links = {{0, 0, 10}, {0, 0, 20}};
        source.objects.push_back(o);
    }
    const auto good = build(source);

    // Reads the bytes into a new world and compares it with its state before the read. A code of
    // -1 accepts any failure, for damage whose error depends on where it falls.
    auto expectRefused = [](const std::vector<uint8_t>& bytes, int code) {
        battletest::BattleWorld w;
        const uint32_t next = w.world.registry().nextId();
        const kv::LevelSettings settings = w.world.settings();
        const int result = readInto(w.world, bytes);
        if (code >= 0) {
            EXPECT_EQ(result, code);
        } else {
            EXPECT_NE(result, kv::LEVEL_OK);
        }
        EXPECT_TRUE(w.world.objects().empty());
        EXPECT_EQ(w.world.registry().componentCount(), 0u);
        EXPECT_EQ(w.world.registry().objectCount(), 0u);
        EXPECT_EQ(w.world.registry().nextId(), next);
        EXPECT_TRUE(w.world.signals().records().empty());
        EXPECT_EQ(w.world.physics().world()->GetBodyCount() + w.world.physics().world()->GetStaticBodyCount(), 1);
        EXPECT_EQ(0, std::memcmp(settings.words, w.world.settings().words, sizeof(settings.words)));
        EXPECT_EQ(w.world.flags() & kv::GameWorld::FLAG_LOADING, 0u);
    };

    // Steps of 3 against 4-byte words make the cuts fall at every offset within a word. At least
    // four bytes are missing each time, and the first cut gives an empty file.
    for (size_t cut = 0; cut + 4 <= good.size(); cut += 3) {
        SCOPED_TRACE(cut);
        expectRefused(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(cut)), -1);
    }
    expectRefused(std::vector<uint8_t>(good.begin(), good.end() - 4), kv::LEVEL_NO_END);

    std::vector<uint8_t> hugeCount = good;
    // Byte 23 is the high byte of the count, so 2 becomes 0x40000002, over a billion objects.
    hugeCount[20 + 3] = 0x40;  // the object count after the header and the tag
    expectRefused(hugeCount, kv::LEVEL_BAD_COUNT);

    // The joint of the second object (id 21, type 3) becomes type 38.
    std::vector<uint8_t> badType = good;
    const uint8_t joint[8] = {21, 0, 0, 0, 3, 0, 0, 0};
    const auto it = std::search(good.begin(), good.end(), joint, joint + 8);
    ASSERT_NE(it, good.end());
    // Four bytes past the start of the id is the low byte of the type word.
    badType[static_cast<size_t>(it - good.begin()) + 4] = 38;
    expectRefused(badType, kv::LEVEL_BAD_TYPE);
}

} // namespace
