// Sound: mixing one device buffer (1,024 frames) with 16, 48 and 64 voices
// (goal for 64: under 1 ms, about 5 % of one core at 48 kHz); one playSfx
// on the generated banks (the play path allocates nothing); and loading the
// generated banks (start-up and shutdown of the sound layer).
#include "audio/Audio.h"
#include "audio/AudioBankData.h"
#include "audio/AudioEngine.h"
#include "audio/AudioHost.h"
#include "audio/AudioMixer.h"
#include "audio/AudioMusic.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "tools/lib/AudioBankWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Builds a bank of four looping tones in memory, starts the requested number of voices on it and
// times the rendering of one buffer after another.
void BM_MixVoices(benchmark::State& state)
{
    const int64_t voices = state.range(0);
    kv::AudioBankWriter writer;
    for (int i = 0; i < 4; ++i) {
        kv::AudioEventSpec event;
        event.path = "event:/tone" + std::to_string(i);
        // Without the loop a tone would run out after half a second, 12,000 samples at 24,000 a
        // second, and later iterations would mix silence.
        event.loop = true;
        kv::SynthSpec recipe;
        // The four tones lie at 220, 440, 660 and 880 Hz.
        recipe.freq = 220.0f * static_cast<float>(i + 1);
        recipe.length = 0.5f;
        recipe.release = 0.0f;
        kv::AudioLayerSpec layer;
        layer.sample = writer.addSample(0, kv::encodeWavMono16(kv::synthesize(recipe, 24000), 24000));
        layer.parameter = "impact";
        layer.gainCurve = {{0.0f, 0.2f}, {1.0f, 1.0f}};
        event.layers.push_back(layer);
        writer.addEvent(event);
    }
    kv::AudioBankData bank;
    // The bank is parsed before its samples are loaded, and a parse failure skips the loading.
    // Zero means success for both.
    if (bank.parse(writer.build()) != 0 || bank.loadSamples() != 0) {
        state.SkipWithError("bank refused");
        return;
    }
    kv::AudioMixer mixer;
    // Set to the case's voice count before any voice is created, so the limit matches the load
    // being measured.
    mixer.setChannelLimit(static_cast<uint32_t>(voices));
    for (int64_t v = 0; v < voices; ++v) {
        // Voices are dealt round the four events, so 16 voices put four on each tone.
        const uint32_t id = mixer.create(bank, static_cast<uint32_t>(v % 4), kv::AudioCategory::Sfx, 1);
        // Pitches climb from 0.9 for voice 0 through 1.0 for voice 10 to 1.53 for voice 63, so
        // voices that share a tone still play at different speeds.
        mixer.setPitch(id, 0.9f + 0.01f * static_cast<float>(v));
        // 0.5 falls between the two points of the gain curve, so the gain is not simply read off
        // an end point.
        mixer.setParameter(id, 0, 0.5f);
        mixer.start(id);
    }
    // Two floats for each of the 1,024 frames.
    std::vector<float> out(1024 * 2);
    for (auto _ : state) {
        mixer.render(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    // Items are frames, whatever the voice count, so the items per second compare directly with a
    // device's sample rate.
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_MixVoices)->Arg(16)->Arg(48)->Arg(64)->Unit(benchmark::kMicrosecond);

// The sound layer on the build's packs for one benchmark.
class BenchAudio {
public:
    // The bundle directory is set first because the pack is opened from it. Audio itself is not
    // started here; the benchmarks call init() themselves.
    BenchAudio()
    {
        f::File::setBundleDirectory(KV_DEFAULT_DATA_DIR);
        f::ResourcePack::open("data.bin", f::ResourcePack::SlotData);
        kv::Audio::setHost(&host);
    }
    ~BenchAudio()
    {
        // The sound layer shuts down while its host and the data pack are still in place; both are
        // taken away afterwards.
        kv::Audio::shutdown();
        kv::Audio::setHost(nullptr);
        kv::AudioMusic::forget();
        f::ResourcePack::close(f::ResourcePack::SlotData);
        f::File::setBundleDirectory(nullptr);
    }
    kv::NullAudioHost host;
};

// The two updates are timed together with playSfx, so the result is somewhat above the cost of the
// call alone.
void BM_PlaySfx(benchmark::State& state)
{
    BenchAudio audio;
    kv::Audio::init();
    kv::AudioEngine* engine = kv::Audio::engine();
    if (engine == nullptr) {
        state.SkipWithError("no engine (packs missing?)");
        return;
    }
    for (auto _ : state) {
        kv::Audio::update(); // past the 1/30 s of the last start every other frame
        kv::Audio::update();
        benchmark::DoNotOptimize(kv::Audio::playSfx(168));
        // Stopping the sound is kept out of the timing. Without it, instances would pile up from
        // one iteration to the next and the later calls would meet a busier engine.
        state.PauseTiming();
        engine->stopAllEvents(kv::AudioEngine::MASTER_BUS, false);
        engine->update();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlaySfx);

void BM_LoadBanks(benchmark::State& state)
{
    BenchAudio audio;
    for (auto _ : state) {
        kv::Audio::init();
        if (kv::Audio::engine() == nullptr) {
            state.SkipWithError("no engine (packs missing?)");
            return;
        }
        // Each pass ends shut down, so the next init() loads the banks again instead of finding
        // them ready.
        kv::Audio::shutdown();
    }
}
BENCHMARK(BM_LoadBanks)->Unit(benchmark::kMillisecond);

} // namespace
