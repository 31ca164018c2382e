// The hub's clan tab in the korvane program, driven by a script against its
// local server: a fixture account in the server's sample clan opens the tab,
// sees the clan's header, chest and stream, types a chat line that comes back
// from the server as its own, donates to a clan mate's card request and
// accepts a stranger's join request; an account without a clan sees the
// invitation. The pictures match their goldens.
#include "support/app/GamePeerFixture.h"

#include <filesystem>
#include <fstream>

#include "app/main/KorvaneProcess.h"
#include "support/gfx/GoldenImage.h"
#include "support/app/AccountFixtures.h"

namespace {

class KorvaneClanTab : public gamepeer::GamePeerFixture {
protected:
    struct Run {
        int exitCode = -1;
        std::string output;
    };
    // The fixture's account, the script and the pictures (name, frame).
    Run run(const std::string& fixture, const std::string& script,
            const std::vector<std::pair<std::string, int>>& shots, int minutes = 3, int height = 375)
    {
        const std::string documents = m_home + "/korvane";
        std::filesystem::create_directories(documents);
        f::File::setUserDirectories(documents.c_str(), documents.c_str());
        const accountfixtures::Written written = accountfixtures::writeAccountFile(fixture, documents + "/server", 1);
        f::File::setUserDirectories(m_home.c_str(), m_home.c_str());
        EXPECT_TRUE(written.ok) << written.refusal;
        std::vector<std::string> arguments = {"--width", "667", "--height", std::to_string(height), "--script", script,
                                              "--screenshot-dir", m_home};
        for (const auto& shot : shots) {
            arguments.push_back("--screenshot-at");
            arguments.push_back(shot.first + ":frame:" + std::to_string(shot.second));
        }
        kvtest::KorvaneProcess korvane;
        Run out;
        if (!korvane.start(arguments, m_home, m_home + "/korvane.log"))
            return out;
        out.exitCode = korvane.wait(std::chrono::minutes(minutes));
        out.output = korvane.output();
        if (const char* keep = std::getenv("KV_KEEP_SHOTS"))
            std::ofstream(std::string(keep) + "/" + fixture + ".log") << out.output;
        return out;
    }
    void expectGolden(const std::string& name)
    {
        f::ImageBuffer image;
        ASSERT_TRUE(kvtest::readRgbaPng(m_home + "/" + name + ".png", image)) << name;
        if (const char* keep = std::getenv("KV_KEEP_SHOTS"))
            std::filesystem::copy_file(m_home + "/" + name + ".png", std::string(keep) + "/" + name + ".png",
                                       std::filesystem::copy_options::overwrite_existing);
        EXPECT_TRUE(kvtest::matchesGolden(image, "app/main/golden/clan/" + name + ".png",
                                          kvtest::GoldenTolerance{10, 0.02}))
            << name;
    }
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
                           {{"clan_replays", 2630}, {"replay_battle", 3300}, {"replay_results", 6900},
                            {"replay_home", 7400}},
                           6);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    expectGolden("clan_replays");
    const size_t results = result.output.find("state: kv::StateGameResults (28)");
    ASSERT_NE(result.output.find("state: kv::StateProtoFootball (45)"), std::string::npos) << result.output;
    ASSERT_NE(results, std::string::npos) << result.output;
    EXPECT_NE(result.output.find("state: kv::StateMain (0)", results), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("replay not available"), std::string::npos) << result.output;
    expectGolden("replay_battle");
    expectGolden("replay_results");
    expectGolden("replay_home");
}

}  // namespace
