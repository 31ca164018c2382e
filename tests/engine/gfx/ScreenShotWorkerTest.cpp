// Screenshots: a drawn frame captured and written through a work-queue
// runner decodes to the drawn pixels, top row first; raw frames convert;
// write failures are reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "engine/gfx/Draw2D.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/ScreenShotWorker.h"
#include "support/gfx/GfxTestFixture.h"

namespace {

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty string,
// so a missing screenshot shows up in the checks on the decoded picture.
std::string shotReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ScreenShotWorkerTest : public kvtest::GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        if (HasFatalFailure()) return;
        // The process id keeps test processes that run side by side out of each other's folder;
        // the removal below clears what an earlier run with the same id left.
        folder = std::filesystem::temp_directory_path() / ("kv_shots_" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        startGraphics(0, true);
        f::Draw2D::init();
        // Red top band, a blue square low on the left, white elsewhere.
        f::gl().ClearColor(1, 1, 1, 1);
        f::gl().Clear(GL_COLOR_BUFFER_BIT);
        f::Draw2D::begin(13, 1);
        // Rectangles are given by centre and size: this one covers y 0 to 20 over x 0 to 320, the
        // next x 10 to 50 and y 130 to 170. The picture has no symmetry, so a flipped screenshot
        // cannot pass.
        f::Draw2D::drawRect({160, 10, 0}, {320, 20}, {1, 0, 0, 1});
        f::Draw2D::drawRect({30, 150, 0}, {40, 40}, {0, 0, 1, 1});
        f::Draw2D::end();
    }
    void TearDown() override {
        f::Draw2D::shutdown();
        std::filesystem::remove_all(folder);
        GfxTest::TearDown();
    }
    std::filesystem::path folder;
};

TEST_F(ScreenShotWorkerTest, CapturedFrameDecodesToTheDrawnPixelsTopRowFirst) {
    f::ScreenShotWorker worker(kvtest::HeadlessGl::kWidth, kvtest::HeadlessGl::kHeight, folder.string());
    ASSERT_TRUE(worker.capture(1));
    f::WorkQueue queue;
    f::WorkQueue::Runner* runner = queue.getRunner(0);
    ASSERT_NE(runner, nullptr);
    runner->setCallback(&worker);
    // The job carries the kind and the frame number; the number, padded to six digits, becomes the
    // file name.
    runner->setJob(f::ScreenShotWorker::kPng, 1, 0);
    // The test runs the job itself and can read the file straight after. Writing the frame also
    // takes it off the pending list.
    runner->run();
    EXPECT_EQ(worker.pendingFrames(), 0u);

    const std::string file = shotReadFile(folder / "000001.png");
    const f::ImageBuffer shot = f::decodePng(file.data(), file.size());
    ASSERT_EQ(shot.width, kvtest::HeadlessGl::kWidth);
    ASSERT_EQ(shot.height, kvtest::HeadlessGl::kHeight);
    EXPECT_EQ(shot.pixels, readScreen().pixels);
    EXPECT_EQ(shot.pixels[0], 255);  // the red band is the first row
    // White has 255 in red as well, so it takes the zero in blue to tell the band from the
    // background.
    EXPECT_EQ(shot.pixels[2], 0);
    EXPECT_TRUE(worker.failures().empty());
    // A frame that was never captured writes nothing.
    EXPECT_EQ(worker.run(f::ScreenShotWorker::kPng, 7), 0);
}

TEST_F(ScreenShotWorkerTest, RawFramesConvertAndFailuresAreReported) {
    f::ScreenShotWorker worker(kvtest::HeadlessGl::kWidth, kvtest::HeadlessGl::kHeight, folder.string());
    ASSERT_TRUE(worker.capture(2));
    EXPECT_EQ(worker.run(f::ScreenShotWorker::kRaw, 2), 1);
    EXPECT_TRUE(std::filesystem::exists(folder / "raw" / "000002.raw"));
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // conversion looks for them.
    std::ofstream(folder / "raw" / "000003.raw") << "short";  // no frame of this screen
    // One bad file makes the result -1 but does not stop the others: frame 2 is converted and its
    // raw file removed, while the bad one stays and gives the single failure entry.
    EXPECT_EQ(worker.run(f::ScreenShotWorker::kRawToVideo, 0), -1);
    EXPECT_FALSE(std::filesystem::exists(folder / "raw" / "000002.raw"));
    EXPECT_TRUE(std::filesystem::exists(folder / "raw" / "000003.raw"));
    const std::string file = shotReadFile(folder / "video" / "000002.png");
    EXPECT_EQ(f::decodePng(file.data(), file.size()).pixels, readScreen().pixels);
    ASSERT_EQ(worker.failures().size(), 1u);

    // A folder that cannot be made: reported, never silent.
    const std::filesystem::path blocked = folder / "blocked";
    // A plain file with the folder's name makes creating the folder fail whatever rights the test
    // runs with.
    std::ofstream(blocked) << "a file in the way";
    f::ScreenShotWorker stuck(kvtest::HeadlessGl::kWidth, kvtest::HeadlessGl::kHeight, blocked.string());
    std::vector<std::string> seen;
    f::AppError::instance().setObserver(
        [](int, const char* text, void* context) { static_cast<std::vector<std::string>*>(context)->push_back(text); },
        &seen);
    ASSERT_TRUE(stuck.capture(4));
    EXPECT_EQ(stuck.run(f::ScreenShotWorker::kPng, 4), -1);
    // The observer holds a pointer to the local vector, so it is taken off before that goes out of
    // scope.
    f::AppError::instance().setObserver(nullptr, nullptr);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].rfind("Cannot write screenshot:", 0), 0u);
    EXPECT_FALSE(stuck.addFrame(5, std::vector<uint8_t>(12)));  // not a frame of this size
}

}  // namespace
