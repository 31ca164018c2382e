#pragma once

// Builds sound banks (see src/audio/AudioBankFormat.h) for kv_audiotool,
// the tests and the benchmarks, and synthesises the short clips they hold.

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

struct AudioLayerSpec {
    uint32_t sample = 0;
    float gain = 1.0f;
    float pitch = 1.0f;
    // The parameter both curves follow ("" for none) and their {x, y}
    // points, at most four each.
    std::string parameter;
    std::vector<std::pair<float, float>> gainCurve;
    std::vector<std::pair<float, float>> pitchCurve;
};

struct AudioEventSpec {
    std::string path;
    bool loop = false;
    std::vector<AudioLayerSpec> layers;
};

class AudioBankWriter {
public:
    // encoding: 0 WAV file bytes, 1 Ogg Vorbis file bytes. Returns its index.
    uint32_t addSample(uint32_t encoding, std::vector<uint8_t> bytes);
    void addEvent(AudioEventSpec event);
    // Extra text stored with the strings (the strings bank's path list).
    void addText(const std::string& text) { m_extraText += text; }
    std::vector<uint8_t> build() const;

    size_t eventCount() const { return m_events.size(); }

private:
    struct Sample {
        uint32_t encoding;
        std::vector<uint8_t> bytes;
    };
    std::vector<Sample> m_samples;
    std::vector<AudioEventSpec> m_events;
    std::string m_extraText;
};

// A 16-bit mono PCM WAV file of frames (clamped to [-1, 1]).
std::vector<uint8_t> encodeWavMono16(const std::vector<float>& frames, int32_t rate);
// An Ogg Vorbis file of frames (mono, quality -0.1 to 1); the stream serial
// is fixed so the bytes are the same on every run. Empty on failure.
std::vector<uint8_t> encodeOggMono(const std::vector<float>& frames, int32_t rate, float quality);

// One synthesised clip: a waveform sweeping from freq to freqEnd (or
// stepping through notes), with noise, a low-pass, tremolo, and an
// attack-release envelope.
struct SynthSpec {
    std::string wave = "sine"; // sine, square, saw, triangle, noise
    float freq = 440.0f;
    float freqEnd = 0.0f; // 0: no sweep
    std::vector<float> notes; // played in turn over the length, each a chord of one
    std::vector<float> chord; // ratios to the current frequency sounding with it
    float length = 0.2f;
    float attack = 0.005f;
    float release = 0.05f; // 0 for loops: no fade at the ends
    float noise = 0.0f;    // share of white noise mixed in
    float lowpass = 0.0f;  // cut-off in Hz, 0 for none
    float tremoloRate = 0.0f;
    float tremoloDepth = 0.0f;
    float gain = 0.5f;
    uint32_t seed = 1;
};

std::vector<float> synthesize(const SynthSpec& recipe, int32_t rate);

} // namespace kv
