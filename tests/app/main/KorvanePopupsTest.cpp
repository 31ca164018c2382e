// Progression popups in the korvane program against its local server
// (tests/data/scripts/popups.txt at 640 x 360), on a player whose free chest
// is filling: the free chest boost offer (64) opens, its video button
// closes it and starts the video; a completed and a skipped video each
// boost the next free chest on the server, a failed one does not.
#include "support/app/GamePeerFixture.h"

#include <filesystem>
#include <fstream>

#include "app/main/KorvaneProcess.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/chests/LogicClientHome.h"
#include "logic/home/records/LogicAchievementProgress.h"
#include "support/app/AccountFixtures.h"
#include "support/gfx/GoldenImage.h"

namespace {

class KorvanePopups : public gamepeer::GamePeerFixture {};

TEST_F(KorvanePopups, TheFreeChestBoostGoesThroughTheVideosEnd)
{
    const accountfixtures::Written written = accountfixtures::writeKorvaneAccount("hub_free_filling", m_home);
    ASSERT_TRUE(written.ok) << written.refusal;
    kvtest::KorvaneProcess korvane;
    ASSERT_TRUE(korvane.start({"--width", "640", "--height", "360", "--script",
                               std::string(KV_TEST_DATA_DIR) + "/scripts/popups.txt", "--screenshot-dir", m_home,
                               "--sink-folder", m_home + "/sinks", "--screenshot-at", "boost:frame:1000", "--screenshot-at",
                               "achievements:state:kv::StateMenuAchievements+60", "--screenshot-at",
                               "inbox:state:kv::StateMenuInbox+60"},
                              m_home, m_home + "/korvane.log"));
    const int exitCode = korvane.wait(std::chrono::minutes(3));
    const std::string output = korvane.output();
    ASSERT_EQ(exitCode, 0) << output;
    size_t at = output.find("state: kv::StateMain (0)");
    for (const char* line : {"state: kv::StateMenuFreeEggBoost (64)", "state: kv::StateMain (0)",
                             "Ad finished: completed", "state: kv::StateMenuFreeEggBoost (64)",
                             "Ad finished: skipped", "state: kv::StateMenuFreeEggBoost (64)", "Ad finished: error",
                             "state: kv::StateMenuAchievements (57)", "state: kv::StateMenuInbox (27)"}) {
        ASSERT_NE(at, std::string::npos) << output;
        at = output.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << " in order\n" << output;
    }
    EXPECT_EQ(output.find("failed"), std::string::npos) << output;
    // Two boosts reached the server's home, the failed video's none.
    const OwnHomeDataMessage::OwnedHome home = accountfixtures::savedHome(m_home + "/korvane/server", 1);
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->getClientHome()->getFreeChestsBoosted(), 2);
    // The chests achievement (progress word 5) has its first tier claimed.
    EXPECT_EQ(home->getAchievementProgress()->getClaimedTiers(5), 1);
    std::ifstream haptics(m_home + "/sinks/haptics.jsonl");
    const std::string lines((std::istreambuf_iterator<char>(haptics)), std::istreambuf_iterator<char>());
    EXPECT_NE(lines.find("\"success\""), std::string::npos) << lines;
    f::ImageBuffer image;
    ASSERT_TRUE(kvtest::readRgbaPng(m_home + "/boost.png", image));
    EXPECT_TRUE(kvtest::matchesGolden(image, "app/main/golden/progress/boost.png", kvtest::GoldenTolerance{10, 0.02}));
    ASSERT_TRUE(kvtest::readRgbaPng(m_home + "/achievements.png", image));
    EXPECT_TRUE(kvtest::matchesGolden(image, "app/main/golden/progress/achievements.png",
                                      kvtest::GoldenTolerance{12, 0.05}));
    // The side bar's inbox (27), with no message yet: its welcome.
    ASSERT_TRUE(kvtest::readRgbaPng(m_home + "/inbox.png", image));
    EXPECT_TRUE(kvtest::matchesGolden(image, "app/main/golden/progress/inbox.png", kvtest::GoldenTolerance{12, 0.05}));
}

}  // namespace

namespace {

class KorvaneSlotsFull : public gamepeer::GamePeerFixture {};

// A player of 100 trophies whose four chest slots are full taps play: the
// warning (65) comes instead of the battle; its battle button goes on to
// the battle anyway.
TEST_F(KorvaneSlotsFull, PlayWithFullSlotsWarnsThenBattles)
{
    const accountfixtures::Written written = accountfixtures::writeKorvaneAccount("hub_slots_full_100", m_home);
    ASSERT_TRUE(written.ok) << written.refusal;
    kvtest::KorvaneProcess korvane;
    ASSERT_TRUE(korvane.start({"--width", "640", "--height", "360", "--autoplay-battles", "--script",
                               std::string(KV_TEST_DATA_DIR) + "/scripts/slots_full.txt", "--screenshot-dir", m_home,
                               "--screenshot-at", "slots:state:kv::StateMenuChestSlotsFull+60"},
                              m_home, m_home + "/korvane.log"));
    const int exitCode = korvane.wait(std::chrono::minutes(3));
    const std::string output = korvane.output();
    std::filesystem::create_directories("/tmp/kv90");
    ASSERT_EQ(exitCode, 0) << output;
    size_t at = output.find("state: kv::StateMain (0)");
    for (const char* line : {"state: kv::StateMenuChestSlotsFull (65)", "state: kv::StateMain (0)",
                             "state: kv::StateGameMatchMake (30)"}) {
        ASSERT_NE(at, std::string::npos) << output;
        at = output.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << " in order\n" << output;
    }
    f::ImageBuffer image;
    ASSERT_TRUE(kvtest::readRgbaPng(m_home + "/slots.png", image));
    EXPECT_TRUE(kvtest::matchesGolden(image, "app/main/golden/progress/slots_full.png",
                                      kvtest::GoldenTolerance{12, 0.05}));
}

}  // namespace

namespace {

class KorvaneSeasonEnd : public gamepeer::GamePeerFixture {};

// The season end (63) over a fixture player whose last league season left a
// season chest of level 2 (opened with "debug push": the server cannot end
// a season): the prestige gained waits, then counts up; a tap beside the
// popup collects the chest on the server and the next one closes it.
TEST_F(KorvaneSeasonEnd, ASeasonEndCountsItsPrestigeAndCollectsTheChest)
{
    const accountfixtures::Written written = accountfixtures::writeKorvaneAccount("season_end", m_home);
    ASSERT_TRUE(written.ok) << written.refusal;
    kvtest::KorvaneProcess korvane;
    ASSERT_TRUE(korvane.start({"--width", "640", "--height", "360", "--script",
                               std::string(KV_TEST_DATA_DIR) + "/scripts/season_end.txt", "--screenshot-dir", m_home,
                               "--screenshot-at", "season_end:state:kv::StateMenuSeasonEnd+60"},
                              m_home, m_home + "/korvane.log"));
    const int exitCode = korvane.wait(std::chrono::minutes(3));
    const std::string output = korvane.output();
    ASSERT_EQ(exitCode, 0) << output;
    size_t at = output.find("state: kv::StateMain (0)");
    for (const char* line : {"state: kv::StateMenuSeasonEnd (63)", "state: kv::StateMain (0)"}) {
        ASSERT_NE(at, std::string::npos) << output;
        at = output.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << " in order\n" << output;
    }
    EXPECT_EQ(output.find("failed"), std::string::npos) << output;
    const OwnHomeDataMessage::OwnedHome home = accountfixtures::savedHome(m_home + "/korvane/server", 1);
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->getClientHome()->getSeasonChest(), -1) << "collected";
    f::ImageBuffer image;
    ASSERT_TRUE(kvtest::readRgbaPng(m_home + "/season_end.png", image));
    EXPECT_TRUE(kvtest::matchesGolden(image, "app/main/golden/progress/season_end.png",
                                      kvtest::GoldenTolerance{12, 0.05}));
}

}  // namespace
