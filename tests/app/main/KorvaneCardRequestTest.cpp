// The card request in the korvane program: a fixture account of the local
// server's sample clan opens the clan tab, its request button opens the
// grid of requestable cards and a tap on the first card sends the request,
// which the server runs on the saved home with the next end turn.
#include "support/app/GamePeerFixture.h"

#include <filesystem>
#include <fstream>

#include "app/main/KorvaneProcess.h"
#include "logic/time/LogicDonationTimers.h"
#include "support/app/AccountFixtures.h"
#include "support/gfx/GoldenImage.h"

namespace {

class KorvaneCardRequest : public gamepeer::GamePeerFixture {};

TEST_F(KorvaneCardRequest, TheClanTabsRequestReachesTheServer)
{
    const accountfixtures::Written written = accountfixtures::writeKorvaneAccount("hub_clan_request", m_home);
    ASSERT_TRUE(written.ok) << written.refusal;
    // 667 x 375: the reminder closed beside it, the clan tab, its request
    // button, the grid's first card.
    const std::string script = m_home + "/request.txt";
    std::ofstream(script) << "1000 alert 0\n2000 alert 0\n4000 alert 0\n8000 alert 0\n16000 alert 0\n"
                             "24000 alert 0\n32000 alert 0\n"
                             "36500 wait mark state kv::StateMenuPopupReminder\n"
                             "38000 mouse down 620 40\n38100 mouse up 620 40\n"
                             "38200 wait mark state kv::StateMain\n"
                             "40000 mouse down 441 345\n40100 mouse up 441 345\n"
                             "44000 mouse down 577 142\n44100 mouse up 577 142\n"
                             "47000 mouse down 238 110\n47080 mouse up 238 110\n"
                             "56000 quit\n";
    kvtest::KorvaneProcess korvane;
    ASSERT_TRUE(korvane.start({"--headless", "--width", "667", "--height", "375", "--script", script,
                               "--screenshot-dir", m_home, "--screenshot-at", "grid:script:2820"},
                              m_home, m_home + "/korvane.log"));
    const int exitCode = korvane.wait(std::chrono::minutes(3));
    const std::string output = korvane.output();
    ASSERT_EQ(exitCode, 0) << output;
    EXPECT_NE(output.find("state: kv::StateMenuPopupSelectUnit (25)"), std::string::npos) << output;
    EXPECT_NE(output.find("clan: card request "), std::string::npos) << output;
    f::ImageBuffer picture;
    ASSERT_TRUE(kvtest::readRgbaPng(m_home + "/grid.png", picture)) << output;
    EXPECT_TRUE(kvtest::matchesGolden(kvtest::shrinkImage(picture, 2), "menus/golden/card_request_grid.png",
                                      kvtest::GoldenTolerance{8, 0.02}));
    // The request ran on the saved home: its timer runs again.
    OwnHomeDataMessage::OwnedHome home = accountfixtures::savedHome(m_home + "/korvane/server", 1);
    ASSERT_NE(home, nullptr);
    EXPECT_GT(home->getDonationTimers()->getRequestRemainingSeconds(), 0) << output;
}

}  // namespace
