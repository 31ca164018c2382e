// Every text the hub's six tabs and the purchase popups ask for is written:
// the korvane program on a fixture account with a shop day, in English and
// in French (the device's language), walks the tabs and opens the popups;
// no lookup reports a missing text.
#include "support/app/GamePeerFixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/main/KorvaneProcess.h"
#include "support/app/AccountFixtures.h"

namespace {

class KorvaneTexts : public gamepeer::GamePeerFixture {
protected:
    std::string run(const std::string& locale)
    {
        const std::string documents = m_home + "/korvane";
        std::filesystem::remove_all(documents);
        std::filesystem::create_directories(documents);
        f::File::setUserDirectories(documents.c_str(), documents.c_str());
        const accountfixtures::Written written = accountfixtures::writeAccountFile("shop_day", documents + "/server", 1);
        f::File::setUserDirectories(m_home.c_str(), m_home.c_str());
        EXPECT_TRUE(written.ok) << written.refusal;
        // At 667 x 375 (two UI units a pixel) the selected tab is 187 pixels
        // wide, the others 96: from the battle tab, the TV, events, clan,
        // deck and shop tabs, then battle again; then the purchase popups
        // (missing gold, missing gems, free gems), each closed by the back key.
        const std::string script = m_home + "/texts_" + locale + ".txt";
        std::ofstream(script) << "1000 alert 0\n2000 alert 0\n4000 alert 0\n8000 alert 0\n16000 alert 0\n"
                                 "17000 mouse down 30 200\n17100 mouse up 30 200\n"
                                 "18000 mouse down 619 348\n18100 mouse up 619 348\n"
                                 "21000 mouse down 432 348\n21100 mouse up 432 348\n"
                                 "24000 mouse down 336 348\n24100 mouse up 336 348\n"
                                 "27000 mouse down 144 348\n27100 mouse up 144 348\n"
                                 "30000 mouse down 48 348\n30100 mouse up 48 348\n"
                                 "33000 mouse down 331 348\n33100 mouse up 331 348\n"
                                 "36000 debug push 52 1\n38000 key down Escape\n38100 key up Escape\n"
                                 "40000 debug push 53 1\n42000 key down Escape\n42100 key up Escape\n"
                                 "44000 debug push 54 1\n46000 key down Escape\n46100 key up Escape\n"
                                 "48000 quit\n";
        kvtest::KorvaneProcess korvane;
        EXPECT_TRUE(korvane.start({"--width", "667", "--height", "375", "--script", script}, m_home,
                                  m_home + "/korvane_" + locale + ".log", {{"LC_ALL", locale}, {"LANG", locale}}));
        const int exitCode = korvane.wait(std::chrono::minutes(4));
        const std::string output = korvane.output();
        EXPECT_EQ(exitCode, 0) << output;
        return output;
    }

    static std::vector<std::string> missingLines(const std::string& output)
    {
        std::vector<std::string> lines;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("Missing text: ", 0) == 0) {
                lines.push_back(line);
            }
        }
        return lines;
    }
};

TEST_F(KorvaneTexts, TheTabsAndPurchasePopupsFindEveryTextInEnglishAndFrench)
{
    for (const char* locale : {"en_GB.UTF-8", "fr_FR.UTF-8"}) {
        const std::string output = run(locale);
        // The walk happened: every tab's state and the popups were reached.
        for (const char* line : {"shop: Shop Visited", "state: kv::StateMenuPopupMissingGold (52)",
                                 "state: kv::StateMenuPopupMissingGems (53)",
                                 "state: kv::StateMenuPopupReceivedFreeGems (54)"}) {
            EXPECT_NE(output.find(line), std::string::npos) << locale << ": " << line << "\n" << output;
        }
        EXPECT_EQ(missingLines(output), std::vector<std::string>{}) << locale;
    }
}

}  // namespace
