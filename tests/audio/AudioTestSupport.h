/*
 * Builds sound banks and packs in memory, starts the audio layer on packs from a directory, and
 * measures what it mixes. Tests make a sample with sine, wrap it in an event and a bank, and turn
 * resources into pack bytes with packOf. AudioSession then wires its host, settings and play
 * recorder into kv::Audio, which is static, so sessions must not overlap. The buffers mix returns
 * are interleaved stereo, the layout rms, peak and zeroCrossings expect.
 */
#pragma once

// Shared by the sound tests: banks built in memory, a private audio.bin and
// data.bin, a started sound layer that is shut down again, and level
// measurements of mixed frames.

#include "audio/Audio.h"
#include "audio/AudioDefs.h"
#include "audio/AudioEngine.h"
#include "audio/AudioHost.h"
#include "audio/AudioMusic.h"
#include "foundation/system/AppError.h"
#include "foundation/system/File.h"
#include "support/PackFixture.h"
#include "tools/lib/AudioBankWriter.h"
#include "tools/lib/ResourcePackWriter.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace audiotest {

constexpr int32_t kRate = 48000;

// A sine of freq Hz and amplitude amp at the output rate.
inline std::vector<float> sine(float freq, float seconds, float amp = 0.5f)
{
    // The length is cut to whole samples: 0.1 s gives 4800.
    std::vector<float> out(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < out.size(); ++i) {
        // The phase is worked out in double, since a float would lose precision as i grows in long
        // samples.
        out[i] = amp * static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * freq * static_cast<double>(i) / kRate));
    }
    return out;
}

// One event of one layer playing a WAV of frames.
inline kv::AudioEventSpec eventOf(kv::AudioBankWriter& bank, const std::string& path, const std::vector<float>& frames,
                                  bool loop = false)
{
    kv::AudioEventSpec event;
    event.path = path;
    event.loop = loop;
    kv::AudioLayerSpec layer;
    // The sample goes into this bank and the layer keeps only what addSample returned, so the
    // event must be added to the same bank.
    layer.sample = bank.addSample(0, kv::encodeWavMono16(frames, kRate));
    event.layers.push_back(layer);
    return event;
}

inline kv::AudioBankWriter sineBankWriter(const std::string& path, float freq, float seconds, bool loop)
{
    kv::AudioBankWriter bank;
    bank.addEvent(eventOf(bank, path, sine(freq, seconds), loop));
    return bank;
}

// The map iterates by name, so equal resources go into the writer in the same order however the
// test filled the map.
inline packtest::Bytes packOf(const std::map<std::string, packtest::Bytes>& resources)
{
    f::ResourcePackWriter writer;
    for (const auto& [name, bytes] : resources) {
        writer.add(name.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size()), f::ResourcePackWriter::KindAuto);
    }
    return writer.build();
}

inline packtest::Bytes textBytes(const std::string& text)
{
    // Copies the characters alone, without a terminating null.
    return packtest::Bytes(text.begin(), text.end());
}

// The sound table text of paths (index i holds paths[i]).
inline std::string eventsJson(const std::vector<std::string>& paths)
{
    // Paths are inserted unescaped and so must hold no quotes or backslashes. Two paths a and b
    // give {"Events": ["a", "b"]}.
    std::string text = "{\"Events\": [";
    for (size_t i = 0; i < paths.size(); ++i) {
        text += (i ? ", \"" : "\"") + paths[i] + "\"";
    }
    return text + "]}";
}

// Collects what reaches the error record.
class ErrorLog {
public:
    // The observer gets this object's address, so a copy would not be the one receiving texts;
    // copying is deleted. The destructor sets null and does not restore an earlier observer, so
    // two logs must not overlap.
    ErrorLog() { f::AppError::instance().setObserver(&ErrorLog::seen, this); }
    ~ErrorLog() { f::AppError::instance().setObserver(nullptr, nullptr); }
    ErrorLog(const ErrorLog&) = delete;
    ErrorLog& operator=(const ErrorLog&) = delete;

    bool contains(const std::string& part) const
    {
        for (const std::string& text : texts) {
            if (text.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    // Counts texts that contain part, so a text holding it twice still counts once.
    int count(const std::string& part) const
    {
        int n = 0;
        for (const std::string& text : texts) {
            n += text.find(part) != std::string::npos ? 1 : 0;
        }
        return n;
    }

    std::vector<std::string> texts;

private:
    static void seen(int, const char* text, void* context)
    {
        // A null text is stored as an empty string, because building a std::string from a null
        // pointer is undefined.
        static_cast<ErrorLog*>(context)->texts.push_back(text != nullptr ? text : "");
    }
};

struct PlayRecord {
    int32_t index;
    kv::AudioCategory category;
    float parameter;
    float volume;
    float pitch;
    uint32_t instance;
};

class RecordingPlays : public kv::AudioPlayObserver {
public:
    void onPlay(int32_t index, kv::AudioCategory category, float parameter, float volume, float pitch,
                uint32_t instance) override
    {
        plays.push_back({index, category, parameter, volume, pitch, instance});
    }
    std::vector<PlayRecord> plays;
};

// The sound layer started on the packs in dir (the build's packs when
// empty), with a recording host and settings; shut down and forgotten
// again at the end.
class AudioSession {
public:
    explicit AudioSession(const std::string& dir = std::string(), int32_t tier = 0)
    {
        // The directory is set before data.bin is opened by its bare name, and the host, settings
        // and observer are in place before init runs.
        f::File::setBundleDirectory(dir.empty() ? KV_BUILD_DATA_DIR : dir.c_str());
        f::ResourcePack::open("data.bin", f::ResourcePack::SlotData);
        host.tier = tier;
        kv::AudioMusic::forget();
        kv::Audio::setHost(&host);
        kv::Audio::setSettings(&settings);
        kv::Audio::setPlayObserver(&plays);
        kv::Audio::init();
    }
    ~AudioSession()
    {
        // Shutdown comes first, while the host, settings and observer it was started with are
        // still alive; the pointers are cleared before those members are destroyed. The clock and
        // all pack slots are reset too, because a test may have set a clock or opened further
        // packs.
        kv::Audio::shutdown();
        kv::Audio::setPlayObserver(nullptr);
        kv::Audio::setSettings(nullptr);
        kv::Audio::setHost(nullptr);
        kv::AudioDefs::setMillisecondClock(nullptr);
        kv::AudioMusic::forget();
        for (int slot = 0; slot < f::ResourcePack::SLOT_COUNT; ++slot) {
            f::ResourcePack::close(slot);
        }
        f::File::setBundleDirectory(nullptr);
    }
    AudioSession(const AudioSession&) = delete;
    AudioSession& operator=(const AudioSession&) = delete;

    // One frame of the game loop.
    void frame(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            kv::Audio::update();
        }
    }

    // Mixes frames offline (stereo).
    std::vector<float> mix(uint32_t frames)
    {
        // Two floats per frame: 100 frames need 200.
        std::vector<float> out(frames * 2);
        kv::Audio::engine()->renderAudio(out.data(), frames);
        return out;
    }

    kv::RecordingAudioHost host;
    kv::DefaultAudioSettings settings;
    RecordingPlays plays;
};

inline float rms(const std::vector<float>& stereo)
{
    double sum = 0.0;
    for (size_t i = 0; i < stereo.size(); i += 2) {
        sum += double(stereo[i]) * stereo[i];
    }
    return stereo.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / (stereo.size() / 2)));
}

// Looks at both channels, with from and to counted in frames and to excluded. The default to wraps
// when doubled, but only to SIZE_MAX - 1, which is still past the end of a real buffer.
inline float peak(const std::vector<float>& stereo, size_t from = 0, size_t to = SIZE_MAX)
{
    float best = 0.0f;
    for (size_t i = from * 2; i < stereo.size() && i < to * 2; ++i) {
        best = std::max(best, std::fabs(stereo[i]));
    }
    return best;
}

// Compares neighbouring left samples and treats zero as positive. A pure tone crosses twice a
// period, so one second of 1 kHz gives about 2000.
inline int zeroCrossings(const std::vector<float>& stereo)
{
    int count = 0;
    for (size_t i = 2; i < stereo.size(); i += 2) {
        if ((stereo[i - 2] < 0.0f) != (stereo[i] < 0.0f)) {
            ++count;
        }
    }
    return count;
}

} // namespace audiotest
