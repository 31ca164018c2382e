#pragma once

#include "audio/AudioBankData.h"
#include "audio/AudioMixer.h"
#include "audio/AudioOutput.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kv {

// Told, on the main thread during AudioEngine::update, that an instance it
// was attached to has stopped.
class AudioStopListener {
public:
    virtual ~AudioStopListener() = default;
    virtual void onSoundStopped(uint32_t instance) = 0;
};

// How the engine reads a bank: the four file operations with the caller's
// user data; each answers an AudioResult.
struct AudioFileCallbacks {
    int (*open)(const char* name, uint32_t* size, void** handle, void* userData);
    int (*close)(void* handle, void* userData);
    int (*read)(void* handle, void* buffer, uint32_t length, uint32_t* bytesRead, void* userData);
    int (*seek)(void* handle, uint32_t position, void* userData);
};

// Our audio engine: banks read through file callbacks, events looked up by
// path, instances with volume, pitch, position and named parameters, the
// master bus, and a device that pulls the mixer. Only what the game's sound
// layer asks of it. Banks, events and instances are ids (0: none) that go
// stale when what they name goes. Every call answers an AudioResult.
class AudioEngine : public AudioRenderSource {
public:
    static constexpr uint32_t MAX_BANKS = 16;
    static constexpr uint32_t MASTER_BUS = 1;
    // The largest bank file read whole (the pack's ceiling on a resource).
    static constexpr uint32_t MAX_BANK_BYTES = 64u * 1024 * 1024;

    AudioEngine();
    ~AudioEngine() override;
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Before initialize: 0 (the default) or 48000 only; buffer frames of the
    // device and a count kept for the record.
    int setSoftwareFormat(int32_t sampleRate);
    int setBufferSize(uint32_t frames, int32_t count);
    // Mixes at most channels one-shots at once and opens output (owned).
    int initialize(uint32_t channels, std::unique_ptr<AudioOutput> output);
    bool initialized() const { return m_initialized; }
    // Per frame: stop notices, freed instances, device changes.
    int update();
    // Closes the device and drops every bank and instance.
    int release();
    int suspendMixer();
    int resumeMixer();

    int loadBank(const AudioFileCallbacks& callbacks, void* userData, uint32_t& bank);
    int loadSampleData(uint32_t bank);
    int unloadSampleData(uint32_t bank);
    int unloadBank(uint32_t bank);
    int getEventCount(uint32_t bank, int32_t& count) const;
    // The whole path, never cut.
    int getEventPath(uint32_t bank, int32_t index, std::string& path) const;
    // The bank's last error detail ("" when none).
    const std::string& lastBankError() const { return m_lastBankError; }

    int getEvent(const char* path, uint32_t& event) const;
    int createInstance(uint32_t event, AudioCategory category, uint32_t& instance);
    int setVolume(uint32_t instance, float volume);
    int setPitch(uint32_t instance, float pitch);
    // Position only: sounds are not panned; velocity and orientation are
    // not kept.
    int set3DAttributes(uint32_t instance, const float position[3]);
    int get3DAttributes(uint32_t instance, float position[3]) const;
    int setParameter(uint32_t instance, const char* name, float value);
    int getParameter(uint32_t instance, const char* name, float& value);
    int start(uint32_t instance);
    int stop(uint32_t instance, bool allowFade);
    int releaseInstance(uint32_t instance);
    int getPlaybackState(uint32_t instance, AudioPlaybackState& state) const;
    // The listener (null: none) hears of the instance's stop once.
    int setStopListener(uint32_t instance, AudioStopListener* listener);

    int getBus(const char* path, uint32_t& bus) const;
    int stopAllEvents(uint32_t bus, bool allowFade);

    // A named parameter of an instance of the running engine.
    static int setEventParameter(uint32_t instance, const char* name, float value);
    static AudioEngine* current() { return s_current; }

    // The device's pull; also how tests mix offline.
    void renderAudio(float* out, uint32_t frames) override;
    AudioMixer& mixer() { return m_mixer; }
    AudioOutput* output() { return m_output.get(); }

private:
    struct BankSlot {
        std::unique_ptr<AudioBankData> bank;
        uint32_t generation = 1;
    };
    struct InstanceSlot {
        uint32_t instance = 0;
        const AudioBankEvent* event = nullptr;
        uint32_t bank = 0;
        AudioStopListener* listener = nullptr;
    };

    BankSlot* findBank(uint32_t bank);
    const BankSlot* findBank(uint32_t bank) const;
    InstanceSlot* findInstance(uint32_t instance);
    void forgetBankInstances(uint32_t bank);

    AudioMixer m_mixer;
    std::unique_ptr<AudioOutput> m_output;
    BankSlot m_banks[MAX_BANKS];
    InstanceSlot m_instances[AudioMixer::MAX_VOICES];
    int32_t m_sampleRate;
    uint32_t m_bufferFrames;
    int32_t m_bufferCount;
    bool m_initialized;
    std::string m_lastBankError;

    static AudioEngine* s_current;
};

} // namespace kv
