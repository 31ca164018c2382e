// The hub's main page in the korvane program, driven by a script against its
// local server on a fixture account: the slots show their chests in 3-D, a
// tap on the unlocked chest sends the collect to the server and a locked
// chest opens the unlock confirmation (the battle button's way through a
// battle is the autoplay flow's), and the training button plays a battle
// against the computer to its results.
#include "support/app/GamePeerFixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/main/KorvaneProcess.h"
#include "app/main/KorvaneScriptFixture.h"
#include "support/app/AccountFixtures.h"
#include "support/gfx/GoldenImage.h"

namespace {

// Pixels of clear colour (the chests' woods, metals and halos) in the upper
// part of a slot, where its chest stands in its pool; the panel, the pool
// and the texts are greys.
int32_t colouredPixels(const f::ImageBuffer& image, int32_t left, int32_t top, int32_t width, int32_t height)
{
    int32_t count = 0;
    for (int32_t y = top; y < top + height && y < image.height; ++y) {
        for (int32_t x = left; x < left + width && x < image.width; ++x) {
            const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4];
            const int32_t high = std::max({p[0], p[1], p[2]});
            const int32_t low = std::min({p[0], p[1], p[2]});
            count += high - low > 40 ? 1 : 0;
        }
    }
    return count;
}

class KorvaneHubChests : public gamepeer::GamePeerFixture {};

TEST_F(KorvaneHubChests, ScriptedTapsOnTheChests)
{
    const accountfixtures::Written written = accountfixtures::writeKorvaneAccount("hub_chests", m_home);
    ASSERT_TRUE(written.ok) << written.refusal;

    // Game time (the hub is up well before 20 s); at 640 x 360 a pixel is
    // 2.08 UI units. The player of 59 battles is first reminded of the
    // social network (a tap beside the popup closes it), then taps the
    // third slot's chest (locked: its confirmation, closed by a tap beside
    // it), then the first's (unlocked: it opens into the chest reward).
    const std::string script = m_home + "/hub.txt";
    // The notice a first start shows is answered whenever it is up.
    std::ofstream(script) << "1000 alert 0\n2000 alert 0\n4000 alert 0\n8000 alert 0\n16000 alert 0\n"
                             "16500 wait mark state kv::StateMenuPopupReminder\n"
                             "18000 mouse down 600 40\n18100 mouse up 600 40\n"
                             "18200 wait mark state kv::StateMain\n"
                             "20000 mouse down 387 194\n20100 mouse up 387 194\n"
                             "23000 mouse down 10 10\n23100 mouse up 10 10\n"
                             "25000 mouse down 118 194\n25100 mouse up 118 194\n"
                             "30000 quit\n";
    kvtest::KorvaneProcess korvane;
    ASSERT_TRUE(korvane.start({"--width", "640", "--height", "360", "--script", script, "--screenshot-dir", m_home,
                               "--screenshot-at", "hub:mark:settled kv::StateMain"},
                              m_home, m_home + "/korvane.log"));
    const int exitCode = korvane.wait(std::chrono::minutes(2));
    const std::string output = korvane.output();
    ASSERT_EQ(exitCode, 0) << output;
    for (const char* line : {"account 0-1: loaded its save", "state: kv::StateMenuPopupReminder (61)",
                             "state: kv::StateMenuShopConfirm (26)", "state: kv::StateMain (0)",
                             "state: kv::StateMenuChestReward (5)"})
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
    EXPECT_EQ(output.find("command 503 failed"), std::string::npos) << output;
    EXPECT_EQ(output.find("account 0-1: new"), std::string::npos) << "the fixture's account, no new one\n" << output;

    // The unlocked chest of slot 0 stands ready in its pool with its green
    // halo; the empty slot 3 shows the pool alone.
    f::ImageBuffer hub;
    ASSERT_TRUE(kvtest::readRgbaPng(m_home + "/hub.png", hub)) << output;
    ASSERT_EQ(hub.width, 640);
    EXPECT_GT(colouredPixels(hub, 66, 162, 112, 32), 300) << "slot 0";
    EXPECT_LT(colouredPixels(hub, 460, 162, 112, 32), 60) << "slot 3";
}

// Training runs on the client alone: a new account's hub, the training
// button (at 640 x 360, right of the play button), the pre-match, the battle
// (played for us) and its results, without a search on the server.
TEST_F(KorvaneHubChests, TrainingPlaysABattleToItsResults)
{
    const std::string script = m_home + "/training.txt";
    std::ofstream(script) << "1000 alert 0\n2000 alert 0\n4000 alert 0\n8000 alert 0\n16000 alert 0\n"
                             "20000 mouse down 512 273\n20100 mouse up 512 273\n"
                             "55000 quit\n";
    kvtest::KorvaneProcess korvane;
    ASSERT_TRUE(korvane.start({"--width", "640", "--height", "360", "--autoplay-battles", "--script", script},
                              m_home, m_home + "/korvane.log"));
    const int exitCode = korvane.wait(std::chrono::minutes(3));
    const std::string output = korvane.output();
    ASSERT_EQ(exitCode, 0) << output;
    kvtest::expectInOrder(output, {"state: kv::StateGamePreMatch (31)", "state: kv::StateProtoFootball (45)",
                                   "state: kv::StateGameResults (28)"});
    EXPECT_EQ(output.find("StateGameMatchMake"), std::string::npos) << "no search\n" << output;
}

}  // namespace
