// The look tour's second half: the menus a player meets while playing, each
// reached where a player reaches it. On a co-leader of the sample clan whose
// card request is ready, with gold for an upgrade and a clan friend's
// challenge waiting: the challenge popup, its friendly battle (pre-match,
// the battle's controls mid-battle, results), the card request's unit grid,
// the clan's donations answering it, a member's kick confirmation, the own
// profile, a card upgrade, the friends' scores (pushed: they ask for their
// own rows), a sign-in with a Facebook user another device's account
// holds (the account conflict) and an online battle's search. Then a new
// player's name entry and the guide after it, and a story scroll from the
// side bar. Every picture is read as a player reads it (--look-audit), at
// 1280 x 720 and 1024 x 768, with the faults the first tour fails on.
#include "app/main/KorvaneScriptFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/data/ClientScreen.h"
#include "server/AccountStore.h"

namespace {

using PlayTourSize = kvtest::LookSize;

// A window point at 1280 x 720 and at 1024 x 768.
struct PlayTourPoint {
    int x[2], y[2];
};

// One step of the tour: a tap (or the back key, or a debug command where
// the game offers no tap), then the state or mark it waits for, pictured.
struct PlayTourStep {
    const char* shot;     // nullptr: no picture
    PlayTourPoint at;     // x < 0: no tap
    const char* command;  // a debug command, or "back" for the back key
    const char* waitFor;  // a mark the script holds for ("state kv::..."), or nullptr
    const char* shotAt;   // the picture's moment, after its name ("state:kv::...+40")
    int pause;            // ms before the next step
};
const PlayTourPoint kPlayNoTap = {{-1, -1}, {-1, -1}};
// The navigation bar's tabs, by their share of the window's width.
constexpr double kPlayTabClan = 0.66;
constexpr double kPlayTabBattle = 0.50;
constexpr double kPlayTabDeck = 0.30;

// The Facebook user the other device's account holds.
constexpr const char* kHeldFacebookUser = "100000000000001";

const PlayTourStep kPlayTour[] = {
    // The sample clan's data, asked for by the hub, brings the friend's
    // challenge before anything else.
    {"friend_challenge", kPlayNoTap, nullptr, "state kv::StateMenuFriendlyChallenge",
     "state:kv::StateMenuFriendlyChallenge+40", 1500},
    // Accepted: pre-match, the battle mid-way and its results (the loading
    // between shows no text).
    {nullptr, {{802, 645}, {503, 501}}, nullptr, "state kv::StateProtoFootball", nullptr, 0},
    {"friendly_prematch", kPlayNoTap, nullptr, nullptr, "state:kv::StateGamePreMatch+20", 0},
    {"battle_hud", kPlayNoTap, nullptr, "results done", "tick:500", 0},
    {"friendly_results", kPlayNoTap, nullptr, nullptr, "mark:results done+20", 1500},
    // Left by its button; back on the hub the reminder comes first.
    {nullptr, {{724, 581}, {677, 733}}, nullptr, "state kv::StateMenuPopupReminder", nullptr, 1500},
    {nullptr, kPlayNoTap, "back", "state kv::StateMain", nullptr, 1000},
    // The clan tab's card request: the unit grid, a card asked for; the
    // clan mates' donations come back over the hub.
    {nullptr, kPlayNoTap, "tab-clan", nullptr, nullptr, 1500},
    {"select_unit", {{1108, 908}, {272, 227}}, nullptr, "state kv::StateMenuPopupSelectUnit",
     "state:kv::StateMenuPopupSelectUnit+40", 1500},
    {"donations", {{457, 362}, {211, 262}}, nullptr, "state kv::StateMenuReceivedDonations",
     "state:kv::StateMenuReceivedDonations+40", 1500},
    {nullptr, kPlayNoTap, "back", "state kv::StateMain", nullptr, 800},
    // The clan's header, a member's profile in it and, as its co-leader,
    // the member's kick confirmation; each closed by the back key.
    {nullptr, {{548, 437}, {101, 84}}, nullptr, "state kv::StateMenuClanInfo", nullptr, 1500},
    {nullptr, {{639, 511}, {378, 399}}, nullptr, nullptr, nullptr, 1500},
    {"kick_confirm", {{313, 244}, {633, 608}}, nullptr, "state kv::StateMenuClanConfirmKick",
     "state:kv::StateMenuClanConfirmKick+40", 1500},
    {nullptr, kPlayNoTap, "back", "state kv::StateMenuClanInfo", nullptr, 800},
    {nullptr, kPlayNoTap, "back", nullptr, nullptr, 800},
    {nullptr, kPlayNoTap, "back", "state kv::StateMain", nullptr, 800},
    // The own profile from the header's level.
    {"own_profile", {{54, 38}, {36, 34}}, nullptr, "state kv::StateMenuPlayerInfo",
     "state:kv::StateMenuPlayerInfo+40", 1500},
    {nullptr, kPlayNoTap, "back", "state kv::StateMain", nullptr, 800},
    // A card with copies enough, its information and its upgrade.
    {nullptr, kPlayNoTap, "tab-deck", nullptr, nullptr, 1500},
    {nullptr, {{196, 160}, {265, 290}}, nullptr, "state kv::StateMenuCardInfo", nullptr, 1500},
    {"card_upgrade", {{846, 681}, {598, 579}}, nullptr, "state kv::StateMenuCardUpgrade",
     "state:kv::StateMenuCardUpgrade+100", 1500},
    // A tap anywhere closes the upgrade and the information under it.
    {nullptr, {{100, 100}, {100, 100}}, nullptr, "state kv::StateMain", nullptr, 800},
    // The friends' scores, pushed: the menu asks for its own rows (none for
    // a player without social friends, so far a bare panel).
    {"friend_scores", kPlayNoTap, "debug push 8 1", "state kv::StateMenuFriendScores",
     "state:kv::StateMenuFriendScores+40", 1500},
    {nullptr, kPlayNoTap, "back", "state kv::StateMain", nullptr, 800},
    // A sign-in whose user another account holds: the conflict; this
    // account kept, and that confirmed.
    {"account_conflict", kPlayNoTap, "debug facebook-sign-in 100000000000001", "state kv::StateUserCollision",
     "state:kv::StateUserCollision+40", 1500},
    {nullptr, {{800, 635}, {461, 460}}, nullptr, nullptr, nullptr, 1500},
    {nullptr, {{480, 385}, {461, 462}}, nullptr, "state kv::StateMain", nullptr, 800},
    // An online battle from the battle tab's play button: the search.
    {nullptr, kPlayNoTap, "tab-battle", nullptr, nullptr, 1500},
    {"matchmaking", {{640, 512}, {560, 590}}, nullptr, "state kv::StateGameMatchMake",
     "state:kv::StateGameMatchMake+20", 0},
    // The search's built-in opponent, its battle played to its results.
    {nullptr, kPlayNoTap, nullptr, "results done", nullptr, 1500},
};
// A new player's name entry, the first thing such an account meets; the
// name typed, the guide's bubble that follows.
const PlayTourStep kPlayNameEntry[] = {
    {"name_entry", kPlayNoTap, nullptr, "state kv::StateMenuProfile", "state:kv::StateMenuProfile+40", 1500},
    {nullptr, kPlayNoTap, "text Ilse", nullptr, nullptr, 500},
    {"guide_bubble", kPlayNoTap, "enter", "state kv::StateGameTutorialBubble", "state:kv::StateGameTutorialBubble+40",
     1500},
};
// Unread story scrolls: the side bar's story button opens the first one.
const PlayTourStep kPlayStory[] = {
    {"story_scroll", {{1232, 985}, {420, 347}}, nullptr, "state kv::StateMenuStoryScroll",
     "state:kv::StateMenuStoryScroll+60", 1500},
    {nullptr, kPlayNoTap, "back", "state kv::StateMain", nullptr, 800},
};

class KorvaneLookTourPlay : public kvtest::KorvaneScriptFixture, public testing::WithParamInterface<PlayTourSize> {
protected:
    // The script of a run's steps at this size, and the pictures it takes;
    // a player past five battles is first reminded of the social network
    // (closed by the back key).
    template <size_t N>
    std::string writePlayScript(const PlayTourSize& size, const PlayTourStep (&steps)[N], bool reminder,
                                const std::string& name, std::vector<std::string>& shots)
    {
        kv::ClientViews views;
        kv::computeClientViews(float(size.width), float(size.height), size.height, views);
        const int barY = size.height - int(std::lround(55.0f / views.ui.scale));
        const int at = size.width == 1280 ? 0 : 1;
        std::ostringstream script;
        script << "1000 alert 0\n2000 alert 0\n4000 alert 0\n8000 alert 0\n";
        if (reminder)
            script << "8500 wait mark state kv::StateMenuPopupReminder\n9500 key down Escape\n9550 key up Escape\n"
                   << "9600 wait mark state kv::StateMain\n";
        int t = 10500;
        auto tap = [&](int x, int y) {
            script << t << " mouse down " << x << " " << y << "\n" << t + 100 << " mouse up " << x << " " << y << "\n";
        };
        for (const PlayTourStep& step : steps) {
            const std::string command = step.command != nullptr ? step.command : "";
            if (command.rfind("tab-", 0) == 0) {
                const double share =
                    command == "tab-clan" ? kPlayTabClan : command == "tab-deck" ? kPlayTabDeck : kPlayTabBattle;
                tap(int(std::lround(share * size.width)), barY);
            } else if (command == "back" || command == "enter") {
                const char* key = command == "back" ? "Escape" : "Return";
                script << t << " key down " << key << "\n" << t + 50 << " key up " << key << "\n";
            } else if (!command.empty()) {
                script << t << " " << command << "\n";
            }
            if (step.at.x[at] >= 0)
                tap(step.at.x[at], step.at.y[at]);
            if (step.waitFor != nullptr)
                script << t + 200 << " wait mark " << step.waitFor << "\n";
            if (step.shot != nullptr)
                shots.push_back(std::string(step.shot) + ":" + step.shotAt);
            t += 300 + step.pause;
        }
        script << t << " quit\n";
        const std::string path = m_home + "/" + name + ".txt";
        std::ofstream(path) << script.str();
        return path;
    }
};

TEST_P(KorvaneLookTourPlay, EveryMenuMetWhilePlayingReadsAsAPlayerNeedsIt)
{
#if KV_DEBUG_COMMANDS
    const PlayTourSize& size = GetParam();
    // A second device's account holds the Facebook user this one signs in
    // with.
    const std::string documents = m_home + "/korvane";
    std::filesystem::create_directories(documents);
    f::File::setUserDirectories(documents.c_str(), documents.c_str());
    const accountfixtures::Written other = accountfixtures::writeAccountFile("shop_gems_500", documents + "/server", 2);
    f::File::setUserDirectories(m_home.c_str(), m_home.c_str());
    ASSERT_TRUE(other.ok) << other.refusal;
    ASSERT_TRUE(AccountStore(documents + "/server").saveFacebookBindings({{kHeldFacebookUser, 2}}));

    std::vector<std::string> shots;
    const std::string script = writePlayScript(size, kPlayTour, false, "look_play", shots);
    const Run run = runScript("look_play", script,
                              {"--width", std::to_string(size.width), "--look-audit", "--friend-challenges",
                               "--battle-ticks", "720", "--opponent-wait", "500", "--seed", "7"},
                              shots, 10, size.height);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    kvtest::expectInOrder(run.output, {"state: kv::StateMenuFriendlyChallenge (59)", "state: kv::StateGameLoading (29)",
                                       "state: kv::StateGamePreMatch (31)", "state: kv::StateProtoFootball (45)",
                                       "state: kv::StateGameResults (28)", "state: kv::StateMenuPopupSelectUnit (25)",
                                       "state: kv::StateMenuReceivedDonations (12)",
                                       "state: kv::StateMenuClanConfirmKick (18)", "state: kv::StateMenuPlayerInfo (13)",
                                       "state: kv::StateMenuCardUpgrade (2)", "state: kv::StateMenuFriendScores (8)",
                                       "state: kv::StateUserCollision (36)", "state: kv::StateGameMatchMake (30)",
                                       "state: kv::StateGameResults (28)"});
    expectLooksRead(size, run, shots);

    std::vector<std::string> nameShots;
    const std::string nameScript = writePlayScript(size, kPlayNameEntry, false, "look_name", nameShots);
    const Run nameRun = runScript("name_entry", nameScript, {"--width", std::to_string(size.width), "--look-audit"},
                                  nameShots, 3, size.height);
    ASSERT_EQ(nameRun.exitCode, 0) << nameRun.output;
    expectLooksRead(size, nameRun, nameShots);

    std::vector<std::string> storyShots;
    const std::string storyScript = writePlayScript(size, kPlayStory, true, "look_story", storyShots);
    const Run storyRun = runScript("story_scrolls", storyScript,
                                   {"--width", std::to_string(size.width), "--look-audit"}, storyShots, 3, size.height);
    ASSERT_EQ(storyRun.exitCode, 0) << storyRun.output;
    expectLooksRead(size, storyRun, storyShots);
    // The menus' pictures, kept (the battle's and the hub's moving parts
    // left out).
    if (size.width == 1280) {
        for (const char* name : {"select_unit", "donations", "kick_confirm", "own_profile", "name_entry", "story_scroll"})
            expectGolden("look", name);
    }
#else
    GTEST_SKIP() << "the tour opens menus by the debug push";
#endif
}

const std::vector<std::string> kPlayFaults1280 = {"text under 12 px",        "text under 4.5:1",
                                                  "text cut by the screen's edge", "texts over each other",
                                                  "text under the navigation bar", "list under the navigation bar"};
const std::vector<std::string> kPlayFaults1024 = {"text under 12 px", "text cut by the screen's edge",
                                                  "texts over each other", "text under the navigation bar",
                                                  "list under the navigation bar"};

// The audit reads texts under a popup's opaque panel (the hub's road label
// under the challenge, the deck's card counts under the account conflict)
// as overlaps; the results' level badge is white on the atlas's red
// frame (3.2:1). The upgrade's "+1" gains are drawn over the statistics'
// values (hitpoints, mass). The name entry's white typing bar covers the
// navigation bar's labels, which the audit reads on white.
const std::vector<std::string> kPlayKnown1280 = {
    "friend_challenge|texts over each other",
    "friendly_results|text under 4.5:1",
    "card_upgrade|texts over each other",
    "account_conflict|texts over each other",
    "name_entry|text under 4.5:1",
};
// The search's deck row sets card names wider than its cards; the new
// scroll's toast is drawn at 11.5 px.
const std::vector<std::string> kPlayKnown1024 = {
    "friend_challenge|texts over each other",
    "card_upgrade|texts over each other",
    "account_conflict|texts over each other",
    "matchmaking|texts over each other",
    "story_scroll|text under 12 px",
};

INSTANTIATE_TEST_SUITE_P(Sizes, KorvaneLookTourPlay,
                         testing::Values(PlayTourSize{1280, 720, kPlayFaults1280, kPlayKnown1280},
                                         PlayTourSize{1024, 768, kPlayFaults1024, kPlayKnown1024}),
                         [](const testing::TestParamInfo<PlayTourSize>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
