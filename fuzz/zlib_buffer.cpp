/*
 * Feeds raw bytes to decompressInMySQLFormat and aborts if a non-negative length, zero included,
 * comes back without a buffer.
 */
#include "foundation/util/ZlibBuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A larger size would not fit the signed 32-bit length parameter.
    if (size > 0x7FFFFFFF) {
        return 0;
    }
    uint8_t* out = nullptr;
    int32_t length = decompressInMySQLFormat(data, static_cast<int32_t>(size), &out, 1);
    if (length > 0) {
        // Everything reported as produced must be readable.
        volatile uint8_t sink = out[length - 1];
        (void)sink;
    }
    if (length >= 0 && out == nullptr) {
        abort();
    }
    delete[] out;
    return 0;
}
