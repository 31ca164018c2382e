/*
 * Turns a sound bank held in memory into events, layers and sample references, and decodes the
 * samples to mono float frames on request. parse checks counts, offsets and values before it uses
 * them, and links events to layers and layers to samples by index. It keeps the raw bytes, because
 * loadSamples decodes from them later, with SDL for WAV and vorbisfile for Ogg, under one memory
 * ceiling for the whole bank. A parse failure empties the object through fail, while a decode
 * failure leaves the tables in place for another try. Curve evaluation relies on the point order
 * that parse enforces.
 */
#include "audio/AudioBankData.h"

#include "audio/AudioResult.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kv {

namespace {

// Both decoders refuse a rate outside these bounds, so a sample that decoded never has a rate of
// zero.
constexpr int32_t kBankMinRate = 8000;
constexpr int32_t kBankMaxRate = 192000;

// Assembles the value from single bytes, so neither alignment nor the machine's byte order
// matters. Each byte is widened before its shift, since a top byte of 128 or more would overflow
// an int. Bytes 1, 2, 0, 0 give 513.
uint32_t bankU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t bankU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// memcpy moves the bits without breaking the aliasing rules. NaN and infinity come through as they
// are, so callers must check the range.
float bankF32(const uint8_t* p)
{
    const uint32_t bits = bankU32(p);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// [offset, offset + length) inside size.
bool bankSpans(uint64_t offset, uint64_t length, uint64_t size)
{
    // Subtracting instead of adding keeps the test from wrapping. With size 100, offset 90 and
    // length 10 fit, length 11 does not, and offset 100 fits only with length 0.
    return offset <= size && length <= size - offset;
}

} // namespace

// An empty curve is the neutral factor 1, and values outside the points take the nearest end.
// Between (0, 0.5) and (10, 1.5), value 5 gives t = 0.5 and the result 1.0.
float AudioCurve::evaluate(float value) const
{
    if (count == 0) {
        return 1.0f;
    }
    if (value <= x[0]) {
        return y[0];
    }
    // Points may share an x, which makes a step: at that x the earlier point's y counts, and just
    // above it the later one's.
    for (uint32_t i = 1; i < count; ++i) {
        if (value <= x[i]) {
            const float span = x[i] - x[i - 1];
            if (span <= 0.0f) {
                return y[i];
            }
            const float t = (value - x[i - 1]) / span;
            return y[i - 1] + (y[i] - y[i - 1]) * t;
        }
    }
    // A NaN value fails every comparison and also ends here.
    return y[count - 1];
}

// The index is local to this event, so the same name can have another number in another event.
// Null or an unknown name gives -1.
int32_t AudioBankEvent::findParameter(const char* name) const
{
    if (name == nullptr) {
        return -1;
    }
    for (uint32_t i = 0; i < parameterCount; ++i) {
        if (parameters[i] == name) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Returns the code unchanged so that parse can end with it. All tables are dropped together, so no
// half-parsed bank stays visible.
int AudioBankData::fail(int code, const std::string& detail)
{
    m_error = detail;
    m_bytes.clear();
    m_events.clear();
    m_layers.clear();
    m_sampleRefs.clear();
    m_samples.clear();
    m_samplesLoaded = false;
    return code;
}

// Each stage relies on the one before: the header bounds the tables, layers check their sample
// against sampleCount, and events check their layers against layerCount. Samples, layers and
// events must therefore be read in that order.
int AudioBankData::parse(std::vector<uint8_t> bytes)
{
    using namespace bankformat;
    m_error.clear();
    m_events.clear();
    m_layers.clear();
    m_sampleRefs.clear();
    m_samples.clear();
    m_samplesLoaded = false;
    m_bytes = std::move(bytes);
    const uint64_t size = m_bytes.size();
    const uint8_t* b = m_bytes.data();

    // The size is tested in stages, so a short file with a wrong signature is reported as no bank
    // rather than as a truncated one.
    if (size < 4 || std::memcmp(b, MAGIC, 4) != 0) {
        return fail(AudioErrBankMagic, "not a sound bank (bad signature)");
    }
    if (size < 8) {
        return fail(AudioErrBankTruncated, "header cut short");
    }
    const uint16_t version = bankU16(b + 4);
    if (version != VERSION) {
        return fail(AudioErrBankVersion, "bank version " + std::to_string(version) + ", expected " +
                                             std::to_string(VERSION));
    }
    if (size < HEADER_SIZE) {
        return fail(AudioErrBankTruncated, "header cut short");
    }
    if (bankU16(b + 6) != HEADER_SIZE) {
        return fail(AudioErrBankVersion, "unexpected header size");
    }
    const uint32_t eventCount = bankU32(b + 8);
    const uint32_t layerCount = bankU32(b + 12);
    const uint32_t sampleCount = bankU32(b + 16);
    const uint32_t stringsOffset = bankU32(b + 20);
    const uint32_t stringsLength = bankU32(b + 24);
    const uint32_t dataOffset = bankU32(b + 28);
    const uint32_t dataLength = bankU32(b + 32);
    if (eventCount > MAX_EVENTS || layerCount > MAX_LAYERS || sampleCount > MAX_SAMPLES) {
        return fail(AudioErrBankRange, "table counts beyond the limits");
    }
    // The products are taken in 64 bits; in 32 bits a large count could wrap and slip under the
    // size test.
    const uint64_t tablesEnd = HEADER_SIZE + uint64_t(eventCount) * EVENT_SIZE + uint64_t(layerCount) * LAYER_SIZE +
                               uint64_t(sampleCount) * SAMPLE_SIZE;
    if (tablesEnd > size) {
        return fail(AudioErrBankTruncated, "tables cut short");
    }
    if (!bankSpans(stringsOffset, stringsLength, size) || !bankSpans(dataOffset, dataLength, size)) {
        return fail(AudioErrBankRange, "strings or sample data beyond the bank");
    }
    const uint8_t* strings = b + stringsOffset;
    // Offsets count from the string block, not from the bank's start. Names carry a length instead
    // of a terminator, and an embedded zero is refused because the parameter lookup goes through
    // c_str(), which would cut the name there.
    auto readName = [&](uint32_t offset, uint32_t length, std::string& out) {
        if (length > MAX_NAME_LENGTH || !bankSpans(offset, length, stringsLength)) {
            return false;
        }
        out.assign(reinterpret_cast<const char*>(strings + offset), length);
        return out.find('\0') == std::string::npos;
    };

    const uint8_t* eventTable = b + HEADER_SIZE;
    const uint8_t* layerTable = eventTable + size_t(eventCount) * EVENT_SIZE;
    const uint8_t* sampleTable = layerTable + size_t(layerCount) * LAYER_SIZE;

    // Only references are recorded here, with offsets relative to the sample data. Nothing is
    // decoded until loadSamples.
    m_sampleRefs.resize(sampleCount);
    for (uint32_t i = 0; i < sampleCount; ++i) {
        const uint8_t* p = sampleTable + size_t(i) * SAMPLE_SIZE;
        SampleRef& ref = m_sampleRefs[i];
        ref.encoding = bankU32(p);
        ref.offset = bankU32(p + 4);
        ref.length = bankU32(p + 8);
        if (ref.encoding != EncodingWav && ref.encoding != EncodingOgg) {
            return fail(AudioErrBankRange, "sample " + std::to_string(i) + " has an unknown encoding");
        }
        if (!bankSpans(ref.offset, ref.length, dataLength)) {
            return fail(AudioErrBankRange, "sample " + std::to_string(i) + " lies beyond the sample data");
        }
    }

    m_layers.resize(layerCount);
    // Names wait here for the event loop, because a parameter's number depends on the event that
    // uses the layer.
    std::vector<std::string> layerParameter(layerCount);
    auto readCurve = [](const uint8_t* p, AudioCurve& curve) {
        curve.count = bankU32(p);
        if (curve.count > CURVE_POINTS) {
            return false;
        }
        for (uint32_t k = 0; k < curve.count; ++k) {
            // A curve is a count followed by x, y pairs of 8 bytes, so point 2 has its x at byte
            // 20 and its y at byte 24.
            curve.x[k] = bankF32(p + 4 + k * 8);
            curve.y[k] = bankF32(p + 8 + k * 8);
            // x may repeat but not fall, as evaluate needs. The finite test is needed as well,
            // because a NaN would pass the order comparison.
            if (!std::isfinite(curve.x[k]) || !std::isfinite(curve.y[k]) || (k > 0 && curve.x[k] < curve.x[k - 1])) {
                return false;
            }
        }
        return true;
    };
    for (uint32_t i = 0; i < layerCount; ++i) {
        const uint8_t* p = layerTable + size_t(i) * LAYER_SIZE;
        AudioBankLayer& layer = m_layers[i];
        layer.sample = bankU32(p);
        layer.gain = bankF32(p + 4);
        layer.pitch = bankF32(p + 8);
        const std::string where = "layer " + std::to_string(i);
        if (layer.sample >= sampleCount) {
            return fail(AudioErrBankRange, where + " names a sample beyond the table");
        }
        // Written as negated ranges so that NaN fails too. A gain of 0 is allowed, a pitch of 0 is
        // not.
        if (!(layer.gain >= 0.0f && layer.gain <= 16.0f) || !(layer.pitch > 0.0f && layer.pitch <= 16.0f)) {
            return fail(AudioErrBankRange, where + " has an impossible gain or pitch");
        }
        const uint32_t nameLength = bankU32(p + 16);
        // Length 0 means the layer follows no parameter, and its name offset is then not looked
        // at.
        if (nameLength > 0 && !readName(bankU32(p + 12), nameLength, layerParameter[i])) {
            return fail(AudioErrBankRange, where + " parameter name beyond the strings");
        }
        // The two curve blocks start 36 bytes apart, which holds a count and four points (4 + 4 *
        // 8).
        if (!readCurve(p + 20, layer.gainCurve) || !readCurve(p + 56, layer.pitchCurve)) {
            return fail(AudioErrBankRange, where + " has a bad curve");
        }
        // Factors stay in a range whose products cannot overflow a mix.
        for (uint32_t k = 0; k < layer.pitchCurve.count; ++k) {
            // evaluate never leaves the span between neighbouring points, so bounding the points
            // bounds every result.
            if (layer.pitchCurve.y[k] <= 0.0f || layer.pitchCurve.y[k] > 16.0f) {
                return fail(AudioErrBankRange, where + " has a bad curve");
            }
        }
        for (uint32_t k = 0; k < layer.gainCurve.count; ++k) {
            if (layer.gainCurve.y[k] < 0.0f || layer.gainCurve.y[k] > 16.0f) {
                return fail(AudioErrBankRange, where + " has a bad curve");
            }
        }
    }

    m_events.resize(eventCount);
    for (uint32_t i = 0; i < eventCount; ++i) {
        const uint8_t* p = eventTable + size_t(i) * EVENT_SIZE;
        AudioBankEvent& event = m_events[i];
        const std::string where = "event " + std::to_string(i);
        if (!readName(bankU32(p), bankU32(p + 4), event.path)) {
            return fail(AudioErrBankRange, where + " path beyond the strings");
        }
        event.firstLayer = bankU32(p + 8);
        event.layerCount = bankU16(p + 12);
        // Only the loop bit is read; other flag bits are ignored.
        event.loop = (bankU16(p + 14) & EVENT_LOOP) != 0;
        // With 10 layers in the table, first layer 8 with count 2 fits and count 3 is refused.
        if (event.layerCount > MAX_EVENT_LAYERS || !bankSpans(event.firstLayer, event.layerCount, layerCount)) {
            return fail(AudioErrBankRange, where + " layers beyond the table");
        }
        for (uint32_t k = 0; k < event.layerCount; ++k) {
            AudioBankLayer& layer = m_layers[event.firstLayer + k];
            const std::string& name = layerParameter[event.firstLayer + k];
            if (name.empty()) {
                // -1 marks a layer that no parameter drives.
                layer.parameter = -1;
                continue;
            }
            // The first layer to name a parameter adds it to the event and later ones reuse its
            // number: layers naming a, b, a get 0, 1, 0.
            int32_t found = event.findParameter(name.c_str());
            if (found < 0) {
                if (event.parameterCount >= MAX_EVENT_PARAMETERS) {
                    return fail(AudioErrBankRange, where + " follows too many parameters");
                }
                found = static_cast<int32_t>(event.parameterCount);
                event.parameters[event.parameterCount++] = name;
            }
            layer.parameter = found;
        }
    }
    return AudioOk;
}

// Decodes into a local list and moves it into place only when every sample succeeded, so a failure
// leaves no partial set and the call can be repeated. The ceiling counts bytes of decoded floats
// over the whole bank.
int AudioBankData::loadSamples(uint64_t ceiling)
{
    if (m_samplesLoaded) {
        return AudioOk;
    }
    std::vector<AudioSampleData> decoded(m_sampleRefs.size());
    // parse does not keep this offset, so it is read from the header again. Without a parsed bank
    // there are no references and the loop does not run.
    const uint32_t dataOffset = m_bytes.size() >= bankformat::HEADER_SIZE ? bankU32(m_bytes.data() + 28) : 0;
    uint64_t used = 0;
    for (size_t i = 0; i < m_sampleRefs.size(); ++i) {
        const SampleRef& ref = m_sampleRefs[i];
        const uint8_t* bytes = m_bytes.data() + dataOffset + ref.offset;
        // Both decoders stay within their budget, so used cannot pass the ceiling and this cannot
        // wrap. With a ceiling of 1000 bytes and a first sample of 150 frames (600 bytes), the
        // next one may take 400.
        const uint64_t budget = ceiling - used;
        const int result = ref.encoding == bankformat::EncodingWav
                               ? decodeWavSample(bytes, ref.length, budget, decoded[i])
                               : decodeOggSample(bytes, ref.length, budget, decoded[i]);
        if (result != AudioOk) {
            m_error = "sample " + std::to_string(i) +
                      (result == AudioErrTooLarge ? ": decoded samples pass the ceiling" : ": cannot be decoded");
            return result;
        }
        used += decoded[i].frames.size() * sizeof(float);
    }
    m_samples = std::move(decoded);
    m_samplesLoaded = true;
    return AudioOk;
}

// The bank's bytes and references stay, so loadSamples can decode everything again.
void AudioBankData::unloadSamples()
{
    m_samples.clear();
    m_samples.shrink_to_fit();
    m_samplesLoaded = false;
}

// Uses the same measure as the ceiling in loadSamples, and gives 0 while no samples are loaded.
uint64_t AudioBankData::decodedBytes() const
{
    uint64_t total = 0;
    for (const AudioSampleData& sample : m_samples) {
        total += sample.frames.size() * sizeof(float);
    }
    return total;
}

namespace {

// SDL's WAV reader allocates what the chunk headers claim (up to 4 GiB from
// a few hostile bytes), so it only ever sees a file rebuilt here from
// chunks checked against the bytes: "fmt " (16-bit PCM, 1 or 2 channels)
// and "data", nothing else.
bool rebuildCheckedWav(const uint8_t* bytes, uint32_t length, uint64_t budget, std::vector<uint8_t>& wav, int& result)
{
    // Preset so that the early exits need only return false; the budget test and success set their
    // own codes.
    result = AudioErrDecode;
    if (length < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) {
        return false;
    }
    const uint8_t* fmt = nullptr;
    const uint8_t* data = nullptr;
    uint32_t dataLength = 0;
    uint64_t at = 12;
    // Fewer than 8 bytes at the end cannot hold a chunk header and are ignored.
    while (at + 8 <= length) {
        const uint8_t* chunk = bytes + at;
        const uint32_t size = bankU32(chunk + 4);
        // The loop condition guarantees at + 8 <= length, so the subtraction cannot wrap.
        if (size > length - (at + 8)) {
            return false;
        }
        // The first chunk of each kind counts. Repeats, other chunks and a "fmt " chunk shorter
        // than 16 bytes are stepped over.
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && fmt == nullptr) {
            fmt = chunk + 8;
        } else if (std::memcmp(chunk, "data", 4) == 0 && data == nullptr) {
            data = chunk + 8;
            dataLength = size;
        }
        // RIFF pads chunks to an even length: one of size 5 at offset 12 puts the next at 12 + 8 +
        // 5 + 1 = 26.
        at += 8 + uint64_t(size) + (size & 1u);
    }
    if (fmt == nullptr || data == nullptr) {
        return false;
    }
    const uint16_t tag = bankU16(fmt);
    const uint16_t channels = bankU16(fmt + 2);
    const uint16_t bits = bankU16(fmt + 14);
    // The last test wants the bytes per frame to match the channels: 2 for mono, 4 for stereo.
    if (tag != 1 || (channels != 1 && channels != 2) || bits != 16 || bankU16(fmt + 12) != channels * 2u) {
        return false;
    }
    // The budget is tested before anything is allocated, in mono floats: 4000 bytes of 16-bit
    // stereo are 1000 frames, or 4000 bytes decoded.
    if (uint64_t(dataLength / (2u * channels)) * sizeof(float) > budget) {
        result = AudioErrTooLarge;
        return false;
    }
    // Cuts a partial last frame, so 4003 bytes of stereo become 4000.
    dataLength -= dataLength % (2u * channels);
    auto u32 = [&wav](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            wav.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
    };
    wav.clear();
    wav.reserve(44 + size_t(dataLength));
    wav.insert(wav.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes, hence 36 rather than 44 plus the data.
    u32(36 + dataLength);
    wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    // Copies just the 16 basic bytes, matching the size written above; any format extension is
    // left behind.
    wav.insert(wav.end(), fmt, fmt + 16);
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    u32(dataLength);
    wav.insert(wav.end(), data, data + dataLength);
    result = AudioOk;
    return true;
}

} // namespace

int decodeWavSample(const uint8_t* bytes, uint32_t length, uint64_t budget, AudioSampleData& out)
{
    out.frames.clear();
    out.rate = 0;
    std::vector<uint8_t> wav;
    int checked = AudioOk;
    if (!rebuildCheckedWav(bytes, length, budget, wav, checked)) {
        return checked;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
    if (rw == nullptr) {
        return AudioErrDecode;
    }
    SDL_AudioSpec wavFormat;
    Uint8* buffer = nullptr;
    Uint32 bufferLength = 0;
    // rw reads straight from wav, which must therefore live until this returns. The 1 makes SDL
    // close rw, on failure as well.
    if (SDL_LoadWAV_RW(rw, 1, &wavFormat, &buffer, &bufferLength) == nullptr) {
        return AudioErrDecode;
    }
    int result = AudioOk;
    const uint32_t channels = wavFormat.channels;
    // The sample rate is first checked here, since the rebuilding step copies it unexamined.
    if (wavFormat.format != AUDIO_S16LSB || (channels != 1 && channels != 2) || wavFormat.freq < kBankMinRate ||
        wavFormat.freq > kBankMaxRate) {
        result = AudioErrDecode;
    } else {
        const uint64_t frames = bufferLength / (2u * channels);
        if (frames * sizeof(float) > budget) {
            result = AudioErrTooLarge;
        } else {
            out.rate = wavFormat.freq;
            out.frames.resize(frames);
            for (uint64_t i = 0; i < frames; ++i) {
                // Channels are averaged to mono: a stereo frame of 16384 and 0 becomes (0.5 + 0) /
                // 2 = 0.25.
                float sum = 0.0f;
                for (uint32_t c = 0; c < channels; ++c) {
                    const uint8_t* p = buffer + (i * channels + c) * 2;
                    sum += static_cast<float>(static_cast<int16_t>(p[0] | (p[1] << 8))) / 32768.0f;
                }
                out.frames[i] = sum / static_cast<float>(channels);
            }
        }
    }
    // SDL allocated the buffer, so SDL frees it, whether or not the samples were accepted.
    SDL_FreeWAV(buffer);
    if (result != AudioOk) {
        out.frames.clear();
        out.rate = 0;
    }
    return result;
}

namespace {

struct OggMemory {
    const uint8_t* bytes;
    size_t length;
    size_t position;
};

// Behaves like fread and hands out whole items only: with 10 bytes left, a request for 5 items of
// 4 bytes yields 2 and moves on by 8. Dividing instead of multiplying keeps a huge count from
// overflowing.
size_t oggMemoryRead(void* dest, size_t size, size_t count, void* source)
{
    OggMemory* m = static_cast<OggMemory*>(source);
    if (size == 0) {
        return 0;
    }
    const size_t left = m->length - m->position;
    size_t items = count;
    if (items > left / size) {
        items = left / size;
    }
    std::memcpy(dest, m->bytes + m->position, items * size);
    m->position += items * size;
    return items;
}

int oggMemorySeek(void* source, ogg_int64_t offset, int whence)
{
    OggMemory* m = static_cast<OggMemory*>(source);
    int64_t base = 0;
    if (whence == SEEK_CUR) {
        base = static_cast<int64_t>(m->position);
    } else if (whence == SEEK_END) {
        base = static_cast<int64_t>(m->length);
    } else if (whence != SEEK_SET) {
        return -1;
    }
    // Targets from 0 up to and including the length are accepted; others leave the position alone.
    // The read callback needs this, since its count of bytes left would wrap with a position past
    // the end.
    if (offset < -base || offset > static_cast<int64_t>(m->length) - base) {
        return -1;
    }
    m->position = static_cast<size_t>(base + offset);
    return 0;
}

long oggMemoryTell(void* source)
{
    return static_cast<long>(static_cast<OggMemory*>(source)->position);
}

} // namespace

int decodeOggSample(const uint8_t* bytes, uint32_t length, uint64_t budget, AudioSampleData& out)
{
    out.frames.clear();
    out.rate = 0;
    OggMemory memory{bytes, length, 0};
    // There is no close callback, because the bytes belong to the caller.
    const ov_callbacks callbacks{oggMemoryRead, oggMemorySeek, nullptr, oggMemoryTell};
    OggVorbis_File file;
    // A failed open leaves nothing to clear. After a successful one every path has to reach
    // ov_clear, which is why the loop below breaks instead of returning.
    if (ov_open_callbacks(&memory, &file, nullptr, 0, callbacks) != 0) {
        return AudioErrDecode;
    }
    int result = AudioOk;
    const vorbis_info* info = ov_info(&file, -1);
    if (info == nullptr || info->channels < 1 || info->channels > 2 || info->rate < kBankMinRate ||
        info->rate > kBankMaxRate) {
        result = AudioErrDecode;
    } else {
        // The header's total is only a hint: the decoded frames are counted
        // against the budget as they come.
        const ogg_int64_t total = ov_pcm_total(&file, -1);
        if (total > 0 && static_cast<uint64_t>(total) * sizeof(float) <= budget) {
            out.frames.reserve(static_cast<size_t>(total));
        }
        int section = 0;
        for (;;) {
            float** pcm = nullptr;
            // got counts frames per channel: 0 is the end of the stream, and a negative value is
            // an error that rejects the whole sample.
            const long got = ov_read_float(&file, &pcm, 4096, &section);
            if (got == 0) {
                break;
            }
            if (got < 0) {
                result = AudioErrDecode;
                break;
            }
            // A chained stream may change its channel count between sections, so the current
            // section is asked each time.
            const vorbis_info* now = ov_info(&file, section);
            const int channels = now != nullptr ? now->channels : 0;
            if (channels < 1 || channels > 2) {
                result = AudioErrDecode;
                break;
            }
            // Tested before the block is added, so the stored frames never pass the budget,
            // whatever the header claimed.
            if ((out.frames.size() + static_cast<uint64_t>(got)) * sizeof(float) > budget) {
                result = AudioErrTooLarge;
                break;
            }
            for (long i = 0; i < got; ++i) {
                float sum = 0.0f;
                for (int c = 0; c < channels; ++c) {
                    sum += pcm[c][i];
                }
                // A damaged stream can decode to anything: keep the mix finite.
                const float value = sum / static_cast<float>(channels);
                out.frames.push_back(std::isfinite(value) ? std::clamp(value, -4.0f, 4.0f) : 0.0f);
            }
        }
        // A stream that opens but yields no frames counts as undecodable.
        if (result == AudioOk && out.frames.empty()) {
            result = AudioErrDecode;
        }
        out.rate = static_cast<int32_t>(info != nullptr ? info->rate : 0);
    }
    ov_clear(&file);
    if (result != AudioOk) {
        out.frames.clear();
        out.frames.shrink_to_fit();
        out.rate = 0;
    }
    return result;
}

} // namespace kv
