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
