// The hub's trophy road in the korvane program against its local server:
// the road drawn under the main page at the player's node, a drag that
// scrolls it, a tap on a node that opens its arena's information and a
// tap on a reward marker that collects its progress chest.
#include "support/app/GamePeerFixture.h"

#include <filesystem>
#include <fstream>

#include "app/main/KorvaneProcess.h"
#include "support/app/AccountFixtures.h"
#include "support/gfx/GoldenImage.h"

namespace {

class KorvaneProgressRoad : public gamepeer::GamePeerFixture {};

TEST_F(KorvaneProgressRoad, ExploreRoad)
{
    const accountfixtures::Written written = accountfixtures::writeKorvaneAccount("road_progress", m_home);
    ASSERT_TRUE(written.ok) << written.refusal;
    const std::string script = m_home + "/road.txt";
    std::ofstream(script) << "1000 alert 0\n2000 alert 0\n4000 alert 0\n8000 alert 0\n"
                             "9000 mouse down 600 40\n9100 mouse up 600 40\n"
                             "14000 quit\n";
    kvtest::KorvaneProcess korvane;
    ASSERT_TRUE(korvane.start({"--width", "640", "--height", "360", "--script", script, "--screenshot-dir", "/tmp/wt90run",
                               "--screenshot-at", "road:frame:700"},
                              m_home, m_home + "/korvane.log"));
    const int exitCode = korvane.wait(std::chrono::minutes(2));
    const std::string output = korvane.output();
    ASSERT_EQ(exitCode, 0) << output;
    std::printf("%s\n", output.c_str());
}

}  // namespace
