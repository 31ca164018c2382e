// The menu tutorial guide in the korvane program, on new players between
// the first tutorial battles. With one locked chest: the guide's first
// bubble points at the chest, a tap on it opens the unlock confirmation with
// the second bubble pointing at the button that starts the unlock, and that
// tap completes the step on the server. With five deck cards: the guide
// sends the player to the deck tab, points at the first collection card,
// and once it is dragged into the deck points at the card to upgrade.
#include "support/app/GamePeerFixture.h"

#include <fstream>

#include "app/main/KorvaneProcess.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/home/chests/LogicClientHome.h"
#include "logic/home/records/LogicTutorialProgress.h"
#include "support/app/AccountFixtures.h"
#include "support/gfx/GoldenImage.h"

namespace {

class KorvaneGuide : public gamepeer::GamePeerFixture {};

TEST_F(KorvaneGuide, TheFirstChestIsUnlockedByTheBubbles)
{
    const accountfixtures::Written written = accountfixtures::writeKorvaneAccount("guide_walk", m_home);
    ASSERT_TRUE(written.ok) << written.refusal;
    const std::string documents = m_home + "/korvane";

    // 640 x 360, a pixel 2.08 UI units: the first chest slot, then the
    // confirmation's enhance button (in the tutorial it starts the unlock).
    const std::string script = m_home + "/guide.txt";
    std::ofstream(script) << "1000 alert 0\n2000 alert 0\n4000 alert 0\n"
                             "20000 mouse down 118 194\n20100 mouse up 118 194\n"
                             "26000 mouse down 406 277\n26100 mouse up 406 277\n"
                             "32000 quit\n";
    kvtest::KorvaneProcess korvane;
    ASSERT_TRUE(korvane.start({"--headless", "--width", "640", "--height", "360", "--script", script,
                               "--screenshot-dir", m_home, "--screenshot-at",
                               "chest:state:kv::StateGameTutorialBubble+60", "--screenshot-at",
                               "unlock:frame:1320"},
                              m_home, m_home + "/korvane.log"));
    const int exitCode = korvane.wait(std::chrono::minutes(2));
    const std::string output = korvane.output();
    ASSERT_EQ(exitCode, 0) << output;
    EXPECT_EQ(output.find("command 502 failed"), std::string::npos) << output;

    OwnHomeDataMessage::OwnedHome after = accountfixtures::savedHome(documents + "/server", 1);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->getClientHome()->getUnlockingChestCount(), 1) << output;
    EXPECT_GE(after->getTutorialProgress()->getCurrentStep(), 2) << "the unlock step is done\n" << output;

    for (const char* name : {"chest", "unlock"}) {
        SCOPED_TRACE(name);
        f::ImageBuffer picture;
        ASSERT_TRUE(kvtest::readRgbaPng(m_home + "/" + name + ".png", picture)) << output;
        EXPECT_TRUE(kvtest::matchesGolden(kvtest::shrinkImage(picture, 2), std::string("menus/golden/guide_") + name + ".png",
                                          kvtest::GoldenTolerance{8, 0.02}));
    }
}

TEST_F(KorvaneGuide, TheDeckIsFilledAndTheCardToUpgradeShown)
{
    const accountfixtures::Written written = accountfixtures::writeKorvaneAccount("guide_deck", m_home);
    ASSERT_TRUE(written.ok) << written.refusal;
    const std::string documents = m_home + "/korvane";

    // 640 x 360: the deck tab; the first collection card pressed where the
    // bubble lets it through (its upper part), held, dragged to deck slot 6.
    const std::string script = m_home + "/guide.txt";
    std::ofstream(script) << "1000 alert 0\n2000 alert 0\n4000 alert 0\n"
                             "20000 mouse down 138 334\n20100 mouse up 138 334\n"
                             "26000 mouse down 412 116\n"
                             "26400 mouse move 380 130\n26450 mouse move 320 150\n26500 mouse move 260 170\n"
                             "26550 mouse move 200 185\n26600 mouse move 160 192\n"
                             "26800 mouse up 155 193\n"
                             "40000 quit\n";
    kvtest::KorvaneProcess korvane;
    ASSERT_TRUE(korvane.start({"--headless", "--width", "640", "--height", "360", "--script", script,
                               "--screenshot-dir", m_home, "--screenshot-at", "deck:frame:1500", "--screenshot-at",
                               "upgrade:frame:2300"},
                              m_home, m_home + "/korvane.log"));
    const int exitCode = korvane.wait(std::chrono::minutes(2));
    const std::string output = korvane.output();
    ASSERT_EQ(exitCode, 0) << output;
    EXPECT_EQ(output.find("command 500 failed"), std::string::npos) << output;

    OwnHomeDataMessage::OwnedHome after = accountfixtures::savedHome(documents + "/server", 1);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->getSpellDeck()->getSpellCount(), 6) << output;
    EXPECT_GE(after->getTutorialProgress()->getCurrentStep(), 4) << "the deck step is done\n" << output;

    for (const char* name : {"deck", "upgrade"}) {
        SCOPED_TRACE(name);
        f::ImageBuffer picture;
        ASSERT_TRUE(kvtest::readRgbaPng(m_home + "/" + name + ".png", picture)) << output;
        EXPECT_TRUE(kvtest::matchesGolden(kvtest::shrinkImage(picture, 2), std::string("menus/golden/guide_") + name + ".png",
                                          kvtest::GoldenTolerance{8, 0.02}));
    }
}

}  // namespace
