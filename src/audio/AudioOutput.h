#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

// What an output pulls its frames from (the engine's mixer).
class AudioRenderSource {
public:
    virtual ~AudioRenderSource() = default;
    // frames of interleaved stereo float into out; runs on the device's thread.
    virtual void renderAudio(float* out, uint32_t frames) = 0;
};

// The sound device behind the engine. The SDL one lives in sdl/; tests mix
// offline through the null one.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // 0 when the device plays sampleRate stereo float frames pulled from source.
    virtual int open(int32_t sampleRate, uint32_t bufferFrames, AudioRenderSource* source) = 0;
    virtual void close() = 0;
    virtual void setPaused(bool paused) = 0;
    // Per frame: notices a device that went away and opens another.
    virtual void poll() {}
    // The driver that plays ("none" without a device).
    virtual std::string driverName() const = 0;
};

// No device: nothing plays; the mixer is rendered by whoever wants frames.
class NullAudioOutput : public AudioOutput {
public:
    int open(int32_t, uint32_t, AudioRenderSource*) override { return 0; }
    void close() override {}
    void setPaused(bool) override {}
    std::string driverName() const override { return "none"; }
};

// Records what the engine asks of its device, and can pull frames as a
// device would.
class RecordingAudioOutput : public AudioOutput {
public:
    struct Log {
        std::vector<std::string> calls;
        int32_t sampleRate = 0;
        bool paused = false;
        bool open = false;
        int polls = 0;
    };

    // log outlives the output (the engine owns the output).
    explicit RecordingAudioOutput(Log* log, int openResult = 0)
        : m_log(log)
        , m_openResult(openResult)
    {
    }
    int open(int32_t sampleRate, uint32_t bufferFrames, AudioRenderSource* source) override;
    void close() override;
    void setPaused(bool paused) override;
    void poll() override;
    std::string driverName() const override { return "recording"; }
    // Pulls frames as the device thread would (stereo, 2 x frames floats).
    void pull(float* out, uint32_t frames);

private:
    Log* m_log;
    int m_openResult;
    AudioRenderSource* m_source = nullptr;
};

} // namespace kv
