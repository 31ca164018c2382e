#pragma once

#include "audio/AudioOutput.h"

#include <cstdint>
#include <string>

namespace kv {

// The engine's device on SDL2 audio: 48 kHz float stereo, mixed on SDL's
// audio thread. When the default device cannot open (no sound card) the
// audio subsystem is brought up again on SDL's "dummy" driver, so that the
// game runs the same with or without sound. A device that goes away is
// replaced by the default one, or by "dummy" until a device is back.
class SdlAudioOutput : public AudioOutput {
public:
    // driver: a SDL audio driver to use ("dummy", "disk"), or empty for
    // SDL's choice (SDL_AUDIODRIVER still applies).
    explicit SdlAudioOutput(std::string driver = std::string());
    ~SdlAudioOutput() override;

    int open(int32_t sampleRate, uint32_t bufferFrames, AudioRenderSource* source) override;
    void close() override;
    void setPaused(bool paused) override;
    void poll() override;
    std::string driverName() const override;

    // The device id, 0 when none is open.
    uint32_t deviceId() const { return m_device; }
    // Whether the last open fell back on the dummy driver.
    bool fellBack() const { return m_fellBack; }

    // Polls between two looks for a device after one went away (5 s at 60
    // frames a second).
    static constexpr int RETRY_POLLS = 300;

private:
    bool openDevice();
    // On "dummy" after a loss: the driver that played before, when it has a
    // device again.
    void retryLostDriver();

    std::string m_driver;
    uint32_t m_device = 0;
    bool m_subsystem = false;
    bool m_directInit = false; // the dummy driver started without the subsystem
    bool m_paused = false;
    bool m_fellBack = false;
    bool m_waitingForDevice = false;
    int m_retryPolls = 0;
    int32_t m_sampleRate = 0;
    uint32_t m_bufferFrames = 0;
    AudioRenderSource* m_source = nullptr;
};

} // namespace kv
