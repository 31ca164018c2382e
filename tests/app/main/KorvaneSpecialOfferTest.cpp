// The special offer in the korvane program, reached by the game's own path:
// a fixture player just below arena 3 gains trophies (the cheats menu, run
// by the local server), the hub plays the new arena's show on return, and
// its end puts the unbought starter pack before the player; its buy goes
// through the store stand-in and the server's validation.
#include "support/app/GamePeerFixture.h"

#include <fstream>

#include "app/main/KorvaneProcess.h"
#include "logic/shop/LogicShop.h"
#include "support/app/AccountFixtures.h"
#include "support/gfx/GoldenImage.h"

namespace {

// The fixture's current offer.
constexpr int32_t kStarterPack = 1024;

class KorvaneSpecialOffer : public gamepeer::GamePeerFixture {};

TEST_F(KorvaneSpecialOffer, TheArenaShowEndsOnTheStarterPackBoughtThroughTheStore)
{
    const accountfixtures::Written written = accountfixtures::writeKorvaneAccount("arena3_starter_pack", m_home);
    ASSERT_TRUE(written.ok) << written.refusal;
    // 640 x 360: the reminder (waited for twice: a loaded machine's login can
    // outlast one wait's game time, its frames coming as fast as they
    // compute) closed beside it; the cheats' "Add Trophies"
    // row (921 + 50 passes arena 3 at 940), the menu left by the back key;
    // the show's arena information closed by the back key; then the offer's
    // body, which buys in the store's confirmation (its corner shows the
    // contents). The picture waits for the offer's panel to be in, the hub
    // behind it held where the show left it.
    const std::string script = m_home + "/offer.txt";
    std::ofstream(script) << "1000 alert 0\n2000 alert 0\n4000 alert 0\n8000 alert 0\n15000 alert 0\n"
                             "15500 wait mark state kv::StateMenuPopupReminder\n"
                             "15600 wait mark state kv::StateMenuPopupReminder\n"
                             "17000 mouse down 600 40\n17100 mouse up 600 40\n"
                             "17200 wait mark state kv::StateMain\n"
                             "18000 debug push 49\n"
                             "20000 mouse down 130 185\n20100 mouse up 130 185\n"
                             "22000 key down Escape\n22100 key up Escape\n"
                             "22200 wait mark state kv::StateMenuArenaInfo\n"
                             "24000 key down Escape\n24100 key up Escape\n"
                             "24200 wait mark state kv::StateMenuSpecialOffer\n"
                             "26000 mouse down 320 200\n26100 mouse up 320 200\n"
                             "27500 alert 1\n"
                             "30000 quit\n";
    kvtest::KorvaneProcess korvane;
    ASSERT_TRUE(korvane.start({"--cheats", "--width", "640", "--height", "360", "--script", script,
                               "--screenshot-dir", m_home, "--screenshot-at",
                               "offer:mark:settled kv::StateMenuSpecialOffer"},
                              m_home, m_home + "/korvane.log"));
    const int exitCode = korvane.wait(std::chrono::minutes(3));
    const std::string output = korvane.output();
    ASSERT_EQ(exitCode, 0) << output;
    // In this order: the cheat, the show's information, the offer, the hub
    // again once the buy closed it.
    size_t at = 0;
    for (const char* line : {"toast: Add Trophies", "state: kv::StateMain (0)", "state: kv::StateMenuArenaInfo (9)",
                             "state: kv::StateMenuSpecialOffer (62)", "state: kv::StateMain (0)"}) {
        at = output.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << output;
        ++at;
    }
    EXPECT_EQ(output.find("account 0-1: new"), std::string::npos) << "the fixture's account\n" << output;

    f::ImageBuffer picture;
    ASSERT_TRUE(kvtest::readRgbaPng(m_home + "/offer.png", picture)) << output;
    EXPECT_TRUE(kvtest::matchesGolden(kvtest::shrinkImage(picture, 2), "menus/golden/special_offer_arena.png",
                                      kvtest::GoldenTolerance{8, 0.02}));
    // The server took the store's purchase: the saved home has the pack bought.
    OwnHomeDataMessage::OwnedHome home = accountfixtures::savedHome(m_home + "/korvane/server", 1);
    ASSERT_NE(home, nullptr);
    ASSERT_NE(home->getShop(), nullptr);
    EXPECT_TRUE(home->getShop()->isStarterPackPurchased(kStarterPack)) << output;
}

}  // namespace
