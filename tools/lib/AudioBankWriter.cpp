/*
 * Builds sound banks and produces the clips that go into them. synthesize renders a recipe to
 * float frames, and the two encoders turn frames into WAV or Ogg Vorbis file bytes.
 * AudioBankWriter collects such bytes as samples, along with events whose layers refer to samples
 * by index. Its build step works out the string and data positions first, then writes the header,
 * the tables, the strings and the sample data in that order.
 */
#include "tools/lib/AudioBankWriter.h"

#include "audio/AudioBankFormat.h"
#include "tools/lib/ToolBytes.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kv {

namespace {

void bankWriterU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Writes CURVE_POINTS pairs whatever the curve's length, so that layer records keep one fixed
// size. The count in front says how many are real; the rest are zeros, and surplus points are
// dropped.
void bankWriterCurve(std::vector<uint8_t>& out, const std::vector<std::pair<float, float>>& curve)
{
    const size_t count = std::min<size_t>(curve.size(), bankformat::CURVE_POINTS);
    appendLittleU32(out, static_cast<uint32_t>(count));
    for (size_t i = 0; i < bankformat::CURVE_POINTS; ++i) {
        appendLittleF32(out, i < count ? curve[i].first : 0.0f);
        appendLittleF32(out, i < count ? curve[i].second : 0.0f);
    }
}

} // namespace

// The returned index is what AudioLayerSpec::sample must hold. Samples are only ever appended, so
// it stays valid.
uint32_t AudioBankWriter::addSample(uint32_t encoding, std::vector<uint8_t> bytes)
{
    m_samples.push_back({encoding, std::move(bytes)});
    return static_cast<uint32_t>(m_samples.size() - 1);
}

void AudioBankWriter::addEvent(AudioEventSpec event)
{
    m_events.push_back(std::move(event));
}

// Works in two passes: the first gathers the strings and counts the layers, the second writes the
// records. Both must visit events and layers in the same order, or records would point at the
// wrong strings.
std::vector<uint8_t> AudioBankWriter::build() const
{
    using namespace bankformat;
    // Strings: event paths and parameter names, then the extra text.
    std::string strings;
    std::vector<std::pair<uint32_t, uint32_t>> paths;
    // One entry per layer, flat across the events, whereas paths has one entry per event.
    std::vector<std::pair<uint32_t, uint32_t>> names;
    uint32_t layerCount = 0;
    for (const AudioEventSpec& event : m_events) {
        paths.push_back({static_cast<uint32_t>(strings.size()), static_cast<uint32_t>(event.path.size())});
        strings += event.path;
        for (const AudioLayerSpec& layer : event.layers) {
            names.push_back({static_cast<uint32_t>(strings.size()), static_cast<uint32_t>(layer.parameter.size())});
            strings += layer.parameter;
            ++layerCount;
        }
    }
    // No record points at the extra text; it only lengthens the string block.
    strings += m_extraText;

    // These sizes must equal the bytes the loops below really write, because both offsets in the
    // header are derived from them. An event record, for instance, is three 4-byte and two 2-byte
    // fields, 16 bytes.
    const uint32_t tables = HEADER_SIZE + static_cast<uint32_t>(m_events.size()) * EVENT_SIZE +
                            layerCount * LAYER_SIZE + static_cast<uint32_t>(m_samples.size()) * SAMPLE_SIZE;
    const uint32_t stringsOffset = tables;
    const uint32_t dataOffset = stringsOffset + static_cast<uint32_t>(strings.size());
    uint32_t dataLength = 0;
    for (const Sample& sample : m_samples) {
        dataLength += static_cast<uint32_t>(sample.bytes.size());
    }

    std::vector<uint8_t> out;
    out.insert(out.end(), MAGIC, MAGIC + 4);
    bankWriterU16(out, VERSION);
    bankWriterU16(out, static_cast<uint16_t>(HEADER_SIZE));
    appendLittleU32(out, static_cast<uint32_t>(m_events.size()));
    appendLittleU32(out, layerCount);
    appendLittleU32(out, static_cast<uint32_t>(m_samples.size()));
    appendLittleU32(out, stringsOffset);
    appendLittleU32(out, static_cast<uint32_t>(strings.size()));
    appendLittleU32(out, dataOffset);
    appendLittleU32(out, dataLength);
    appendLittleU32(out, 0);

    // Events find their layers by first index and count: with 2 and 3 layers, the first event
    // starts at 0 and the second at 2.
    uint32_t firstLayer = 0;
    for (size_t e = 0; e < m_events.size(); ++e) {
        appendLittleU32(out, paths[e].first);
        appendLittleU32(out, paths[e].second);
        appendLittleU32(out, firstLayer);
        bankWriterU16(out, static_cast<uint16_t>(m_events[e].layers.size()));
        bankWriterU16(out, m_events[e].loop ? EVENT_LOOP : 0);
        firstLayer += static_cast<uint32_t>(m_events[e].layers.size());
    }
    size_t name = 0;
    for (const AudioEventSpec& event : m_events) {
        for (const AudioLayerSpec& layer : event.layers) {
            appendLittleU32(out, layer.sample);
            appendLittleF32(out, layer.gain);
            appendLittleF32(out, layer.pitch);
            appendLittleU32(out, names[name].first);
            appendLittleU32(out, names[name].second);
            ++name;
            bankWriterCurve(out, layer.gainCurve);
            bankWriterCurve(out, layer.pitchCurve);
        }
    }
    // Sample positions are relative to the start of the data block, not the file: sizes 100 and 50
    // give 0 and 100. The data must therefore follow in the same order, without gaps.
    uint32_t at = 0;
    for (const Sample& sample : m_samples) {
        appendLittleU32(out, sample.encoding);
        appendLittleU32(out, at);
        appendLittleU32(out, static_cast<uint32_t>(sample.bytes.size()));
        appendLittleU32(out, 0);
        at += static_cast<uint32_t>(sample.bytes.size());
    }
    out.insert(out.end(), strings.begin(), strings.end());
    for (const Sample& sample : m_samples) {
        out.insert(out.end(), sample.bytes.begin(), sample.bytes.end());
    }
    return out;
}

std::vector<uint8_t> encodeWavMono16(const std::vector<float>& frames, int32_t rate)
{
    std::vector<uint8_t> out;
    const uint32_t dataBytes = static_cast<uint32_t>(frames.size() * 2);
    auto text = [&out](const char* s) { out.insert(out.end(), s, s + 4); };
    text("RIFF");
    // The RIFF size leaves out its own first 8 bytes, so the 44-byte header contributes 36.
    appendLittleU32(out, 36 + dataBytes);
    text("WAVE");
    text("fmt ");
    appendLittleU32(out, 16);
    bankWriterU16(out, 1); // PCM
    bankWriterU16(out, 1); // mono
    appendLittleU32(out, static_cast<uint32_t>(rate));
    // Bytes per second, followed by the 2 bytes of one mono frame and the 16 bits of one sample.
    appendLittleU32(out, static_cast<uint32_t>(rate) * 2);
    bankWriterU16(out, 2);
    bankWriterU16(out, 16);
    text("data");
    appendLittleU32(out, dataBytes);
    for (float f : frames) {
        const float clamped = std::clamp(f, -1.0f, 1.0f);
        // Scaling by 32767 keeps both ends in range: 1.0 becomes 32767 and -1.0 becomes -32767.
        // The cast through int16_t keeps the two's complement bits, 0x8001 for the latter.
        bankWriterU16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(clamped * 32767.0f))));
    }
    return out;
}

std::vector<uint8_t> encodeOggMono(const std::vector<float>& frames, int32_t rate, float quality)
{
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // Fails for a rate and quality the encoder can't serve. Nothing but info is set up at this
    // point, so it is the only thing to clear.
    if (vorbis_encode_init_vbr(&info, 1, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x4B56534E);
    ogg_page page;
    ogg_packet packet;
    auto writePage = [&out](const ogg_page& p) {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    {
        ogg_packet header;
        ogg_packet commentHeader;
        ogg_packet codeHeader;
        vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
        ogg_stream_packetin(&stream, &header);
        ogg_stream_packetin(&stream, &commentHeader);
        ogg_stream_packetin(&stream, &codeHeader);
        // Flushing forces the three header packets out now, because Vorbis audio has to begin on a
        // fresh page.
        while (ogg_stream_flush(&stream, &page) != 0) {
            writePage(page);
        }
    }
    size_t at = 0;
    bool ended = false;
    while (!ended) {
        // Feeds at most 4096 frames a round: 10000 frames go in as 4096, 4096 and 1808, then a
        // round with chunk 0 ends the stream. Empty input goes straight to that last round.
        const size_t chunk = std::min<size_t>(4096, frames.size() - at);
        if (chunk == 0) {
            // Writing zero frames tells the encoder that the input is over, so it can release its
            // remaining blocks and mark the last packet.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(chunk));
            std::memcpy(buffer[0], frames.data() + at, chunk * sizeof(float));
            vorbis_analysis_wrote(&dsp, static_cast<int>(chunk));
            at += chunk;
        }
        // Takes out each block that is ready before more input goes in. Packets pass through the
        // bitrate calls, which is why vorbis_analysis gets no packet of its own.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    writePage(page);
                    if (ogg_page_eos(&page) != 0) {
                        ended = true;
                    }
                }
            }
        }
        if (chunk == 0) {
            // Writes whatever is still waiting for a full page, then ends the loop whether or not
            // an end-of-stream page was seen.
            while (ogg_stream_flush(&stream, &page) != 0) {
                writePage(page);
            }
            ended = true;
        }
    }
    // The block and the encoder state depend on info, so info is cleared last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// Renders frame by frame: oscillators, noise mix, low-pass, tremolo, then envelope and gain. The
// frame count is length times rate, cut to a whole number, and a negative length gives an empty
// result. The same recipe and rate repeat the same noise, since its state starts from the seed.
std::vector<float> synthesize(const SynthSpec& recipe, int32_t rate)
{
    const size_t count = static_cast<size_t>(std::max(0.0f, recipe.length) * static_cast<float>(rate));
    std::vector<float> out(count);
    uint32_t noiseState = recipe.seed * 2654435761u + 0x9E3779B9u;
    auto noise = [&noiseState]() {
        noiseState ^= noiseState << 13;
        noiseState ^= noiseState >> 17;
        noiseState ^= noiseState << 5;
        // The low 24 bits divided by 2^23 span 0 to just under 2, so the result lies from -1 up to
        // just below 1.
        return static_cast<float>(noiseState & 0xFFFFFF) / 8388608.0f - 1.0f;
    };
    // Phase is counted in cycles, not radians, and only its fraction matters. A triangle gives -1
    // at 0, 0 at 0.25 and 1 at 0.5. An unknown wave name falls through to the sine.
    auto wave = [&recipe, &noise](double phase) -> float {
        const double frac = phase - std::floor(phase);
        if (recipe.wave == "square") {
            return frac < 0.5 ? 1.0f : -1.0f;
        }
        if (recipe.wave == "saw") {
            return static_cast<float>(2.0 * frac - 1.0);
        }
        if (recipe.wave == "triangle") {
            return static_cast<float>(frac < 0.5 ? 4.0 * frac - 1.0 : 3.0 - 4.0 * frac);
        }
        if (recipe.wave == "noise") {
            return noise();
        }
        return static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * frac));
    };
    const double dt = 1.0 / static_cast<double>(rate);
    // Slot 0 is the main voice, slot c + 1 the chord ratio c. Adding up phase per frame keeps the
    // wave continuous when the frequency changes.
    std::vector<double> phases(1 + recipe.chord.size(), 0.0);
    float low = 0.0f;
    // Weight of a one-pole filter: 1000 Hz at a rate of 44100 gives about 0.133, and 1 lets the
    // signal through unchanged.
    const float lowAlpha =
        recipe.lowpass > 0.0f
            ? static_cast<float>(1.0 - std::exp(-2.0 * 3.14159265358979323846 * recipe.lowpass / static_cast<double>(rate)))
            : 1.0f;
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) * dt;
        const double u = count > 1 ? static_cast<double>(i) / static_cast<double>(count - 1) : 0.0;
        double freq = recipe.freq;
        if (!recipe.notes.empty()) {
            // u reaches 1 on the last frame, where 4 notes would give index 4; the minimum holds
            // it at 3. Notes take precedence over a sweep.
            const size_t note = std::min(recipe.notes.size() - 1, static_cast<size_t>(u * static_cast<double>(recipe.notes.size())));
            freq = recipe.notes[note];
        } else if (recipe.freqEnd > 0.0f) {
            freq = recipe.freq + (recipe.freqEnd - recipe.freq) * u;
        }
        float value = wave(phases[0]);
        phases[0] += freq * dt;
        for (size_t c = 0; c < recipe.chord.size(); ++c) {
            value += wave(phases[c + 1]);
            phases[c + 1] += freq * static_cast<double>(recipe.chord[c]) * dt;
        }
        // Dividing by the number of voices keeps the chord within -1 to 1.
        value /= static_cast<float>(1 + recipe.chord.size());
        if (recipe.noise > 0.0f) {
            value = value * (1.0f - recipe.noise) + noise() * recipe.noise;
        }
        low += (value - low) * lowAlpha;
        value = low;
        if (recipe.tremoloDepth > 0.0f) {
            // The factor moves between 1 - depth and 1: a depth of 0.4 starts at 0.8 and swings
            // from 0.6 to 1.
            value *= 1.0f - recipe.tremoloDepth *
                                (0.5f + 0.5f * static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * recipe.tremoloRate * t)));
        }
        float envelope = 1.0f;
        if (recipe.attack > 0.0f && t < recipe.attack) {
            envelope = static_cast<float>(t / recipe.attack);
        }
        const double left = static_cast<double>(count - i) * dt;
        if (recipe.release > 0.0f && left < recipe.release) {
            // Where attack and release overlap in a short clip, the lower of the two wins.
            envelope = std::min(envelope, static_cast<float>(left / recipe.release));
        }
        out[i] = value * envelope * recipe.gain;
    }
    return out;
}

} // namespace kv
