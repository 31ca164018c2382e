// The first tutorial battle of a new player in the korvane program against
// its local server (--tutorial): the hub sends the player into it, the
// scripted battle runs (its bubbles, one card in hand, the opponent's
// reduced towers) and the players carry their own names: "You" for the
// player still without one, the built-in opponent's name for the other.
#include "support/app/GamePeerFixture.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

#include "app/main/KorvaneProcess.h"
#include "support/gfx/GoldenImage.h"
#include "support/gfx/PixelBox.h"

namespace {

class KorvaneTutorialBattle : public gamepeer::GamePeerFixture {};

TEST_F(KorvaneTutorialBattle, TheFirstBattleIsTheScriptedOne)
{
    const std::string script = m_home + "/tutorial.txt";
    std::ofstream(script) << "1000 alert 0\n2000 alert 0\n24000 quit\n";
    kvtest::KorvaneProcess korvane;
    ASSERT_TRUE(korvane.start({"--headless", "--width", "1280", "--height", "720", "--tutorial", "--script", script,
                               "--screenshot-dir", m_home, "--screenshot-at", "tutorial_battle:mark:state kv::StateGameTutorialBubble+60"},
                              m_home, m_home + "/korvane.log"));
    const int exitCode = korvane.wait(std::chrono::minutes(3));
    const std::string output = korvane.output();
    ASSERT_EQ(exitCode, 0) << output;
    // Only the scripted battle opens its bubbles over the battle screen.
    const size_t battle = output.find("state: kv::StateGamePreMatch (31)");
    ASSERT_NE(battle, std::string::npos) << output;
    EXPECT_NE(output.find("state: kv::StateGameTutorialBubble (33)", battle), std::string::npos) << output;

    // The first hint holds the battle still until it is answered: the picture
    // is taken under it. Half size: the hand's one card, the opponent's towers with their
    // reduced health, "You" and "Pip the Trainee" in the info boxes.
    f::ImageBuffer picture;
    ASSERT_TRUE(kvtest::readRgbaPng(m_home + "/tutorial_battle.png", picture)) << output;
    EXPECT_TRUE(kvtest::matchesGolden(kvtest::shrinkImage(picture, 2), "app/main/golden/tutorial_battle.png",
                                      kvtest::GoldenTolerance{12, 0.03}));

    // The castles still drop in above the field under the held hint, each in
    // its own side's dress: our pieces blue on our half, the opponent's red
    // on theirs. (Both teams once shared one model entry, so the dress given
    // last, the opponent's red, covered our castle too.)
    auto opponentRed = [](const uint8_t* p) { return p[0] > 150 && p[1] < 100 && p[2] < 100; };
    auto ownBlue = [](const uint8_t* p) { return p[2] > 170 && p[0] < 90 && p[1] < 140; };
    EXPECT_EQ(kvtest::findPixels(picture, opponentRed, 0.0f, 0.0f, 0.5f, 0.6f).pixels, 0);
    EXPECT_GT(kvtest::findPixels(picture, ownBlue, 0.0f, 0.0f, 0.5f, 0.6f).pixels, 2000);
    EXPECT_GT(kvtest::findPixels(picture, opponentRed, 0.5f, 0.0f, 1.0f, 0.6f).pixels, 2000);
}

// The program's answer to SIGUSR1: the top state, the battle tick and the
// picture of the frame it answered from.
struct TutorialQuery {
    std::string state;
    long tick = -1;
    std::string picture;
};

TutorialQuery queryKorvane(kvtest::KorvaneProcess& korvane)
{
    TutorialQuery line;
    auto count = [&korvane] {
        const std::string out = korvane.output();
        size_t n = 0;
        for (size_t at = out.find("query: "); at != std::string::npos; at = out.find("query: ", at + 7))
            ++n;
        return n;
    };
    const size_t before = count();
    if (!korvane.signal(SIGUSR1))
        return line;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (count() <= before && korvane.running() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::string out = korvane.output();
    const size_t at = out.rfind("query: state ");
    if (at == std::string::npos)
        return line;
    char state[128] = {};
    std::sscanf(out.c_str() + at, "query: state %127[^,], battle tick %ld", state, &line.tick);
    line.state = state;
    const size_t shot = out.rfind("screenshot: ", at);
    if (shot != std::string::npos)
        line.picture = out.substr(shot + 12, out.find(" (", shot) - shot - 12);
    return line;
}

// The speaker beside the hint's bubble: light blue; the bubble's text box:
// dark slate.
bool bubbleSpeaker(const uint8_t* p)
{
    return std::abs(p[0] - 89) < 24 && std::abs(p[1] - 153) < 24 && p[2] > 215;
}
bool bubbleBox(const uint8_t* p) { return p[0] < 70 && p[1] < 70 && p[2] < 90 && p[2] > p[0] + 8 && p[2] > p[1] + 5; }

// The first hint of the first battle holds it: two answers a second apart
// come from the same battle tick under the same hint, and their pictures
// are the same held battle. The bubble slid up from the bottom edge: in the
// frames after the hint opened it rose, seen on its way.
TEST_F(KorvaneTutorialBattle, TheFirstHintHoldsTheBattleAndItsBubbleSlidesIn)
{
    const std::string script = m_home + "/hold.txt";
    std::ofstream(script) << "1000 alert 0\n2000 alert 0\n120000 quit\n";
    std::vector<std::string> arguments = {"--headless", "--width", "1280", "--height", "720", "--tutorial",
                                          "--script", script, "--screenshot-dir", m_home};
    constexpr int kSlideShots = 12;
    for (int i = 1; i <= kSlideShots; ++i) {
        arguments.push_back("--screenshot-at");
        const std::string frames = std::to_string(2 * i);
        arguments.push_back("slide" + std::to_string(i) + ":state:kv::StateGameTutorialBubble+" + frames);
    }
    kvtest::KorvaneProcess korvane;
    ASSERT_TRUE(korvane.start(arguments, m_home, m_home + "/korvane.log"));
    ASSERT_TRUE(korvane.waitForText("state: kv::StateGameTutorialBubble (33)", std::chrono::minutes(2)))
        << korvane.output();
    // Until the hint's text box shows and has stopped growing (two answers
    // alike: a loaded machine answers at any point of its slide), then two
    // answers a second apart.
    f::ImageBuffer held[2];
    TutorialQuery first;
    int shown = -1;
    for (int i = 0; i < 60; ++i) {
        first = queryKorvane(korvane);
        const int box = kvtest::readRgbaPng(first.picture, held[0])
                            ? kvtest::findPixels(held[0], bubbleBox, 0.4f, 0.6f, 0.7f, 0.85f).pixels
                            : -1;
        if (box > 1000 && box == shown)
            break;
        shown = box;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const TutorialQuery second = queryKorvane(korvane);
    korvane.kill();
    const std::string output = korvane.output();
    EXPECT_EQ(first.state, "kv::StateGameTutorialBubble") << output;
    EXPECT_EQ(second.state, "kv::StateGameTutorialBubble") << output;
    EXPECT_GT(first.tick, 0) << output;
    EXPECT_EQ(second.tick, first.tick) << "the battle is held under the hint\n" << output;

    ASSERT_TRUE(kvtest::readRgbaPng(second.picture, held[1])) << output;
    if (const char* keep = std::getenv("KV_KEEP_SHOTS")) {
        for (const std::string& picture : {first.picture, second.picture})
            std::filesystem::copy_file(picture,
                                       std::string(keep) + "/" + std::filesystem::path(picture).filename().string(),
                                       std::filesystem::copy_options::overwrite_existing);
    }
    for (const f::ImageBuffer& picture : held)
        EXPECT_TRUE(kvtest::matchesGolden(kvtest::shrinkImage(picture, 2), "app/main/golden/tutorial_hold.png",
                                          kvtest::GoldenTolerance{12, 0.03}));

    // The speaker rises to where it rests, and was seen between.
    const kvtest::PixelBox rest = kvtest::findPixels(held[0], bubbleSpeaker, 0.2f, 0.5f, 0.5f, 1.0f);
    ASSERT_TRUE(rest.found());
    int previous = 100000;
    int between = 0;
    for (int i = 1; i <= kSlideShots; ++i) {
        f::ImageBuffer slide;
        const std::string name = m_home + "/slide" + std::to_string(i) + ".png";
        ASSERT_TRUE(kvtest::readRgbaPng(name, slide)) << output;
        const kvtest::PixelBox seen = kvtest::findPixels(slide, bubbleSpeaker, 0.2f, 0.5f, 0.5f, 1.0f);
        if (!seen.found())
            continue;
        EXPECT_LE(seen.y0, previous) << i;
        EXPECT_GE(seen.y0, rest.y0 - 1) << i;
        EXPECT_NEAR(seen.centreX(), rest.centreX(), 4.0f) << i;
        previous = seen.y0;
        if (seen.y0 > rest.y0 + 5) {
            ++between;
            if (const char* keep = std::getenv("KV_KEEP_SHOTS"))
                std::filesystem::copy_file(name, std::string(keep) + "/slide.png",
                                           std::filesystem::copy_options::overwrite_existing);
        }
    }
    EXPECT_GE(between, 1) << "a picture mid-slide";
    EXPECT_EQ(previous, rest.y0) << "at rest in the end";
}

}  // namespace
