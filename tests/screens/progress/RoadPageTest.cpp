// The road page's taps and the shipped road: a node opens the arena its
// trophies reach (past the last arena's threshold, the season end), a
// marker collects its progress chest or, while it is out of reach, opens
// the shop confirmation; the packs' road has its reward plinths at the
// progress chests' nodes; a road that does not load leaves the page empty
// and harmless; the social lists reach the road through the page.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "foundation/localisation/Localization.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "online/social/SocialData.h"
#include "screens/ScreenServices.h"
#include "screens/progress/ProgressPath.h"
#include "screens/progress/UINodeItemProgress.h"
#include "support/StaticDataFixture.h"
#include "support/ui/MenuPacks.h"

namespace {

using kv::UINodeItemProgress;

int32_t anyModel(uint32_t hash) { return static_cast<int32_t>(hash % 7u); }

class RoadPage : public ::testing::Test {
protected:
    static void SetUpTestSuite() { uitest::openMenuPacks(); }
    static void TearDownTestSuite() { uitest::closeMenuPacks(); }
    void SetUp() override
    {
        ASSERT_TRUE(statictest::loadSample());
        kv::setScreenServices(&services);
        path.setModelLookup(anyModel);
        path.setAcquireTextures(false);
    }
    void TearDown() override
    {
        page.reset();
        kv::setScreenServices(nullptr);
        LogicStaticData::unload();
    }
    UINodeItemProgress& open()
    {
        place.w = 600.0f;
        place.h = 90.0f;
        page.reset(UINodeItemProgress::create(place, path));
        return *page;
    }

    kv::RecordingScreenServices services;
    kv::ProgressPath path;
    f::UINode place;
    std::unique_ptr<UINodeItemProgress> page;
};

TEST_F(RoadPage, ThePacksRoadHasItsChestsOnTheirNodes)
{
    ASSERT_TRUE(path.load());
    ASSERT_EQ(path.nodeCount(), 400);
    const int32_t chests = LogicStaticTables::getProgressRewardCount();
    ASSERT_EQ(static_cast<int32_t>(path.rewardAnchors().size()), chests);
    float at[3];
    for (int32_t m = 0; m < chests; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(path.rewardAnchors()[static_cast<size_t>(m)].first,
                  LogicStaticTables::getProgressRewardNeededPoints(m) / 25);
        ASSERT_TRUE(path.rewardItem(m, at));
    }
    EXPECT_FLOAT_EQ(path.nodes().back().figureScale, 1.5f);
    EXPECT_GT(path.scrollLimit().first, 800.0f);
}

TEST_F(RoadPage, NodeTapsOpenTheArenaTheirTrophiesReach)
{
    ASSERT_TRUE(path.load());
    UINodeItemProgress& road = open();
    const struct {
        int32_t node;
        const char* call;
    } cases[] = {{0, "arena info 0"},  {14, "arena info 0"},  {15, "arena info 1"},
                 {26, "arena info 2"}, {390, "arena info 20"}, {391, "season end"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node);
        services.calls.clear();
        UINodeItemProgress::Targets t;
        t.node = c.node;
        road.tap(t);
        ASSERT_EQ(services.calls.size(), 1u);
        EXPECT_EQ(services.calls[0], c.call);
    }
}

TEST_F(RoadPage, AMarkerOutOfReachOpensTheShopConfirmation)
{
    ASSERT_TRUE(path.load());
    UINodeItemProgress& road = open();
    UINodeItemProgress::Targets t;
    t.marker = 6;
    services.progressChestCode = 0;
    road.tap(t);
    EXPECT_EQ(services.calls, std::vector<std::string>{"collect progress chest 6"});
    EXPECT_TRUE(services.confirms.empty());
    services.calls.clear();
    services.progressChestCode = 4;
    road.tap(t);
    ASSERT_EQ(services.confirms.size(), 1u);
    const kv::ChestConfirmRequest& request = services.confirms[0];
    EXPECT_EQ(request.values[0], 9);
    EXPECT_EQ(request.values[1], 8);
    EXPECT_EQ(request.values[2], 6);
    EXPECT_EQ(request.values[3], 0);
    EXPECT_EQ(request.text, kv::Localization::getTextByIndex(1002).c_str());
    // Collected already (6) or no home: nothing more.
    services.confirms.clear();
    services.progressChestCode = 6;
    road.tap(t);
    services.progressChestCode = 4;
    services.home = false;
    road.tap(t);
    EXPECT_TRUE(services.confirms.empty());
}

TEST_F(RoadPage, ARoadThatDoesNotLoadLeavesThePageEmpty)
{
    // The road's resource is missing from the packs.
    f::ResourcePack::close(0);
    UINodeItemProgress& road = open();
    EXPECT_EQ(path.nodeCount(), 0);
    EXPECT_FALSE(road.renderer().started());
    road.update(1.0f / 60.0f);
    road.scrollToCurrentNode();
    road.startReveal();
    EXPECT_TRUE(road.touchDown(0, 100.0f, 100.0f, 1.0f));
    EXPECT_TRUE(road.touchMove(0, 100.0f, 140.0f, 0.0f, 40.0f, 1.0f));
    EXPECT_TRUE(road.touchUp(0, 100.0f, 140.0f));
    EXPECT_TRUE(services.calls.empty());
    ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
}

}  // namespace

namespace {

kv::SocialPlayer socialPlayer(int64_t id, int32_t trophies, const char* name, int32_t status = -1)
{
    kv::SocialPlayer p;
    p.playerId = id;
    p.score = trophies;
    p.name = name;
    p.status = status;
    return p;
}

void fillSource(int32_t source, const std::vector<kv::SocialPlayer>& players)
{
    kv::SocialData::beginSource(source, static_cast<int32_t>(players.size()));
    for (const kv::SocialPlayer& p : players) kv::SocialData::addPlayer(p);
    kv::SocialData::beginSource(-1, 0);
}

const kv::RendererProgress::Entry* entryOf(const kv::RendererProgress& road, int64_t id)
{
    for (const auto& e : road.entries())
        if (e.identity == id && e.motion != kv::RendererProgress::Leaving) return &e;
    return nullptr;
}

// The page hands the road the merged social list: the own avatar first, a
// clan mate online, the top tens' first three as the medals' ranks (global
// 0x20, local 0x40) and the in-battle mark; a later change of the lists
// reaches the road while it shows, without a new entry.
TEST_F(RoadPage, TheSocialListsReachTheRoadWithTheirMarks)
{
    ASSERT_TRUE(path.load());
    kv::SocialData::clear();
    kv::SocialData::setOwnPlayer(socialPlayer(1, 250, "Me"));
    fillSource(kv::SocialData::SOURCE_CLAN, {socialPlayer(2, 60, "Mate", 1)});
    fillSource(3, {socialPlayer(7, 900, "L1"), socialPlayer(3, 800, "Loc", 2), socialPlayer(8, 700, "L3"),
                   socialPlayer(9, 600, "L4")});
    fillSource(4, {socialPlayer(4, 1200, "Glo")});
    kv::SocialData::markForRebuild();
    UINodeItemProgress& road = open();
    const kv::RendererProgress& renderer = road.renderer();
    EXPECT_EQ(renderer.localNode(), 10);
    EXPECT_EQ(renderer.topRanks(false), (std::vector<int64_t>{7, 3, 8}));
    EXPECT_EQ(renderer.topRanks(true), (std::vector<int64_t>{4}));
    EXPECT_EQ(kv::SocialData::SOURCE_BITS[3], 0x40) << "the local top ten";
    EXPECT_EQ(kv::SocialData::SOURCE_BITS[4], 0x20) << "the global top ten";
    const struct {
        int64_t id;
        int32_t node;
        int32_t flags;
        int32_t arrow;
    } cases[] = {{1, 10, kv::SocialData::OWN_AVATAR_BIT, -1},
                 {2, 2, kv::SocialData::SOURCE_BITS[kv::SocialData::SOURCE_CLAN], 1},
                 {3, 32, 0x40, 2},
                 {4, 48, 0x20, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const kv::RendererProgress::Entry* e = entryOf(renderer, c.id);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->node, c.node);
        EXPECT_EQ(e->flags & 0x7C, c.flags);
        EXPECT_EQ(e->arrow, c.arrow);
    }
    const size_t figures = renderer.entries().size();
    EXPECT_FALSE(road.refreshPlayers()) << "nothing changed";

    // The mate climbs two nodes and goes offline while the road shows.
    fillSource(kv::SocialData::SOURCE_CLAN, {socialPlayer(2, 110, "Mate", 0)});
    kv::SocialData::markForRebuild();
    road.update(1.0f / 60.0f);
    const kv::RendererProgress::Entry* mate = entryOf(renderer, 2);
    ASSERT_NE(mate, nullptr);
    EXPECT_EQ(mate->node, 4);
    EXPECT_EQ(mate->previousNode, 2);
    EXPECT_EQ(mate->arrow, -1);
    EXPECT_EQ(renderer.entries().size(), figures);
    kv::SocialData::clear();
}

// Before the social list the player stands alone; when the list arrives
// the same figure takes the avatar's identity (no second figure drops in).
TEST_F(RoadPage, TheLonePlayerBecomesTheListedAvatar)
{
    ASSERT_TRUE(path.load());
    kv::SocialData::clear();
    services.home = true;
    UINodeItemProgress& road = open();
    ASSERT_EQ(road.renderer().entries().size(), 1u);
    kv::SocialData::setOwnPlayer(socialPlayer(5, static_cast<int32_t>(services.trophies()), "Me"));
    kv::SocialData::markForRebuild();
    road.update(1.0f / 60.0f);
    ASSERT_EQ(road.renderer().entries().size(), 1u);
    EXPECT_EQ(road.renderer().entries()[0].identity, 5);
    EXPECT_EQ(road.renderer().entries()[0].name, "Me");
    kv::SocialData::clear();
}

}  // namespace

#include "engine/gfx/GfxState.h"
#include "visual/menu/MenuDrawing.h"

namespace {

// A player of 220 trophies: the packs' road puts them on node 8, where a
// progress chest waits; a clan mate of 300 on node 12.
class RoadTapServices : public kv::RecordingScreenServices {
public:
    int32_t trophies() override { return 220; }
};

// The page on the packs' road drawn on the headless context as the hub
// draws it (640 x 360), so that taps meet what was drawn.
class RoadPageTaps : public menutest::MenuDrawingTest {
protected:
    void SetUp() override
    {
        menutest::MenuDrawingTest::SetUp();
        useRoadCamera();
        ASSERT_TRUE(LogicStaticData::load()) << LogicStaticData::getLoadError();
        kv::setScreenServices(&services);
        kv::SocialData::clear();
        kv::SocialData::setOwnPlayer(socialPlayer(1, 220, "Me"));
        fillSource(kv::SocialData::SOURCE_CLAN, {socialPlayer(2, 300, "Mate")});
        kv::SocialData::markForRebuild();
        path.setAcquireTextures(false);
        place.w = 640.0f;
        place.h = 360.0f;
        page.reset(UINodeItemProgress::create(place, path));
        ASSERT_TRUE(page->renderer().started());
        page->scrollToCurrentNode();
    }
    void TearDown() override
    {
        page.reset();
        kv::SocialData::clear();
        kv::setScreenServices(nullptr);
        LogicStaticData::unload();
        menutest::MenuDrawingTest::TearDown();
    }
    // The road scrolled to the node, drawn twice.
    void drawAt(int32_t node)
    {
        float at[3];
        path.nodePosition(node, at);
        page->setPosition(-at[2]);
        f::Matrix4 matrix = f::Matrix4::identity();
        matrix.m[12] = 320.0f;
        matrix.m[13] = 180.0f;
        const float white[4] = {1, 1, 1, 1};
        for (int frame = 0; frame < 2; ++frame) {
            page->update(1.0f / 60.0f);
            page->renderer().render(page.get(), matrix, white);
        }
        f::Draw2D::end();
    }
    // Where a road point shows on the screen after the last draw.
    bool onScreen(const float p[3], float out[2]) const
    {
        const kv::RendererProgress& renderer = page->renderer();
        const f::Matrix4 pv = renderer.camera().projection * renderer.camera().view;
        const float* m = pv.m;
        const float* vp = renderer.viewport();
        const float x = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
        const float y = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
        const float w = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15];
        const float ui = f::g_screenMetrics.uiScale > 0.0f ? f::g_screenMetrics.uiScale : 1.0f;
        out[0] = ((x / w + 1.0f) * 0.5f * vp[2] + vp[0]) * ui;
        out[1] = ((1.0f - y / w) * 0.5f * vp[3] + vp[1]) * ui;
        return w > 0.0f;
    }

    RoadTapServices services;
    kv::ProgressPath path;
    f::UINode place;
    std::unique_ptr<UINodeItemProgress> page;
};

// Tap points beside the drawn nodes, each at the height of what it aims at.
// A node is hit within 1.7 x its scale of its centre or inside its box: a
// tile from its centre to 3 x its scale across and from 1 before it to 1.2
// behind it, a pedestal 2 x its scale to either side and from 2 before it to
// 10 behind it (where its arena's title stands); the first such node along
// the road wins. A chest's marker within its reach comes before any node;
// with no node hit, the player standing nearest (within 2 of where the
// figure stands).
constexpr int32_t kRoadTapNotTheNode = -2;  // anything but the row's node
TEST_F(RoadPageTaps, TapsHitWhatTheRoadsBoxesCover)
{
    const auto& nodes = path.nodes();
    const int32_t local = page->renderer().localNode();
    ASSERT_EQ(local, 8);
    int32_t pedestal = local + 1;
    while (pedestal < static_cast<int32_t>(nodes.size()) &&
           nodes[static_cast<size_t>(pedestal)].kind != kv::ProgressPath::Pedestal)
        ++pedestal;
    ASSERT_LT(pedestal, static_cast<int32_t>(nodes.size()));
    for (int32_t n : {local + 1, local + 2})
        ASSERT_EQ(nodes[static_cast<size_t>(n)].kind, kv::ProgressPath::Tile) << n;
    int32_t marker = -1;
    const auto& markers = page->renderer().markers();
    for (size_t i = 0; i < markers.size(); ++i)
        if (markers[i].node == local && markers[i].visible) marker = static_cast<int32_t>(i);
    ASSERT_GE(marker, 0) << "the waiting chest";
    int32_t mate = -1;
    for (size_t i = 0; i < page->renderer().entries().size(); ++i)
        if (page->renderer().entries()[i].identity == 2) mate = static_cast<int32_t>(i);
    ASSERT_GE(mate, 0);
    const int32_t mateNode = page->renderer().entries()[static_cast<size_t>(mate)].node;
    ASSERT_EQ(mateNode, 12);

    struct Row {
        const char* what;
        int32_t node;
        float across, behind;
        bool atMarker, atFigure;
        int32_t hitNode, hitMarker, hitPlayer;
    };
    const Row rows[] = {
        {"a tile's centre", local + 1, 0.0f, 0.0f, false, false, local + 1, -1, -1},
        {"a tile's right side, past its centre's reach", local + 1, 2.5f, 0.0f, false, false, local + 1, -1, -1},
        {"left of a tile, outside its box", local + 1, -2.4f, 0.0f, false, false, -1, -1, -1},
        {"a tile's back, nearer the next tile", local + 2, 0.0f, 1.15f, false, false, local + 2, -1, -1},
        {"a pedestal's side, past its centre's reach", pedestal, 1.85f, 0.0f, false, false, pedestal, -1, -1},
        {"behind a pedestal, over its arena's title", pedestal, 0.0f, 6.0f, false, false, pedestal, -1, -1},
        {"past a pedestal's box", pedestal, 0.0f, 10.4f, false, false, kRoadTapNotTheNode, -1, -1},
        {"the waiting chest", local, 0.0f, 0.0f, true, false, -1, marker, -1},
        {"beside a figure, off its tile", mateNode, -1.9f, 0.0f, false, true, -1, -1, mate},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        drawAt(row.node);
        const kv::ProgressPath::Node& node = nodes[static_cast<size_t>(row.node)];
        ASSERT_TRUE(node.drawn);
        float p[3] = {node.world[12] + row.across, node.world[13], node.world[14] - row.behind};
        if (row.atMarker)
            for (int k = 0; k < 3; ++k) p[k] += markers[static_cast<size_t>(marker)].offset[k];
        if (row.atFigure) p[1] += node.anchor;
        float screen[2];
        ASSERT_TRUE(onScreen(p, screen));
        const UINodeItemProgress::Targets t = page->pick(screen[0], screen[1]);
        if (row.hitNode == kRoadTapNotTheNode) {
            // What lies there (a later node, a chest) depends on the bob.
            EXPECT_NE(t.node, row.node);
            continue;
        }
        EXPECT_EQ(t.node, row.hitNode);
        EXPECT_EQ(t.marker, row.hitMarker);
        EXPECT_EQ(t.player, row.hitPlayer);
    }

    // A tap over the arena's title opens the pedestal's arena.
    drawAt(pedestal);
    const kv::ProgressPath::Node& node = nodes[static_cast<size_t>(pedestal)];
    const float p[3] = {node.world[12], node.world[13], node.world[14] - 6.0f};
    float screen[2];
    ASSERT_TRUE(onScreen(p, screen));
    services.calls.clear();
    page->touchDown(0, screen[0], screen[1], 1.0f);
    page->touchUp(0, screen[0], screen[1]);
    EXPECT_EQ(services.calls,
              std::vector<std::string>{"arena info " + std::to_string(LogicStaticData::getArenaForScore(pedestal * 25))});
}

}  // namespace
