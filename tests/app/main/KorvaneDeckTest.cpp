// The deck tab in the korvane program, driven by a script against its local
// server on a fixture account: the tab opens from the navigation bar, a
// collection card held for 400 ms is picked, dragged onto deck slot 4 and
// dropped, SORT is pressed three times and the third deck's tab chosen; the
// server's saved home then holds the swapped deck as the selected third
// deck. Pictures of the tab, the drag (the deck wobbling) and the swap,
// stored at half their size.
#include "support/app/GamePeerFixture.h"

#include <filesystem>
#include <fstream>

#include "app/main/KorvaneProcess.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellCollection.h"
#include "logic/cards/LogicSpellDeck.h"
#include "support/app/AccountFixtures.h"
#include "support/gfx/GoldenImage.h"

namespace {

using accountfixtures::savedHome;

class KorvaneDeck : public gamepeer::GamePeerFixture {};

TEST_F(KorvaneDeck, ScriptedSwapSortAndDeckChoice)
{
    const accountfixtures::Written written = accountfixtures::writeKorvaneAccount("hub_chests", m_home);
    ASSERT_TRUE(written.ok) << written.refusal;
    const std::string documents = m_home + "/korvane";
    OwnHomeDataMessage::OwnedHome before = savedHome(documents + "/server", 1);
    ASSERT_NE(before, nullptr);
    const int32_t leaving = before->getSpellDeck()->getSpell(3)->getDataId();

    // 640 x 360, a pixel 2.08 UI units: the deck tab of the navigation bar;
    // the first collection card (list column 1, first card row); deck slot
    // 4; the list's header (SORT); the third deck's tab.
    const std::string script = m_home + "/deck.txt";
    // The player of 59 battles is first reminded of the social network: a
    // tap beside the popup closes it.
    std::ofstream(script) << "1000 alert 0\n2000 alert 0\n4000 alert 0\n8000 alert 0\n15000 alert 0\n"
                             "15500 wait mark state kv::StateMenuPopupReminder\n"
                             "17000 mouse down 600 40\n17100 mouse up 600 40\n"
                             "17200 wait mark state kv::StateMain\n"
                             "18000 mouse down 138 334\n18100 mouse up 138 334\n"
                             "21000 mouse down 407 136\n"
                             "21400 mouse move 384 138\n21450 mouse move 336 137\n21500 mouse move 298 135\n"
                             "21550 mouse move 269 133\n21600 mouse move 254 132\n"
                             "21800 mouse up 249 132\n"
                             "24000 mouse down 407 96\n24100 mouse up 407 96\n"
                             "24500 mouse down 407 96\n24600 mouse up 407 96\n"
                             "25000 mouse down 407 96\n25100 mouse up 407 96\n"
                             "26000 mouse down 173 80\n26100 mouse up 173 80\n"
                             "30000 quit\n";
    kvtest::KorvaneProcess korvane;
    ASSERT_TRUE(korvane.start({"--headless", "--width", "640", "--height", "360", "--script", script,
                               "--screenshot-dir", m_home, "--screenshot-at", "tab:script:1200",
                               "--screenshot-at", "drag:script:1297", "--screenshot-at", "swapped:script:1380"},
                              m_home, m_home + "/korvane.log"));
    const int exitCode = korvane.wait(std::chrono::minutes(2));
    const std::string output = korvane.output();
    ASSERT_EQ(exitCode, 0) << output;
    for (const char* failure : {"command 500 failed", "command 501 failed", "command 513 failed"})
        EXPECT_EQ(output.find(failure), std::string::npos) << failure << "\n" << output;

    OwnHomeDataMessage::OwnedHome after = savedHome(documents + "/server", 1);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->getSelectedDeck(), 2);
    const int32_t arrived = after->getSpellDeck()->getSpell(3)->getDataId();
    EXPECT_NE(arrived, leaving) << "slot 4 holds the dropped card";
    EXPECT_NE(before->getSpellCollection()->getSpellByData(arrived), nullptr) << "it came from the collection";
    EXPECT_NE(after->getSpellCollection()->getSpellByData(leaving), nullptr) << "the old card went back";
    EXPECT_FALSE(after->getSpellByData(arrived)->isNew()) << "the picked card was marked seen";
    for (int32_t slot : {0, 1, 2, 4, 5, 6, 7})
        EXPECT_EQ(after->getSpellDeck()->getSpell(slot)->getDataId(), before->getSpellDeck()->getSpell(slot)->getDataId());

    for (const char* name : {"tab", "drag", "swapped"}) {
        SCOPED_TRACE(name);
        f::ImageBuffer picture;
        ASSERT_TRUE(kvtest::readRgbaPng(m_home + "/" + name + ".png", picture)) << output;
        EXPECT_TRUE(kvtest::matchesGolden(kvtest::shrinkImage(picture, 2), std::string("screens/golden/deck_") + name + ".png",
                                          kvtest::GoldenTolerance{8, 0.02}));
    }
}

}  // namespace
