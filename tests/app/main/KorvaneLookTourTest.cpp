// The look tour: korvane, on an account with a clan and chests in its slots,
// opens each of the hub's six tabs and the menus a player meets most, reading every picture as a player would
// (--look-audit), once per window size players use. At 1280 x 720 no text is
// under the floor, under 4.5:1 against its ground, cut by the screen's edge,
// over another text or under the navigation bar; at 1024 x 768 none is under
// the floor, cut, over another or under the bar; at 2560 x 1080 none is cut,
// over another or under the bar.
// At every size no list reaches under the bar (its last rows would stay hidden).
// At every size no text is missing (its id or "Text N" shown instead).
#include "app/main/KorvaneScriptFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/data/ClientScreen.h"

namespace {

struct TourSize {
    int width, height;
    // The kinds of look line that fail at this size.
    std::vector<std::string> faults;
    // Faults still known, "picture|kind": screens not yet mended. Any other
    // picture showing a fault of these kinds fails.
    std::vector<std::string> known;
    // How many of the menus it opens (the widest window draws slowest: there
    // the tabs only).
    size_t menus = 100;
};

// The menus the tour opens by their ids (the debug push), each closed again
// by the back key.
struct TourMenu {
    int id;
    const char* state;
};
const TourMenu kTourMenus[] = {
    {1, "StateMenuCardInfo"},   {6, "StateMenuChestInfo"},      {9, "StateMenuArenaInfo"},
    {14, "StateMenuClanInfo"},  {16, "StateMenuClanSearch"},     {20, "StateMenuOptions"},
    {27, "StateMenuInbox"},     {51, "StateMenuLeaderboard"},    {57, "StateMenuAchievements"},
    {62, "StateMenuSpecialOffer"}, {65, "StateMenuChestSlotsFull"}, {26, "StateMenuShopConfirm"},
};
// The tabs, left to right, their middles as shares of the bar's width (the
// open tab and its left neighbours take more room), and the order the tour
// opens them in (the battle tab is open at first).
const char* const kTourTabs[] = {"shop", "deck", "battle", "clan", "events", "tv"};
const double kTourTabAt[] = {0.10, 0.30, 0.50, 0.66, 0.80, 0.93};
const int kTourTabOrder[] = {0, 1, 3, 4, 5, 2};

class KorvaneLookTour : public kvtest::KorvaneScriptFixture, public testing::WithParamInterface<TourSize> {
protected:
    // The tour's script for a window of this size, and the pictures it takes.
    std::string writeScript(const TourSize& size, std::vector<std::string>& shots)
    {
        kv::ClientViews views;
        kv::computeClientViews(float(size.width), float(size.height), size.height, views);
        // The navigation bar's middle, 55 interface units over the bottom;
        // the tabs share the width.
        const int barY = size.height - int(std::lround(55.0f / views.ui.scale));
        std::ostringstream script;
        // A player past five battles is first reminded of the social network:
        // the back key closes the reminder.
        script << "1000 alert 0\n2000 alert 0\n4000 alert 0\n8000 alert 0\n"
               << "8500 wait mark state kv::StateMenuPopupReminder\n9500 key down Escape\n9550 key up Escape\n";
        int t = 10500;
        for (int tab : kTourTabOrder) {
            const int x = int(std::lround(kTourTabAt[tab] * size.width));
            script << t << " mouse down " << x << " " << barY << "\n" << t + 100 << " mouse up " << x << " " << barY << "\n";
            // The script's clock counts 60 frames a second, less the wait.
            shots.push_back(frameShot(std::string("tab_") + kTourTabs[tab], (t + 1000) * 60 / 1000));
            t += 1200;
        }
        for (size_t m = 0; m < std::size(kTourMenus) && m < size.menus; ++m) {
            const TourMenu& menu = kTourMenus[m];
            script << t << " debug push " << menu.id << " 1\n";
            shots.push_back("menu_" + std::to_string(menu.id) + ":state:kv::" + menu.state + "+40");
            t += 1000;
            script << t << " key down Escape\n" << t + 50 << " key up Escape\n";
            t += 500;
        }
        script << t + 500 << " quit\n";
        const std::string path = m_home + "/look_tour.txt";
        std::ofstream(path) << script.str();
        return path;
    }
};

TEST_P(KorvaneLookTour, EveryScreenReadsAsAPlayerNeedsIt)
{
#if KV_DEBUG_COMMANDS
    const TourSize& size = GetParam();
    std::vector<std::string> shots;
    const std::string script = writeScript(size, shots);
    // The shop's deals of one date (a Tuesday), whatever the day.
    const Run run = runScript("hub_clan", script,
                              {"--width", std::to_string(size.width), "--look-audit", "--shop-date", "1780401600"},
                              shots, 10, size.height);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const char* keep = std::getenv("KV_KEEP_SHOTS");
    for (const std::string& shot : shots) {
        const std::string name = shot.substr(0, shot.find(':'));
        EXPECT_NE(run.output.find("/" + name + ".png (smallest text"), std::string::npos) << name << "\n" << run.output;
        if (keep != nullptr && std::filesystem::exists(m_home + "/" + name + ".png"))
            std::filesystem::copy_file(m_home + "/" + name + ".png",
                                       std::string(keep) + "/" + std::to_string(size.width) + "_" + name + ".png",
                                       std::filesystem::copy_options::overwrite_existing);
    }
    std::istringstream lines(run.output);
    std::string line;
    std::string faults;
    std::string missing;
    while (std::getline(lines, line)) {
        // A text id or "Text N" where a player reads words.
        if (line.rfind("Missing text: ", 0) == 0)
            missing += line + "\n";
        if (line.rfind("look: ", 0) != 0)
            continue;
        const std::string picture = line.substr(6, line.find(':', 6) - 6);
        for (const std::string& kind : size.faults) {
            const bool known =
                std::find(size.known.begin(), size.known.end(), picture + "|" + kind) != size.known.end();
            if (line.find(kind) != std::string::npos && !known)
                faults += line + "\n";
        }
    }
    EXPECT_TRUE(faults.empty()) << size.width << " x " << size.height << ":\n" << faults;
    EXPECT_TRUE(missing.empty()) << size.width << " x " << size.height << ":\n" << missing;
    if (size.width == 1280) {
        for (const char* name : {"tab_battle", "tab_shop", "menu_1"})
            expectGolden("look", name);
    }
#else
    GTEST_SKIP() << "the tour opens menus by the debug push";
#endif
}

const std::vector<std::string> kEveryFault = {"text under 12 px",        "text under 4.5:1",
                                              "text cut by the screen's edge", "texts over each other",
                                              "text under the navigation bar", "list under the navigation bar"};

// What the tour still finds, to be mended: none at 1280 x 720.
const std::vector<std::string> kKnown1280 = {};

// None at 1024 x 768 either.
const std::vector<std::string> kKnown1024 = {};

INSTANTIATE_TEST_SUITE_P(Sizes, KorvaneLookTour,
                         testing::Values(TourSize{1280, 720, kEveryFault, kKnown1280, 100},
                                         TourSize{1024, 768,
                                                  {"text under 12 px", "text cut by the screen's edge",
                                                   "texts over each other", "text under the navigation bar",
                                                   "list under the navigation bar"},
                                                  kKnown1024,
                                                  100},
                                         TourSize{2560, 1080,
                                                  {"text cut by the screen's edge", "texts over each other",
                                                   "text under the navigation bar", "list under the navigation bar"},
                                                  {},
                                                  0}),
                         [](const testing::TestParamInfo<TourSize>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
