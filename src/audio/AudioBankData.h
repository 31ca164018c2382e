#pragma once

#include "audio/AudioBankFormat.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

// A piecewise-linear factor over one parameter; no points: factor 1.
struct AudioCurve {
    uint32_t count = 0;
    float x[bankformat::CURVE_POINTS] = {};
    float y[bankformat::CURVE_POINTS] = {};

    float evaluate(float value) const;
};

struct AudioBankLayer {
    uint32_t sample = 0;
    float gain = 1.0f;
    float pitch = 1.0f;
    // Index into the event's parameter names, -1 for none.
    int32_t parameter = -1;
    AudioCurve gainCurve;
    AudioCurve pitchCurve;
};

struct AudioBankEvent {
    std::string path;
    bool loop = false;
    uint32_t firstLayer = 0;
    uint32_t layerCount = 0;
    uint32_t parameterCount = 0;
    std::string parameters[bankformat::MAX_EVENT_PARAMETERS];

    // Index of the named parameter, -1 when the event has none of that name.
    int32_t findParameter(const char* name) const;
};

// Decoded mono samples at their own rate.
struct AudioSampleData {
    std::vector<float> frames;
    int32_t rate = 0;
};

// One bank's tables, read from its bytes by one bounded reader, and its
// samples once decoded. Every count and offset is checked against the bytes
// before use; a refused bank keeps nothing.
class AudioBankData {
public:
    // Decoded samples of one bank may not pass this (the pack's own ceiling
    // on one resource).
    static constexpr uint64_t DEFAULT_SAMPLE_CEILING = 64ull * 1024 * 1024;

    // Reads the tables; AudioOk or the reason (AudioResult), with a
    // readable detail in error(). The bytes are kept for sample decoding.
    int parse(std::vector<uint8_t> bytes);
    // Decodes every sample (WAV through SDL, OGG through libvorbisfile) as
    // mono float; the decoded bytes may not pass ceiling. On failure no
    // sample stays decoded.
    int loadSamples(uint64_t ceiling = DEFAULT_SAMPLE_CEILING);
    void unloadSamples();
    bool samplesLoaded() const { return m_samplesLoaded; }

    const std::vector<AudioBankEvent>& events() const { return m_events; }
    const std::vector<AudioBankLayer>& layers() const { return m_layers; }
    const std::vector<AudioSampleData>& samples() const { return m_samples; }
    uint64_t decodedBytes() const;
    const std::string& error() const { return m_error; }

private:
    struct SampleRef {
        uint32_t encoding;
        uint32_t offset;
        uint32_t length;
    };

    int fail(int code, const std::string& detail);

    std::vector<uint8_t> m_bytes;
    std::vector<AudioBankEvent> m_events;
    std::vector<AudioBankLayer> m_layers;
    std::vector<SampleRef> m_sampleRefs;
    std::vector<AudioSampleData> m_samples;
    bool m_samplesLoaded = false;
    std::string m_error;
};

// Decoders of one sample file into mono float frames, adding at most
// `budget` bytes of samples; AudioOk, AudioErrDecode or AudioErrTooLarge.
int decodeWavSample(const uint8_t* bytes, uint32_t length, uint64_t budget, AudioSampleData& out);
int decodeOggSample(const uint8_t* bytes, uint32_t length, uint64_t budget, AudioSampleData& out);

} // namespace kv
