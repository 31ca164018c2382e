// The chest reward in the korvane program: a fixture account's unlocked
// chest opens into its 3-D scene, taps bring its rewards one by one to the
// summary and a last tap closes it back to the hub.
#include "support/app/GamePeerFixture.h"

#include <fstream>
#include <sstream>

#include "app/main/KorvaneProcess.h"
#include "support/app/AccountFixtures.h"
#include "support/gfx/GoldenImage.h"

namespace {

class KorvaneChestReward : public gamepeer::GamePeerFixture {};

TEST_F(KorvaneChestReward, AnUnlockedChestRevealsItsRewardsToTheSummary)
{
    const accountfixtures::Written written = accountfixtures::writeKorvaneAccount("hub_chests", m_home);
    ASSERT_TRUE(written.ok) << written.refusal;
    // 640 x 360: the reminder closed beside it, the first slot's chest; once
    // the server's rewards arrived, taps above the panel every 2.5 s (open,
    // next reward, ..., summary), the summary pictured and closed. The waits
    // keep the taps on the states and the server's answer, whatever the
    // machine's pace.
    const std::string script = m_home + "/chest.txt";
    std::ostringstream taps;
    taps << "1000 alert 0\n2000 alert 0\n4000 alert 0\n8000 alert 0\n15000 alert 0\n"
            "15000 wait mark state kv::StateMenuPopupReminder\n"
            "16500 mouse down 600 40\n16600 mouse up 600 40\n"
            "16700 wait mark state kv::StateMain\n"
            "17200 mouse down 118 194\n17300 mouse up 118 194\n"
            "17300 wait mark chest-reward ready\n";
    for (int32_t at = 20300; at <= 30300; at += 2500) {
        taps << at << " mouse down 320 60\n" << at + 80 << " mouse up 320 60\n";
    }
    taps << "31000 wait mark chest-reward summary\n"
            "33000 mouse down 320 60\n33080 mouse up 320 60\n"
            "33100 wait mark state kv::StateMain\n"
            "34000 quit\n";
    std::ofstream(script) << taps.str();
    kvtest::KorvaneProcess korvane;
    // The reveal 2.3 s after the opening tap; the summary half a second
    // after its last card.
    // The seed fixes the chest's rewards (else drawn by the tick the server
    // took it at, which follows the machine's pace).
    ASSERT_TRUE(korvane.start({"--headless", "--width", "640", "--height", "360", "--seed", "7", "--script", script,
                               "--screenshot-dir", m_home, "--screenshot-at", "reveal:mark:chest-reward ready+320",
                               "--screenshot-at", "summary:mark:chest-reward summary+30"},
                              m_home, m_home + "/korvane.log"));
    const int exitCode = korvane.wait(std::chrono::minutes(3));
    const std::string output = korvane.output();
    ASSERT_EQ(exitCode, 0) << output;
    const size_t reward = output.find("state: kv::StateMenuChestReward (5)");
    ASSERT_NE(reward, std::string::npos) << output;
    EXPECT_NE(output.find("state: kv::StateMain (0)", reward), std::string::npos) << "closed to the hub\n" << output;
    for (const char* name : {"reveal", "summary"}) {
        SCOPED_TRACE(name);
        f::ImageBuffer picture;
        ASSERT_TRUE(kvtest::readRgbaPng(m_home + "/" + name + ".png", picture)) << output;
        EXPECT_TRUE(kvtest::matchesGolden(kvtest::shrinkImage(picture, 2), std::string("menus/golden/chest_") + name + ".png",
                                          kvtest::GoldenTolerance{10, 0.03}))
            << output;
    }
}

}  // namespace
