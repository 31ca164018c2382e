/*
 * Holds captured frames in memory by frame number and later writes them to disk. capture or
 * addFrame stores a frame; run takes it out and writes a PNG or raw file, or turns a folder of raw
 * files into PNGs. The mutex covers the frame map and the failure list, while the file work runs
 * outside it.
 */
#include "engine/gfx/ScreenShotWorker.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/gfx/GlApi.h"
#include "engine/gfx/ImageCodec.h"
#include "foundation/system/AppError.h"

namespace f {

namespace {

// Zero padding makes name order equal frame order up to 999999: frame 42 becomes 000042.png.
std::string shotName(int32_t frameNumber, const char* extension) {
    char name[32];
    std::snprintf(name, sizeof name, "%06d%s", frameNumber, extension);
    return name;
}

// The ".raw" frames of a folder, in name order.
struct ScrRawFileCollector {
    std::vector<std::filesystem::path> files;
    explicit ScrRawFileCollector(const std::filesystem::path& folder) {
        // With an error code a missing folder gives an empty list instead of an exception.
        std::error_code error;
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            if (it->is_regular_file(error) && it->path().extension() == ".raw") files.push_back(it->path());
        std::sort(files.begin(), files.end());
    }
};

}  // namespace

ScreenShotWorker::ScreenShotWorker(int32_t width, int32_t height, std::string folder)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), folder_(std::move(folder)) {}

bool ScreenShotWorker::capture(int32_t frameNumber) {
    if (width_ <= 0 || height_ <= 0 || !gl().ReadPixels) return false;
    std::vector<uint8_t> pixels(size_t(width_) * size_t(height_) * 4);
    // Rows must be packed without gaps to fit the buffer: at alignment 8, a row of 3 pixels would
    // take 16 bytes instead of 12.
    gl().PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl().ReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return addFrame(frameNumber, std::move(pixels));
}

bool ScreenShotWorker::addFrame(int32_t frameNumber, std::vector<uint8_t> pixels) {
    if (pixels.size() != size_t(width_) * size_t(height_) * 4 || pixels.empty()) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    // A second frame with the same number replaces the first.
    frames_[frameNumber] = std::move(pixels);
    return true;
}

// Takes the mutex itself, so it must not be called with the mutex held.
void ScreenShotWorker::fail(const std::string& path) {
    reportErrorDetail("Cannot write screenshot:", path.c_str());
    std::lock_guard<std::mutex> lock(mutex_);
    failures_.push_back(path);
}

bool ScreenShotWorker::writeRaw(const std::string& path, const std::vector<uint8_t>& pixels) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool wrote = std::fwrite(pixels.data(), 1, pixels.size(), file) == pixels.size();
    // fclose comes first so the file is closed even after a short write; its result counts because
    // buffered bytes may only reach the disk there.
    return std::fclose(file) == 0 && wrote;
}

// For kRawToVideo returns the number converted, or minus the number failed if any did: 5 written
// and 2 failed give -2. For a single frame returns 1 when written, 0 when no such frame is held,
// and -1 on failure.
int32_t ScreenShotWorker::run(int32_t kind, int32_t frameNumber) {
    std::error_code error;
    const std::filesystem::path folder(folder_);
    if (kind == kRawToVideo) {
        const std::filesystem::path video = folder / "video";
        std::filesystem::create_directories(video, error);
        int32_t written = 0, failed = 0;
        const size_t frameBytes = size_t(width_) * size_t(height_) * 4;
        for (const std::filesystem::path& raw : ScrRawFileCollector(folder / "raw").files) {
            const std::string target = (video / raw.filename().replace_extension(".png")).string();
            std::vector<uint8_t> pixels;
            FILE* file = std::fopen(raw.string().c_str(), "rb");
            if (file) {
                // The extra byte exposes files that are too long: a 2 x 2 frame has 16 bytes, and
                // a larger file reads as 17.
                pixels.resize(frameBytes + 1);
                pixels.resize(std::fread(pixels.data(), 1, pixels.size(), file));
                std::fclose(file);
            }
            // A file of another size is no frame of this screen: left as it is.
            if (pixels.size() != frameBytes || writePng(target.c_str(), pixels.data(), width_, height_, true) != 0) {
                fail(target);
                ++failed;
                continue;
            }
            // The raw file goes only once its PNG is written, so a failed one is still there for
            // another run.
            std::filesystem::remove(raw, error);
            ++written;
        }
        return failed ? -failed : written;
    }
    std::vector<uint8_t> pixels;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = frames_.find(frameNumber);
        if (it == frames_.end()) return 0;
        // Moved out under the lock so that other threads can add frames during the write. The
        // frame is gone from the map even if the write then fails.
        pixels = std::move(it->second);
        frames_.erase(it);
    }
    std::string path;
    bool ok = false;
    if (kind == kPng) {
        std::filesystem::create_directories(folder, error);
        path = (folder / shotName(frameNumber, ".png")).string();
        ok = writePng(path.c_str(), pixels.data(), width_, height_, true) == 0;
    } else {
        std::filesystem::create_directories(folder / "raw", error);
        path = (folder / "raw" / shotName(frameNumber, ".raw")).string();
        ok = writeRaw(path, pixels);
    }
    if (!ok) {
        fail(path);
        return -1;
    }
    return 1;
}

// The result is dropped here; failed paths remain available through failures().
void ScreenShotWorker::execute(int kind, int first, int) { run(kind, first); }

size_t ScreenShotWorker::pendingFrames() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_.size();
}

// Returns a copy made under the lock, so the caller can read it while more failures are added.
std::vector<std::string> ScreenShotWorker::failures() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return failures_;
}

}  // namespace f
