#include <gtest/gtest.h>

#include "support/gfx/GoldenImage.h"
#include "KorvaneProcess.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct KorvaneRun {
    int exitCode = -1;
    std::string output;
};

std::string korvanePath() { return kvtest::korvaneProgramPath(); }

// Runs korvane without a display to its end (its accounts in a folder of the
// run's own); stdout and stderr go to one file.
KorvaneRun runKorvane(const std::vector<std::string>& arguments, const std::string& folder,
                      const std::vector<std::pair<std::string, std::string>>& environment = {})
{
    kvtest::KorvaneProcess process;
    KorvaneRun run;
    if (process.start(arguments, folder, folder + "/korvane.log", environment))
        run.exitCode = process.wait(std::chrono::minutes(10));
    run.output = process.output();
    return run;
}

class KorvaneProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(korvanePath()) || !fs::exists(fs::path(KV_BUILD_DATA_DIR) / "live.bin"))
            GTEST_SKIP() << "korvane or the packs are not built";
        char pattern[] = "/tmp/kv_korvane_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        if (!folder.empty())
            fs::remove_all(folder);
    }
    std::string writeScript(const std::string& text)
    {
        const std::string path = folder + "/input.txt";
        std::ofstream(path) << text;
        return path;
    }
    // The whole flow headless with autoplay on the accelerated clock (seed
    // 2, battles ended at the tick), the pictures NAME:WHEN into the folder.
    KorvaneRun runFlow(int width, int height, int battleTicks, const std::vector<std::string>& shots, int seed = 2)
    {
        const std::string script = folder + "/bound.txt";
        std::ofstream(script) << "2000000000 quit\n";
        std::vector<std::string> arguments = {"--width", std::to_string(width), "--height", std::to_string(height),
                                              "--autoplay", "--accelerated", "--seed", std::to_string(seed), "--battle-ticks",
                                              std::to_string(battleTicks), "--script", script, "--expect-flow",
                                              "--screenshot-dir", folder};
        for (const std::string& shot : shots) {
            arguments.push_back("--screenshot-at");
            arguments.push_back(shot);
            // The search's picture comes some frames in: the built-in
            // opponent waits long enough for a slow (sanitizer) build to get
            // there.
            if (shot.find("StateGameMatchMake") != std::string::npos) {
                arguments.insert(arguments.end(), {"--opponent-wait", "6000"});
            }
        }
        return runKorvane(arguments, folder);
    }
    std::string folder;
};

// A script is refused whole, with the line at fault, before anything runs
// (no server, no window).
TEST_F(KorvaneProgram, ScriptFaultsNameTheirLineBeforeAnythingRuns)
{
    struct Case {
        const char* script;
        const char* expected;
    };
    const Case cases[] = {
        {"0 mouse down 10 10\n100 jump 3\n", "line 2"},
        {"0 mouse down 10 10\n50 mouse move 20 20\n90 mouse up 2000 20\n",
         "line 3: point (2000, 20) is outside the 640x360 window"},
        {"# a comment\n0 down 0 -5 5\n", "line 2: point (-5, 5) is outside"},
        {"0 key down NoSuchKey\n", "line 1: unknown key name 'NoSuchKey'"},
        {"0 mouse down 10 10\n10 debug push 99\n", "line 2: push takes a state id from 0 to 66"},
        {"0 debug pop\n", "line 1: "},
#if !KV_DEBUG_COMMANDS
        // Without the debug commands a push is refused before anything runs.
        {"0 mouse down 10 10\n10 debug push 13 1\n", "line 2: 'debug push 13 1' needs a build with KV_DEBUG_COMMANDS"},
#endif
    };
    for (const Case& c : cases) {
        const std::string path = writeScript(c.script);
        const KorvaneRun run = runKorvane({"--width", "640", "--height", "360", "--script", path}, folder);
        EXPECT_EQ(run.exitCode, 2) << c.script << run.output;
        EXPECT_NE(run.output.find(c.expected), std::string::npos) << c.script << run.output;
        EXPECT_EQ(run.output.find("local server on"), std::string::npos) << c.script << run.output;
    }
}

TEST_F(KorvaneProgram, BadOptionsAreRefused)
{
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--server", "nohost"}, {"--server", "host:99999"},
          {"--screenshot-at", "hub"}, {"--screenshot-at", "hub:tick:soon"}, {"--screenshot-at", "../x:frame:1"},
          {"--seed", "-1"}, {"--battle-ticks", "soon"}, {"--opponent-wait", "-5"}, {"--no-such-option"},
          {"--screenshot-at", "hub:state:kv::StateMain+soon"}, {"--screenshot-at", "hub:state:kv::StateMain+-3"}}) {
        const KorvaneRun run = runKorvane(arguments, folder);
        EXPECT_EQ(run.exitCode, 2) << arguments[0] << run.output;
    }
}

// Without a display it says so and runs headless; the in-process server
// starts on a loopback port, the first frame's time is printed, the
// screenshot written, and closing ends the server cleanly.
TEST_F(KorvaneProgram, WithoutADisplayItRunsHeadlessWithItsOwnServer)
{
    const KorvaneRun run = runKorvane({"--width", "320", "--height", "180", "--frames", "30", "--screenshot-at",
                                       "early:frame:10", "--screenshot-dir", folder},
                                      folder);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("no display (DISPLAY and WAYLAND_DISPLAY are unset): running headless"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("server: local server on 127.0.0.1:"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("start-up to the first frame: "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("screenshot: " + folder + "/early.png"), std::string::npos) << run.output;
    EXPECT_TRUE(fs::exists(folder + "/early.png"));
    // Nobody sees the others: only the first frame and the pictured one
    // reach the window.
    EXPECT_NE(run.output.find("window: 2 of 30 frames drawn"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("server: stopped"), std::string::npos) << run.output;
    EXPECT_TRUE(fs::is_directory(folder + "/korvane/server")) << "accounts live under the XDG data home";
}

// No EGL device (the vendor libraries hidden): a clear error naming what
// was asked for and what the driver said, exit 1, the server stopped.
TEST_F(KorvaneProgram, AContextThatCannotBeMadeIsAClearError)
{
    const KorvaneRun run = runKorvane({"--width", "320", "--height", "180", "--frames", "5"}, folder,
                                      {{"__EGL_VENDOR_LIBRARY_DIRS", "/nonexistent"},
                                       // The headless fixture names Mesa's vendor file, which wins over the folder.
                                       {"__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/none.json"}});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("cannot open a 320x180 headless window with an OpenGL ES 2.0 context: "),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("server: stopped"), std::string::npos) << run.output;
}

// The game data loads while the window is made: packs that are not there
// are a clear error, exit 1, before any frame and without a server, with or
// without a context.
TEST_F(KorvaneProgram, MissingGameDataIsAClearErrorBeforeAnyFrame)
{
    const std::vector<std::pair<std::string, std::string>> noEgl = {
        {"__EGL_VENDOR_LIBRARY_DIRS", "/nonexistent"}, {"__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/none.json"}};
    for (const bool withContext : {true, false}) {
        SCOPED_TRACE(withContext ? "with a context" : "without a context");
        const KorvaneRun run = runKorvane({"--width", "320", "--height", "180", "--frames", "5", "--data", folder + "/none"},
                                          folder, withContext ? std::vector<std::pair<std::string, std::string>>{} : noEgl);
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find("korvane: the game data does not load: packs refused in " + folder +
                                  "/none: data.bin: missing; tex_SD/RAW.bin: missing"),
                  std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("reported: Pack refused: live.bin: missing"), std::string::npos) << run.output;
        for (const char* line : {"start-up to the first frame", "server: "})
            EXPECT_EQ(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    }
}

// The scripted flow's check: a run that ends before login, hub,
// matchmaking, results and the hub again were entered is a failure.
TEST_F(KorvaneProgram, AnIncompleteFlowFailsTheRun)
{
    const KorvaneRun run = runKorvane({"--width", "320", "--height", "180", "--frames", "5", "--expect-flow"}, folder);
    EXPECT_EQ(run.exitCode, 3) << run.output;
    EXPECT_NE(run.output.find("flow: incomplete: "), std::string::npos) << run.output;
}

// Autoplay against the in-process server: the notice accepted, a new
// account, the hub, the battle button into the search; a second run in the
// same folders logs in to the same account (kept by the client) rather than
// making another.
TEST_F(KorvaneProgram, AutoplayLogsInReachesTheSearchAndKeepsItsAccount)
{
    // The accelerated clock runs game time far faster than the login's round
    // trips: each run goes until the search starts, then is closed.
    const auto runToTheSearch = [this](const std::string& log) {
        kvtest::KorvaneProcess korvane;
        KorvaneRun run;
        if (!korvane.start({"--width", "320", "--height", "180", "--autoplay", "--accelerated"}, folder, log))
            return run;
        korvane.waitForText("state: kv::StateGameMatchMake (30)", std::chrono::seconds(60));
        run.exitCode = korvane.stop(std::chrono::seconds(30));
        run.output = korvane.output();
        return run;
    };
    const KorvaneRun first = runToTheSearch(folder + "/first.log");
    EXPECT_EQ(first.exitCode, 0) << first.output;
    for (const char* line : {"autoplay: alert answered with ", "server: account 0-1: new", "state: kv::StateMain (0)",
                             "start-up to the hub: ", "state: kv::StateGameMatchMake (30)", "server: stopped"})
        EXPECT_NE(first.output.find(line), std::string::npos) << line << "\n" << first.output;

    const KorvaneRun second = runToTheSearch(folder + "/second.log");
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_NE(second.output.find("state: kv::StateMain (0)"), std::string::npos) << second.output;
    EXPECT_EQ(second.output.find(": new"), std::string::npos) << second.output;
}

// The whole flow headless with autoplay on the accelerated clock: login,
// hub, search, a battle against the built-in AI (ended at a fixed tick) whose
// every reported checksum agrees with the server's and whose state the
// client never had to ask for again, results, the hub again; the pictures at
// the capture points match their goldens.
TEST_F(KorvaneProgram, HeadlessAutoplayFlowCompletesAndMatchesItsGoldens)
{
    const char* shots[][2] = {{"hub", "state:kv::StateMain"},
                              {"matchmaking", "state:kv::StateGameMatchMake"},
                              {"battle-600", "tick:600"},
                              {"battle-3000", "tick:3000"},
                              // Once the panel shows, with its button.
                              {"results", "state:kv::StateGameResults+660"}};
    std::vector<std::string> captures;
    for (const auto& shot : shots)
        captures.push_back(std::string(shot[0]) + ":" + shot[1]);
    const KorvaneRun run = runFlow(320, 180, 3100, captures);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* line : {"flow: complete at ", "battle: ", ", 0 differed, 0 states sent again", "start-up to the hub: "})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    for (const auto& shot : shots) {
        f::ImageBuffer image;
        ASSERT_TRUE(kvtest::readRgbaPng(folder + "/" + shot[0] + ".png", image)) << shot[0] << "\n" << run.output;
        EXPECT_TRUE(kvtest::matchesGolden(image, std::string("app/main/golden/flow_") + shot[0] + ".png",
                                          kvtest::GoldenTolerance{8, 0.01}))
            << shot[0];
    }
}

// The smallest text a screenshot's line reports (-1 without one).
float smallestTextOf(const std::string& output, const std::string& picture)
{
    const size_t at = output.find("screenshot: " + picture + " (smallest text ");
    float pixels = -1.0f;
    if (at != std::string::npos)
        std::sscanf(output.c_str() + at + picture.size() + 12, " (smallest text %f px)", &pixels);
    return pixels;
}

#if KV_DEBUG_COMMANDS
// The overlay widgets' gallery opened by the script's debug push, a tap
// turning each page: the tooltips, the cards, the player's 3-D leader and
// the trophy road's figures look as their goldens.
TEST_F(KorvaneProgram, TheWidgetGalleryShowsTheOverlayGoldens)
{
    // A new player first accepts the terms (the alert's button).
    // The gallery opens over the hub: late enough for a slow (sanitizer)
    // build's login to have reached it.
    const std::string script = writeScript("800 mouse down 108 113\n850 mouse up 108 113\n"
                                           "4000 debug push 41\n"
                                           "5500 mouse down 10 10\n5550 mouse up 10 10\n"
                                           "7000 mouse down 10 10\n7050 mouse up 10 10\n"
                                           "8500 mouse down 10 10\n8550 mouse up 10 10\n"
                                           "10000 mouse down 10 10\n10050 mouse up 10 10\n"
                                           "11500 mouse down 10 10\n11550 mouse up 10 10\n"
                                           "13500 quit\n");
    // The leader's page a second after it opened: between its first two blinks.
    const char* shots[][2] = {{"tooltip_sides", "300"}, {"tooltip_content", "390"}, {"card_rarities", "480"},
                              {"card_looks", "570"}, {"leader_avatar", "660"},
                              {"trophy_road", "750"}};
    std::vector<std::string> arguments = {"--width", "320", "--height", "180", "--script", script,
                                          "--screenshot-dir", folder};
    for (const auto& shot : shots) {
        arguments.push_back("--screenshot-at");
        arguments.push_back(std::string(shot[0]) + ":frame:" + shot[1]);
    }
    const KorvaneRun run = runKorvane(arguments, folder);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("state: kv::StateWidgetGallery (41)"), std::string::npos) << run.output;
    for (const auto& shot : shots) {
        f::ImageBuffer image;
        ASSERT_TRUE(kvtest::readRgbaPng(folder + "/" + shot[0] + ".png", image)) << shot[0] << "\n" << run.output;
        // The program's own screen metrics put the scaled cards' edges a
        // pixel off the fixture's at places: the window flow's tolerance.
        EXPECT_TRUE(kvtest::matchesGolden(image, std::string("screens/golden/") + shot[0] + ".png",
                                          kvtest::GoldenTolerance{10, 0.02}))
            << shot[0];
    }
}
#endif

// The flow at the size of a window on a 1280 x 720 screen: the notice, the
// search with its back button and the results' panel with its button look
// as their goldens (kept at a quarter of the size), and the search's and
// the results' smallest text stands at least 12 pixels high.
TEST_F(KorvaneProgram, AtWindowSizeTheNoticeSearchAndResultsMatchTheirGoldens)
{
    const char* shots[][2] = {{"notice", "frame:30"},
                              {"search", "state:kv::StateGameMatchMake+30"},
                              {"results", "state:kv::StateGameResults+660"}};
    std::vector<std::string> captures;
    for (const auto& shot : shots)
        captures.push_back(std::string(shot[0]) + ":" + shot[1]);
    const KorvaneRun run = runFlow(1280, 720, 3100, captures);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const auto& shot : shots) {
        const std::string path = folder + "/" + shot[0] + ".png";
        f::ImageBuffer image;
        ASSERT_TRUE(kvtest::readRgbaPng(path, image)) << shot[0] << "\n" << run.output;
        ASSERT_EQ(image.width, 1280);
        ASSERT_EQ(image.height, 720);
        EXPECT_TRUE(kvtest::matchesGolden(kvtest::shrinkImage(image, 4), std::string("app/main/golden/window_") + shot[0] + ".png",
                                          kvtest::GoldenTolerance{10, 0.02}))
            << shot[0];
    }
    for (const char* picture : {"search", "results"})
        EXPECT_GE(smallestTextOf(run.output, folder + "/" + picture + ".png"), 12.0f) << picture << "\n" << run.output;
}

// A battle the server decides (seed 1 played to its own end: won 1-0): the
// results show the reward record the server sent with the next home, its
// chest, its gold and the trophies each deck card gained.
TEST_F(KorvaneProgram, AWonBattleShowsTheServersRewards)
{
    const KorvaneRun run = runFlow(1280, 720, 0, {"results:state:kv::StateGameResults+660"}, 1);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_NE(run.output.find("battle: won, 1-0 crowns"), std::string::npos) << run.output;
    f::ImageBuffer image;
    ASSERT_TRUE(kvtest::readRgbaPng(folder + "/results.png", image)) << run.output;
    EXPECT_TRUE(kvtest::matchesGolden(kvtest::shrinkImage(image, 4), "app/main/golden/window_results_rewards.png",
                                      kvtest::GoldenTolerance{10, 0.02}));
}

// Other window shapes: a 4:3 one and a wide one. The flow completes (its
// buttons are where they are pressed) and no screen draws a text under 12
// pixels.
TEST_F(KorvaneProgram, NoTextUnderTwelvePixelsAtOtherWindowSizes)
{
    const int sizes[][2] = {{1024, 768}, {2560, 1080}};
    for (const auto& wh : sizes) {
        const std::string size = std::to_string(wh[0]) + "x" + std::to_string(wh[1]);
        SCOPED_TRACE(size);
        // The hub once its texts have grown in (autoplay leaves it after 60
        // frames).
        const char* shots[][2] = {{"hub", "state:kv::StateMain+55"},
                                  {"search", "state:kv::StateGameMatchMake+30"},
                                  {"battle", "tick:600"},
                                  {"results", "state:kv::StateGameResults+660"}};
        std::vector<std::string> captures;
        for (const auto& shot : shots)
            captures.push_back(size + "-" + shot[0] + ":" + shot[1]);
        const KorvaneRun run = runFlow(wh[0], wh[1], 900, captures);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        for (const auto& shot : shots) {
            const float smallest = smallestTextOf(run.output, folder + "/" + size + "-" + shot[0] + ".png");
            EXPECT_GE(smallest, 12.0f) << shot[0] << "\n" << run.output;
        }
    }
}

// The real window under Xvfb, driven by synthetic mouse events at the X
// level (xdotool) as a player's mouse: after F1 accepted the notice, a click
// on the hub's battle button, then in the battle a card picked and dragged
// onto the field until the battle took the play: its own state (the
// program's debug query on SIGUSR1, not pixels) shows the card's mana
// spent and the unit spawned; a stop signal ends the run cleanly.
TEST_F(KorvaneProgram, RealWindowTakesXLevelMouseEventsAndEndsCleanly)
{
    if (std::system("command -v xvfb-run >/dev/null && command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    const std::string log = folder + "/window.log";
    const std::string recorded = folder + "/recorded.txt";
    const std::string notes = folder + "/notes.txt";
    // waitfor TEXT SECONDS: until the log holds the text. waitstate STATE
    // SECONDS [TICK]: until the program's own query line (SIGUSR1) shows
    // STATE on top (and its battle at TICK or later), never a fixed sleep;
    // the limits fit a sanitizer build on two busy cores. Either one that
    // gives up says what it waited for (and the last query line) and ends
    // the run with a failure.
    const std::string script =
        "giveup() { echo \"gave up waiting for $1 after $2 s; last: $(grep 'query:' '" + log + "' | tail -n 1)\" | "
        "tee -a '" + notes + "' >&2; kill -TERM $pid 2>/dev/null; exit 1; }\n"
        "waitfor() { for i in $(seq 1 $(($2 * 10))); do grep -q \"$1\" '" + log + "' && return 0; sleep 0.1; done; "
        "giveup \"'$1' in the log\" $2; }\n"
        "waitstate() { end=$(($(date +%s) + $2)); while [ $(date +%s) -lt $end ]; do kill -USR1 $pid; sleep 0.5; "
        "q=$(grep 'query:' '" + log + "' | tail -n 1); t=$(echo \"$q\" | sed -n 's/.*battle tick \\(-*[0-9]*\\).*/\\1/p'); "
        "case \"$q\" in *\"state $1,\"*) [ \"${t:--1}\" -ge \"${3:--1}\" ] && return 0;; esac; done; "
        "giveup \"state $1${3:+ at battle tick $3 or later}\" $2; }\n"
        "mana() { kill -USR1 $pid; sleep 0.4; grep 'query:' '" + log + "' | tail -n 1 | "
        "sed 's/.*own mana \\([0-9]*\\).*/\\1/'; }\n"
        "'" + korvanePath() + "' --data '" + KV_BUILD_DATA_DIR + "' --width 320 --height 180 --record-input '" +
        recorded + "' > '" + log + "' 2>&1 & pid=$!\n"
        "waitfor 'first frame' 300\n"
        "w=$(xdotool search --sync --name Korvane | head -n 1)\n"
        // A new player's notice: F1 is its first button, Accept.
        "for i in $(seq 1 600); do grep -q 'start-up to the hub' '" + log + "' && break; "
        "xdotool windowfocus \"$w\" key F1; sleep 0.5; done\n"
        "waitstate kv::StateMain 300\n"
        // The season's popup a login opens over the hub comes and goes first.
        "for i in $(seq 1 600); do [ $(grep -c 'state: kv::StateMain' '" + log + "') -ge 2 ] && break; sleep 0.1; done\n"
        "sleep 1.5\n"
        // The hub's play button covers a quarter of the height from the bottom.
        "xdotool mousemove --window \"$w\" 160 135 click 1\n"
        // The battle's own screen on top: the pre-match state above it has
        // closed and the battle runs.
        "waitstate kv::StateProtoFootball 600 1\n"
        "before=$(mana)\n"
        "for slot in '276 62' '302 62' '276 95' '302 95' '276 62' '302 62'; do\n"
        "  xdotool mousemove --window \"$w\" $slot click 1; sleep 0.3\n"
        // From the sling's pouch pulled back and down: a long pull upward.
        "  xdotool mousemove --window \"$w\" 45 100 mousedown 1 sleep 0.1 mousemove --window \"$w\" 30 130 "
        "sleep 0.1 mousemove --window \"$w\" 12 160 sleep 0.1 mouseup 1\n"
        "  now=$(mana)\n"
        "  [ \"${now:-0}\" -lt \"$((${before:-0} - 900))\" ] && break\n"
        "  before=$now\n"
        "done\n"
        // The unit flies from the sling into the other half of the field
        // (its x from the middle, positive there).
        "far=-1000; for i in $(seq 1 60); do kill -USR1 $pid; sleep 0.5; "
        "far=$(grep 'query:' '" + log + "' | tail -n 1 | sed 's/.*own farthest \\(-*[0-9.]*\\).*/\\1/'); "
        "case \"$far\" in -*|0.00) ;; *) break;; esac; done\n"
        "spawned=$(grep 'query:' '" + log + "' | tail -n 1 | sed 's/.*own spawned \\([0-9]*\\).*/\\1/')\n"
        // The program writes its log from its own offset: our notes go apart.
        "echo \"mana before=$before after=$now spawned=$spawned far=$far\" > '" + notes + "'\n"
        "kill -TERM $pid; wait $pid; echo \"exit=$?\" >> '" + notes + "'\n";
    const std::string scriptPath = folder + "/window.sh";
    std::ofstream(scriptPath) << script;
    // The X and Mesa driver libraries keep a few allocations of their own
    // to the end (unloaded modules, so no stack to suppress by): the leak
    // check of the program's own code is the headless runs'.
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 DBUS_SESSION_BUS_ADDRESS=disabled: XDG_DATA_HOME='" + folder +
                                "' xvfb-run -a -s '-screen 0 1024x768x24' sh '" + scriptPath + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(log);
    std::ifstream notesIn(notes);
    std::stringstream text;
    text << notesIn.rdbuf() << in.rdbuf();
    const std::string output = text.str();
    EXPECT_NE(output.find("exit=0"), std::string::npos) << output;
    EXPECT_EQ(output.find("running headless"), std::string::npos) << output;
    EXPECT_NE(output.find("state: kv::StateGameMatchMake"), std::string::npos) << output;
    EXPECT_NE(output.find("server: stopped"), std::string::npos) << output;
    // Our drag was played: the card's cost (a mana slot at least) left the
    // bar, which refills far less in the half second between the queries.
    int before = -1;
    int after = -1;
    const size_t at = output.find("mana before=");
    ASSERT_NE(at, std::string::npos) << output;
    int spawned = -1;
    float far = -1000.0f;
    ASSERT_EQ(std::sscanf(output.c_str() + at, "mana before=%d after=%d spawned=%d far=%f", &before, &after, &spawned,
                          &far),
              4)
        << output;
    EXPECT_LT(after, before - 900) << output;
    EXPECT_GE(spawned, 1) << "the slung unit reached the field\n" << output;
    EXPECT_GT(far, 0.0f) << "the slung unit reached the other half of the field\n" << output;
    std::ifstream input(recorded);
    std::stringstream events;
    events << input.rdbuf();
    EXPECT_NE(events.str().find("mouse down 160 135"), std::string::npos) << events.str();
}

// A tour of the hub as a player makes it: a tap on each tab of the bottom
// bar (at 640 x 360), a swipe back from the last tab, then the shop and the
// main tab again. Each stop draws its own page.
TEST_F(KorvaneProgram, TapsAndASwipeVisitEveryTabOfTheHub)
{
    struct Stop {
        const char* name;
        const char* input;
    } stops[] = {
        {"deck", "mouse down 195 335\n+100 mouse up 195 335"},
        {"clan", "mouse down 423 335\n+100 mouse up 423 335"},
        {"events", "mouse down 510 335\n+100 mouse up 510 335"},
        {"tv", "mouse down 596 335\n+100 mouse up 596 335"},
        {"swipe", "mouse down 200 200\n+100 mouse move 300 200\n+200 mouse move 400 200\n+300 mouse up 400 200"},
        {"shop", "mouse down 65 335\n+100 mouse up 65 335"},
        {"main", "mouse down 320 335\n+100 mouse up 320 335"},
    };
    // Game time at 60 frames a second; the hub is up well before 8 s.
    std::string script = "1000 alert 0\n";
    std::vector<std::string> arguments = {"--width", "640", "--height", "360", "--screenshot-dir", folder};
    int32_t at = 8000;
    for (const Stop& stop : stops) {
        std::istringstream lines(stop.input);
        for (std::string line; std::getline(lines, line);) {
            const bool later = line[0] == '+';
            const int32_t offset = later ? std::stoi(line.substr(1)) : 0;
            script += std::to_string(at + offset) + " " + (later ? line.substr(line.find(' ') + 1) : line) + "\n";
        }
        arguments.push_back("--screenshot-at");
        arguments.push_back(std::string(stop.name) + ":frame:" + std::to_string((at + 1500) * 60 / 1000));
        at += 2000;
    }
    script += std::to_string(at) + " quit\n";
    arguments.push_back("--script");
    arguments.push_back(writeScript(script));
    const KorvaneRun run = runKorvane(arguments, folder);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::vector<std::string> pictures;
    for (const Stop& stop : stops) {
        std::ifstream in(folder + "/" + stop.name + ".png", std::ios::binary);
        ASSERT_TRUE(in.good()) << stop.name << "\n" << run.output;
        pictures.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Every stop differs from the one before (the swipe lands on the
    // events tab, which the stop before it was not).
    for (size_t i = 1; i < pictures.size(); ++i)
        EXPECT_NE(pictures[i], pictures[i - 1]) << stops[i].name << " looks like " << stops[i - 1].name;
    EXPECT_EQ(run.output.find("state: kv::StateGameMatchMake"), std::string::npos) << "no tap started a search";
}

} // namespace
