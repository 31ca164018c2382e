#pragma once

#include "audio/AudioHost.h"
#include "audio/sdl/SdlAudioOutput.h"

#include <string>

namespace kv {

// The host of a desktop run until the shell provides its own: plays on SDL
// (driver as SdlAudioOutput takes it), tier and frame time as set.
class SdlAudioHost : public AudioHost {
public:
    explicit SdlAudioHost(std::string driver = std::string())
        : m_driver(std::move(driver))
    {
    }
    void setPerformanceTier(int32_t tier) { m_tier = tier; }
    // Where the shell keeps the current frame time (null: 1/60 s).
    void setFrameTimeSource(const float* seconds) { m_frameTime = seconds; }

    int32_t performanceTier() const override { return m_tier; }
    float frameDeltaTime() const override { return m_frameTime != nullptr ? *m_frameTime : 1.0f / 60.0f; }
    std::unique_ptr<AudioOutput> createOutput() override { return std::make_unique<SdlAudioOutput>(m_driver); }

private:
    std::string m_driver;
    int32_t m_tier = 0;
    const float* m_frameTime = nullptr;
};

} // namespace kv
