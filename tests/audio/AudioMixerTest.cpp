// The mixer rendered offline: levels, pitch, volume, fades, loops, the
// channel limit and suspension.
#include "AudioTestSupport.h"

#include "audio/AudioMixer.h"
#include "audio/AudioResult.h"

#include <gtest/gtest.h>

namespace {

using namespace audiotest;

// A bank of parsed events with decoded samples, and a mixer.
class MixerBench {
public:
    // Samples can be decoded only after the bank has been parsed. The checks are EXPECT because
    // GoogleTest's ASSERT macros return from the function and cannot be used in a constructor.
    explicit MixerBench(kv::AudioBankWriter writer)
    {
        EXPECT_EQ(bank.parse(writer.build()), kv::AudioOk) << bank.error();
        EXPECT_EQ(bank.loadSamples(), kv::AudioOk) << bank.error();
    }
    // Creates and starts one voice. The event is an index in the order the writer added them.
    // Volume is set before start so that the first rendered frame already has it, and an id of 0
    // would mean that no voice was created.
    uint32_t play(uint32_t event, kv::AudioCategory category = kv::AudioCategory::Sfx, float volume = 1.0f)
    {
        const uint32_t id = mixer.create(bank, event, category, 7);
        EXPECT_NE(id, 0u);
        mixer.setVolume(id, volume);
        EXPECT_TRUE(mixer.start(id));
        return id;
    }
    std::vector<float> render(uint32_t frames)
    {
        // The output is interleaved stereo, left then right, hence two floats per frame.
        std::vector<float> out(frames * 2);
        mixer.render(out.data(), frames);
        return out;
    }

    // Declared before the mixer: members are destroyed in reverse order, so the bank outlives the
    // mixer that plays from it.
    kv::AudioBankData bank;
    kv::AudioMixer mixer;
};

TEST(AudioMixerLevels, SineVolumeAndPitch)
{
    kv::AudioBankWriter writer = sineBankWriter("event:/sine", 1000.0f, 1.0f, false);
    MixerBench bench(std::move(writer));

    // Amplitude 0.5 sine: RMS 0.5 / sqrt 2; 0.1 s of 1 kHz crosses zero 200 times.
    const uint32_t id = bench.play(0);
    std::vector<float> plain = bench.render(4800);
    EXPECT_NEAR(rms(plain), 0.5f / std::sqrt(2.0f), 0.01f);
    EXPECT_NEAR(zeroCrossings(plain), 200, 2);
    for (size_t i = 0; i < plain.size(); i += 2) {
        ASSERT_EQ(plain[i], plain[i + 1]) << "both channels carry the same (unpanned) signal";
    }
    // Stopped without a fade, so that no tail of this voice mixes into the next measurement.
    bench.mixer.stop(id, false);

    // Amplitude 0.5 times volume 0.5 gives the expected peak of 0.25.
    const uint32_t half = bench.play(0, kv::AudioCategory::Sfx, 0.5f);
    EXPECT_NEAR(peak(bench.render(4800)), 0.25f, 0.01f);
    bench.mixer.stop(half, false);

    const uint32_t fast = bench.play(0);
    bench.mixer.setPitch(fast, 2.0f);
    // Pitch 2 turns 1 kHz into 2 kHz: 4800 frames are 0.1 s, which holds 200 periods with two
    // crossings each, so 400.
    EXPECT_NEAR(zeroCrossings(bench.render(4800)), 400, 4);
}

TEST(AudioMixerLevels, StopFadesToSilenceWithinTheFade)
{
    // A looping event, so the silence at the end comes from the fade and not from the sample
    // running out.
    MixerBench bench(sineBankWriter("event:/hum", 500.0f, 1.0f, true));
    const uint32_t id = bench.play(0);
    bench.render(1000);
    ASSERT_TRUE(bench.mixer.stop(id, true));
    kv::AudioPlaybackState state;
    ASSERT_TRUE(bench.mixer.getState(id, state));
    EXPECT_EQ(state, kv::AudioStopping);
    const std::vector<float> fading = bench.render(kv::AudioMixer::FADE_FRAMES + 100);
    // One period of 500 Hz is 96 frames at 48 kHz, so the first 100 frames contain a full swing,
    // before the fade has taken much away.
    EXPECT_GT(peak(fading, 0, 100), 0.3f) << "the fade starts from the full level";
    EXPECT_EQ(peak(fading, kv::AudioMixer::FADE_FRAMES), 0.0f);
    // Rendering past the fade is what ends the voice; no further call is needed to take it out of
    // the count.
    EXPECT_EQ(bench.mixer.activeVoices(), 0u);
}

TEST(AudioMixerVoices, OneShotEndsAndLoopGoesOn)
{
    kv::AudioBankWriter writer;
    writer.addEvent(eventOf(writer, "event:/short", sine(1000.0f, 0.01f)));
    writer.addEvent(eventOf(writer, "event:/loop", sine(1000.0f, 0.01f), true));
    MixerBench bench(std::move(writer));
    const uint32_t shot = bench.play(0);
    const uint32_t loop = bench.play(1);
    // Releasing a playing voice does not cut it off. It only lets the mixer free the voice when
    // the sound ends, here after 480 of the 4800 frames.
    bench.mixer.release(shot);
    const std::vector<float> out = bench.render(4800);
    // The one-shot is freed once it ends: its id finds nothing.
    kv::AudioPlaybackState state;
    EXPECT_FALSE(bench.mixer.getState(shot, state));
    ASSERT_TRUE(bench.mixer.getState(loop, state));
    EXPECT_EQ(state, kv::AudioPlaying);
    // Frame 4000 lies in the ninth pass of a 480-frame sample.
    EXPECT_GT(peak(out, 4000), 0.4f) << "the loop still sounds long after its 10 ms sample";
}

TEST(AudioMixerVoices, ChannelLimitDropsTheQuietestOneShotOnly)
{
    kv::AudioBankWriter writer;
    writer.addEvent(eventOf(writer, "event:/shot", sine(1000.0f, 1.0f)));
    writer.addEvent(eventOf(writer, "event:/loop", sine(1000.0f, 1.0f), true));
    MixerBench bench(std::move(writer));
    bench.mixer.setChannelLimit(16);
    std::vector<uint32_t> ids;
    for (int i = 0; i < 16; ++i) {
        ids.push_back(bench.play(0, kv::AudioCategory::Sfx, 0.5f));
    }
    // Taken from the middle of the list, so being the oldest or the newest voice cannot explain
    // why it is the one dropped.
    const uint32_t quiet = ids[5];
    bench.mixer.setVolume(quiet, 0.1f);
    // The seventeenth leaves sixteen, and the one given way is the quietest.
    const uint32_t seventeenth = bench.play(0, kv::AudioCategory::Sfx, 0.5f);
    EXPECT_EQ(bench.mixer.activeVoices(), 16u);
    kv::AudioPlaybackState state;
    // The dropped voice was not released, so its id still resolves and reports that it stopped,
    // unlike the freed one-shot in the previous test.
    ASSERT_TRUE(bench.mixer.getState(quiet, state));
    EXPECT_EQ(state, kv::AudioStopped);
    ASSERT_TRUE(bench.mixer.getState(seventeenth, state));
    EXPECT_EQ(state, kv::AudioPlaying);

    // Music, ambience and loops never give way, even beyond the limit.
    const uint32_t music = bench.play(1, kv::AudioCategory::Music, 0.01f);
    const uint32_t ambience = bench.play(1, kv::AudioCategory::Ambience, 0.01f);
    const uint32_t loop = bench.play(1, kv::AudioCategory::Sfx, 0.01f);
    // Each of the three starts pushed out another one-shot, leaving 13 one-shots and 3 protected
    // voices. At volume 0.01 the protected ones are far quieter than the 0.5 one-shots, so it is
    // their kind and not their level that keeps them.
    EXPECT_EQ(bench.mixer.activeVoices(), 16u);
    for (uint32_t id : {music, ambience, loop}) {
        ASSERT_TRUE(bench.mixer.getState(id, state));
        EXPECT_EQ(state, kv::AudioPlaying);
    }
    // The limit is now below the number of protected voices. The next start removes all one-shots,
    // including the full-volume one just started, and the count stays at 3, above the limit.
    bench.mixer.setChannelLimit(2);
    bench.play(0);
    EXPECT_EQ(bench.mixer.activeVoices(), 3u) << "only the three protected voices remain";
}

TEST(AudioMixerVoices, SuspendHoldsEveryVoiceWhereItIs)
{
    // Two identical benches, one rendered straight through and one interrupted, so that their
    // samples can be compared for exact equality.
    MixerBench straight(sineBankWriter("event:/a", 440.0f, 1.0f, false));
    MixerBench paused(sineBankWriter("event:/a", 440.0f, 1.0f, false));
    straight.play(0);
    paused.play(0);
    const std::vector<float> reference = straight.render(2000);
    const std::vector<float> before = paused.render(1000);
    paused.mixer.setSuspended(true);
    // The 5000 suspended frames are written as silence and use up none of the sample.
    EXPECT_EQ(peak(paused.render(5000)), 0.0f);
    paused.mixer.setSuspended(false);
    const std::vector<float> after = paused.render(1000);
    for (size_t i = 0; i < 2000; ++i) {
        // The offset counts floats: 1000 frames were rendered before the pause, which is 2000
        // values in stereo.
        ASSERT_EQ(reference[2000 + i], after[i]) << "resumed at the frame it stopped";
    }
    (void)before;
}

TEST(AudioMixerVoices, ParameterCurvesShapeGainAndPitch)
{
    kv::AudioBankWriter writer;
    kv::AudioEventSpec event = eventOf(writer, "event:/aim", sine(1000.0f, 0.5f), true);
    // The spec is completed before addEvent hands it to the writer. Curve points are pairs of
    // parameter value and result, with straight lines between them.
    event.layers[0].parameter = "Stretch";
    event.layers[0].gainCurve = {{0.0f, 0.0f}, {1.0f, 1.0f}};
    event.layers[0].pitchCurve = {{0.0f, 1.0f}, {1.0f, 2.0f}};
    writer.addEvent(event);
    MixerBench bench(std::move(writer));
    const uint32_t id = bench.play(0);
    EXPECT_EQ(peak(bench.render(4800)), 0.0f) << "at 0 the curve silences the layer";
    // Halfway along, gain is 0.5 and pitch 1.5: the peak is 0.5 * 0.5 = 0.25, and 1500 Hz over 0.1
    // s crosses zero 300 times.
    bench.mixer.setParameter(id, 0, 0.5f);
    const std::vector<float> mid = bench.render(4800);
    EXPECT_NEAR(peak(mid), 0.25f, 0.01f);
    EXPECT_NEAR(zeroCrossings(mid), 300, 4);
    // 4 lies beyond the last point at 1, so gain stays 1 and pitch 2, giving a peak of 0.5 and 400
    // crossings.
    bench.mixer.setParameter(id, 0, 4.0f);
    const std::vector<float> top = bench.render(4800);
    EXPECT_NEAR(peak(top), 0.5f, 0.01f) << "clamped at the last point";
    EXPECT_NEAR(zeroCrossings(top), 400, 4);
}

TEST(AudioMixerVoices, StaleIdsAndBadValuesAreHarmless)
{
    MixerBench bench(sineBankWriter("event:/a", 440.0f, 0.01f, false));
    const uint32_t id = bench.play(0);
    // With the voice released, rendering 1000 frames runs past the 480-frame sample and frees it,
    // which makes the id stale for the calls below.
    bench.mixer.release(id);
    bench.render(1000);
    EXPECT_FALSE(bench.mixer.setVolume(id, 1.0f));
    EXPECT_FALSE(bench.mixer.stop(id, true));
    EXPECT_FALSE(bench.mixer.start(0));
    EXPECT_FALSE(bench.mixer.start(0xFFFFFFFFu));
    // A reused voice gets a new id.
    const uint32_t next = bench.play(0);
    EXPECT_NE(next, id);
    // A NaN taken into the gain or the sample position would spread to the output, since
    // arithmetic on NaN yields NaN. The loop below checks that each sample stays finite.
    bench.mixer.setPitch(next, std::nanf(""));
    bench.mixer.setVolume(next, std::nanf(""));
    const std::vector<float> out = bench.render(100);
    for (float f : out) {
        ASSERT_TRUE(std::isfinite(f));
    }
}

} // namespace
