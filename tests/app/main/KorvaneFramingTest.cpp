// The battle as korvane shows it in windows of several shapes: the field is
// framed in what the hand and the timer leave free, so both slings, both
// front towers and both sides' health bars show clear of the HUD. Pictures
// stored a quarter (an eighth for the widest) of their size.
#include <gtest/gtest.h>

#include "KorvaneProcess.h"
#include "support/gfx/GoldenImage.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(KorvaneFraming, TheFieldShowsBesideTheHudInEveryWindowShape)
{
    if (!fs::exists(kvtest::korvaneProgramPath()) || !fs::exists(fs::path(KV_BUILD_DATA_DIR) / "live.bin"))
        GTEST_SKIP() << "korvane or the packs are not built";
    char pattern[] = "/tmp/kv_framing_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    struct Shape {
        int32_t width;
        int32_t height;
        int32_t shrink;
    };
    const Shape shapes[] = {{1280, 720, 4}, {1334, 750, 4}, {1024, 768, 4}, {2560, 1080, 8}};
    std::vector<std::unique_ptr<kvtest::KorvaneProcess>> runs;
    for (const Shape& shape : shapes) {
        const std::string name = std::to_string(shape.width) + "x" + std::to_string(shape.height);
        const std::string dir = folder + "/" + name;
        fs::create_directories(dir);
        std::ofstream(dir + "/bound.txt") << "2000000000 quit\n";
        auto run = std::make_unique<kvtest::KorvaneProcess>();
        ASSERT_TRUE(run->start({"--headless", "--width", std::to_string(shape.width), "--height",
                                std::to_string(shape.height), "--autoplay", "--accelerated", "--seed", "3",
                                "--battle-ticks", "700", "--script", dir + "/bound.txt", "--expect-flow",
                                "--screenshot-dir", dir, "--screenshot-at", "battle:tick:660"},
                               dir, dir + "/run.log"));
        runs.push_back(std::move(run));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        const Shape& shape = shapes[i];
        const std::string name = std::to_string(shape.width) + "x" + std::to_string(shape.height);
        SCOPED_TRACE(name);
        ASSERT_EQ(runs[i]->wait(600s), 0) << runs[i]->output();
        f::ImageBuffer picture;
        ASSERT_TRUE(kvtest::readRgbaPng(folder + "/" + name + "/battle.png", picture)) << runs[i]->output();
        ASSERT_EQ(picture.width, shape.width);
        // The hand at tick 660 depends on when the server confirmed the
        // autoplayer's plays (real time): up to a card's worth of pixels.
        EXPECT_TRUE(kvtest::matchesGolden(kvtest::shrinkImage(picture, shape.shrink), "app/main/golden/battle_" + name + ".png",
                                          kvtest::GoldenTolerance{8, 0.04}));
    }
    fs::remove_all(folder);
}

}  // namespace
