#pragma once

#include "audio/AudioOutput.h"

#include <cstdint>
#include <string>

namespace kv {

// The engine's device on SDL2 audio: 48 kHz float stereo, mixed on SDL's
// audio thread. When the default device cannot open (no sound card) the
// audio subsystem is brought up again on SDL's "dummy" driver, so that the
// game runs the same with or without sound. A device that goes away is
// replaced by the default one when one is back, else by "dummy".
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

private:
    bool openDevice();

    std::string m_driver;
    uint32_t m_device = 0;
    bool m_subsystem = false;
    bool m_directInit = false; // the dummy driver started without the subsystem
    bool m_paused = false;
    bool m_fellBack = false;
    int32_t m_sampleRate = 0;
    uint32_t m_bufferFrames = 0;
    AudioRenderSource* m_source = nullptr;
};

} // namespace kv
