// The bank reader: what it reads from a good bank, and every corruption
// refused with its reason and nothing kept.
#include "AudioTestSupport.h"

#include "audio/AudioBankData.h"
#include "audio/AudioResult.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace audiotest;

// Builds the bank that the good-path, ceiling and corruption tests share: a one-layer event with a
// sample made by eventOf, then a looping event whose two layers each bring their own Ogg sample.
// The result is 2 events, 3 layers and 3 samples, in that order. The corruption test computes byte
// offsets from these counts, so an event, layer or sample added here moves every offset it
// patches.
kv::AudioBankWriter twoEventWriter()
{
    kv::AudioBankWriter writer;
    writer.addEvent(eventOf(writer, "event:/one", sine(440.0f, 0.05f)));
    kv::AudioEventSpec music;
    music.path = "event:/music";
    music.loop = true;
    for (const char* name : {"Me", "Enemy"}) {
        kv::AudioLayerSpec layer;
        // The sine comes out at 48000 frames a second, so half a second is 24000 frames. They are
        // labelled 24000 Hz here, which is why the reader test expects both a rate and a length of
        // 24000.
        layer.sample = writer.addSample(1, kv::encodeOggMono(sine(220.0f, 0.5f), 24000, 0.1f));
        layer.parameter = name;
        layer.gainCurve = {{0.0f, 0.0f}, {1.0f, 1.0f}};
        music.layers.push_back(layer);
    }
    writer.addEvent(music);
    return writer;
}

// Parsing fills only the tables; the sample data is decoded by the separate loadSamples call. That
// is why samplesLoaded is still false after a successful parse.
TEST(AudioBankReader, ReadsEventsLayersAndDecodesBothEncodings)
{
    kv::AudioBankData bank;
    ASSERT_EQ(bank.parse(twoEventWriter().build()), kv::AudioOk) << bank.error();
    ASSERT_EQ(bank.events().size(), 2u);
    EXPECT_EQ(bank.events()[0].path, "event:/one");
    EXPECT_FALSE(bank.events()[0].loop);
    const kv::AudioBankEvent& music = bank.events()[1];
    EXPECT_TRUE(music.loop);
    EXPECT_EQ(music.layerCount, 2u);
    // Parameters are found by name and answered as an index: Enemy belongs to the second layer
    // added, hence 1. A name that no layer uses gives -1.
    EXPECT_EQ(music.findParameter("Enemy"), 1);
    EXPECT_EQ(music.findParameter("impact"), -1);
    EXPECT_FALSE(bank.samplesLoaded());
    ASSERT_EQ(bank.loadSamples(), kv::AudioOk) << bank.error();
    // Samples keep the order in which the writer received them: the WAV first, then one Ogg for
    // each music layer.
    ASSERT_EQ(bank.samples().size(), 3u);
    EXPECT_EQ(bank.samples()[0].rate, kRate);
    EXPECT_EQ(bank.samples()[0].frames.size(), 2400u);
    EXPECT_EQ(bank.samples()[1].rate, 24000);
    EXPECT_EQ(bank.samples()[1].frames.size(), 24000u) << "Vorbis keeps the exact length";
    // The 16-bit WAV keeps the level.
    float top = 0.0f;
    for (float f : bank.samples()[0].frames) {
        top = std::max(top, f);
    }
    // The tolerance of 0.001 is about 33 steps of a 16-bit sample, so it allows for rounding but
    // not for a wrong scale.
    EXPECT_NEAR(top, 0.5f, 0.001f);
}

// Each Ogg sample alone decodes to 24000 frames, above the ceiling of 20000. The refusal drops the
// short first sample too, so a bank is decoded whole or not at all. The parsed tables survive it:
// the same bank loads afterwards with the default ceiling.
TEST(AudioBankReader, DecodedSamplesMayNotPassTheCeiling)
{
    kv::AudioBankData bank;
    ASSERT_EQ(bank.parse(twoEventWriter().build()), kv::AudioOk);
    EXPECT_EQ(bank.loadSamples(20000), kv::AudioErrTooLarge);
    EXPECT_FALSE(bank.samplesLoaded());
    EXPECT_TRUE(bank.samples().empty());
    EXPECT_EQ(bank.loadSamples(), kv::AudioOk);
}

// One way to spoil a good bank: damage edits the bytes in place and may also shorten them. It is a
// std::function because some cases capture the table offsets, which a plain function pointer could
// not hold.
struct BankCorruption {
    const char* name;
    int expected;
    std::function<void(packtest::Bytes&)> damage;
};

TEST(AudioBankReader, CorruptBanksAreRefusedWithTheirReason)
{
    const packtest::Bytes good = twoEventWriter().build();
    // Layout of twoEventWriter's bank: header 40, 2 events (16), 3 layers (92), 3 samples (16).
    const size_t layers = 40 + 2 * 16;
    // With 40 + 32 = 72 for the layers, the samples start at 72 + 276 = 348. Cutting the bank at
    // this offset leaves the sample table out entirely.
    const size_t samples = layers + 3 * 92;
    // Float fields are patched by their bits: 0xBF800000 is -1, 0x7FC00000 is NaN and 0x7F000000
    // is 2^127, finite but enormous. Indices are set just past their limit: sample 3 where 0 to 2
    // exist, or the two music layers starting at 2, which would end at 4 in a table of 3. The
    // curve cases patch the second layer, as the first music layer is the one at layers + 92.
    const BankCorruption cases[] = {
        {"empty", kv::AudioErrBankMagic, [](packtest::Bytes& b) { b.clear(); }},
        {"bad magic", kv::AudioErrBankMagic, [](packtest::Bytes& b) { b[0] = 'X'; }},
        {"version 2", kv::AudioErrBankVersion, [](packtest::Bytes& b) { b[4] = 2; }},
        {"header cut", kv::AudioErrBankTruncated, [](packtest::Bytes& b) { b.resize(20); }},
        {"tables cut", kv::AudioErrBankTruncated, [&](packtest::Bytes& b) { b.resize(samples); }},
        {"huge event count", kv::AudioErrBankRange, [](packtest::Bytes& b) { packtest::putU32(b, 8, 0xFFFFFFFFu); }},
        {"event count past the data", kv::AudioErrBankTruncated, [](packtest::Bytes& b) { packtest::putU32(b, 8, 4000); }},
        {"strings past the end", kv::AudioErrBankRange,
         [](packtest::Bytes& b) { packtest::putU32(b, 24, static_cast<uint32_t>(b.size())); }},
        {"data offset wraps", kv::AudioErrBankRange, [](packtest::Bytes& b) { packtest::putU32(b, 28, 0xFFFFFFF0u); }},
        {"path beyond strings", kv::AudioErrBankRange, [](packtest::Bytes& b) { packtest::putU32(b, 40, 0x7FFFFFFFu); }},
        {"layers beyond table", kv::AudioErrBankRange, [](packtest::Bytes& b) { packtest::putU32(b, 40 + 16 + 8, 2); }},
        {"layer names a missing sample", kv::AudioErrBankRange, [&](packtest::Bytes& b) { packtest::putU32(b, layers, 3); }},
        {"negative pitch", kv::AudioErrBankRange, [&](packtest::Bytes& b) { packtest::putU32(b, layers + 8, 0xBF800000u); }},
        {"NaN gain", kv::AudioErrBankRange, [&](packtest::Bytes& b) { packtest::putU32(b, layers + 4, 0x7FC00000u); }},
        {"gain that overflows a mix", kv::AudioErrBankRange,
         [&](packtest::Bytes& b) { packtest::putU32(b, layers + 4, 0x7F000000u); }},
        {"gain curve that overflows a mix", kv::AudioErrBankRange,
         [&](packtest::Bytes& b) { packtest::putU32(b, layers + 92 + 28, 0x7F000000u); }},
        {"curve of nine points", kv::AudioErrBankRange, [&](packtest::Bytes& b) { packtest::putU32(b, layers + 92 + 20, 9); }},
        {"curve x falling", kv::AudioErrBankRange,
         [&](packtest::Bytes& b) { packtest::putU32(b, layers + 92 + 32, 0xBF800000u); }},
        {"unknown encoding", kv::AudioErrBankRange, [&](packtest::Bytes& b) { packtest::putU32(b, samples, 9); }},
        {"sample beyond data", kv::AudioErrBankRange,
         [&](packtest::Bytes& b) { packtest::putU32(b, samples + 8, 0x10000000u); }},
    };
    for (const BankCorruption& c : cases) {
        // Each case damages a fresh copy, so the expected code comes from that one change and not
        // from an earlier case.
        packtest::Bytes bytes = good;
        c.damage(bytes);
        kv::AudioBankData bank;
        EXPECT_EQ(bank.parse(bytes), c.expected) << c.name;
        EXPECT_FALSE(bank.error().empty()) << c.name;
        EXPECT_TRUE(bank.events().empty()) << c.name;
        // A refused parse leaves an empty bank, and decoding an empty bank succeeds. Callers must
        // therefore take the failure from parse, since loadSamples will not report it again.
        EXPECT_EQ(bank.loadSamples(), kv::AudioOk) << c.name << ": nothing left to decode";
        EXPECT_TRUE(bank.samples().empty()) << c.name;
    }
}

// These banks have sound tables around bad sample data. Parse accepts them, because only decoding
// looks inside a sample, and loadSamples must then refuse them without marking the samples as
// loaded.
TEST(AudioBankReader, UndecodableSamplesAreRefused)
{
    struct SampleCase {
        const char* name;
        uint32_t encoding;
        packtest::Bytes bytes;
    };
    packtest::Bytes stereo8 = kv::encodeWavMono16(sine(440.0f, 0.01f), kRate);
    // Byte 34 of a plain 44-byte WAV header is the low byte of the bits-per-sample field.
    stereo8[34] = 8; // 8-bit samples
    packtest::Bytes ogg = kv::encodeOggMono(sine(440.0f, 0.2f), 24000, 0.1f);
    // The first Ogg page, with the Vorbis identification header, takes 58 bytes. Sixty bytes
    // therefore end just inside the next page, before the remaining headers are complete.
    packtest::Bytes oggCut(ogg.begin(), ogg.begin() + 60);
    // A data chunk that claims 4 GiB: refused before any reader believes it.
    packtest::Bytes hugeClaim = kv::encodeWavMono16(sine(440.0f, 0.01f), kRate);
    // Offset 40 holds the size of the data chunk in the same 44-byte header.
    packtest::putU32(hugeClaim, 40, 0xFFFFFFF0u);
    packtest::Bytes oggDamaged = ogg;
    for (size_t i = ogg.size() / 2; i < ogg.size(); ++i) {
        // XOR with a nonzero value changes every byte it touches, so the whole second half is
        // damaged while the length stays the same.
        oggDamaged[i] ^= 0x5A;
    }
    // Encoding 0 is read as WAV and 1 as Ogg. The last case stores valid WAV bytes under 1: the
    // declared encoding decides, not the content.
    const SampleCase cases[] = {
        {"garbage WAV", 0, textBytes("RIFF nonsense")},
        {"8-bit WAV", 0, stereo8},
        {"WAV data claims 4 GiB", 0, hugeClaim},
        {"empty OGG", 1, {}},
        {"OGG headers cut", 1, oggCut},
        {"WAV bytes as OGG", 1, kv::encodeWavMono16(sine(440.0f, 0.01f), kRate)},
    };
    for (const SampleCase& c : cases) {
        kv::AudioBankWriter writer;
        kv::AudioEventSpec event;
        event.path = "event:/x";
        kv::AudioLayerSpec layer;
        layer.sample = writer.addSample(c.encoding, c.bytes);
        event.layers.push_back(layer);
        writer.addEvent(event);
        kv::AudioBankData bank;
        ASSERT_EQ(bank.parse(writer.build()), kv::AudioOk) << c.name;
        EXPECT_EQ(bank.loadSamples(), kv::AudioErrDecode) << c.name;
        EXPECT_FALSE(bank.samplesLoaded()) << c.name;
    }
    // A damaged second half decodes what it can or is refused; never crashes.
    kv::AudioBankWriter writer;
    // The sample is added without an event that uses it; such a bank still parses, and loadSamples
    // still decodes the sample.
    writer.addSample(1, oggDamaged);
    kv::AudioBankData bank;
    ASSERT_EQ(bank.parse(writer.build()), kv::AudioOk);
    const int result = bank.loadSamples();
    EXPECT_TRUE(result == kv::AudioOk || result == kv::AudioErrDecode);
}

// The curve is linear between points and flat outside them. At 0.25, halfway from (0, 0) to (0.5,
// 1), it gives 0.5; at 0.75, halfway from (0.5, 1) to (1, 0.5), it gives 0.75. Inputs of -1 and 3
// take the end values 0 and 0.5.
TEST(AudioBankReader, CurveEvaluation)
{
    kv::AudioCurve curve;
    EXPECT_EQ(curve.evaluate(0.3f), 1.0f) << "no points: factor 1";
    curve.count = 3;
    curve.x[0] = 0.0f;
    curve.y[0] = 0.0f;
    curve.x[1] = 0.5f;
    curve.y[1] = 1.0f;
    curve.x[2] = 1.0f;
    curve.y[2] = 0.5f;
    const float table[][2] = {{-1.0f, 0.0f}, {0.25f, 0.5f}, {0.5f, 1.0f}, {0.75f, 0.75f}, {3.0f, 0.5f}};
    for (const auto& row : table) {
        EXPECT_FLOAT_EQ(curve.evaluate(row[0]), row[1]) << row[0];
    }
}

} // namespace
