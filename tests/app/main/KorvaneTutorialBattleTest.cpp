// The first tutorial battle of a new player in the korvane program against
// its local server (--tutorial): the hub sends the player into it, the
// scripted battle runs (its bubbles, one card in hand, the opponent's
// reduced towers) and the players carry their own names: "You" for the
// player still without one, the built-in opponent's name for the other.
#include "support/app/GamePeerFixture.h"

#include <fstream>

#include "app/main/KorvaneProcess.h"
#include "support/gfx/GoldenImage.h"

namespace {

class KorvaneTutorialBattle : public gamepeer::GamePeerFixture {};

TEST_F(KorvaneTutorialBattle, TheFirstBattleIsTheScriptedOne)
{
    const std::string script = m_home + "/tutorial.txt";
    std::ofstream(script) << "1000 alert 0\n2000 alert 0\n24000 quit\n";
    kvtest::KorvaneProcess korvane;
    ASSERT_TRUE(korvane.start({"--headless", "--width", "1280", "--height", "720", "--tutorial", "--script", script,
                               "--screenshot-dir", m_home, "--screenshot-at", "tutorial_battle:mark:state kv::StateGameTutorialBubble+60"},
                              m_home, m_home + "/korvane.log"));
    const int exitCode = korvane.wait(std::chrono::minutes(3));
    const std::string output = korvane.output();
    ASSERT_EQ(exitCode, 0) << output;
    // Only the scripted battle opens its bubbles over the battle screen.
    const size_t battle = output.find("state: kv::StateGamePreMatch (31)");
    ASSERT_NE(battle, std::string::npos) << output;
    EXPECT_NE(output.find("state: kv::StateGameTutorialBubble (33)", battle), std::string::npos) << output;

    // The first hint holds the battle still until it is answered: the picture
    // is taken under it. Half size: the hand's one card, the opponent's towers with their
    // reduced health, "You" and "Pip the Trainee" in the info boxes.
    f::ImageBuffer picture;
    ASSERT_TRUE(kvtest::readRgbaPng(m_home + "/tutorial_battle.png", picture)) << output;
    EXPECT_TRUE(kvtest::matchesGolden(kvtest::shrinkImage(picture, 2), "app/main/golden/tutorial_battle.png",
                                      kvtest::GoldenTolerance{12, 0.03}));
}

}  // namespace
