// The unit body queues, the dispatcher's recipes and the part animators on
// the dummy platform, read through a recording shader table.
#include <cmath>

#include "BodyFixture.h"
#include "battle/components/types/CompLaser.h"
#include "battle/components/types/CompSticky.h"
#include "visual/render/BodyDispatcher.h"
#include "visual/render/PartAnimators.h"
#include "visual/render/RenderMath.h"

namespace {

using rendertest::BodyTest;
using kv::UnitBodyQueues;

const float kBodyTestWhite[4] = {1, 1, 1, 1};

// Lets a test fill a chosen queue directly, without going through a body type's recipe. Unit type
// and part are narrowed to eight bits, and fields not set here keep the defaults of BodyDrawItem.
kv::BodyDrawItem bodyTestQueueItem(kv::GameObject* unit, int unitType, int part) {
    kv::BodyDrawItem item;
    item.object = unit;
    item.unitType = static_cast<uint8_t>(unitType);
    item.part = static_cast<uint8_t>(part);
    item.matrix = f::Matrix4::identity();
    return item;
}

// Shaders are bound even for queues that hold nothing, so with no units at all the bind sequence
// shows the order of the passes. Shader 24 stands in it twice, first and again right after 56.
TEST_F(BodyTest, EmptyFlushBindsEveryQueueShaderInOrderWithoutDrawing) {
    kv::renderCounters() = kv::RenderCounters{};
    UnitBodyQueues::flushColour();
    const std::vector<std::string> binds = recording->log.only({"use "});
    const std::vector<std::string> expected = {"use 24", "use 57", "use 59", "use 53", "use 58", "use 27",
                                               "use 33", "use 60", "use 56", "use 24", "use 65"};
    EXPECT_EQ(binds, expected);
    EXPECT_EQ(kv::renderCounters().drawCalls, 0);
    // Queue 12 empty: no blend switch between the skinned env pass and queue 9.
    const auto& lines = recording->log.lines;
    // The stretch between these two binds is where a blend switch for queue 12 would be logged, so
    // the count is limited to it.
    const auto from = std::find(lines.begin(), lines.end(), "use 60");
    const auto to = std::find(lines.begin(), lines.end(), "use 56");
    EXPECT_EQ(std::count(from, to, "blend 0"), 0);

    // The colour flush has filled the log; without clearing it, its binds would be mixed with the
    // two of the silhouette pass.
    recording->log.lines.clear();
    UnitBodyQueues::flushSilhouette();
    EXPECT_EQ(recording->log.only({"use "}), (std::vector<std::string>{"use 0", "use 32"}));
}

// One item goes into each dropped queue and one into queue 2, which is drawn. The size check
// afterwards matters as much as the draw: dropped items must be removed too, or they would turn up
// in the next flush.
TEST_F(BodyTest, SilhouetteFlushDropsEmissiveSoftTransparentAndSkinnedOverlayQueues) {
    kv::GameObject* unit = makeUnit(1, 5);
    for (int q : {4, 8, 11, 12}) UnitBodyQueues::push(q, bodyTestQueueItem(unit, 1, 0));
    UnitBodyQueues::push(2, bodyTestQueueItem(unit, 1, 0));
    UnitBodyQueues::flushSilhouette();
    EXPECT_EQ(recording->log.matrices.size(), 1u);  // only the queue-2 part
    EXPECT_EQ(queueSizes(), std::vector<size_t>(13, 0));
}

// The stage is read from the unit's tag. Four units with different tags share one flush, so the
// log shows a depth switch for each item in the order of pushing.
TEST_F(BodyTest, QueueNineSwitchesDepthTestPerItemStage) {
    for (int stage : {5, 20, 3, -1}) {
        kv::GameObject* unit = makeUnit(1, 5);
        unit->tag = stage;
        UnitBodyQueues::push(9, bodyTestQueueItem(unit, 1, 0));
    }
    UnitBodyQueues::flushColour();
    // Shader 24 is the bind that follows queue 9. Keeping it in the filter means a missing depth
    // switch shows up as that line inside the four compared below.
    const std::vector<std::string> lines = recording->log.only({"depth", "use 56", "use 24"});
    const auto start = std::find(lines.begin(), lines.end(), "use 56");
    ASSERT_NE(start, lines.end());
    // Off before the queue; on for stage 5, off for 20, on for 3, off for -1.
    EXPECT_EQ(*(start - 1), "depth 0 0");
    EXPECT_EQ(std::vector<std::string>(start + 1, start + 5),
              (std::vector<std::string>{"depth 1 0", "depth 0 0", "depth 1 0", "depth 0 0"}));
}

// The first cull state after shader 65 is the pass state's cullBack and the second its cullFront.
// With front 1 and back 2 the log reads 2 then 1; exchanging the two fields, as a mirrored view
// does, reverses it. Nothing is queued, since the switches are made for an empty queue too.
TEST_F(BodyTest, TransparentQueueDrawsBackFacesFirstAndSwapsWhenMirrored) {
    struct Case {
        int32_t front, back;
        const char* first;
        const char* second;
    };
    for (const Case& c : {Case{1, 2, "cull 2", "cull 1"}, Case{2, 1, "cull 1", "cull 2"}}) {
        kv::bodyPassState().cullFront = c.front;
        kv::bodyPassState().cullBack = c.back;
        recording->log.lines.clear();
        UnitBodyQueues::flushColour();
        const std::vector<std::string> lines = recording->log.only({"cull", "use 65"});
        const auto at = std::find(lines.begin(), lines.end(), "use 65");
        ASSERT_NE(at, lines.end());
        EXPECT_EQ(*(at + 1), c.first);
        EXPECT_EQ(*(at + 2), c.second);
    }
}

// Body type 40 has no recipe, yet the ambient colour of the unit's material is still sent to the
// shader, so later draws with that shader see it.
TEST_F(BodyTest, BodyTypeAboveTheRecipesDrawsNothingButSetsTheAmbientColour) {
    kv::GameObject* unit = makeUnit(1, 40, 0, 3);
    f::ShaderI* shader = recording->table.use(56);
    // Binding the shader is logged as well; clearing here leaves only what drawUnitBody itself
    // sends.
    recording->log.lines.clear();
    kv::drawUnitBody(unit, shader, kBodyTestWhite);
    const kv::WorldMaterial& e = kv::WorldMaterials::get(3);
    ASSERT_EQ(recording->log.lines.size(), 1u);
    EXPECT_EQ(recording->log.lines[0], rendertest::joinFloats("u5", {e.ambient[0], e.ambient[1], e.ambient[2], e.ambient[3]}));
    EXPECT_EQ(queueSizes(), std::vector<size_t>(13, 0));
}

// Index 12 lies past the end of the material table, and the lookup falls back to entry 0 instead
// of reading beyond it. Body type 5 is handy because it queues exactly one item, whose colour can
// be compared.
TEST_F(BodyTest, MaterialIndexBeyondTheTableUsesEntryZero) {
    kv::GameObject* unit = makeUnit(1, 5, 0, 12);
    kv::drawUnitBody(unit, recording->table.use(56), kBodyTestWhite);
    ASSERT_EQ(UnitBodyQueues::size(2), 1u);
    const kv::WorldMaterial& zero = kv::WorldMaterials::get(0);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(UnitBodyQueues::queue(2)[0].colourA[k], zero.color[k]);
}

// Flag 0x800 asks for the overlay. For these body types it must change nothing, so the queue sizes
// of a plain unit serve as the reference for a flagged one, and queue 5 must stay empty.
TEST_F(BodyTest, RecipesWithoutOverlayLookTheSameWithTheOverlayBit) {
    for (int bodyType : {2, 6, 13, 22, 27, 31, 33}) {
        SCOPED_TRACE(bodyType);
        kv::GameObject* plain = makeUnit(1, bodyType);
        kv::drawUnitBody(plain, recording->table.use(56), kBodyTestWhite);
        const std::vector<size_t> without = queueSizes();
        // Sizes add up across draws, so the plain unit's items must go before the flagged unit is
        // measured.
        UnitBodyQueues::clear();
        kv::GameObject* covered = makeUnit(1, bodyType);
        covered->flags |= 0x800u;
        kv::drawUnitBody(covered, recording->table.use(56), kBodyTestWhite);
        EXPECT_EQ(queueSizes(), without);
        EXPECT_EQ(UnitBodyQueues::size(5), 0u);
        UnitBodyQueues::clear();
    }
}

// The counterpart of the test above: body type 5 normally puts its one part in queue 2. With the
// flag the part is moved, not copied, so queue 2 ends up empty and the item in queue 5 carries
// material 10.
TEST_F(BodyTest, OverlayBitMovesMarkedPartsToTheOverlayQueue) {
    kv::GameObject* unit = makeUnit(1, 5);
    unit->flags |= 0x800u;
    kv::drawUnitBody(unit, recording->table.use(56), kBodyTestWhite);
    ASSERT_EQ(UnitBodyQueues::size(5), 1u);
    EXPECT_EQ(UnitBodyQueues::queue(5)[0].material, 10);
    EXPECT_EQ(UnitBodyQueues::size(2), 0u);
}

// The growth is stored in the pose and advances by 0.1 with each draw call, so drawing a unit
// twice in one frame would grow it twice as fast.
TEST_F(BodyTest, GrowingBodyReachesDoubleSizeInTenFramesAndStays) {
    kv::GameObject* unit = makeUnit(3, 3);
    for (int frame = 1; frame <= 12; ++frame) {
        kv::drawUnitBody(unit, recording->table.use(56), kBodyTestWhite);
        // Frame 1 expects 1.1, frame 3 expects 1.3 and frame 10 reaches 2.0; frames 11 and 12
        // check that the cap holds.
        const float expected = std::min(1.0f + 0.1f * static_cast<float>(frame), 2.0f);
        EXPECT_NEAR(anim(unit).pose().drawn.scale[0], expected, 1e-5f) << frame;
    }
    // The simulation's own scale never moves.
    EXPECT_EQ(unit->transform.scale[0], 1.0f);
}

// For unit type 49, body type 34 must fill the queues just as body type 37 does. Only the sizes
// are compared, not the items themselves.
TEST_F(BodyTest, SmallBodyTypeOfAnEarlyUnitIsTheSoftBodyRecipe) {
    kv::GameObject* a = makeUnit(49, 34);
    kv::drawUnitBody(a, recording->table.use(56), kBodyTestWhite);
    const std::vector<size_t> viaSmall = queueSizes();
    UnitBodyQueues::clear();
    kv::GameObject* b = makeUnit(49, 37);
    kv::drawUnitBody(b, recording->table.use(56), kBodyTestWhite);
    EXPECT_EQ(queueSizes(), viaSmall);
    EXPECT_EQ(UnitBodyQueues::size(8), 0u);
}

// Valid part indices run from 0 to count - 1, so count is the first one past the end, and unit
// type 120 has no slot at all. Both calls must return without drawing.
TEST_F(BodyTest, PartsBeyondTheSlotAndTypesWithoutSlotDrawNothing) {
    kv::renderCounters() = kv::RenderCounters{};
    const int count = kv::bodyPartCount(0, 1);
    ASSERT_GT(count, 0);
    kv::GameObject* unit = makeUnit(1, 5);
    const kv::BodyUnit body = kv::makeBodyUnit(unit);
    // drawBodyPart takes no shader argument and draws at once, so one has to be bound beforehand.
    recording->table.use(56);
    kv::drawBodyPart(body, 1, count, kBodyTestWhite, 0);
    kv::drawBodyPart(body, 120, 0, kBodyTestWhite, 0);
    EXPECT_EQ(kv::renderCounters().drawCalls, 0);
    // A valid part drawn the same way raises the counter, which shows that the two calls before it
    // were skipped because of their arguments.
    kv::drawBodyPart(body, 1, 0, kBodyTestWhite, 0);
    EXPECT_EQ(kv::renderCounters().drawCalls, 1);
}

// A normal matrix needs the inverse of the part matrix, which does not exist at scale 0. The
// function reports this by returning false, and the draw path then leaves the part out.
TEST_F(BodyTest, SingularPartMatrixIsSkippedNotDividedByZero) {
    f::Matrix4 normal;
    const float ones[3] = {1, 1, 1};
    EXPECT_FALSE(kv::rm::normalMatrix(kv::rm::scale(0.0f), ones, normal));
    // The inverse of scale 2 gives 0.5 on the diagonal. The translation's x of 1 becomes -(0.5 x
    // 1) = -0.5, found in element 3 instead of 12 because the result is transposed.
    ASSERT_TRUE(kv::rm::normalMatrix(kv::rm::translate(1, 2, 3) * kv::rm::scale(2.0f), ones, normal));
    EXPECT_NEAR(normal.m[0], 0.5f, 1e-6f);
    EXPECT_NEAR(normal.m[3], -0.5f, 1e-6f);  // fourth row: -(inverse x t)
    EXPECT_NEAR(normal.m[15], 1.0f, 1e-6f);
    // Unit type 3's part 1 without a critical-damage strength scales to nothing.
    kv::renderCounters() = kv::RenderCounters{};
    kv::GameObject* unit = makeUnit(3, 5);
    const kv::BodyUnit body = kv::makeBodyUnit(unit);
    float scale[3] = {1, 1, 1};
    recording->table.use(56);
    kv::drawBodyPartAt(body, 3, 1, nullptr, kv::articulateBodyPart(body, body.matrix, 1, scale), kBodyTestWhite);
    EXPECT_EQ(kv::renderCounters().drawCalls, 0);
}

// The laser's beam segments fan out: part i turns about z by the laser's
// angle of segment 4 - i (0.4 x (n + 1) while the count is 0), each its own.
TEST_F(BodyTest, LaserBeamSegmentsTurnByTheirOwnSegmentAngle) {
    kv::GameObject* unit = makeUnit(36, 5);
    unit->addComponent(new kv::CompLaser(unit, true));
    const kv::BodyUnit body = kv::makeBodyUnit(unit);
    for (int part = 2; part <= 4; ++part) {
        SCOPED_TRACE(part);
        float scale[3] = {1, 1, 1};
        const f::Matrix4 got = kv::articulateBodyPart(body, f::Matrix4::identity(), part, scale);
        // Part 2 turns by 1.2, part 3 by 0.8 and part 4 by 0.4, so a segment using a neighbour's
        // angle would be off by 0.4.
        const float angle = 0.4f * static_cast<float>(4 - part + 1);
        // The translation stands on the left, so each segment turns about its own anchor and the
        // anchor itself does not swing around the origin.
        const f::Matrix4 expected = kv::rm::translate(0.25f, 0.04f, 0.0f) * kv::rm::turnZ(angle);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(got.m[i], expected.m[i], 1e-5f) << "element " << i;
    }
}

// The goal is the target pulled back by the dead zone, or 0 when the target lies inside it, and
// the heading moves towards that goal by at most one rate step. In the fourth case the goal is
// -0.8, but a rate of 0.5 gets only to -0.5.
TEST(BodyHeadingTest, FollowsTheTargetWithinTheRateAndNeverOvershoots) {
    struct Case {
        float target, heading, zone, rate, expected;
    };
    const Case cases[] = {
        {1.0f, 0.0f, 0.2f, 0.1f, 0.1f},    // beyond the dead zone: one rate step
        {0.25f, 0.0f, 0.2f, 0.1f, 0.05f},  // the step stops at target - zone
        {0.1f, 0.3f, 0.2f, 0.1f, 0.2f},    // inside the zone the goal is straight ahead
        {-1.0f, 0.0f, 0.2f, 0.5f, -0.5f},
        {-0.9f, 0.0f, 0.2f, 2.0f, -0.7f},  // a big rate lands on the goal
    };
    for (const Case& c : cases) {
        float heading = c.heading;
        EXPECT_NEAR(kv::stepBodyHeading(c.target, heading, c.zone, c.rate), c.expected, 1e-5f)
            << c.target << " from " << c.heading;
    }
}

// With no dead zone the heading takes the display angle unchanged, so exact equality is right
// here. The result is both returned and kept in the pose for drawing.
TEST_F(BodyTest, ZeroDeadZoneHeadingEqualsTheTarget) {
    kv::GameObject* unit = makeUnit(1, 5);
    anim(unit).pose().displayAngle = 1.25f;
    EXPECT_EQ(kv::updateBodyHeading(kv::makeBodyUnit(unit), 0), 1.25f);
    EXPECT_EQ(anim(unit).pose().drawn.heading, 1.25f);
}

// Without the flag a positive input is raised to the 31st power, so 0.5 gives almost nothing and
// the swing appears only close to 1. Negative inputs, and positive ones with the flag set, are
// cubed: 0.5 becomes 0.125.
TEST(BodyLimbTest, SwingSnapsNearTheEndOfTheCycle) {
    EXPECT_FLOAT_EQ(kv::limbSwing(1.0f, false), 1.0f);
    EXPECT_NEAR(kv::limbSwing(0.5f, false), std::pow(0.5f, 31.0f), 1e-12f);
    EXPECT_FLOAT_EQ(kv::limbSwing(-0.5f, false), -0.125f);
    EXPECT_FLOAT_EQ(kv::limbSwing(0.5f, true), 0.125f);
}

TEST_F(BodyTest, ArmChainWithRestPosesTurnsEachArmAtItsMirroredAnchor) {
    // A type with at least four bodies; the overlay queues every arm with its matrix.
    int type = -1;
    // The chain uses parts 2 and 4, so the type needs part indices up to 4. The first type with at
    // least five parts is taken, which avoids tying the test to one unit.
    for (int t = 0; t < 72 && type < 0; ++t)
        if (kv::bodyPartCount(0, t) >= 5) type = t;
    ASSERT_GE(type, 0);
    kv::GameObject* unit = makeUnit(type, 25);
    // Saved words 3 to 5 hold the arm anchor's x, y and z as float bits, here 0.3, 0.4 and 0.5.
    // The same values are expected below as ax, ay and az.
    for (int i = 3; i <= 5; ++i) anim(unit).setSavedWord(i, kv::floatBits(0.1f * static_cast<float>(i)));
    anim(unit).pose() = kv::UnitPose{};
    anim(unit).pose().displayAngle = 0.0f;
    const kv::BodyUnit body = kv::makeBodyUnit(unit);
    // The overlay mode sends the arms to queue 5 instead of drawing them, which keeps their
    // matrices readable.
    kv::drawArmChain(body, 1, nullptr, kBodyTestWhite, kv::kBodyOverlay);
    const auto& items = UnitBodyQueues::queue(5);
    ASSERT_EQ(items.size(), 4u);
    const float ax = 0.3f, ay = 0.4f, az = 0.5f;
    struct Arm {
        int part;
        float x, z, turn;
        bool half;
    };
    // Part 2 sits at positive x and part 4 at negative x, each once on either side of z. The rest
    // turn changes sign with each mirroring: 0.3 when x and z have the same sign, -0.3 otherwise.
    // Arms at negative z also get a half turn.
    const Arm arms[4] = {{2, ax, az, 0.3f, false}, {2, ax, -az, -0.3f, true}, {4, -ax, az, -0.3f, false},
                         {4, -ax, -az, 0.3f, true}};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        // The anchor offset must come first; to the right of the turns it would be rotated with
        // them, and the arms at negative z would land on the wrong side.
        const f::Matrix4 expected = kv::rm::translate(arms[k].x, ay, arms[k].z) *
                                    (arms[k].half ? kv::rm::turnY(3.14159265f) : kv::rm::identity()) *
                                    kv::rm::turnY(arms[k].turn);
        EXPECT_EQ(items[k].part, arms[k].part);
        for (int e = 0; e < 16; ++e) EXPECT_NEAR(items[k].matrix.m[e], expected.m[e], 1e-5f) << e;
    }
}

// In column-major order a positive turn about z normally has +sin in element 1 and -sin in element
// 4. Here the signs are the other way round, about -0.479 and 0.479, and changing to the usual
// form would reverse turns built from quaternions.
TEST_F(BodyTest, QuaternionMatrixIsTheTransposedForm) {
    const float q[4] = {0, 0, std::sin(0.25f), std::cos(0.25f)};  // half a turn of 0.5 about z
    const f::Matrix4 m = kv::rm::quaternion(q);
    EXPECT_NEAR(m.m[1], -std::sin(0.5f), 1e-6f);
    EXPECT_NEAR(m.m[4], std::sin(0.5f), 1e-6f);
}

}  // namespace

namespace {

TEST_F(BodyTest, RecipesQueueAndDrawTheirPartsByBodyType) {
    // Unit type 13 has eleven bodies, so every recipe finds its parts.
    ASSERT_GE(kv::bodyPartCount(0, 13), 8);
    struct Case {
        int bodyType;
        std::vector<std::pair<int, size_t>> queues;  // queue -> items
        int64_t draws;                                // immediate draws
    };
    // Reading one row: body type 10 leaves three items in queue 6 and makes three draws at once,
    // while body type 16 queues nothing and draws four times. The queues are never flushed here,
    // so the counter holds immediate draws alone.
    const Case cases[] = {
        {2, {{0, 1}}, 0},          {5, {{2, 1}}, 0},          {6, {{2, 1}, {0, 1}}, 0},
        {7, {{1, 1}}, 1},          {8, {{1, 1}}, 1},          {9, {{1, 1}}, 0},
        {10, {{6, 3}}, 3},         {12, {{2, 3}}, 1},         {14, {{2, 2}}, 1},
        {15, {{2, 1}}, 0},         {16, {}, 4},               {17, {}, 1},
        {22, {{2, 1}}, 0},         {25, {{2, 2}}, 5},         {27, {{0, 1}}, 0},
        {31, {{0, 1}}, 0},         {33, {{0, 1}}, 0},         {36, {{2, 1}, {0, 1}}, 0},
        {39, {{2, 2}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bodyType);
        kv::GameObject* unit = makeUnit(13, c.bodyType);
        kv::renderCounters() = kv::RenderCounters{};
        kv::drawUnitBody(unit, recording->table.use(56), kBodyTestWhite);
        // Starting from thirteen zeros means an item in a queue the row does not name fails the
        // case as well.
        std::vector<size_t> expected(13, 0);
        for (const auto& [queue, items] : c.queues) expected[queue] = items;
        EXPECT_EQ(queueSizes(), expected);
        EXPECT_EQ(kv::renderCounters().drawCalls, c.draws);
        UnitBodyQueues::clear();
    }
}

}  // namespace

#include "foundation/models/ModelSkin.h"
#include "foundation/models/ResourceObject.h"

namespace {

TEST_F(BodyTest, SoftBodyTypesWithoutASoftBodyTakeThePartMatrixForTheEnvironment) {
    // The environment basis of unit types 61 and 14 normally follows their
    // soft body; without one the part's own matrix stands in, as for any type.
    const f::Matrix4 place = kv::rm::translate(2.0f, -1.0f, 0.5f) * kv::rm::turnZ(0.7f) * kv::rm::turnX(0.3f);
    // A moved and turned camera, like the turned part matrix, keeps the result away from identity,
    // so a basis that ignored either could not match by chance.
    f::g_camera.view = kv::rm::translate(0.0f, 0.0f, -8.0f) * kv::rm::turnY(0.2f);
    // Draws one item and returns the last matrix sent as the view uniform, or an empty vector if
    // none was sent. The log is cleared first so a matrix from an earlier call cannot be returned.
    auto environmentOf = [&](int unitType) {
        kv::GameObject* unit = makeUnit(unitType, 5);
        kv::BodyDrawItem item = bodyTestQueueItem(unit, unitType, 0);
        item.matrix = place;
        recording->log.uniformMatrices.clear();
        kv::drawBodyItemToon(recording->table.use(57), item);
        const auto env = recording->log.matricesOf(f::kUniformView);
        return env.empty() ? std::vector<float>{} : env.back();
    };
    // Unit type 13 has no special case for the environment, so its result is what types 61 and 14
    // must fall back to.
    const std::vector<float> reference = environmentOf(13);
    ASSERT_EQ(reference.size(), 16u);
    for (int unitType : {61, 14}) {
        SCOPED_TRACE(unitType);
        ASSERT_GT(kv::bodyPartCount(0, unitType), 0);
        const std::vector<float> env = environmentOf(unitType);
        ASSERT_EQ(env.size(), 16u);
        for (int e = 0; e < 16; ++e) EXPECT_NEAR(env[e], reference[e], 1e-5f) << e;
    }
}

TEST_F(BodyTest, SkinnedPartsHandAtMostSixteenBonesToTheShader) {
    // A part whose skin claims more nodes than the palette holds.
    kv::ResourceObject* part = kv::bodyPart(0, 13, 0);
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->m_skin, nullptr);
    part->m_skin = std::make_unique<kv::ModelSkin>();
    // The palette holds 16 bones; a count of 40 makes the draw code clamp, where passing it on
    // would run past the palette.
    part->m_skin->m_nodeCount = 40;
    kv::GameObject* unit = makeUnit(13, 5);
    anim(unit).pose().drawn.boneAngle = 0.5f;
    const kv::BodyDrawItem item = bodyTestQueueItem(unit, 13, 0);
    kv::drawBodyItemSkinned(recording->table.use(33), item, kBodyTestWhite);
    kv::drawBodyItemSkinnedEnv(recording->table.use(60), item);
    EXPECT_EQ(recording->log.count("a11 16"), 2u);
    // Bone 1 turned, every other bone left at identity.
    const auto palette = recording->log.matricesOf(f::kUniformSpecific11);
    // Two skinned draws, one for each shader, send 16 matrices each.
    ASSERT_EQ(palette.size(), 32u);
    // Element 5 is the second entry on the diagonal, which is 1 for an identity matrix and changes
    // once the bone turns about x or z.
    EXPECT_NE(palette[1][5], 1.0f);
    EXPECT_EQ(palette[2], palette[0]);
    EXPECT_EQ(palette[15][0], 1.0f);
    part->m_skin.reset();
}

}  // namespace
