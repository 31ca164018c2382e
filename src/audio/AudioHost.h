#pragma once

#include "audio/AudioOutput.h"

#include <cstdint>
#include <memory>

namespace kv {

// What the sound layer needs of the platform shell: the performance tier
// (0-2: 16, 48 or 64 channels), the clamped time of the current frame, and
// the device to play on. The shell implements it; the null one stands in
// until it does.
class AudioHost {
public:
    virtual ~AudioHost() = default;
    virtual int32_t performanceTier() const = 0;
    virtual float frameDeltaTime() const = 0;
    virtual std::unique_ptr<AudioOutput> createOutput() = 0;
};

// Tier 0, 1/60 s frames, no device.
class NullAudioHost : public AudioHost {
public:
    int32_t performanceTier() const override { return 0; }
    float frameDeltaTime() const override { return 1.0f / 60.0f; }
    std::unique_ptr<AudioOutput> createOutput() override { return std::make_unique<NullAudioOutput>(); }
};

// Values set by a test; the device a RecordingAudioOutput writing to log,
// or one that fails to open with openResult.
class RecordingAudioHost : public AudioHost {
public:
    int32_t tier = 0;
    float deltaTime = 1.0f / 60.0f;
    int openResult = 0;
    int outputsCreated = 0;
    RecordingAudioOutput::Log log;

    int32_t performanceTier() const override { return tier; }
    float frameDeltaTime() const override { return deltaTime; }
    std::unique_ptr<AudioOutput> createOutput() override
    {
        ++outputsCreated;
        return std::make_unique<RecordingAudioOutput>(&log, openResult);
    }
};

// The three sound switches of the local settings (SFX, music, ambience):
// above 0 lets that kind of sound play. The settings implement it; the
// default has all three at 1.
class AudioSettings {
public:
    virtual ~AudioSettings() = default;
    virtual float sfxSwitch() const = 0;
    virtual float musicSwitch() const = 0;
    virtual float ambienceSwitch() const = 0;
};

class DefaultAudioSettings : public AudioSettings {
public:
    float sfx = 1.0f;
    float music = 1.0f;
    float ambience = 1.0f;

    float sfxSwitch() const override { return sfx; }
    float musicSwitch() const override { return music; }
    float ambienceSwitch() const override { return ambience; }
};

} // namespace kv
