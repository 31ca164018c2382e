// The purchase confirmation in the korvane program, driven by a script
// against its local server on a fixture account: the unlocking chest's
// speed-up and the locked chest's unlock are tapped through the popup, and
// the home the program's server saved holds both when the game logs in again.
#include "support/app/GamePeerFixture.h"

#include <filesystem>
#include <fstream>

#include "app/main/KorvaneProcess.h"
#include "logic/chests/LogicChest.h"
#include "logic/home/chests/LogicClientHome.h"
#include "support/app/AccountFixtures.h"

namespace {

class KorvaneShopConfirm : public gamepeer::GamePeerFixture {};

TEST_F(KorvaneShopConfirm, ScriptedSpeedUpAndUnlockReachTheSavedHome)
{
    const accountfixtures::Written written = accountfixtures::writeKorvaneAccount("hub_chests", m_home);
    ASSERT_TRUE(written.ok) << written.refusal;
    const std::string documents = m_home + "/korvane";

    // At 640 x 360 a pixel is 2.08 UI units: the second slot (unlocking),
    // the popup's confirm below its middle; then the third slot (locked,
    // now the only one to unlock) and its unlock button right of the middle.
    // The player of 59 battles is first reminded of the social network: a
    // tap beside the popup closes it.
    const std::string script = m_home + "/confirm.txt";
    std::ofstream(script) << "1000 alert 0\n2000 alert 0\n4000 alert 0\n8000 alert 0\n16000 alert 0\n"
                             "16500 wait mark state kv::StateMenuPopupReminder\n"
                             "18000 mouse down 600 40\n18100 mouse up 600 40\n"
                             "18200 wait mark state kv::StateMain\n"
                             "20000 mouse down 252 194\n20100 mouse up 252 194\n"
                             "23000 mouse down 320 283\n23100 mouse up 320 283\n"
                             "27000 mouse down 387 194\n27100 mouse up 387 194\n"
                             "30000 mouse down 402 283\n30100 mouse up 402 283\n"
                             "34000 quit\n";
    kvtest::KorvaneProcess korvane;
    ASSERT_TRUE(korvane.start({"--width", "640", "--height", "360", "--script", script, "--screenshot-dir", m_home,
                               "--screenshot-at", "confirm:state:kv::StateMenuShopConfirm+30"},
                              m_home, m_home + "/korvane.log"));
    const int exitCode = korvane.wait(std::chrono::minutes(2));
    const std::string output = korvane.output();
    ASSERT_EQ(exitCode, 0) << output;
    EXPECT_NE(output.find("state: kv::StateMenuShopConfirm (26)"), std::string::npos) << output;
    EXPECT_TRUE(std::filesystem::exists(m_home + "/confirm.png")) << output;
    for (const char* refused : {"command 505 failed", "command 502 failed"})
        EXPECT_EQ(output.find(refused), std::string::npos) << refused << "\n" << output;

    // The program's saved home, as the game reads it at its next login.
    std::filesystem::copy(documents + "/server", m_home + "/server", std::filesystem::copy_options::recursive);
    f::File::setUserDirectories(documents.c_str(), documents.c_str());
    startServer();
    startGame();
    const LogicClientHome* chests = kv::flowServices().clientLogic()->getHome()->getClientHome();
    ASSERT_NE(chests->getChestSlot(1), nullptr);
    EXPECT_TRUE(chests->getChestSlot(1)->isUnlocked()) << "sped up";
    ASSERT_NE(chests->getChestSlot(2), nullptr);
    EXPECT_TRUE(chests->getChestSlot(2)->isUnlocking()) << "unlock started";
}

}  // namespace
