/*
 * Covers the writing side of level files: splitting long outline edges, refusing sources that
 * can't be stored, and parsing JSON text into a source. Failure comes back as false plus an error
 * string, so the tests look at both. The last test carries a split outline into a physics world
 * and drops a circle on it, to show that the added vertices don't disturb contact.
 */
#include "physics/collision/shapes/b2ChainShape.h"
#include "physics/collision/shapes/b2CircleShape.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2Fixture.h"
#include "physics/dynamics/b2World.h"
#include "tools/lib/LevelFileWriter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using kv::LevelFileWriter;
using Outline = std::vector<std::array<float, 2>>;

// The 40-unit edge becomes 40 / 8 = 5 pieces with vertices at -20, -12, -4, 4, 12 and 20; the
// short edge to (21, 1) stays whole and adds the seventh point.
TEST(LevelFileWriter, LongEdgesAreSplitEvenly)
{
    const Outline split = LevelFileWriter::splitLongEdges({{-20, 0}, {20, 0}, {21, 1}}, LevelFileWriter::MAX_EDGE);
    ASSERT_EQ(split.size(), 7u);
    for (size_t i = 1; i < split.size(); ++i) {
        const float dx = split[i][0] - split[i - 1][0];
        const float dy = split[i][1] - split[i - 1][1];
        EXPECT_LE(std::sqrt(dx * dx + dy * dy), 8.0f + 1e-4f);
    }
    EXPECT_EQ(split[1][0], -12.0f);
    EXPECT_EQ(split[5][0], 20.0f);
    EXPECT_TRUE(LevelFileWriter::splitLongEdges({}, 8.0f).empty());
}

TEST(LevelFileWriter, RefusesWhatTheReaderCannotTake)
{
    kv::LevelSource source;
    std::vector<uint8_t> bytes;
    std::string error;
    // 0 and 57 lie just outside the versions the writer takes, 1 to 56.
    for (uint32_t version : {0u, 57u}) {
        source.version = version;
        EXPECT_FALSE(LevelFileWriter::write(source, bytes, error));
        EXPECT_NE(error.find("version"), std::string::npos);
    }
    source.version = 56;
    kv::LevelObjectSource o;
    kv::LevelComponentSource shape;
    shape.type = 1;
    shape.outline = {{-100, 0}, {100, 0}};  // 25 pieces: more than 16 vertices
    o.components.push_back(shape);
    source.objects.push_back(o);
    EXPECT_FALSE(LevelFileWriter::write(source, bytes, error));
    EXPECT_NE(error.find("16"), std::string::npos);
}

TEST(LevelFileWriter, JsonOfTheWrongShapeIsAnErrorNotAnException)
{
    const char* const bad[] = {
        "", "[1, 2]", "{\"objects\": [{\"position\": [1, 2]}]}",
        "{\"objects\": [{\"components\": [{\"flags\": \"x\"}]}]}",
        "{\"objects\": [{\"components\": [{\"f\": {\"99\": 1.0}}]}]}",
        "{\"objects\": [{\"components\": [{\"links\": [[1, 2]]}]}]}", "{\"version\": \"new\"}",
    };
    for (const char* text : bad) {
        // Fresh for each text, so a message left by an earlier case can't satisfy the check.
        kv::LevelSource source;
        std::string error;
        EXPECT_FALSE(LevelFileWriter::parse(text, source, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    kv::LevelSource source;
    std::string error;
    ASSERT_TRUE(LevelFileWriter::parse(
        "{\"version\": 40, \"objects\": [{\"id\": 2, \"name\": \"A\", \"resource\": \"box\", \"components\":"
        " [{\"id\": 3, \"type\": 0, \"flags\": 5, \"i\": {\"1\": 2}, \"f\": {\"2\": 0.5}}]}]}",
        source, error))
        << error;
    ASSERT_EQ(source.objects.size(), 1u);
    const kv::LevelComponentSource& c = source.objects[0].components[0];
    // The flags key fills word 0, while keys under i and f name their word: integer 2 goes into
    // word 1 as it is, and 0.5 into word 2 as its IEEE bits.
    EXPECT_EQ(c.words.at(0), 5u);
    EXPECT_EQ(c.words.at(1), 2u);
    EXPECT_EQ(c.words.at(2), 0x3F000000u);
}

// Final height of a circle dropped near the end of a 40-unit ground.
float restingHeight(const Outline& ground, float x)
{
    // A raw b2Fixed is the number times 65536, so -642908 is about -9.81.
    b2World world(b2Vec2(b2Fixed(), b2Fixed::fromRaw(-642908)));
    std::vector<b2Vec2> points;
    for (const auto& v : ground) {
        points.emplace_back(b2Fixed::fromRaw(static_cast<int32_t>(v[0] * 65536.0f)),
                            b2Fixed::fromRaw(static_cast<int32_t>(v[1] * 65536.0f)));
    }
    b2ChainShape chain;
    chain.CreateChain(points.data(), static_cast<int32_t>(points.size()));
    b2BodyDef groundDef;
    world.CreateBody(&groundDef)->CreateFixture(&chain, b2Fixed());
    b2BodyDef ballDef;
    ballDef.type = b2_dynamicBody;
    ballDef.position = b2Vec2(b2Fixed::fromRaw(static_cast<int32_t>(x * 65536.0f)), b2Fixed::fromInt(2));
    b2Body* ball = world.CreateBody(&ballDef);
    b2CircleShape circle;
    circle.m_radius = b2Fixed::fromRaw(0x8000);
    ball->CreateFixture(&circle, b2Fixed::fromInt(1));
    // 1092 / 65536 is about 1/60, so 300 steps make some five seconds. The fall from y = 2 to 0.5
    // takes about 0.55 s; the rest is time to settle.
    for (int i = 0; i < 300; ++i) {
        world.Step(b2Fixed::fromRaw(1092), 8, 1, 1);
    }
    return ball->GetPosition().y.toFloat();
}

TEST(LevelFileWriter, CircleRestsOnASplitLongGround)
{
    const Outline ground = {{-20, 0}, {20, 0}};
    const Outline split = LevelFileWriter::splitLongEdges(ground, LevelFileWriter::MAX_EDGE);
    // The outer two positions are 0.4 from an end, less than the radius of 0.5, so the circle
    // overhangs the ground while its centre is still above it.
    for (float x : {-19.6f, -10.0f, 0.0f, 19.6f}) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(restingHeight(split, x), 0.5f, 0.05f);
    }
}

} // namespace
