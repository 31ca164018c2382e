// The hub's main page in the korvane program, driven by a script against its
// local server on a fixture account: a tap on the unlocked chest sends the
// collect to the server and a locked chest opens the unlock confirmation
// (the battle button's way through a battle is the autoplay flow's).
#include "support/app/GamePeerFixture.h"

#include <filesystem>
#include <fstream>

#include "app/main/KorvaneProcess.h"
#include "support/app/AccountFixtures.h"

namespace {

class KorvaneHubChests : public gamepeer::GamePeerFixture {};

TEST_F(KorvaneHubChests, ScriptedTapsOnTheChests)
{
    const accountfixtures::Written written = accountfixtures::writeKorvaneAccount("hub_chests", m_home);
    ASSERT_TRUE(written.ok) << written.refusal;

    // Game time (the hub is up well before 20 s); at 640 x 360 a pixel is
    // 2.08 UI units: the first slot's chest, then the third's (locked).
    const std::string script = m_home + "/hub.txt";
    // The notice a first start shows is answered whenever it is up.
    std::ofstream(script) << "1000 alert 0\n2000 alert 0\n4000 alert 0\n8000 alert 0\n16000 alert 0\n"
                             "20000 mouse down 118 194\n20100 mouse up 118 194\n"
                             "25000 mouse down 387 194\n25100 mouse up 387 194\n"
                             "30000 quit\n";
    kvtest::KorvaneProcess korvane;
    ASSERT_TRUE(korvane.start({"--width", "640", "--height", "360", "--script", script},
                              m_home, m_home + "/korvane.log"));
    const int exitCode = korvane.wait(std::chrono::minutes(2));
    const std::string output = korvane.output();
    ASSERT_EQ(exitCode, 0) << output;
    for (const char* line : {"account 0-1: loaded its save", "state: kv::StateMenuShopConfirm (26)",
                             "state: kv::StateMain (0)"})
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
    EXPECT_EQ(output.find("command 503 failed"), std::string::npos) << output;
    EXPECT_EQ(output.find("account 0-1: new"), std::string::npos) << "the fixture's account, no new one\n" << output;
}

}  // namespace
