// The hub's trophy road in the korvane program against its local server, on
// a fixture player of 220 trophies (tests/data/scripts/progress.txt at
// 640 x 360): the player stands on node 8 above the chest slots; a tap on
// the next node opens arena 0's information (its chests tab, then back); a tap on the waiting progress
// chest's marker beside the player sends its collection, and the chest opens
// in the chest reward. The road matches its golden. (A locked marker's shop
// confirmation is the road page test's.)
#include "support/app/GamePeerFixture.h"

#include <filesystem>
#include <fstream>

#include "app/main/KorvaneProcess.h"
#include "app/main/KorvaneScriptFixture.h"
#include "support/app/AccountFixtures.h"
#include "support/gfx/GoldenImage.h"

namespace {

class KorvaneProgressRoad : public gamepeer::GamePeerFixture {
protected:
    void expectGolden(const std::string& name)
    {
        f::ImageBuffer image;
        ASSERT_TRUE(kvtest::readRgbaPng(m_home + "/" + name + ".png", image)) << name;
        // The bob phases, the leader's idle clip and the slots' chests start
        // from clock-seeded visual randoms: a few percent of moving pixels.
        EXPECT_TRUE(kvtest::matchesGolden(image, "app/main/golden/progress/" + name + ".png",
                                          kvtest::GoldenTolerance{12, 0.05}))
            << name;
    }
};

TEST_F(KorvaneProgressRoad, NodesOpenArenasMarkersCollectAndTheRoadScrolls)
{
    const accountfixtures::Written written = accountfixtures::writeKorvaneAccount("road_progress", m_home);
    ASSERT_TRUE(written.ok) << written.refusal;
    kvtest::KorvaneProcess korvane;
    ASSERT_TRUE(korvane.start({"--width", "640", "--height", "360", "--script",
                               std::string(KV_TEST_DATA_DIR) + "/scripts/progress.txt", "--screenshot-dir", m_home,
                               "--screenshot-at", "road:frame:840", "--screenshot-at",
                               "arena:state:kv::StateMenuArenaInfo+30", "--screenshot-at", "arena_chests:frame:978"},
                              m_home, m_home + "/korvane.log"));
    const int exitCode = korvane.wait(std::chrono::minutes(3));
    const std::string output = korvane.output();
    ASSERT_EQ(exitCode, 0) << output;
    kvtest::expectInOrder(output, {"road: arena information 0", "state: kv::StateMenuArenaInfo (9)",
                                   "state: kv::StateMain (0)", "road: progress chest 3 code 0",
                                   "state: kv::StateMenuChestReward (5)"});
    EXPECT_EQ(output.find("command 548 failed"), std::string::npos) << output;
    EXPECT_EQ(output.find("progress road refused"), std::string::npos) << output;
    expectGolden("road");
    // Arena 0's information on its cards page, then on its chests page.
    expectGolden("arena");
    expectGolden("arena_chests");
}

// A new player at 1280 x 720 (tests/data/scripts/road_new_player.txt) taps
// what the main page shows: the "Arena" title, which lies over the far end of
// the road where a progress chest's marker waits, opens arena 0's information
// and never that chest's purchase; the crown chest (0/10) opens its own
// confirmation.
TEST_F(KorvaneProgressRoad, ANewPlayersTapsOnTheArenaTitleAndTheCrownChest)
{
    kvtest::KorvaneProcess korvane;
    ASSERT_TRUE(korvane.start({"--width", "1280", "--height", "720", "--script",
                               std::string(KV_TEST_DATA_DIR) + "/scripts/road_new_player.txt"},
                              m_home, m_home + "/korvane.log"));
    const int exitCode = korvane.wait(std::chrono::minutes(3));
    const std::string output = korvane.output();
    ASSERT_EQ(exitCode, 0) << output;
    kvtest::expectInOrder(output, {"road: arena information 0", "state: kv::StateMenuArenaInfo (9)",
                                   "state: kv::StateMain (0)", "shop: chest confirmation mode 102",
                                   "state: kv::StateMenuShopConfirm (26)", "state: kv::StateMain (0)"});
    EXPECT_EQ(output.find("road: progress chest"), std::string::npos) << output;
    EXPECT_EQ(output.find("shop: chest confirmation mode 9"), std::string::npos) << output;
}

}  // namespace
