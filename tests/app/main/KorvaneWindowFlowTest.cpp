// A new player's first run in a real window under Xvfb, driven by synthetic
// X mouse and key events (xdotool) from what the window shows: the notice
// accepted with its button, the search left with its back button and then
// with Escape, a battle the built-in AI plays to its end, the results left
// with their button, the window closed. Each step is checked through the
// program's query line and the picture of the frame it answered from.
#include <gtest/gtest.h>

#include "KorvaneProcess.h"
#include "support/gfx/GoldenImage.h"
#include "support/gfx/PixelBox.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// An X server of the test's own (a free display number chosen by Xvfb).
class WindowFlowXvfb {
public:
    WindowFlowXvfb(int width, int height)
    {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return;
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        const std::string fd = std::to_string(pipeFds[1]);
        m_pid = fork();
        if (m_pid == 0) {
            close(pipeFds[0]);
            const int null = ::open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeFds[1]);
        char text[32] = {};
        size_t got = 0;
        // Xvfb writes its display number once it accepts clients.
        while (m_pid > 0 && got < sizeof text - 1) {
            const ssize_t n = read(pipeFds[0], text + got, sizeof text - 1 - got);
            if (n <= 0 || text[got + size_t(n) - 1] == '\n') {
                got += n > 0 ? size_t(n) : 0;
                break;
            }
            got += size_t(n);
        }
        close(pipeFds[0]);
        if (got > 0)
            m_display = ":" + std::string(text, got - (text[got - 1] == '\n' ? 1 : 0));
    }
    ~WindowFlowXvfb()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
    }
    const std::string& display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

struct QueryLine {
    std::string state;
    long battleTick = -1;
    float smallestText = -1.0f;
    int resultsPhase = -1;
    int searchStatus = -1;
    int transition = 1;
    std::string picture;
};

bool greenButton(const uint8_t* p) { return p[1] > 110 && p[1] > p[0] + 40 && p[1] > p[2] + 40; }

struct WindowSize {
    int screenWidth, screenHeight;
    // 0: the program's default size (fitted to the screen).
    int width, height;
};

class KorvaneWindowFlow : public ::testing::TestWithParam<WindowSize> {
protected:
    void SetUp() override
    {
        if (!fs::exists(kvtest::korvaneProgramPath()) || !fs::exists(fs::path(KV_BUILD_DATA_DIR) / "live.bin"))
            GTEST_SKIP() << "korvane or the packs are not built";
        if (std::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0)
            GTEST_SKIP() << "Xvfb or xdotool is not installed";
        char pattern[] = "/tmp/kv_window_flow_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        korvane.kill();
        if (!folder.empty() && !HasFailure())
            fs::remove_all(folder);
    }

    // xdotool on our display; its output.
    std::string xdotool(const std::string& arguments)
    {
        const std::string command = "DISPLAY=" + display + " xdotool " + arguments + " 2>&1";
        std::string out;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
                out += buffer;
            pclose(pipe);
        }
        return out;
    }
    void click(int x, int y)
    {
        xdotool("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    }
    size_t count(const std::string& text) const
    {
        const std::string out = korvane.output();
        size_t n = 0;
        for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + text.size()))
            ++n;
        return n;
    }
    // Until the output holds the text n times.
    bool waitForCount(const std::string& text, size_t n, std::chrono::seconds timeout = 90s)
    {
        const auto end = std::chrono::steady_clock::now() + kvtest::KorvaneProcess::cap(timeout);
        while (count(text) < n) {
            if (std::chrono::steady_clock::now() > end || !korvane.running())
                return false;
            std::this_thread::sleep_for(50ms);
        }
        return true;
    }
    // The program's answer to SIGUSR1: its query line and picture.
    QueryLine query()
    {
        QueryLine line;
        const size_t before = count("query: ");
        if (!korvane.signal(SIGUSR1) || !waitForCount("query: ", before + 1, 30s))
            return line;
        const std::string out = korvane.output();
        const size_t at = out.rfind("query: state ");
        const size_t end = out.find('\n', at);
        const std::string text = out.substr(at, end - at);
        char state[128] = {};
        std::sscanf(text.c_str(), "query: state %127[^,], battle tick %ld", state, &line.battleTick);
        line.state = state;
        const size_t smallest = text.find("smallest text ");
        if (smallest != std::string::npos)
            std::sscanf(text.c_str() + smallest, "smallest text %f px, results phase %d, search status %d, transition %d",
                        &line.smallestText, &line.resultsPhase, &line.searchStatus, &line.transition);
        const size_t shot = out.rfind("screenshot: ", at);
        if (shot != std::string::npos) {
            const size_t space = out.find(" (", shot);
            line.picture = out.substr(shot + 12, space - shot - 12);
        }
        return line;
    }
    // Queries until the top state is the class and no fade runs (and the
    // extra condition holds).
    QueryLine settleOn(const std::string& state, const std::function<bool(const QueryLine&)>& also = nullptr,
                       std::chrono::seconds timeout = 90s)
    {
        const auto end = std::chrono::steady_clock::now() + kvtest::KorvaneProcess::cap(timeout);
        QueryLine line;
        while (std::chrono::steady_clock::now() < end && korvane.running()) {
            line = query();
            if (line.state == state && line.transition == 0 && (!also || also(line)))
                return line;
            std::this_thread::sleep_for(300ms);
        }
        return line;
    }
    // The smallest text once the screen is at rest (two answers alike: no
    // text is growing in or sliding any more). In a battle the two must come
    // from different ticks: a battle that waits for the server (a slow
    // machine) holds a card's grow-in still.
    float settledText()
    {
        float previous = -2.0f;
        long previousTick = -2;
        for (int i = 0; i < 30 && korvane.running(); ++i) {
            const QueryLine line = query();
            // (Outside the battle the hub's background arena holds tick 0.)
            const bool clockMoved = line.state != "kv::StateProtoFootball" || line.battleTick != previousTick;
            if (std::abs(line.smallestText - previous) < 0.05f && clockMoved)
                return line.smallestText;
            previous = line.smallestText;
            previousTick = line.battleTick;
            std::this_thread::sleep_for(400ms);
        }
        return previous;
    }
    f::ImageBuffer picture(const QueryLine& line)
    {
        f::ImageBuffer image;
        EXPECT_TRUE(kvtest::readRgbaPng(line.picture, image)) << line.picture;
        return image;
    }
    struct Geometry {
        int x = -1, y = -1, width = 0, height = 0;
    };
    Geometry geometry()
    {
        Geometry g;
        const std::string out = xdotool("getwindowgeometry --shell " + window);
        std::sscanf(out.c_str() + std::min(out.size(), out.find("X=")), "X=%d\nY=%d\nWIDTH=%d\nHEIGHT=%d", &g.x, &g.y,
                    &g.width, &g.height);
        return g;
    }
    bool startKorvane(const std::vector<std::string>& more, const std::string& log)
    {
        // A search waits long for a second player before the built-in AI
        // comes: time enough to leave it on a slow machine.
        std::vector<std::string> arguments = {"--autoplay-battles", "--battle-ticks", "900", "--opponent-wait",
                                              "15000", "--screenshot-dir", folder};
        arguments.insert(arguments.end(), more.begin(), more.end());
        if (!korvane.start(arguments, folder, log,
                           {{"DISPLAY", display}, {"DBUS_SESSION_BUS_ADDRESS", "disabled:"},
                            // The X and Mesa libraries keep allocations to the end.
                            {"ASAN_OPTIONS", "detect_leaks=0"}}))
            return false;
        if (!waitForCount("start-up to the first frame", 1))
            return false;
        window = xdotool("search --sync --name Korvane");
        window = window.substr(0, window.find('\n'));
        return !window.empty();
    }

    std::string folder;
    std::string display;
    std::string window;
    // The X server outlives the program on it (members go in reverse).
    std::unique_ptr<WindowFlowXvfb> xvfb;
    kvtest::KorvaneProcess korvane;
};

TEST_P(KorvaneWindowFlow, ANewPlayerGoesThroughEveryScreenAndLeavesEach)
{
    const WindowSize size = GetParam();
    xvfb = std::make_unique<WindowFlowXvfb>(size.screenWidth, size.screenHeight);
    display = xvfb->display();
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    std::vector<std::string> sizeArguments;
    if (size.width > 0)
        sizeArguments = {"--width", std::to_string(size.width), "--height", std::to_string(size.height)};
    ASSERT_TRUE(startKorvane(sizeArguments, folder + "/window.log")) << korvane.output();

    // The window lies whole on the screen.
    const Geometry g = geometry();
    EXPECT_GE(g.x, 0);
    EXPECT_GE(g.y, 0);
    EXPECT_LE(g.x + g.width, size.screenWidth);
    EXPECT_LE(g.y + g.height, size.screenHeight);
    if (size.width > 0) {
        EXPECT_EQ(g.width, size.width);
        EXPECT_EQ(g.height, size.height);
    }

    // The notice, drawn; its Accept button takes the click.
    QueryLine line = settleOn("kv::StateLogin", [&](const QueryLine& l) {
        f::ImageBuffer image;
        return kvtest::readRgbaPng(l.picture, image) &&
               kvtest::findPixels(image, [](const uint8_t* p) { return p[1] > 120 && p[0] < 80; }).found();
    });
    ASSERT_EQ(line.state, "kv::StateLogin") << korvane.output();
    const kvtest::PixelBox accept = kvtest::findPixels(picture(line), [](const uint8_t* p) {
        return std::abs(p[0] - 56) < 10 && std::abs(p[1] - 140) < 10 && std::abs(p[2] - 61) < 10;
    });
    ASSERT_TRUE(accept.found()) << line.picture;
    click(int(accept.centreX()), int(accept.centreY()));
    line = settleOn("kv::StateMain");
    ASSERT_EQ(line.state, "kv::StateMain") << korvane.output();
    // A new player has no season behind them: no season's summary.
    EXPECT_EQ(count("state: kv::StateMenuSeasonEnd"), 0u) << korvane.output();
    EXPECT_GE(settledText(), 12.0f) << "the hub";

    // The battle button (the lower half), then the search's Back button.
    const auto openSearch = [&](size_t nth) {
        click(g.width / 2, g.height * 3 / 4);
        EXPECT_TRUE(waitForCount("state: kv::StateGameMatchMake", nth)) << korvane.output();
        // Searching on the server: its information came.
        return settleOn("kv::StateGameMatchMake", [](const QueryLine& l) { return l.searchStatus == 1; });
    };
    line = openSearch(1);
    ASSERT_EQ(line.state, "kv::StateGameMatchMake") << korvane.output();
    EXPECT_GE(settledText(), 12.0f) << "the search";
    const kvtest::PixelBox back = kvtest::findPixels(picture(line), greenButton, 0, 0, 0.3f, 0.3f);
    ASSERT_TRUE(back.found()) << line.picture;
    click(int(back.centreX()), int(back.centreY()));
    ASSERT_TRUE(waitForCount("state: kv::StateMain", 2)) << korvane.output();
    EXPECT_EQ(settleOn("kv::StateMain").state, "kv::StateMain");

    // A second search, left with Escape.
    line = openSearch(2);
    ASSERT_EQ(line.state, "kv::StateGameMatchMake") << korvane.output();
    xdotool("windowfocus --sync " + window + " key Escape");
    ASSERT_TRUE(waitForCount("state: kv::StateMain", 3)) << korvane.output();
    EXPECT_EQ(settleOn("kv::StateMain").state, "kv::StateMain");
    EXPECT_EQ(count("server: battle 0:"), 0u) << "no battle of a cancelled search\n" << korvane.output();
    EXPECT_EQ(count("search cancelled"), 2u) << korvane.output();

    // A battle the built-in AI plays for us, to its end.
    line = openSearch(3);
    ASSERT_TRUE(waitForCount("state: kv::StateProtoFootball", 1)) << korvane.output();
    line = settleOn("kv::StateProtoFootball", [](const QueryLine& l) { return l.battleTick > 300; });
    EXPECT_GT(line.battleTick, 300) << korvane.output();
    EXPECT_GE(settledText(), 12.0f) << "the battle";
    ASSERT_TRUE(waitForCount("state: kv::StateGameResults", 1)) << korvane.output();

    // The results' panel and its button, which leads to the hub.
    // (The button grows in a quarter of a second once its phase comes.)
    line = settleOn("kv::StateGameResults", [](const QueryLine& l) {
        f::ImageBuffer image;
        return l.resultsPhase == 10 && kvtest::readRgbaPng(l.picture, image) &&
               kvtest::findPixels(image, greenButton, 0, 0.86f).pixels > 1000;
    });
    ASSERT_EQ(line.resultsPhase, 10) << korvane.output();
    EXPECT_GE(settledText(), 12.0f) << "the results";
    line = query();
    const kvtest::PixelBox ok = kvtest::findPixels(picture(line), greenButton, 0, 0.86f);
    ASSERT_TRUE(ok.found()) << line.picture;
    click(int(ok.centreX()), int(ok.centreY()));
    ASSERT_TRUE(waitForCount("state: kv::StateMain", 4)) << korvane.output();
    EXPECT_EQ(settleOn("kv::StateMain").state, "kv::StateMain");

    // The window closed (as the desktop asks): a clean end, everything kept.
    const int exit = korvane.stop(60s);
    EXPECT_EQ(exit, 0) << korvane.output();
    EXPECT_EQ(count("server: stopped, accounts saved"), 1u) << korvane.output();
    EXPECT_TRUE(fs::exists(folder + "/korvane/kvsave.bin"));
    EXPECT_TRUE(fs::exists(folder + "/korvane/window.json"));
    EXPECT_EQ(count("WARNING: Failed to retrieve MAC address"), 0u);

    if (size.width > 0)
        return;
    // A kept place off every display: the next window opens centred at the
    // default size, with a line saying so.
    std::ofstream(folder + "/korvane/window.json") << "{\"x\": -9000, \"y\": 5000, \"width\": 900, \"height\": 500}\n";
    ASSERT_TRUE(startKorvane({}, folder + "/second.log")) << korvane.output();
    EXPECT_EQ(count("window: the window's saved place (-9000, 5000) 900x500 is off every display"), 1u)
        << korvane.output();
    const Geometry again = geometry();
    EXPECT_EQ(again.width, g.width);
    EXPECT_EQ(again.height, g.height);
    EXPECT_GE(again.x, 0);
    EXPECT_LE(again.x + again.width, size.screenWidth);
    EXPECT_EQ(korvane.stop(60s), 0) << korvane.output();
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, KorvaneWindowFlow,
                         ::testing::Values(WindowSize{1280, 720, 0, 0}, WindowSize{1024, 768, 1024, 768},
                                           WindowSize{2560, 1080, 2560, 1080}),
                         [](const ::testing::TestParamInfo<WindowSize>& info) {
                             return std::to_string(info.param.screenWidth) + "x" +
                                    std::to_string(info.param.screenHeight);
                         });

}  // namespace
