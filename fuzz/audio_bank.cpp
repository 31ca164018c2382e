// Sound banks: the bounded reader, the sample decoders under a small
// ceiling, and a short mix of every event with hostile curves and values.
#include "audio/AudioBankData.h"
#include "audio/AudioMixer.h"
#include "audio/AudioResult.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kv::AudioBankData bank;
    if (bank.parse(std::vector<uint8_t>(data, data + size)) != kv::AudioOk) {
        // A refused bank has to give an error text and expose no events, so a half-parsed bank
        // fails the run.
        if (bank.error().empty() || !bank.events().empty()) {
            abort();
        }
        return 0;
    }
    const int loaded = bank.loadSamples(4u * 1024 * 1024);
    if (loaded != kv::AudioOk) {
        // Failing to load under the 4 MiB ceiling is an accepted outcome, provided that no samples
        // remain behind.
        if (bank.samplesLoaded() || !bank.samples().empty()) {
            abort();
        }
        return 0;
    }
    if (bank.decodedBytes() > 4u * 1024 * 1024) {
        abort();
    }
    kv::AudioMixer mixer;
    mixer.setChannelLimit(4);
    const uint32_t count = static_cast<uint32_t>(bank.events().size());
    // Up to 16 events are started against a limit of 4 channels. Pitch runs from 1 to 16, and
    // parameter values from -3 to 12 over indexes 0 to 3.
    for (uint32_t e = 0; e < count && e < 16; ++e) {
        const uint32_t id = mixer.create(bank, e, kv::AudioCategory::Sfx, 1);
        mixer.setPitch(id, 1.0f + static_cast<float>(e));
        mixer.setParameter(id, static_cast<int32_t>(e % 4), static_cast<float>(e) - 3.0f);
        mixer.start(id);
        mixer.release(id);
    }
    std::vector<float> out(256 * 2);
    mixer.render(out.data(), 256);
    // Only NaN fails the run; large or infinite output passes.
    for (float f : out) {
        if (std::isnan(f)) {
            abort();
        }
    }
    return 0;
}
