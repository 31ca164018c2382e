// The player banners of the pre-match and the results: the trophy-change
// pack and its marker, the records of a one-against-one, a two-against-two
// and a replay, and what a side's banner paints (texts narrowed, the change
// coloured, no clan, the small device class).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/match/Match.h"
#include "battle/runner/BattleRunner.h"
#include "engine/gfx/ParticlePool.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UIDynamicText.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"
#include "logic/battle/LogicGameBattle.h"
#include "online/services/ReplayPlayback.h"
#include "screens/ScreenServices.h"
#include "screens/battle/MatchFlagBanner.h"
#include "support/ui/BoxTextRasteriser.h"
#include "support/ui/MenuPacks.h"
#include "visual/world/BattleWorld.h"

namespace {

using Banner = kv::MatchFlagBanner;

std::string text(int32_t index) { return kv::Localization::getTextByIndex(index).c_str(); }

TEST(MatchFlagBannerPack, NoChangeAndEqualPlayersKeepTheOffsetsAtTheirMiddle)
{
    EXPECT_EQ(Banner::scoreChangePack(900, 1500, 700, 1200, 0), Banner::NoChangePack);
    EXPECT_EQ(Banner::NoChangePack, 0x640064);
    // Two equal players: no offsets, byte 0 from the exchange without its
    // protection (its second byte for a gain, its low byte for a loss).
    const int32_t o = LogicGameBattle::computeScoreExchange(800, 1000, 800, 1000, 0);
    ASSERT_NE(o, -1);
    EXPECT_EQ(Banner::scoreChangePack(800, 1000, 800, 1000, 20), 6579200 + ((o >> 8) & 255));
    EXPECT_EQ(Banner::scoreChangePack(800, 1000, 800, 1000, -20), 6579200 + (o & 255));
}

TEST(MatchFlagBannerPack, TheMarkerWantsAChangeAndFarOffsets)
{
    const auto pack = [](int32_t d1, int32_t d2) { return 6579200 + 256 * d1 + 65536 * d2; };
    struct Case {
        int32_t pack, x, y;
        bool marked;
    };
    for (const Case& c : {Case{pack(3, 0), 0, 0, false}, Case{pack(3, 0), 12, 0, true}, Case{pack(0, -3), 0, -9, true},
                          Case{pack(2, 1), 12, -9, false}, Case{pack(2, 2), 12, -9, true},
                          Case{pack(0, 0), 12, -9, false}, Case{Banner::NoChangePack, 12, 0, true}})
        EXPECT_EQ(Banner::highlight(c.pack, c.x, c.y), c.marked) << c.pack << " " << c.x << " " << c.y;
}

class MatchFlagBannerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { uitest::openMenuPacksWithDefs(); }
    static void TearDownTestSuite() { uitest::closeMenuPacksWithDefs(); }
    void SetUp() override
    {
        kv::setScreenServices(&services);
        f::DynamicTextCache::instance().setRasteriser(&uitest::uiBoxRasteriser);
        kv::clearReplayPlayback();
        kv::setLocalPlayerIndex(0);
        for (int32_t i = 0; i < 4; ++i) {
            kv::MatchPlayer& p = match.players[i];
            p.level = 4 + i;
            p.rating = 1500 + 100 * i;
            p.secondValue = 600 + 10 * i;
            p.display.name = "P" + std::to_string(i);
            p.display.clanName = "Clan" + std::to_string(i);
            p.display.values[0] = i;
        }
        match.mode = 0;
        match.aiProfile = -1;
        kv::battleRunner().start(&match);
    }
    void TearDown() override
    {
        kv::battleRunner().stop();
        kv::setLocalPlayerIndex(0);
        kv::clearReplayPlayback();
        f::ParticlePool::setDefaultDeviceClass(0);
        f::DynamicTextCache::instance().clear();
        f::DynamicTextCache::instance().setRasteriser(nullptr);
        kv::setScreenServices(nullptr);
    }
    static const Banner::Painted* find(const std::vector<Banner::Painted>& painted, const std::string& value)
    {
        auto it = std::find_if(painted.begin(), painted.end(),
                               [&](const Banner::Painted& p) { return p.text && p.value == value; });
        return it != painted.end() ? &*it : nullptr;
    }
    static const Banner::Painted* sprite(const std::vector<Banner::Painted>& painted, const std::string& atlas,
                                         int32_t frame)
    {
        auto it = std::find_if(painted.begin(), painted.end(), [&](const Banner::Painted& p) {
            return !p.text && atlas == p.atlas && p.frame == frame;
        });
        return it != painted.end() ? &*it : nullptr;
    }

    kv::RecordingScreenServices services;
    kv::Match match;
};

// One against one on the results: the local player's record carries the
// local change and its pack, the opponent's the other change; empty names
// and clans take their texts; digits are grouped.
TEST_F(MatchFlagBannerTest, OneAgainstOneRecordsOfTheResults)
{
    match.players[0].display.name.clear();
    match.players[1].display.clanName.clear();
    Banner banner;
    banner.setup(Banner::Results, 30, -30);
    const Banner::Player& own = banner.player(0);
    EXPECT_EQ(own.name, text(903));
    EXPECT_EQ(own.level, "5");
    EXPECT_EQ(own.trophies, "1 500");
    EXPECT_EQ(own.second, "600");
    EXPECT_EQ(own.change, 30);
    EXPECT_EQ(own.badge, 0);
    const int32_t pack = Banner::scoreChangePack(600, 1500, 610, 1600, 30);
    EXPECT_EQ(own.flags & ~Banner::MarkerBit, static_cast<uint32_t>(pack));
    EXPECT_EQ((own.flags & Banner::MarkerBit) != 0, Banner::highlight(pack, 30, -30));
    const Banner::Player& other = banner.player(1);
    EXPECT_EQ(other.name, "P1");
    EXPECT_EQ(other.clan, text(757));
    EXPECT_EQ(other.change, -30);
    EXPECT_EQ(other.flags, 0u);
    EXPECT_EQ(banner.player(2).name, "") << "no third record in a one against one";

    services.complete = false;
    banner.setup(Banner::PreMatch, 0, 0);
    EXPECT_EQ(banner.player(0).name, text(565)) << "an unnamed player during the tutorial";
    EXPECT_EQ(banner.player(0).flags, static_cast<uint32_t>(Banner::NoChangePack)) << "no marker in the tutorial";
}

// Two against two: slot 0 the local player, 2 the teammate, 1 and 3 the
// other side; side 0 paints slots 0 and 2 in the light blue.
TEST_F(MatchFlagBannerTest, TwoAgainstTwoSlotsAndTheirSides)
{
    match.settings.playerCount = 4;
    kv::setLocalPlayerIndex(1);
    Banner banner;
    banner.setup(Banner::PreMatch, 0, 0);
    EXPECT_EQ(banner.player(0).name, "P1");
    EXPECT_EQ(banner.player(2).name, "P3");
    EXPECT_EQ(banner.player(1).name, "P0");
    EXPECT_EQ(banner.player(3).name, "P2");
    const std::vector<Banner::Painted> own = banner.paint(0);
    ASSERT_NE(find(own, "P1"), nullptr);
    ASSERT_NE(find(own, "P3"), nullptr);
    EXPECT_EQ(find(own, "P0"), nullptr);
    EXPECT_LT(find(own, "P1")->y, find(own, "P3")->y) << "the local player above the teammate";
    const f::Ui::ColorDef* blue = f::Ui::findColor("ClanLightBlue");
    ASSERT_NE(blue, nullptr);
    EXPECT_FLOAT_EQ(find(own, "Clan3")->colour[0], blue->r);
    EXPECT_EQ(find(own, "1 600"), nullptr) << "no trophies in a two against two";
    EXPECT_EQ(sprite(own, "ClanIcons", 1), nullptr) << "no badges in a two against two";
    const std::vector<Banner::Painted> other = banner.paint(1);
    const f::Ui::ColorDef* red = f::Ui::findColor("ClanLightRed");
    ASSERT_NE(red, nullptr);
    EXPECT_FLOAT_EQ(find(other, "Clan2")->colour[0], red->r);
}

// The change line of the results: its sign, colour and the marker.
TEST_F(MatchFlagBannerTest, TheResultsChangeLineAndItsMarker)
{
    const f::Ui::ColorDef* green = f::Ui::findColor("Green");
    const f::Ui::ColorDef* red = f::Ui::findColor("Red");
    ASSERT_NE(green, nullptr);
    ASSERT_NE(red, nullptr);
    // A second number narrower than the changes.
    match.players[0].secondValue = 0;
    struct Case {
        int32_t local, other;
        std::string shown;
        float r;
    };
    for (const Case& c : {Case{0, 0, "0", 1.0f}, Case{24, -24, "+24", green->r}, Case{-7, 7, "-7", red->r},
                          Case{1234567, -1234567, "+1234567", green->r}}) {
        Banner banner;
        banner.setup(Banner::Results, c.local, c.other);
        const std::vector<Banner::Painted> painted = banner.paint(0);
        const Banner::Painted* change = find(painted, c.shown);
        ASSERT_NE(change, nullptr) << c.shown;
        EXPECT_FLOAT_EQ(change->colour[0], c.r) << c.shown;
        const bool marked = (banner.player(0).flags & Banner::MarkerBit) != 0;
        // The trophy icon stands clear right of the change it belongs to.
        const Banner::Painted* icon = sprite(painted, "UI:Menu", 266);
        ASSERT_NE(icon, nullptr) << c.shown;
        EXPECT_GE(icon->x - 0.5f * icon->w, change->x + 0.5f * change->w) << c.shown;
        EXPECT_NEAR(icon->y, change->y, 0.5f * change->h) << c.shown;
        const Banner::Painted* marker = sprite(painted, "UI:Menu", 351);
        EXPECT_EQ(marker != nullptr, marked) << c.shown;
        if (marker != nullptr) {
            EXPECT_FLOAT_EQ(marker->x, icon->x + 20.0f);
            EXPECT_FLOAT_EQ(marker->y, icon->y - 20.0f);
        }
    }
    // Before the battle the trophies, in the trophy colour, with their icon.
    Banner banner;
    banner.setup(Banner::PreMatch, 0, 0);
    const std::vector<Banner::Painted> painted = banner.paint(0);
    const Banner::Painted* trophies = find(painted, "1 500");
    ASSERT_NE(trophies, nullptr);
    EXPECT_NEAR(trophies->colour[1], 0.7921569f, 1e-6f);
    EXPECT_NE(sprite(painted, "UI:Menu", 273), nullptr);
    EXPECT_EQ(sprite(painted, "UI:Menu", 266), nullptr);
}

// A long clan name is narrowed to 260 with its height alike; no clan shows
// its text and no badge; levels hidden by a flat-level battle.
TEST_F(MatchFlagBannerTest, LongClanNarrowedNoClanNoBadgeAndHiddenLevels)
{
    match.players[0].display.clanName = std::string(30, 'W');  // 304 x 16 in the box font
    match.players[1].display.clanName.clear();
    match.players[1].display.values[0] = -1;
    Banner banner;
    banner.setup(Banner::PreMatch, 0, 0);
    std::vector<Banner::Painted> painted = banner.paint(0);
    const Banner::Painted* clan = find(painted, std::string(30, 'W'));
    ASSERT_NE(clan, nullptr);
    EXPECT_FLOAT_EQ(clan->w, 260.0f);
    EXPECT_NEAR(clan->h, 16.0f * 260.0f / 304.0f, 1e-3f);
    EXPECT_NE(sprite(painted, "ClanIcons", 0), nullptr);
    EXPECT_NE(sprite(painted, "UI:Menu", 246), nullptr) << "the own level badge";
    painted = banner.paint(1);
    EXPECT_NE(find(painted, text(757)), nullptr);
    EXPECT_EQ(std::count_if(painted.begin(), painted.end(),
                            [](const Banner::Painted& p) { return std::string(p.atlas) == "ClanIcons"; }),
              0);
    EXPECT_NE(sprite(painted, "UI:Menu", 245), nullptr) << "the opponent's level badge";

    match.settings.flatLevels = 1;
    painted = banner.paint(0);
    EXPECT_EQ(sprite(painted, "UI:Menu", 246), nullptr);
    EXPECT_EQ(find(painted, "1 500"), nullptr) << "no trophies while levels are hidden";
}

// The small device class halves sprites and the text scale.
TEST_F(MatchFlagBannerTest, TheSmallDeviceClassHalvesSpritesAndTexts)
{
    Banner large;
    large.setup(Banner::PreMatch, 0, 0);
    const std::vector<Banner::Painted> big = large.paint(0);
    f::ParticlePool::setDefaultDeviceClass(1);
    Banner small;
    small.setup(Banner::PreMatch, 0, 0);
    const std::vector<Banner::Painted> half = small.paint(0);
    EXPECT_FLOAT_EQ(small.width(), large.width() * 0.5f);
    EXPECT_FLOAT_EQ(small.height(), large.height() * 0.5f);
    ASSERT_NE(find(big, "P0"), nullptr);
    ASSERT_NE(find(half, "P0"), nullptr);
    EXPECT_FLOAT_EQ(find(half, "P0")->pointSize, find(big, "P0")->pointSize * 0.5f);
    EXPECT_FLOAT_EQ(sprite(half, "UI:Menu", 246)->w, sprite(big, "UI:Menu", 246)->w * 0.5f);
}

// A replay's banners read the replay's player table; its tournament mode
// hides the levels.
TEST_F(MatchFlagBannerTest, AReplayReadsItsPlayerTable)
{
    match.mode = 3;
    kv::setReplayPlayerCount(2);
    kv::ReplayPlayerInfo first;
    first.name = "Ann";
    first.clanName = "";
    first.level = 9;
    first.badge = 3;
    first.trophies = 2400;
    first.scoreT = 1234;
    first.trophyChange = 28;
    kv::setReplayPlayerInfo(0, first);
    kv::ReplayPlayerInfo second = first;
    second.name = "Bo";
    second.trophyChange = -28;
    kv::setReplayPlayerInfo(1, second);
    Banner banner;
    banner.setup(Banner::Results, 28, -28);
    EXPECT_EQ(banner.player(0).name, "Ann");
    EXPECT_EQ(banner.player(0).level, "10");
    EXPECT_EQ(banner.player(0).trophies, "2 400");
    EXPECT_EQ(banner.player(0).second, "1 234");
    EXPECT_EQ(banner.player(0).clan, text(757));
    EXPECT_EQ(banner.player(0).badge, 3);
    EXPECT_EQ(banner.player(1).change, -28);
    EXPECT_NE(sprite(banner.paint(0), "UI:Menu", 246), nullptr);
    // Even slots (the fixture's) mark nothing; the upset of a player far
    // below the other marks the first banner, never the second.
    EXPECT_EQ(banner.player(0).flags & Banner::MarkerBit, 0u);
    match.players[0].rating = 2745;
    match.players[0].secondValue = 960;
    match.players[1].rating = 3560;
    match.players[1].secondValue = 1240;
    banner.setup(Banner::Results, 28, -28);
    EXPECT_NE(banner.player(0).flags & Banner::MarkerBit, 0u);
    EXPECT_EQ(banner.player(1).flags & Banner::MarkerBit, 0u);
    EXPECT_NE(sprite(banner.paint(0), "UI:Menu", 351), nullptr);
    kv::setReplayMode(1);
    EXPECT_EQ(sprite(banner.paint(0), "UI:Menu", 246), nullptr) << "a tournament replay hides the levels";
}

}  // namespace
