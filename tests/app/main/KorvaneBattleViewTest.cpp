// The sample battle as a player plays and watches it, through korvane and
// its in-process server: battles against the built-in opponent are decided
// in their three minutes often enough and not always for the same side, a
// player who slings every card at full pull takes a tower before overtime,
// and at 1280 x 720 the field shows its backdrop and units tall enough to
// tell apart (the pictures at 20 and 60 seconds against their goldens).
#include <gtest/gtest.h>

#include "KorvaneProcess.h"
#include "support/gfx/GoldenImage.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool korvaneBuilt()
{
    return fs::exists(kvtest::korvaneProgramPath()) && fs::exists(fs::path(KV_BUILD_DATA_DIR) / "live.bin");
}

std::string makeFolder(const char* name)
{
    std::string pattern = std::string("/tmp/") + name + "_XXXXXX";
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

// The server's line for the run's battle: "server: battle 0 ended at tick
// T: A-B, N checksums compared, D differed, S states sent again".
struct BattleEnd {
    bool found = false;
    int tick = 0;
    int crowns[2] = {0, 0};
    int compared = 0;
    int differed = -1;
    int resent = -1;
};

BattleEnd battleEndOf(const std::string& output)
{
    BattleEnd end;
    const size_t at = output.find(" ended at tick ");
    if (at == std::string::npos)
        return end;
    end.found = std::sscanf(output.c_str() + at,
                            " ended at tick %d: %d-%d, %d checksums compared, %d differed, %d states sent again",
                            &end.tick, &end.crowns[0], &end.crowns[1], &end.compared, &end.differed,
                            &end.resent) == 6;
    return end;
}

// "screenshot: PATH (smallest text T px, N units of K kinds, the smallest H
// px tall)".
bool unitsOf(const std::string& output, const std::string& picture, int& units, int& kinds, float& smallest)
{
    const size_t at = output.find("screenshot: " + picture + " (");
    if (at == std::string::npos)
        return false;
    const size_t count = output.find(" px, ", at);
    const size_t line = output.find('\n', at);
    if (count == std::string::npos || count > line)
        return false;
    return std::sscanf(output.c_str() + count, " px, %d units of %d kinds, the smallest %f px tall", &units, &kinds,
                       &smallest) == 3;
}

constexpr int kRegularTicks = 180 * 60;

// Seeds 1 to 10 against the built-in opponent, our hand played by the same
// opponent's choices through the screen: at least a third won in regular
// time, some of those by two or three crowns, both sides winning some, and
// the server finding no checksum of ours different.
TEST(KorvaneBattleView, BattlesAgainstTheBuiltInOpponentAreDecidedInRegularTimeForEitherSide)
{
    if (!korvaneBuilt())
        GTEST_SKIP() << "korvane or the packs are not built";
    const std::string folder = makeFolder("kv_battle_spread");
    ASSERT_FALSE(folder.empty());
    constexpr int kSeeds = 10;
    constexpr int kAtOnce = 3;
    std::vector<BattleEnd> ends(kSeeds);
    for (int first = 1; first <= kSeeds; first += kAtOnce) {
        std::vector<std::unique_ptr<kvtest::KorvaneProcess>> runs;
        for (int seed = first; seed < first + kAtOnce && seed <= kSeeds; ++seed) {
            const std::string dir = folder + "/seed-" + std::to_string(seed);
            fs::create_directories(dir);
            std::ofstream(dir + "/bound.txt") << "2000000000 quit\n";
            auto run = std::make_unique<kvtest::KorvaneProcess>();
            ASSERT_TRUE(run->start({"--headless", "--autoplay", "--accelerated", "--width", "320", "--height", "180",
                                    "--seed", std::to_string(seed), "--battle-ticks", "0", "--script",
                                    dir + "/bound.txt", "--expect-flow"},
                                   dir, dir + "/run.log"));
            runs.push_back(std::move(run));
        }
        for (size_t i = 0; i < runs.size(); ++i) {
            const int seed = first + static_cast<int>(i);
            SCOPED_TRACE(seed);
            EXPECT_EQ(runs[i]->wait(600s), 0) << runs[i]->output();
            ends[static_cast<size_t>(seed - 1)] = battleEndOf(runs[i]->output());
        }
    }
    int regular = 0;
    int byTwoOrMore = 0;
    int wins[2] = {0, 0};
    std::ostringstream table;
    for (int seed = 1; seed <= kSeeds; ++seed) {
        const BattleEnd& end = ends[static_cast<size_t>(seed - 1)];
        table << "seed " << seed << ": tick " << end.tick << ", " << end.crowns[0] << "-" << end.crowns[1] << "\n";
        ASSERT_TRUE(end.found) << "seed " << seed;
        EXPECT_GT(end.compared, 0) << "seed " << seed;
        EXPECT_EQ(end.differed, 0) << "seed " << seed;
        EXPECT_EQ(end.resent, 0) << "seed " << seed;
        if (end.crowns[0] == end.crowns[1])
            continue;
        const int winner = end.crowns[0] > end.crowns[1] ? 0 : 1;
        ++wins[winner];
        if (end.tick <= kRegularTicks + 1) {
            ++regular;
            byTwoOrMore += end.crowns[winner] >= 2 ? 1 : 0;
        }
    }
    std::printf("%s%d of %d decided in regular time, %d of them by two or three crowns; side 0 won %d, side 1 %d\n",
                table.str().c_str(), regular, kSeeds, byTwoOrMore, wins[0], wins[1]);
    EXPECT_GE(3 * regular, kSeeds) << table.str();
    EXPECT_GE(byTwoOrMore, 1) << table.str();
    EXPECT_GE(wins[0], 1) << table.str();
    EXPECT_GE(wins[1], 1) << table.str();
    if (!HasFailure())
        fs::remove_all(folder);
}

// A player who picks each card in turn and slings it at full pull (the
// pouch dragged back and down to the window's corner) as soon as the mana
// allows takes one of the built-in opponent's towers before overtime. Twenty
// seconds in, units of three kinds are on the field, each at least 24
// pixels tall as the frame drew them. The script's clock follows the
// battle's ticks, so two runs side by side (each slowing the other) play the
// same battle: the same first tower, end and crowns.
TEST(KorvaneBattleView, FullPullsAsSoonAsManaAllowsTakeATowerBeforeOvertime)
{
    if (!korvaneBuilt())
        GTEST_SKIP() << "korvane or the packs are not built";
    const std::string folder = makeFolder("kv_full_pulls");
    ASSERT_FALSE(folder.empty());
    // At 1280 x 720: the hand's four cards at the right, our sling's pouch
    // at the left. A card tapped without its mana waits for it.
    const int cards[4][2] = {{1105, 245}, {1210, 245}, {1105, 375}, {1210, 375}};
    std::ostringstream script;
    script << "1000 alert 0\n2000 alert 0\n"
           << "2500 wait mark state kv::StateMain\n"
           << "4000 down 0 640 560\n4100 up 0 640 560\n"
           << "4200 wait mark state kv::StateProtoFootball\n";
    int time = 9000;
    for (int play = 0; play < 400 && time < 9000 + 200000; ++play, time += 500) {
        const int* card = cards[play % 4];
        script << time << " down 0 " << card[0] << " " << card[1] << "\n"
               << time + 50 << " up 0 " << card[0] << " " << card[1] << "\n"
               << time + 150 << " down 0 185 405\n"
               << time + 250 << " move 0 120 520\n"
               << time + 350 << " move 0 20 700\n"
               << time + 450 << " up 0 20 700\n";
    }
    script << time + 30000 << " quit\n";
    std::ofstream(folder + "/pulls.txt") << script.str();
    constexpr int kRuns = 2;
    std::unique_ptr<kvtest::KorvaneProcess> runs[kRuns];
    for (int run = 0; run < kRuns; ++run) {
        const std::string dir = folder + "/run-" + std::to_string(run);
        fs::create_directories(dir);
        runs[run] = std::make_unique<kvtest::KorvaneProcess>();
        ASSERT_TRUE(runs[run]->start({"--headless", "--accelerated", "--width", "1280", "--height", "720", "--seed",
                                      "1", "--battle-ticks", "0", "--script", folder + "/pulls.txt",
                                      "--screenshot-dir", dir, "--screenshot-at", "pulls20s:tick:1200"},
                                     dir, dir + "/run.log"));
    }
    BattleEnd ends[kRuns];
    int firstTowers[kRuns] = {-1, -1};
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE(run);
        kvtest::KorvaneProcess& korvane = *runs[run];
        ASSERT_TRUE(korvane.waitForText(" ended at tick ", 900s)) << korvane.output();
        korvane.kill();
        const std::string output = korvane.output();
        ends[run] = battleEndOf(output);
        ASSERT_TRUE(ends[run].found) << output;
        EXPECT_GE(ends[run].crowns[0], 1) << output;
        EXPECT_LE(ends[run].tick, kRegularTicks + 1) << output;
        const std::string fell = "tower: side 1 lost a tower at tick ";
        const size_t at = output.find(fell);
        ASSERT_NE(at, std::string::npos) << output;
        firstTowers[run] = std::atoi(output.c_str() + at + fell.size());
        std::printf("run %d: first tower taken at tick %d, ended at tick %d, %d-%d\n", run, firstTowers[run],
                    ends[run].tick, ends[run].crowns[0], ends[run].crowns[1]);
        EXPECT_LE(firstTowers[run], kRegularTicks) << output;
        const std::string picture = folder + "/run-" + std::to_string(run) + "/pulls20s.png";
        int units = 0;
        int kinds = 0;
        float smallest = 0.0f;
        ASSERT_TRUE(unitsOf(output, picture, units, kinds, smallest)) << output;
        EXPECT_GE(kinds, 3) << output;
        EXPECT_GE(smallest, 24.0f) << output;
    }
    EXPECT_EQ(firstTowers[0], firstTowers[1]);
    EXPECT_EQ(ends[0].tick, ends[1].tick);
    EXPECT_EQ(ends[0].crowns[0], ends[1].crowns[0]);
    EXPECT_EQ(ends[0].crowns[1], ends[1].crowns[1]);
    if (!HasFailure())
        fs::remove_all(folder);
}

// The battle at 1280 x 720, 20 and 60 seconds in: the level's backdrop
// behind the field, units of three kinds each at least 24 pixels tall as
// the frame drew them (korvane measures the shortest one it showed whole);
// the pictures against their goldens, kept at half size.
TEST(KorvaneBattleView, TheFieldAtTwentyAndSixtySecondsShowsTallUnitsBeforeItsBackdrop)
{
    if (!korvaneBuilt())
        GTEST_SKIP() << "korvane or the packs are not built";
    const std::string folder = makeFolder("kv_battle_view");
    ASSERT_FALSE(folder.empty());
    std::ofstream(folder + "/bound.txt") << "2000000000 quit\n";
    kvtest::KorvaneProcess korvane;
    ASSERT_TRUE(korvane.start({"--headless", "--autoplay", "--accelerated", "--width", "1280", "--height", "720",
                               "--seed", "26", "--battle-ticks", "3700", "--script", folder + "/bound.txt",
                               "--expect-flow", "--screenshot-dir", folder, "--screenshot-at", "at20s:tick:1200",
                               "--screenshot-at", "at60s:tick:3600"},
                              folder, folder + "/run.log"));
    ASSERT_EQ(korvane.wait(600s), 0) << korvane.output();
    const std::string output = korvane.output();
    // Seed 26: the autoplay has three kinds of unit out both 20 and 60
    // seconds in (the kinds counted from the battle's units in view).
    const std::pair<const char*, int> shots[] = {{"at20s", 3}, {"at60s", 3}};
    for (const auto& [name, leastKinds] : shots) {
        SCOPED_TRACE(name);
        const std::string picture = folder + "/" + std::string(name) + ".png";
        int units = 0;
        int kinds = 0;
        float smallest = 0.0f;
        ASSERT_TRUE(unitsOf(output, picture, units, kinds, smallest)) << output;
        EXPECT_GE(kinds, leastKinds) << output;
        EXPECT_GE(smallest, 24.0f) << output;
        f::ImageBuffer image;
        ASSERT_TRUE(kvtest::readRgbaPng(picture, image)) << output;
        ASSERT_EQ(image.width, 1280);
        ASSERT_EQ(image.height, 720);
        EXPECT_TRUE(kvtest::matchesGolden(kvtest::shrinkImage(image, 2),
                                          "app/main/golden/battle_view_" + std::string(name) + ".png",
                                          kvtest::GoldenTolerance{10, 0.03}));
    }
    if (!HasFailure())
        fs::remove_all(folder);
}

}  // namespace
