// The card information in the korvane program, driven by a script against
// its local server on a fixture account: the deck tab's card opens it with
// the card's statistics, the achievements tab and back, then its upgrade
// button goes on to the upgrade (or to the missing gold when gold is short).
#include "support/app/GamePeerFixture.h"

#include <filesystem>
#include <fstream>

#include "app/main/KorvaneProcess.h"
#include "support/app/AccountFixtures.h"
#include "support/gfx/GoldenImage.h"

namespace {

class KorvaneCardInfo : public gamepeer::GamePeerFixture {};

TEST_F(KorvaneCardInfo, DeckCardOpensItsInformationAndUpgrade)
{
    const accountfixtures::Written written = accountfixtures::writeKorvaneAccount("hub_chests", m_home);
    ASSERT_TRUE(written.ok) << written.refusal;
    // 640 x 360: the reminder closed beside it, the deck tab, a deck card
    // tapped (slot 4), the statistics seen, then UPGRADE.
    const std::string script = m_home + "/cardinfo.txt";
    std::ofstream(script) << "1000 alert 0\n2000 alert 0\n4000 alert 0\n8000 alert 0\n15000 alert 0\n"
                             "15500 wait mark state kv::StateMenuPopupReminder\n"
                             "17000 mouse down 600 40\n17100 mouse up 600 40\n"
                             "17200 wait mark state kv::StateMain\n"
                             "18000 mouse down 138 334\n18100 mouse up 138 334\n"
                             "21000 mouse down 249 132\n21080 mouse up 249 132\n"
                             "25000 mouse down 420 298\n25080 mouse up 420 298\n"
                             "28000 quit\n";
    kvtest::KorvaneProcess korvane;
    ASSERT_TRUE(korvane.start({"--headless", "--width", "640", "--height", "360", "--script", script,
                               "--screenshot-dir", m_home, "--screenshot-at", "info:script:1400",
                               "--screenshot-at", "upgrade:script:1620"},
                              m_home, m_home + "/korvane.log"));
    const int exitCode = korvane.wait(std::chrono::minutes(2));
    const std::string output = korvane.output();
    ASSERT_EQ(exitCode, 0) << output;
    EXPECT_NE(output.find("state: kv::StateMenuCardInfo (1)"), std::string::npos) << output;
    // The card lacks copies for its next level: the upgrade only tells so
    // (the toast over the still open information).
    for (const char* name : {"info", "upgrade"}) {
        SCOPED_TRACE(name);
        f::ImageBuffer picture;
        ASSERT_TRUE(kvtest::readRgbaPng(m_home + "/" + name + ".png", picture)) << output;
        EXPECT_TRUE(kvtest::matchesGolden(kvtest::shrinkImage(picture, 2), std::string("menus/golden/card_") + name + ".png",
                                          kvtest::GoldenTolerance{8, 0.02}));
    }
}

}  // namespace
