#pragma once

#include "audio/AudioBankData.h"
#include "audio/AudioTypes.h"

#include <array>
#include <cstdint>
#include <mutex>

namespace kv {

// The software mixer: a fixed pool of voices, each one event instance of up
// to eight layers, resampled by linear interpolation into interleaved stereo
// float. Every call takes one short lock; rendering allocates nothing, so it
// can run on the device's thread. Instances are addressed by ids that carry
// a generation, so a stale id finds nothing.
class AudioMixer {
public:
    static constexpr int32_t SAMPLE_RATE = 48000;
    static constexpr int32_t OUTPUT_CHANNELS = 2;
    // The pool: the highest channel limit plus room for music, ambience and
    // loops, which are kept beyond the limit.
    static constexpr uint32_t MAX_VOICES = 96;
    // A stop that allows it fades out over this many frames (20 ms).
    static constexpr uint32_t FADE_FRAMES = 960;

    AudioMixer();

    // Playing voices beyond this make the quietest one-shot give way.
    void setChannelLimit(uint32_t channels);
    uint32_t channelLimit() const { return m_channelLimit; }
    // Suspended: renders silence and holds every voice where it is.
    void setSuspended(bool suspended);
    bool suspended() const;

    // A voice for event of bank (its samples decoded), not yet started;
    // tag names the bank so that unloading it can silence its voices.
    // 0 when the pool is full.
    uint32_t create(const AudioBankData& bank, uint32_t event, AudioCategory category, uint32_t tag);
    // Each returns false for a stale or unknown id.
    bool start(uint32_t id);
    bool stop(uint32_t id, bool allowFade);
    // The voice is freed once it has ended (at once when it has).
    bool release(uint32_t id);
    bool setVolume(uint32_t id, float volume);
    bool setPitch(uint32_t id, float pitch);
    bool setParameter(uint32_t id, int32_t parameter, float value);
    bool getParameter(uint32_t id, int32_t parameter, float& value) const;
    bool setPosition(uint32_t id, const float position[3]);
    bool getPosition(uint32_t id, float position[3]) const;
    bool getState(uint32_t id, AudioPlaybackState& state) const;
    // Notified, on the thread that calls collectEnded, when the voice ends.
    bool setStopNotify(uint32_t id, bool notify);

    void stopAll(bool allowFade);
    // Ends every voice of tag at once (its samples are about to go).
    void stopTag(uint32_t tag);

    // Mixes frames of stereo into out (2 x frames floats, overwritten).
    void render(float* out, uint32_t frames);

    // Frees the ended voices that were released and hands every ended voice
    // that asked for it to notify (once), on the caller's thread.
    template <typename F>
    void collectEnded(F&& notify);

    // Voices started and not yet ended (fading ones count).
    uint32_t activeVoices() const;

private:
    enum class VoiceState : uint8_t { Free, Ready, Playing, Stopping, Ended };

    struct Layer {
        const float* frames = nullptr;
        uint32_t length = 0;
        double position = 0.0;
        float rateStep = 1.0f; // sample rate / output rate x the layer's pitch
        const AudioBankLayer* layer = nullptr;
        bool done = false;
    };

    struct Voice {
        uint32_t generation = 1;
        VoiceState state = VoiceState::Free;
        AudioCategory category = AudioCategory::Sfx;
        bool loop = false;
        bool released = false;
        bool notify = false;
        uint32_t tag = 0;
        uint32_t layerCount = 0;
        Layer layers[bankformat::MAX_EVENT_LAYERS];
        float volume = 1.0f;
        float pitch = 1.0f;
        float parameters[bankformat::MAX_EVENT_PARAMETERS] = {};
        float position[3] = {};
        float fade = 1.0f;
        uint64_t startOrder = 0;
    };

    Voice* find(uint32_t id);
    const Voice* find(uint32_t id) const;
    uint32_t idOf(uint32_t index) const;
    // The static loudness used to pick which one-shot gives way.
    static float loudness(const Voice& voice);
    void enforceLimit();
    void endVoice(Voice& voice);
    void renderVoice(Voice& voice, float* out, uint32_t frames);

    mutable std::mutex m_lock;
    std::array<Voice, MAX_VOICES> m_voices;
    uint32_t m_channelLimit;
    bool m_suspended;
    uint64_t m_startCounter;
};

template <typename F>
void AudioMixer::collectEnded(F&& notify)
{
    uint32_t ids[MAX_VOICES];
    uint32_t count = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (uint32_t i = 0; i < MAX_VOICES; ++i) {
            Voice& voice = m_voices[i];
            if (voice.state != VoiceState::Ended) {
                continue;
            }
            if (voice.notify) {
                voice.notify = false;
                ids[count++] = idOf(i);
            }
            if (voice.released) {
                voice.state = VoiceState::Free;
                voice.generation = (voice.generation + 1) & 0xFFFFFFu;
                if (voice.generation == 0) {
                    voice.generation = 1;
                }
            }
        }
    }
    // Outside the lock: a listener may well start or stop sounds.
    for (uint32_t i = 0; i < count; ++i) {
        notify(ids[i]);
    }
}

} // namespace kv
