// korvane playing battle after battle in one run. The battles are cut short
// inside their pre-match (the server's end comes before the pre-match's
// 420 ticks against the AI, as when an opponent leaves there): the results
// must still follow, and the next search from the hub must reach the server
// and start the next battle.
#include <gtest/gtest.h>

#include "KorvaneProcess.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

size_t countOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

TEST(KorvaneBattles, BattlesEndedInTheirPreMatchLeadToResultsAndTheNextBattle)
{
    if (!fs::exists(kvtest::korvaneProgramPath()) || !fs::exists(fs::path(KV_BUILD_DATA_DIR) / "live.bin"))
        GTEST_SKIP() << "korvane or the packs are not built";
    char pattern[] = "/tmp/kv_battles_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string script = folder + "/bound.txt";
    std::ofstream(script) << "2000000000 quit\n";
    kvtest::KorvaneProcess korvane;
    ASSERT_TRUE(korvane.start({"--width", "320", "--height", "180", "--autoplay", "--accelerated", "--battle-ticks",
                               "200", "--opponent-wait", "0", "--script", script},
                              folder, folder + "/korvane.log"));
    const bool third = korvane.waitForText("server: battle 2: ", 60s);
    korvane.kill();
    const std::string output = korvane.output();
    EXPECT_TRUE(third) << output;
    EXPECT_GE(countOf(output, "\nbattle: "), 2u) << output;
    EXPECT_GE(countOf(output, "state: kv::StateGameResults (28)"), 2u) << output;
    EXPECT_EQ(output.find("server: account 0-2"), std::string::npos) << output;
    if (!HasFailure())
        fs::remove_all(folder);
}

}  // namespace
