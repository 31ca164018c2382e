// The trophy road's figures on a straight generated road: where players
// stand and jump, which chest markers hop, what is left out of a bad road,
// picking on the road, and what a player sees.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/gfx/BitmapFont.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GlApi.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxCache.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UIDynamicText.h"
#include "engine/ui/UINode.h"
#include "foundation/localisation/Localization.h"
#include "foundation/system/AppError.h"
#include "visual/menu/RendererProgress.h"
#include "MenuDrawing.h"

namespace {

using kv::RendererProgress;

// The generated straight road, with the second chest's reward left of its
// node and its draws counted.
class StraightRoad : public kv::StraightProgressRoad {
public:
    explicit StraightRoad(int32_t nodes) : kv::StraightProgressRoad(nodes) {}
    bool rewardItem(int32_t marker, float out[3]) const override
    {
        if (marker != 1) return false;
        nodePosition(12, out);
        out[0] = -1.0f;
        out[1] = 0.2f;
        out[2] += 0.5f;
        return true;
    }
    void removeRewardItem(int32_t marker) override { removed.push_back(marker); }
    void draw(float scroll, float dt, int32_t& first, int32_t& last) override
    {
        kv::StraightProgressRoad::draw(scroll, dt, first, last);
        ++draws;
    }
    std::vector<int32_t> removed;
    int32_t draws = 0;
};

RendererProgress::Player player(int64_t id, int32_t trophies, const char* name = "")
{
    return RendererProgress::Player::of(id, trophies, name, id == 1 ? 4 : 0x10);
}

const RendererProgress::Entry* entryOf(const RendererProgress& road, int64_t id)
{
    for (const RendererProgress::Entry& e : road.entries())
        if (e.identity == id) return &e;
    return nullptr;
}

void run(RendererProgress& road, int32_t frames)
{
    for (int32_t i = 0; i < frames; ++i) road.advance(0, 1000);
}

struct Reports {
    Reports() { f::AppError::instance().setObserver(&Reports::count, this); }
    ~Reports() { f::AppError::instance().setObserver(nullptr, nullptr); }
    static void count(int, const char*, void* self) { ++static_cast<Reports*>(self)->seen; }
    int32_t seen = 0;
};

// The road the progress path lays is read through its interface: chest
// markers on the node of their threshold (a reward on the road moves its
// marker there), arena labels on theirs, the bend over the drum.
TEST(RendererProgress, AStraightRoadPlacesMarkersLabelsAndBendsOverTheDrum)
{
    StraightRoad path(40);
    RendererProgress road;
    road.start(&path, {100, 300, 500}, {0, 400, 800}, 1);
    ASSERT_EQ(road.markers().size(), 3u);
    EXPECT_EQ(road.markers()[0].node, 4);
    EXPECT_FLOAT_EQ(road.markers()[0].offset[0], -0.86f);
    EXPECT_FLOAT_EQ(road.markers()[0].offset[1], -0.168f);
    EXPECT_EQ(road.markers()[1].node, 12);
    EXPECT_FLOAT_EQ(road.markers()[1].offset[0], -1.0f);
    EXPECT_FLOAT_EQ(road.markers()[1].offset[1], 0.2f + 0.112f);
    EXPECT_FLOAT_EQ(road.markers()[1].offset[2], 0.5f);
    ASSERT_EQ(road.labels().size(), 3u);
    EXPECT_EQ(road.labels()[2].node, 32);
    EXPECT_EQ(road.labels()[2].arena, 2);

    // A point where the drum's angle is 0 stays; 10 further it turns 0.9 rad.
    road.setScroll(3.0f);
    const float flat[3] = {1.0f, 0.5f, -10.0f};
    float out[3];
    float angle = -1.0f;
    road.bend(flat, 0.25f, out, &angle);
    EXPECT_FLOAT_EQ(angle, 0.0f);
    EXPECT_FLOAT_EQ(out[1], 0.75f);
    EXPECT_FLOAT_EQ(out[2], -10.0f);
    const float ahead[3] = {1.0f, 0.5f, 0.0f};
    road.bend(ahead, 0.0f, out, &angle);
    EXPECT_FLOAT_EQ(angle, 0.9f);
    EXPECT_NEAR(out[1], 0.5f - 7.0f + 7.0f * std::cos(0.9f), 1e-5f);
    EXPECT_NEAR(out[2], 7.0f * std::sin(0.9f), 1e-5f);

    // Collected chests' markers go, and their rewards leave the road.
    road.refreshCollected({false, true});
    EXPECT_TRUE(road.markers()[0].visible);
    EXPECT_FALSE(road.markers()[1].visible);
    EXPECT_EQ(path.removed, std::vector<int32_t>{1});
}

// Five players beyond the last regular node: the first four in list order
// stand on the last four nodes by rank, the most trophies last; the fifth
// is not placed. The local player stands on its own node.
TEST(RendererProgress, FivePlayersBeyondTheLastRegularNode)
{
    StraightRoad path(20);
    RendererProgress road;
    road.start(&path, {}, {}, 1);
    road.setPlayers({player(1, 100), player(2, 600), player(3, 900), player(4, 450), player(5, 1000), player(6, 700)});
    EXPECT_EQ(road.localNode(), 4);
    EXPECT_EQ(road.entries().size(), 5u);
    const struct {
        int64_t id;
        int32_t node;
    } expected[] = {{1, 4}, {5, 19}, {3, 18}, {2, 17}, {4, 16}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.id);
        const RendererProgress::Entry* entry = entryOf(road, e.id);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->node, e.node);
    }
    EXPECT_EQ(entryOf(road, 6), nullptr);
    // A local player at the top stands four from the end.
    road.setPlayers({player(1, 1200)});
    EXPECT_EQ(road.localNode(), 16);
}

// 25 more trophies: the figure jumps to the next node in one second with a
// turn, its jump sound first; a newly listed one drops in after a delay
// that the seed decides.
TEST(RendererProgress, TwentyFiveMoreTrophiesJumpToTheNextNodeInOneSecond)
{
    StraightRoad path(40);
    RendererProgress road;
    road.start(&path, {}, {}, 9);
    road.setPlayers({player(1, 100, "Me"), player(2, 300, "Friend")});
    const RendererProgress::Entry* me = entryOf(road, 1);
    ASSERT_NE(me, nullptr);
    EXPECT_FLOAT_EQ(me->position[1], 7.0f) << "dropped in from above";
    EXPECT_LT(me->moveTime, 0.0f);
    EXPECT_GE(me->moveTime, -0.5f);
    const float friendDelay = entryOf(road, 2)->moveTime;
    // Two seconds standing, six more waiting, then at rest on node 4.
    run(road, 120 + 360 + 60);
    EXPECT_EQ(me->motion, RendererProgress::Standing);
    EXPECT_FLOAT_EQ(me->position[2], -8.0f);
    EXPECT_NEAR(me->position[1], 0.0f, 1e-4f);

    road.setPlayers({player(1, 125, "Me"), player(2, 300, "Friend")});
    me = entryOf(road, 1);
    EXPECT_EQ(me->motion, RendererProgress::Jumping);
    EXPECT_EQ(me->previousNode, 4);
    EXPECT_EQ(me->node, 5);
    run(road, 1);
    EXPECT_EQ(me->lastSound, RendererProgress::JUMP_SOUND);
    EXPECT_GT(me->position[1], 0.0f);
    run(road, 29);
    EXPECT_NEAR(me->position[2], -9.0f, 1e-3f) << "half way";
    EXPECT_NEAR(me->spin, 3.14159265f, 1e-3f);
    run(road, 30);
    EXPECT_NEAR(me->position[2], -10.0f, 1e-4f) << "there in one second";
    run(road, 60);
    EXPECT_NEAR(me->position[1], 0.0f, 0.05f);
    // Seeds decide the drop-in delays and idle phases; the same seed, the same road.
    for (const uint32_t seed : {9u, 10u}) {
        RendererProgress again;
        again.start(&path, {}, {}, seed);
        again.setPlayers({player(1, 100, "Me"), player(2, 300, "Friend")});
        EXPECT_EQ(again.entries()[1].moveTime == friendDelay, seed == 9u) << seed;
    }
}

// A chest above the local player's trophies neither spins nor hops, nor
// does any after it, though its own threshold is reached.
TEST(RendererProgress, AnUnreachedMarkerAndAllAfterItStayStill)
{
    StraightRoad path(40);
    RendererProgress road;
    road.start(&path, {100, 200, 400, 250}, {}, 1);
    road.setLocalTrophies(300);
    float hops[4] = {0, 0, 0, 0};
    for (int32_t frame = 0; frame < 600; ++frame) {
        road.advance(0, 39);
        for (size_t i = 0; i < 4; ++i) hops[i] = std::max(hops[i], road.markers()[i].hop);
    }
    const bool reached[4] = {true, true, false, false};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const RendererProgress::Marker& m = road.markers()[i];
        EXPECT_EQ(m.reached, reached[i]);
        if (reached[i]) {
            EXPECT_NEAR(m.spin, 0.03f * 600.0f, 1e-2f);
            EXPECT_GT(hops[i], 0.1f);
            EXPECT_FLOAT_EQ(m.scaleY, 0.08f);
        } else {
            EXPECT_EQ(m.spin, 0.0f);
            EXPECT_EQ(hops[i], 0.0f);
            EXPECT_FLOAT_EQ(m.scaleY, 0.064f);
        }
    }
    // A collected chest's marker flies off and is hidden for good; indexes
    // outside the markers are ignored.
    road.markerFlyOff(0);
    road.markerFlyOff(64);
    road.markerFlyOff(-1);
    run(road, 60);
    EXPECT_FALSE(road.markers()[0].visible);
    EXPECT_TRUE(road.markers()[1].visible);
}

// A road under five nodes, over 64 progress chests and arena labels past
// the road: clamped or left out, each reported once.
TEST(RendererProgress, BadRoadsAreClampedAndReportedOnce)
{
    Reports reports;
    const struct {
        int32_t nodes;
        size_t chests;
        std::vector<int32_t> arenas;
        RendererProgress::Fault fault;
        size_t markers;
        size_t labels;
    } cases[] = {
        {3, 2, {0}, RendererProgress::ShortRoad, 2, 1},
        {40, 70, {0}, RendererProgress::ManyChests, 64, 1},
        {10, 1, {0, 200, 600, 900}, RendererProgress::LabelPastRoad, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        reports.seen = 0;
        StraightRoad path(c.nodes);
        RendererProgress road;
        const std::vector<int32_t> chests(c.chests, 50);
        for (int32_t twice = 0; twice < 2; ++twice) road.start(&path, chests, c.arenas, 1);
        EXPECT_EQ(road.markers().size(), c.markers);
        EXPECT_EQ(road.labels().size(), c.labels);
        EXPECT_EQ(reports.seen, 1);
        EXPECT_GE(road.reports(c.fault), 1);
        // Top players on a short road take the nodes there are.
        road.setPlayers({player(1, 5000), player(2, 4000), player(3, 3000), player(4, 2000), player(5, 1000)});
        for (const RendererProgress::Entry& e : road.entries()) {
            EXPECT_GE(e.node, 0);
            EXPECT_LT(e.node, c.nodes);
        }
    }
}

// Past the season's end, every 300 frames that show the road's end ask
// for the new season once; not while the end is out of sight, the season
// runs or no season time came.
TEST(RendererProgress, ThePastSeasonIsAskedForEvery300FramesAtTheRoadsEnd)
{
    StraightRoad path(13);
    RendererProgress road;
    road.start(&path, {}, {}, 1);
    const struct {
        int32_t seconds;
        int32_t last;
        int32_t frames;
        int32_t refreshes;
    } cases[] = {{0, 12, 299, 0}, {0, 12, 301, 1}, {0, 12, 602, 2}, {0, 11, 700, 0}, {3600, 12, 700, 0},
                 {RendererProgress::NO_SEASON, 12, 700, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        road.start(&path, {}, {}, 1);
        road.setSeasonSecondsLeft(c.seconds);
        for (int32_t i = 0; i < c.frames; ++i) road.advance(0, c.last);
        int32_t refreshes = 0;
        while (road.takeSeasonRefresh()) ++refreshes;
        EXPECT_EQ(refreshes, c.refreshes);
    }
}

class RendererProgressDrawing : public menutest::MenuDrawingTest {
protected:
    void SetUp() override
    {
        menutest::MenuDrawingTest::SetUp();
        useRoadCamera();
        ASSERT_TRUE(f::mainFont().load("/font/default_efigs.png", "/gen/font/default_efigs.fm", 1, 2, 6));
        ASSERT_TRUE(f::mainFont().loadOutline("/font/default_o_efigs.png", "/gen/font/default_o_efigs.fm", 1));
        ASSERT_TRUE(kv::Localization::load("/gen/lang/en.bin", nullptr, 4));
    }
    void TearDown() override
    {
        // The road's name labels are drawn from the text cache: its textures
        // go with this test's context.
        f::DynamicTextCache::instance().clear();
        kv::Localization::clear();
        f::mainFont().unload();
        menutest::MenuDrawingTest::TearDown();
    }
};

// What a player sees: five leaders on the road (the local one and the
// first four friends beyond the regular nodes, by rank at the end; the
// sixth player is left out) with the arena labels and the season's end
// above the last node, drawn bent over the drum; a tap on the screen finds the road point under it.
TEST_F(RendererProgressDrawing, TheRoadWithFivePlayersMatchesItsGolden)
{
    StraightRoad path(13);
    RendererProgress road;
    road.start(&path, {50, 125, 400}, {0, 175, 225}, 3);
    road.setLocalTrophies(200);
    road.setSeasonSecondsLeft(2 * 86400 + 5 * 3600);
    road.setPlayers({player(1, 200, "Me"), player(2, 300, "Ann"), player(3, 400, "Bob"), player(4, 500, "Cid"),
                     player(5, 600, "Dan"), player(6, 700, "Eve")});
    f::UINode node;
    node.w = 320.0f;
    node.h = 180.0f;
    f::Matrix4 matrix = f::Matrix4::identity();
    matrix.m[12] = 160.0f;
    matrix.m[13] = 90.0f;
    const float white[4] = {1, 1, 1, 1};
    road.setScroll(12.0f);
    for (int32_t frame = 0; frame < 90; ++frame) {
        f::gl().ClearColor(0.3f, 0.45f, 0.3f, 1.0f);
        f::gl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        road.render(&node, matrix, white);
    }
    f::Draw2D::end();
    f::gl().Finish();
    EXPECT_EQ(path.draws, 90);
    EXPECT_EQ(road.entries().size(), 5u);
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "visual/menu/golden/progress_road.png", {8, 0.01}));

    // The screen point of a road point leads back to it.
    const float point[3] = {0.5f, 0.0f, -12.0f};
    const f::Matrix4 pv = road.camera().projection * road.camera().view;
    const float* m = pv.m;
    const float w = m[3] * point[0] + m[7] * point[1] + m[11] * point[2] + m[15];
    const float screen[2] = {
        ((m[0] * point[0] + m[4] * point[1] + m[8] * point[2] + m[12]) / w + 1.0f) * 0.5f * road.viewport()[2] +
            road.viewport()[0],
        (1.0f - (m[1] * point[0] + m[5] * point[1] + m[9] * point[2] + m[13]) / w) * 0.5f * road.viewport()[3] +
            road.viewport()[1]};
    const float plane[3] = {0.0f, 0.0f, 0.0f};
    const float up[3] = {0.0f, 1.0f, 0.0f};
    float hit[3];
    ASSERT_TRUE(kv::unprojectToPlane(road, screen, plane, up, hit));
    EXPECT_NEAR(hit[0], point[0], 1e-3f);
    EXPECT_NEAR(hit[1], 0.0f, 1e-4f);
    EXPECT_NEAR(hit[2], point[2], 1e-2f);
    road.stop();
}

}  // namespace

namespace {

// Arena titles: the first twelve by number, the legendary ones counted on.
TEST_F(RendererProgressDrawing, ArenaTitlesCountOnPastTheTwelfth)
{
    const struct {
        int32_t arena;
        const char* title;
    } cases[] = {{0, "Arena 1"}, {11, "Arena 12"}, {12, "Legendary Arena 1"}, {21, "Legendary Arena 10"}};
    for (const auto& c : cases) EXPECT_EQ(RendererProgress::arenaTitle(c.arena), c.title);
}

}  // namespace

namespace {

// A player's picture: one texture for id 7, none for any other.
f::Texture* g_picture = nullptr;
f::Texture* pictureOf(int32_t id) { return id == 7 ? g_picture : nullptr; }

// Ranked players below the top nodes wear their leaderboard medal (global
// and local), the online and in-battle marks stand beside the names (after
// the picture where one is there), and the arena labels carry their banner
// and trophy icon; a rank not among the first three wears none, a picture
// the lookup does not have is left out, and a season more than a year away
// is not shown.
TEST_F(RendererProgressDrawing, MedalsArrowsAndBannersMatchTheirGolden)
{
    f::Ui::initDefs();
    f::Ui::useTextureCacheForDefs();
    ASSERT_TRUE(f::Ui::loadDefs("/ui/uiDefs.txt", &f::mainFont()));
    g_picture = f::GfxCache::acquireTexture("/gfx/tower/leader_01.png", 1, true, true);
    ASSERT_NE(g_picture, nullptr);
    StraightRoad path(13);
    RendererProgress road;
    road.start(&path, {}, {0, 175, 225}, 3);
    road.setPictureLookup(&pictureOf);
    road.setLocalTrophies(200);
    const int32_t before = road.reports(RendererProgress::SeasonTooLong);
    road.setSeasonSecondsLeft(RendererProgress::LONGEST_SEASON + 1);
    EXPECT_EQ(road.reports(RendererProgress::SeasonTooLong), before + 1);
    RendererProgress::Player global = RendererProgress::Player::of(2, 175, "Lia", RendererProgress::GLOBAL_RANKED);
    global.arrow = 1;
    global.picture = 7;
    RendererProgress::Player local = RendererProgress::Player::of(3, 150, "Gus", RendererProgress::LOCAL_RANKED);
    local.arrow = 2;
    RendererProgress::Player unranked = RendererProgress::Player::of(4, 125, "Ned", RendererProgress::GLOBAL_RANKED);
    unranked.picture = 9;
    road.setPlayers({player(1, 200, "Me"), global, local, unranked});
    road.setTopRanks({9, 2}, {3});
    f::UINode node;
    node.w = 320.0f;
    node.h = 180.0f;
    f::Matrix4 matrix = f::Matrix4::identity();
    matrix.m[12] = 160.0f;
    matrix.m[13] = 90.0f;
    const float white[4] = {1, 1, 1, 1};
    road.setScroll(12.0f);
    for (int32_t frame = 0; frame < 90; ++frame) {
        f::gl().ClearColor(0.3f, 0.45f, 0.3f, 1.0f);
        f::gl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        road.render(&node, matrix, white);
    }
    f::Draw2D::end();
    f::gl().Finish();
    EXPECT_EQ(road.spriteCounts().medals, 2);
    EXPECT_EQ(road.spriteCounts().arrows, 2);
    EXPECT_EQ(road.spriteCounts().pictures, 1);
    EXPECT_GE(road.spriteCounts().banners, 1);
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "visual/menu/golden/progress_road_badges.png", {8, 0.01}));
    road.stop();
    f::GfxCache::releaseTexture(g_picture);
    g_picture = nullptr;
    f::Ui::freeDefs();
}

}  // namespace

namespace {

// An atlas that ends before the road's sprites (medals, the picture frame,
// the marks, the banner and the trophy): the road draws its figures, names
// and pictures without them, says so once, and never reads past the table.
TEST_F(RendererProgressDrawing, SpritesPastTheAtlasAreLeftOutAndReportedOnce)
{
    f::Ui::initDefs();
    f::Ui::useTextureCacheForDefs();
    ASSERT_TRUE(f::Ui::loadDefs("/ui/uiDefs.txt", &f::mainFont()));
    f::Ui::AtlasDef* atlas = f::Ui::findAtlas("UI:Menu");
    ASSERT_NE(atlas, nullptr);
    atlas->frames.allocate(100);
    g_picture = f::GfxCache::acquireTexture("/gfx/tower/leader_01.png", 1, true, true);
    StraightRoad path(13);
    RendererProgress road;
    road.start(&path, {}, {0, 175, 225}, 3);
    road.setPictureLookup(&pictureOf);
    RendererProgress::Player ranked = RendererProgress::Player::of(2, 175, "Lia", RendererProgress::GLOBAL_RANKED);
    ranked.arrow = 2;
    ranked.picture = 7;
    road.setPlayers({player(1, 200, "Me"), ranked});
    road.setTopRanks({2}, {});
    f::UINode node;
    node.w = 320.0f;
    node.h = 180.0f;
    f::Matrix4 matrix = f::Matrix4::identity();
    matrix.m[12] = 160.0f;
    matrix.m[13] = 90.0f;
    const float white[4] = {1, 1, 1, 1};
    road.setScroll(12.0f);
    Reports reports;
    for (int32_t frame = 0; frame < 90; ++frame) road.render(&node, matrix, white);
    f::Draw2D::end();
    EXPECT_GE(road.reports(RendererProgress::FramePastAtlas), 1);
    EXPECT_EQ(reports.seen, 1) << "one line for the whole road";
    EXPECT_EQ(road.spriteCounts().medals, 0);
    EXPECT_EQ(road.spriteCounts().arrows, 0);
    EXPECT_EQ(road.spriteCounts().banners, 0);
    EXPECT_EQ(road.spriteCounts().pictures, 1) << "the picture itself is not the atlas's";
    road.stop();
    f::GfxCache::releaseTexture(g_picture);
    g_picture = nullptr;
    f::Ui::freeDefs();
}

}  // namespace
