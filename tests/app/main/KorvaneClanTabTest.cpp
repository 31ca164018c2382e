// The hub's clan tab in the korvane program, driven by a script against its
// local server: a fixture account in the server's sample clan opens the tab,
// sees the clan's header, chest and stream, types a chat line that comes back
// from the server as its own, donates to a clan mate's card request and
// accepts a stranger's join request; an account without a clan sees the
// invitation. The pictures match their goldens.
#include "app/main/KorvaneScriptFixture.h"

#include <filesystem>
#include <fstream>
#include <regex>

#include "app/main/KorvaneProcess.h"
#include "support/gfx/GoldenImage.h"
#include "support/app/AccountFixtures.h"

namespace {

class KorvaneClanTab : public kvtest::KorvaneScriptFixture {
protected:
    // The fixture's account, the script and the pictures (name, frame).
    Run run(const std::string& fixture, const std::string& script,
            const std::vector<std::pair<std::string, int>>& shots, int minutes = 3, int height = 375)
    {
        std::vector<std::string> specs;
        for (const auto& shot : shots)
            specs.push_back(frameShot(shot.first, shot.second));
        return runScript(fixture, script, {}, specs, minutes, height);
    }
    void expectGolden(const std::string& name) { KorvaneScriptFixture::expectGolden("clan", name); }
};

TEST_F(KorvaneClanTab, InTheSampleClanTheTabShowsTheClanAndChatsThroughTheServer)
{
    const Run result = run("hub_clan", std::string(KV_TEST_DATA_DIR) + "/scripts/clan_tab.txt",
                           {{"clan_stream", 2600}, {"clan_chat", 3060}, {"clan_answered", 3500}}, 6);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // The friendly button opens the clan's friendly battle popup last.
    for (const char* line : {"account 0-1: loaded its save", "state: kv::StateMain (0)",
                             "state: kv::StateMenuClanPopup (7)"})
        EXPECT_NE(result.output.find(line), std::string::npos) << line << "\n" << result.output;
    expectGolden("clan_stream");
    expectGolden("clan_chat");
    expectGolden("clan_answered");
}

// The chat types into the keyboard's send bar at the bottom of the window:
// the line shows there, not in the stream, until return sends it; the bar
// then goes and the line comes back from the server.
TEST_F(KorvaneClanTab, TheChatIsTypedIntoTheSendBarAndSentWhole)
{
    const Run result = run("hub_clan", std::string(KV_TEST_DATA_DIR) + "/scripts/clan_chat_bar.txt",
                           {{"clan_chat_bar", 2760}, {"clan_chat_bar_sent", 2940}}, 4);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    expectGolden("clan_chat_bar");
    expectGolden("clan_chat_bar_sent");
}

TEST_F(KorvaneClanTab, WithoutAClanTheTabInvitesToOneAndTheChestExplainsItself)
{
    const Run result = run("hub_chests", std::string(KV_TEST_DATA_DIR) + "/scripts/clan_none.txt",
                           {{"clan_none", 2620}, {"clan_none_chest", 2690}});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    expectGolden("clan_none");
    expectGolden("clan_none_chest");
}

// The stream's shared replay: tapped, it is fetched from the server, played
// at four times the speed to its results, and their button leads back to the
// hub with the stream as it was.
TEST_F(KorvaneClanTab, ASharedReplayPlaysToItsResultsAndTheHubReturns)
{
    const Run result = run("hub_clan", std::string(KV_TEST_DATA_DIR) + "/scripts/clan_replay.txt",
                           {{"clan_replays", 2630}, {"replay_battle", 3048}, {"replay_results", 3150},
                            {"replay_home", 3500}},
                           6);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    expectGolden("clan_replays");
    const size_t results = result.output.find("state: kv::StateGameResults (28)");
    ASSERT_NE(result.output.find("state: kv::StateProtoFootball (45)"), std::string::npos) << result.output;
    ASSERT_NE(results, std::string::npos) << result.output;
    EXPECT_NE(result.output.find("state: kv::StateMain (0)", results), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("replay not available"), std::string::npos) << result.output;
    // It ends as the recorded battle did: at its tick, with its crowns and
    // its final checksum (the cards and levels it was played with).
    std::smatch recorded;
    ASSERT_TRUE(std::regex_search(result.output, recorded,
                                  std::regex("replay \\d+ fetched: recorded (\\d+) ticks, crowns (\\d+-\\d+), "
                                             "final checksum (\\d+)")))
        << result.output;
    const std::string ended = "replay: ended at tick " + recorded[1].str() + ", crowns " + recorded[2].str() +
                              ", final checksum " + recorded[3].str();
    EXPECT_NE(result.output.find(ended), std::string::npos) << ended << "\n" << result.output;
    expectGolden("replay_battle");
    expectGolden("replay_results");
    expectGolden("replay_home");
}

}  // namespace

namespace {

// A drag up the stream brings its older items into view.
TEST_F(KorvaneClanTab, TheStreamScrollsWhenDragged)
{
    const Run result = run("hub_clan", std::string(KV_TEST_DATA_DIR) + "/scripts/clan_scroll.txt",
                           {{"clan_scroll_top", 2740}, {"clan_scroll_dragged", 3060}});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    expectGolden("clan_scroll_top");
    expectGolden("clan_scroll_dragged");
}

}  // namespace

namespace {

// A clan crown chest the home holds: the panel offers it, a tap collects it
// through the server, its rewards open in the chest scene and the panel
// returns to the clan's progress.
TEST_F(KorvaneClanTab, AWonClanChestIsCollectedThroughTheServerAndItsRewardsShow)
{
    // The seed fixes the chest's rewards.
    const Run result = runScript("hub_clan_chest", std::string(KV_TEST_DATA_DIR) + "/scripts/clan_chest.txt",
                                 {"--seed", "7"},
                                 {frameShot("clan_chest_ready", 2610), "clan_chest_summary:mark:chest-reward summary+30",
                                  frameShot("clan_chest_claimed", 3720)},
                                 6);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const size_t reward = result.output.find("state: kv::StateMenuChestReward (5)");
    ASSERT_NE(reward, std::string::npos) << result.output;
    EXPECT_NE(result.output.find("state: kv::StateMain (0)", reward), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("chest claim failed"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("command 555 failed"), std::string::npos) << result.output;
    expectGolden("clan_chest_ready");
    expectGolden("clan_chest_summary");
    expectGolden("clan_chest_claimed");
}

}  // namespace

namespace {

// A shared replay whose data cannot be read: the loading screen says so,
// gives up and the game goes back to the hub (whose new home brings the social
// reminder again, closed beside it), the stream as it was.
TEST_F(KorvaneClanTab, ADamagedSharedReplayReturnsToTheHubWithTheStreamIntact)
{
    const Run result = runScript("hub_clan", std::string(KV_TEST_DATA_DIR) + "/scripts/clan_replay_damaged.txt",
                                 {"--damaged-replays"}, {frameShot("replay_damaged_home", 2880)}, 6);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const size_t loading = result.output.find("state: kv::StateGameLoading (29)");
    ASSERT_NE(loading, std::string::npos) << result.output;
    EXPECT_NE(result.output.find("state: kv::StateMain (0)", loading), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("state: kv::StateProtoFootball (45)"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("toast: Fraxle replay not available"), std::string::npos) << result.output;
    expectGolden("replay_damaged_home");
}

}  // namespace

namespace {

// With a wait before the AI takes it, the posted friendly battle stands in
// the stream: the friendly button turns red and cancels, the find button
// greys; withdrawn, the stream and the buttons are as before and no battle
// starts.
TEST_F(KorvaneClanTab, APostedChallengeStandsOpenUntilWithdrawn)
{
    const Run result = runScript("hub_clan", std::string(KV_TEST_DATA_DIR) + "/scripts/clan_challenge_wait.txt",
                                 {"--challenge-wait", "600000"},
                                 {frameShot("clan_challenge_open", 3090), frameShot("clan_challenge_withdrawn", 3270)},
                                 5);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const size_t withdrawn = result.output.find("challenge withdrawn");
    EXPECT_NE(withdrawn, std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("challenge taken by the AI"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("state: kv::StateGameMatchMake"), std::string::npos) << result.output;
    expectGolden("clan_challenge_open");
    expectGolden("clan_challenge_withdrawn");
}

}  // namespace

namespace {

// A ladder battle won against the built-in AI (the seed gives three crowns;
// the autoplay plays the player's cards): the banners name both players and
// show the trophies won, and back on the clan tab the battle's crowns fly
// from the screen's centre into the clan chest, whose count then shows them.
TEST_F(KorvaneClanTab, AWonBattlesCrownsFlyIntoTheClanChest)
{
    const Run result = runScript("hub_clan", std::string(KV_TEST_DATA_DIR) + "/scripts/clan_win.txt",
                                 {"--autoplay-battles", "--accelerated", "--seed", "9", "--opponent-wait", "0"},
                                 {"clan_win_results:mark:results done+60", frameShot("clan_win_flight", 1102),
                                  frameShot("clan_win_landed", 1320)},
                                 6);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    for (const char* line : {"server: battle 0: 0-1 against the built-in AI, seed 9", "battle: won, 3-0 crowns",
                             "state: kv::StateGameResults (28)"})
        EXPECT_NE(result.output.find(line), std::string::npos) << line << "\n" << result.output;
    const size_t results = result.output.find("state: kv::StateGameResults (28)");
    EXPECT_NE(result.output.find("state: kv::StateMain (0)", results), std::string::npos) << result.output;
    expectGolden("clan_win_results");
    expectGolden("clan_win_flight");
    expectGolden("clan_win_landed");
}

}  // namespace
