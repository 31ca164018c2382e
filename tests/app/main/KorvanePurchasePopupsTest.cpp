// The purchase popups in the korvane program, pushed by the script on a
// fixture account's hub: missing gems, whose OK leads to the shop tab's
// gems, and the mask popup, closed by a tap beside it.
#include "support/app/GamePeerFixture.h"

#include <fstream>

#include "app/main/KorvaneProcess.h"
#include "support/app/AccountFixtures.h"
#include "support/gfx/GoldenImage.h"

namespace {

class KorvanePurchasePopups : public gamepeer::GamePeerFixture {};

TEST_F(KorvanePurchasePopups, MissingGemsLeadsToTheShopAndTheMaskPopupCloses)
{
    const accountfixtures::Written written = accountfixtures::writeKorvaneAccount("hub_chests", m_home);
    ASSERT_TRUE(written.ok) << written.refusal;
    // 640 x 360: the reminder closed beside it; 53 pushed, its OK (the
    // panel's middle, 53 pixels down); 19 pushed and a tap beside it.
    const std::string script = m_home + "/popups.txt";
    std::ofstream(script) << "1000 alert 0\n2000 alert 0\n4000 alert 0\n8000 alert 0\n15000 alert 0\n"
                             "15500 wait mark state kv::StateMenuPopupReminder\n"
                             "17000 mouse down 600 40\n17100 mouse up 600 40\n"
                             "17200 wait mark state kv::StateMain\n"
                             "18000 debug push 53\n"
                             "20000 mouse down 320 233\n20080 mouse up 320 233\n"
                             "23000 debug push 19\n"
                             "25000 mouse down 10 10\n25080 mouse up 10 10\n"
                             "27000 quit\n";
    kvtest::KorvaneProcess korvane;
    ASSERT_TRUE(korvane.start({"--headless", "--width", "640", "--height", "360", "--script", script,
                               "--screenshot-dir", m_home, "--screenshot-at", "missing_gems:script:1150",
                               "--screenshot-at", "shop_gems:script:1350", "--screenshot-at", "mask:script:1450"},
                              m_home, m_home + "/korvane.log"));
    const int exitCode = korvane.wait(std::chrono::minutes(2));
    const std::string output = korvane.output();
    ASSERT_EQ(exitCode, 0) << output;
    const size_t gems = output.find("state: kv::StateMenuPopupMissingGems (53)");
    const size_t mask = output.find("state: kv::StateMenuAvatarSelectMask (19)");
    ASSERT_NE(gems, std::string::npos) << output;
    ASSERT_NE(mask, std::string::npos) << output;
    EXPECT_NE(output.find("state: kv::StateMain (0)", mask), std::string::npos) << "the mask popup closed\n" << output;
    for (const char* name : {"missing_gems", "shop_gems", "mask"}) {
        SCOPED_TRACE(name);
        f::ImageBuffer picture;
        ASSERT_TRUE(kvtest::readRgbaPng(m_home + "/" + name + ".png", picture)) << output;
        EXPECT_TRUE(kvtest::matchesGolden(kvtest::shrinkImage(picture, 2), std::string("menus/golden/popup_") + name + ".png",
                                          kvtest::GoldenTolerance{8, 0.02}));
    }
}

}  // namespace
