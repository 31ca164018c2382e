/*
 * Mixes a fixed array of voices into a stereo float buffer. create fills a Free voice with
 * pointers into a bank's samples, start makes it Playing, and a stop, the end of its samples or
 * the channel limit takes it to Ended, by way of Stopping when it fades. An Ended voice becomes
 * Free once it is released and owes no stop notice. Control calls and render share the voices
 * under m_lock; helpers such as find and endVoice expect it to be held already.
 */
#include "audio/AudioMixer.h"

#include <algorithm>
#include <cstring>

namespace kv {

AudioMixer::AudioMixer()
    : m_channelLimit(16)
    , m_suspended(false)
    , m_startCounter(0)
{
}

void AudioMixer::setChannelLimit(uint32_t channels)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Lowering the limit ends no voice by itself, as enforceLimit runs only from start.
    m_channelLimit = std::clamp<uint32_t>(channels, 1, MAX_VOICES);
}

void AudioMixer::setSuspended(bool suspended)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_suspended = suspended;
}

bool AudioMixer::suspended() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_suspended;
}

// The generation sits above an eight-bit index stored plus one, so no id is 0: index 4 in
// generation 3 is 0x305.
uint32_t AudioMixer::idOf(uint32_t index) const
{
    return (m_voices[index].generation << 8) | (index + 1);
}

// An Ended voice is still found, so its state can be read until it is freed. Freeing moves the
// generation on, and the old id fails from then on.
AudioMixer::Voice* AudioMixer::find(uint32_t id)
{
    const uint32_t index = (id & 0xFFu) - 1;
    if (id == 0 || index >= MAX_VOICES) {
        return nullptr;
    }
    Voice& voice = m_voices[index];
    if (voice.state == VoiceState::Free || (id >> 8) != voice.generation) {
        return nullptr;
    }
    return &voice;
}

const AudioMixer::Voice* AudioMixer::find(uint32_t id) const
{
    return const_cast<AudioMixer*>(this)->find(id);
}

// The voice keeps raw pointers to the bank's frames and layers, so the samples must stay loaded
// until the voice has ended; stopTag with the same tag forces that. Answers 0 when no voice is
// Free.
uint32_t AudioMixer::create(const AudioBankData& bank, uint32_t event, AudioCategory category, uint32_t tag)
{
    if (event >= bank.events().size() || !bank.samplesLoaded()) {
        return 0;
    }
    const AudioBankEvent& e = bank.events()[event];
    std::lock_guard<std::mutex> guard(m_lock);
    for (uint32_t i = 0; i < MAX_VOICES; ++i) {
        Voice& voice = m_voices[i];
        if (voice.state != VoiceState::Free) {
            continue;
        }
        // The generation survives the reset; starting it over would let old ids match again.
        const uint32_t generation = voice.generation;
        voice = Voice();
        voice.generation = generation;
        voice.state = VoiceState::Ready;
        voice.category = category;
        voice.loop = e.loop;
        voice.tag = tag;
        voice.layerCount = e.layerCount;
        for (uint32_t k = 0; k < e.layerCount; ++k) {
            const AudioBankLayer& layer = bank.layers()[e.firstLayer + k];
            const AudioSampleData& sample = bank.samples()[layer.sample];
            Layer& out = voice.layers[k];
            out.frames = sample.frames.data();
            out.length = static_cast<uint32_t>(sample.frames.size());
            // Source frames per output frame: a 24000 Hz sample at pitch 1 gives 0.5 against a
            // mixer rate of 48000.
            out.rateStep = static_cast<float>(sample.rate) / static_cast<float>(SAMPLE_RATE) * layer.pitch;
            out.layer = &layer;
            // An empty sample counts as finished, because renderVoice reads a frame before it
            // tests the length.
            out.done = out.length == 0;
        }
        return idOf(i);
    }
    return 0;
}

// Takes the loudest unfinished layer, not the sum: gains 0.5 and 0.8 at volume 0.5 and full fade
// level give 0.4. It weighs the gains only, not the sample values.
float AudioMixer::loudness(const Voice& voice)
{
    float loudest = 0.0f;
    for (uint32_t k = 0; k < voice.layerCount; ++k) {
        const Layer& layer = voice.layers[k];
        if (layer.done) {
            continue;
        }
        float gain = layer.layer->gain;
        if (layer.layer->parameter >= 0) {
            gain *= layer.layer->gainCurve.evaluate(voice.parameters[layer.layer->parameter]);
        }
        loudest = std::max(loudest, gain);
    }
    return loudest * voice.volume * voice.fade;
}

// Drops the pointers into the bank at once, then frees the voice if it is released and owes no
// notice. Calling it again on an Ended voice is allowed, and is how release frees one.
void AudioMixer::endVoice(Voice& voice)
{
    voice.state = VoiceState::Ended;
    for (uint32_t k = 0; k < voice.layerCount; ++k) {
        voice.layers[k].frames = nullptr;
        voice.layers[k].layer = nullptr;
        voice.layers[k].done = true;
    }
    voice.layerCount = 0;
    if (voice.released && !voice.notify) {
        voice.state = VoiceState::Free;
        // Kept to 24 bits because idOf shifts it by 8; 0 is skipped when it wraps.
        voice.generation = (voice.generation + 1) & 0xFFFFFFu;
        if (voice.generation == 0) {
            voice.generation = 1;
        }
    }
}

// Ends the quietest one-shot Sfx, one per pass, until the active count fits. Loops and other
// categories count towards the limit but are never chosen, so the count can stay above it when no
// one-shot is left. With a limit of 16 and 17 active, the first pass ends one voice and the second
// returns.
void AudioMixer::enforceLimit()
{
    for (;;) {
        uint32_t active = 0;
        Voice* quietest = nullptr;
        float quietestLevel = 0.0f;
        for (Voice& voice : m_voices) {
            if (voice.state != VoiceState::Playing && voice.state != VoiceState::Stopping) {
                continue;
            }
            ++active;
            if (voice.category != AudioCategory::Sfx || voice.loop) {
                continue;
            }
            const float level = loudness(voice);
            // Among equals the older one gives way.
            if (quietest == nullptr || level < quietestLevel ||
                (level == quietestLevel && voice.startOrder < quietest->startOrder)) {
                quietest = &voice;
                quietestLevel = level;
            }
        }
        if (active <= m_channelLimit || quietest == nullptr) {
            return;
        }
        endVoice(*quietest);
    }
}

bool AudioMixer::start(uint32_t id)
{
    std::lock_guard<std::mutex> guard(m_lock);
    Voice* voice = find(id);
    if (voice == nullptr) {
        return false;
    }
    if (voice->state == VoiceState::Ready) {
        voice->state = VoiceState::Playing;
        // Numbered before enforceLimit, which breaks ties by startOrder. The new voice is a
        // candidate too, so start can answer true for one that has already been ended.
        voice->startOrder = ++m_startCounter;
        enforceLimit();
    }
    return true;
}

bool AudioMixer::stop(uint32_t id, bool allowFade)
{
    std::lock_guard<std::mutex> guard(m_lock);
    Voice* voice = find(id);
    if (voice == nullptr) {
        return false;
    }
    // Only a Playing voice fades; a Ready one ends at once. A second stop with a fade leaves the
    // running fade alone, one without cuts it.
    if (voice->state == VoiceState::Playing && allowFade) {
        voice->state = VoiceState::Stopping;
    } else if (voice->state != VoiceState::Ended && voice->state != VoiceState::Stopping) {
        endVoice(*voice);
    } else if (voice->state == VoiceState::Stopping && !allowFade) {
        endVoice(*voice);
    }
    return true;
}

bool AudioMixer::release(uint32_t id)
{
    std::lock_guard<std::mutex> guard(m_lock);
    Voice* voice = find(id);
    if (voice == nullptr) {
        return false;
    }
    // A Playing or Stopping voice sounds on and endVoice frees it when it finishes, so a caller
    // can start an instance, release it and forget it.
    voice->released = true;
    if (voice->state == VoiceState::Ready) {
        // Never started: nothing will ever end it.
        endVoice(*voice);
    } else if (voice->state == VoiceState::Ended && !voice->notify) {
        endVoice(*voice);
    }
    return true;
}

bool AudioMixer::setVolume(uint32_t id, float volume)
{
    std::lock_guard<std::mutex> guard(m_lock);
    Voice* voice = find(id);
    if (voice == nullptr) {
        return false;
    }
    // NaN and negatives are silence; the ceiling keeps a bad value audible, not deafening.
    voice->volume = volume > 0.0f ? std::min(volume, 16.0f) : 0.0f;
    return true;
}

bool AudioMixer::setPitch(uint32_t id, float pitch)
{
    std::lock_guard<std::mutex> guard(m_lock);
    Voice* voice = find(id);
    if (voice == nullptr) {
        return false;
    }
    // NaN fails the comparison and becomes 0, and 20 becomes 16. At 0 the read position stands
    // still, so the voice does not run out by itself.
    voice->pitch = pitch > 0.0f ? std::min(pitch, 16.0f) : 0.0f;
    return true;
}

bool AudioMixer::setParameter(uint32_t id, int32_t parameter, float value)
{
    std::lock_guard<std::mutex> guard(m_lock);
    Voice* voice = find(id);
    if (voice == nullptr || parameter < 0 || parameter >= static_cast<int32_t>(bankformat::MAX_EVENT_PARAMETERS)) {
        return false;
    }
    voice->parameters[parameter] = value;
    return true;
}

bool AudioMixer::getParameter(uint32_t id, int32_t parameter, float& value) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const Voice* voice = find(id);
    if (voice == nullptr || parameter < 0 || parameter >= static_cast<int32_t>(bankformat::MAX_EVENT_PARAMETERS)) {
        return false;
    }
    value = voice->parameters[parameter];
    return true;
}

bool AudioMixer::setPosition(uint32_t id, const float position[3])
{
    std::lock_guard<std::mutex> guard(m_lock);
    Voice* voice = find(id);
    if (voice == nullptr) {
        return false;
    }
    // The position does not affect the sound; renderVoice never reads it.
    std::memcpy(voice->position, position, sizeof(voice->position));
    return true;
}

bool AudioMixer::getPosition(uint32_t id, float position[3]) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const Voice* voice = find(id);
    if (voice == nullptr) {
        return false;
    }
    std::memcpy(position, voice->position, sizeof(voice->position));
    return true;
}

bool AudioMixer::getState(uint32_t id, AudioPlaybackState& state) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const Voice* voice = find(id);
    if (voice == nullptr) {
        return false;
    }
    switch (voice->state) {
    case VoiceState::Ready:
        state = AudioStarting;
        break;
    case VoiceState::Playing:
        state = AudioPlaying;
        break;
    case VoiceState::Stopping:
        state = AudioStopping;
        break;
    default:
        state = AudioStopped;
        break;
    }
    return true;
}

bool AudioMixer::setStopNotify(uint32_t id, bool notify)
{
    std::lock_guard<std::mutex> guard(m_lock);
    Voice* voice = find(id);
    if (voice == nullptr) {
        return false;
    }
    // A voice that has already ended gets no notice, even when one is asked for.
    voice->notify = notify && voice->state != VoiceState::Ended;
    return true;
}

void AudioMixer::stopAll(bool allowFade)
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (Voice& voice : m_voices) {
        // A Ready voice is ended even when a fade is allowed: it has no sound to fade and could
        // otherwise still be started later.
        if (voice.state == VoiceState::Playing && allowFade) {
            voice.state = VoiceState::Stopping;
        } else if (voice.state == VoiceState::Playing || voice.state == VoiceState::Stopping ||
                   voice.state == VoiceState::Ready) {
            endVoice(voice);
        }
    }
}

// Cuts without a fade, because a fading voice would go on reading the bank's samples. The lock
// makes it wait for a running render, and afterwards no voice with this tag points into the bank.
void AudioMixer::stopTag(uint32_t tag)
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (Voice& voice : m_voices) {
        if (voice.state != VoiceState::Free && voice.state != VoiceState::Ended && voice.tag == tag) {
            endVoice(voice);
        }
    }
}

uint32_t AudioMixer::activeVoices() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    uint32_t count = 0;
    for (const Voice& voice : m_voices) {
        count += (voice.state == VoiceState::Playing || voice.state == VoiceState::Stopping) ? 1 : 0;
    }
    return count;
}

void AudioMixer::renderVoice(Voice& voice, float* out, uint32_t frames)
{
    const float fadeStep = 1.0f / static_cast<float>(FADE_FRAMES);
    bool anyLeft = false;
    for (uint32_t k = 0; k < voice.layerCount; ++k) {
        Layer& layer = voice.layers[k];
        if (layer.done) {
            continue;
        }
        float gain = voice.volume * layer.layer->gain;
        float step = layer.rateStep * voice.pitch;
        if (layer.layer->parameter >= 0) {
            const float value = voice.parameters[layer.layer->parameter];
            gain *= layer.layer->gainCurve.evaluate(value);
            step *= layer.layer->pitchCurve.evaluate(value);
        }
        const float* samples = layer.frames;
        const uint32_t length = layer.length;
        double position = layer.position;
        // Each layer counts down its own copy of the fade, so all layers fade over the same
        // frames; voice.fade itself moves once, after the loop.
        float fade = voice.fade;
        const bool fading = voice.state == VoiceState::Stopping;
        for (uint32_t i = 0; i < frames; ++i) {
            if (fading) {
                fade -= fadeStep;
                if (fade <= 0.0f) {
                    fade = 0.0f;
                    break;
                }
            }
            // Splits the position for linear interpolation: 10.25 between samples of 0.4 and 0.8
            // gives 0.5 before gain and fade.
            const uint32_t at = static_cast<uint32_t>(position);
            const float t = static_cast<float>(position - static_cast<double>(at));
            const float a = samples[at];
            const uint32_t next = at + 1;
            // After the last frame a loop blends into its first and a one-shot into silence, so
            // nothing past the end is read.
            const float b = next < length ? samples[next] : (voice.loop ? samples[0] : 0.0f);
            const float value = (a + (b - a) * t) * gain * fade;
            out[2 * i] += value;
            out[2 * i + 1] += value;
            position += static_cast<double>(step);
            if (position >= static_cast<double>(length)) {
                if (!voice.loop) {
                    layer.done = true;
                    break;
                }
                // Takes off whole lengths, not just one, since a large step can pass a short loop
                // several times: 250.5 with length 100 becomes 50.5.
                position -= static_cast<double>(length) * static_cast<double>(static_cast<uint64_t>(position / length));
            }
        }
        layer.position = position;
        if (!layer.done) {
            anyLeft = true;
        }
    }
    if (voice.state == VoiceState::Stopping) {
        voice.fade -= fadeStep * static_cast<float>(frames);
        if (voice.fade <= 0.0f) {
            voice.fade = 0.0f;
            anyLeft = false;
        }
    }
    if (!anyLeft) {
        endVoice(voice);
    }
}

void AudioMixer::render(float* out, uint32_t frames)
{
    // Cleared before the suspended test, so a suspended mixer gives silence while its voices keep
    // their position and fade. The voices then add to the buffer.
    std::memset(out, 0, sizeof(float) * OUTPUT_CHANNELS * frames);
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_suspended) {
        return;
    }
    for (Voice& voice : m_voices) {
        if (voice.state == VoiceState::Playing || voice.state == VoiceState::Stopping) {
            renderVoice(voice, out, frames);
        }
    }
}

} // namespace kv
