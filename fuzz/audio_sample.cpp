// The two sample decoders straight: the first byte picks WAV or OGG, the
// rest is the file; nothing decoded may pass the budget.
#include "audio/AudioBankData.h"
#include "audio/AudioResult.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 0x7FFFFFFF) {
        return 0;
    }
    constexpr uint64_t budget = 1u << 20;
    kv::AudioSampleData sample;
    const int result = (data[0] & 1) == 0 ? kv::decodeWavSample(data + 1, static_cast<uint32_t>(size - 1), budget, sample)
                                          : kv::decodeOggSample(data + 1, static_cast<uint32_t>(size - 1), budget, sample);
    if (result == kv::AudioOk) {
        if (sample.frames.size() * sizeof(float) > budget || sample.rate < 8000) {
            abort();
        }
    } else if (!sample.frames.empty()) {
        abort();
    }
    return 0;
}
