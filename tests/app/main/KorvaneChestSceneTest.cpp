// The chest opening's scene in the korvane program: a player on the hub
// opens the debug gallery and turns to its chest page, where the chest
// waits, opens and shows a rare card, 37 gold and 23 gems, one per bounce.
#include "support/app/GamePeerFixture.h"

#include <fstream>
#include <string>
#include <vector>

#include "app/main/KorvaneProcess.h"
#include "support/app/AccountFixtures.h"
#include "support/gfx/GoldenImage.h"

#if KV_DEBUG_COMMANDS
namespace {

class KorvaneChestScene : public gamepeer::GamePeerFixture {};

TEST_F(KorvaneChestScene, TheGalleryOpensTheChestSceneTwice)
{
    const accountfixtures::Written written = accountfixtures::writeKorvaneAccount("hub_chests", m_home);
    ASSERT_TRUE(written.ok) << written.refusal;

    // Game time: the hub is up well before 18 s, where a tap beside the
    // social reminder closes it (320 x 180: a pixel is four UI units). At
    // 20 s the gallery opens; six taps turn to the chest page (the last at
    // 21.05 s, 63 frames after the gallery came up); seven more later come
    // round to it again, and the run ends with the scene running (the
    // state's teardown stops it).
    std::string text = "1000 alert 0\n2000 alert 0\n4000 alert 0\n8000 alert 0\n16000 alert 0\n"
                       "18000 mouse down 300 20\n18100 mouse up 300 20\n20000 debug push 41\n";
    auto tap = [&text](int at) {
        text += std::to_string(at) + " mouse down 10 10\n" + std::to_string(at + 50) + " mouse up 10 10\n";
    };
    for (int i = 0; i < 6; ++i) tap(20300 + 150 * i);
    for (int i = 0; i < 7; ++i) tap(26000 + 150 * i);
    text += "28500 quit\n";
    const std::string script = m_home + "/gallery.txt";
    std::ofstream(script) << text;

    // Waiting 40 frames; the card 20 frames after its reveal (60 frames'
    // wait, 1.1 s of opening); the gold 24 frames after it came with the
    // second bounce (rewound at 2.6 s to 0.9 s).
    const std::vector<std::pair<std::string, int>> shots = {
        {"gallery_chest_idle", 103}, {"gallery_chest_reveal", 209}, {"gallery_chest_gold", 315}};
    std::vector<std::string> arguments = {"--width", "320", "--height", "180", "--script", script,
                                          "--screenshot-dir", m_home};
    for (const auto& [name, frames] : shots) {
        arguments.push_back("--screenshot-at");
        arguments.push_back(name + ":state:kv::StateWidgetGallery+" + std::to_string(frames));
    }
    kvtest::KorvaneProcess korvane;
    ASSERT_TRUE(korvane.start(arguments, m_home, m_home + "/korvane.log"));
    const int exitCode = korvane.wait(std::chrono::minutes(4));
    const std::string output = korvane.output();
    ASSERT_EQ(exitCode, 0) << output;
    EXPECT_NE(output.find("state: kv::StateWidgetGallery (41)"), std::string::npos) << output;
    // The level holds every object the scene moves.
    EXPECT_EQ(output.find("Chest scene"), std::string::npos) << output;
    for (const auto& [name, frames] : shots) {
        f::ImageBuffer image;
        ASSERT_TRUE(kvtest::readRgbaPng(m_home + "/" + name + ".png", image)) << name << "\n" << output;
        EXPECT_TRUE(kvtest::matchesGolden(image, "app/main/golden/" + name + ".png", kvtest::GoldenTolerance{10, 0.02}))
            << name << "\n" << output;
    }
}

}  // namespace
#endif
