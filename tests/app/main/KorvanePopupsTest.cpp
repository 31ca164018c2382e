// Progression popups in the korvane program against its local server, at
// 640 x 360: the free chest boost (64) through the video's end, the
// achievements (57) with a claim, the inbox (27) with the server's messages
// (popups.txt); the chest slots full warning (65) before a battle
// (slots_full.txt); the season end (63) with its chest (season_end.txt).
#include "support/app/GamePeerFixture.h"

#include <filesystem>
#include <fstream>

#include "app/main/KorvaneProcess.h"
#include "app/main/KorvaneScriptFixture.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/chests/LogicClientHome.h"
#include "logic/home/records/LogicAchievementProgress.h"
#include "support/app/AccountFixtures.h"
#include "support/gfx/GoldenImage.h"

namespace {

class KorvanePopups : public gamepeer::GamePeerFixture {
protected:
    // Runs the script over the fixture player with the extra options; the
    // run's output, empty (with a failure) when it did not end well.
    std::string run(const char* fixture, const char* script, std::vector<std::string> extra)
    {
        const accountfixtures::Written written = accountfixtures::writeKorvaneAccount(fixture, m_home);
        EXPECT_TRUE(written.ok) << written.refusal;
        std::vector<std::string> arguments = {"--width", "640", "--height", "360", "--script",
                                              std::string(KV_TEST_DATA_DIR) + "/scripts/" + script,
                                              "--screenshot-dir", m_home};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        kvtest::KorvaneProcess korvane;
        if (!written.ok || !korvane.start(arguments, m_home, m_home + "/korvane.log")) {
            ADD_FAILURE() << "korvane did not start";
            return {};
        }
        const int exitCode = korvane.wait(std::chrono::minutes(3));
        const std::string output = korvane.output();
        EXPECT_EQ(exitCode, 0) << output;
        return exitCode == 0 ? output : std::string();
    }
    void expectGolden(const std::string& name, kvtest::GoldenTolerance tolerance = {12, 0.05})
    {
        f::ImageBuffer image;
        ASSERT_TRUE(kvtest::readRgbaPng(m_home + "/" + name + ".png", image)) << name;
        EXPECT_TRUE(kvtest::matchesGolden(image, "app/main/golden/progress/" + name + ".png", tolerance)) << name;
    }
};

// A player whose free chest is filling: the boost offer's video button
// closes it and starts the video; a completed and a skipped video each boost
// the next free chest on the server, a failed one does not. Then the side
// bar's achievements: the chests opened reach their first tier, whose claim
// reaches the server's home with the success haptic; then the side bar's
// inbox: the hub asked the server for the avatar stream (a kick-out, a clan
// mail and a system message) and its count of two notices waiting, so the
// tap tells the server the inbox was opened and the two notices come too,
// newest first, all new.
TEST_F(KorvanePopups, TheFreeChestBoostGoesThroughTheVideosEnd)
{
    const std::string output =
        run("hub_free_filling", "popups.txt",
            {"--sink-folder", m_home + "/sinks", "--screenshot-at", "boost:frame:1000", "--screenshot-at",
             "achievements:mark:settled kv::StateMenuAchievements+30", "--screenshot-at",
             "inbox:mark:settled kv::StateMenuInbox+20"});
    ASSERT_FALSE(output.empty());
    kvtest::expectInOrder(output, {"state: kv::StateMenuFreeEggBoost (64)", "state: kv::StateMain (0)",
                                   "Ad finished: completed", "state: kv::StateMenuFreeEggBoost (64)",
                                   "Ad finished: skipped", "state: kv::StateMenuFreeEggBoost (64)",
                                   "Ad finished: error", "state: kv::StateMenuAchievements (57)",
                                   "state: kv::StateMenuInbox (27)"});
    EXPECT_EQ(output.find("failed"), std::string::npos) << output;
    const OwnHomeDataMessage::OwnedHome home = accountfixtures::savedHome(m_home + "/korvane/server", 1);
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->getClientHome()->getFreeChestsBoosted(), 2);
    // The chests achievement (progress word 5) has its first tier claimed.
    EXPECT_EQ(home->getAchievementProgress()->getClaimedTiers(5), 1);
    std::ifstream haptics(m_home + "/sinks/haptics.jsonl");
    const std::string lines((std::istreambuf_iterator<char>(haptics)), std::istreambuf_iterator<char>());
    EXPECT_NE(lines.find("\"success\""), std::string::npos) << lines;
    expectGolden("boost", {10, 0.02});
    expectGolden("achievements");
    expectGolden("inbox");
}

// A player of 100 trophies whose four chest slots are full taps play: the
// warning comes instead of the battle; its battle button goes on to the
// battle anyway.
TEST_F(KorvanePopups, PlayWithFullSlotsWarnsThenBattles)
{
    const std::string output = run("hub_slots_full_100", "slots_full.txt",
                                   {"--autoplay-battles", "--screenshot-at",
                                    "slots_full:state:kv::StateMenuChestSlotsFull+60"});
    ASSERT_FALSE(output.empty());
    kvtest::expectInOrder(output, {"state: kv::StateMenuChestSlotsFull (65)", "state: kv::StateMain (0)",
                                   "state: kv::StateGameMatchMake (30)"});
    expectGolden("slots_full");
}

// The server ends a league season as the player logs in (rank 12, 450
// prestige gained: a season chest of level 2): the hub opens the season end
// by itself; the prestige gained waits, then counts up; a tap beside the
// popup collects the chest on the server and the next one closes it.
TEST_F(KorvanePopups, ASeasonEndCountsItsPrestigeAndCollectsTheChest)
{
    const std::string output = run("season_end", "season_end.txt",
                                   {"--end-season", "7,5120,12,450", "--screenshot-at",
                                    "season_end:state:kv::StateMenuSeasonEnd+60"});
    ASSERT_FALSE(output.empty());
    kvtest::expectInOrder(output, {"state: kv::StateMenuSeasonEnd (63)", "state: kv::StateMain (0)"});
    EXPECT_EQ(output.find("debug push"), std::string::npos) << "reached by the game's own path";
    EXPECT_EQ(output.find("failed"), std::string::npos) << output;
    std::unique_ptr<LogicClientAvatar> avatar;
    const OwnHomeDataMessage::OwnedHome home = accountfixtures::savedHome(m_home + "/korvane/server", 1, &avatar);
    ASSERT_NE(home, nullptr);
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(home->getClientHome()->getSeasonChest(), -1) << "collected";
    EXPECT_EQ(avatar->getPrestige(), 650);
    EXPECT_EQ(avatar->getLastSeasonRank(), 12);
    EXPECT_EQ(avatar->getLastSeasonPrestigeGain(), 450);
    // The collected season chest was opened by the server's claim, as
    // every bought chest is: none is left waiting in the home.
    EXPECT_EQ(home->getClientHome()->getPurchasedChest(), nullptr);
    expectGolden("season_end");
}

// A new player's season ends far above the first arena: the hub shows the
// new arena (its information popup), then the season end; past both the
// battle page is whole again (slots, chests, play button) and a tap on the
// clan tab goes there.
TEST_F(KorvanePopups, AfterTheSeasonEndTheHubIsWhole)
{
    kvtest::KorvaneProcess korvane;
    ASSERT_TRUE(korvane.start({"--width", "640", "--height", "360", "--script",
                               std::string(KV_TEST_DATA_DIR) + "/scripts/season_end_hub.txt", "--end-season",
                               "3,4200,7,120", "--screenshot-dir", m_home, "--screenshot-at", "season_hub:script:660",
                               "--screenshot-at", "season_clan:script:850"},
                              m_home, m_home + "/korvane.log"));
    ASSERT_EQ(korvane.wait(std::chrono::minutes(3)), 0) << korvane.output();
    const std::string output = korvane.output();
    kvtest::expectInOrder(output, {"state: kv::StateMenuArenaInfo (9)", "state: kv::StateMain (0)",
                                   "state: kv::StateMenuSeasonEnd (63)", "state: kv::StateMain (0)"});
    expectGolden("season_hub");
    expectGolden("season_clan");
}

}  // namespace
