#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/system/WorkQueue.h"

namespace f {

// Writes captured frames to files as a job of the work queue: the render
// thread captures a frame, a runner writes it. Job kinds: 1 the frame as
// "<folder>/%06d.png"; 3 every "<folder>/raw/*.raw" frame converted to
// "<folder>/video/*.png" (the raw file removed); any other kind the raw
// pixels as "<folder>/raw/%06d.raw". Rows are kept as GL reads them (bottom
// up); the PNGs are written top row first. A failed write is reported
// ("Cannot write screenshot:" and the path) and kept in failures().
class ScreenShotWorker : public WorkQueue::Callback {
public:
    enum Kind { kRaw = 0, kPng = 1, kRawToVideo = 3 };

    ScreenShotWorker(int32_t width, int32_t height, std::string folder);

    // Reads the bound framebuffer's width x height pixels for frameNumber
    // (main thread, a current GL context).
    bool capture(int32_t frameNumber);
    // Pixels given by the caller: width x height x 4 bytes, bottom row first.
    bool addFrame(int32_t frameNumber, std::vector<uint8_t> pixels);
    // The job: returns the files written (negative: the count that failed).
    int32_t run(int32_t kind, int32_t frameNumber);
    void execute(int kind, int first, int second) override;

    size_t pendingFrames() const;
    std::vector<std::string> failures() const;

private:
    bool writeRaw(const std::string& path, const std::vector<uint8_t>& pixels);
    void fail(const std::string& path);

    int32_t width_;
    int32_t height_;
    std::string folder_;
    mutable std::mutex mutex_;
    std::map<int32_t, std::vector<uint8_t>> frames_;
    std::vector<std::string> failures_;
};

}  // namespace f
