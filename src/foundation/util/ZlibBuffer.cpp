/*
 * Unpacks a length-prefixed zlib stream: the prefix is read and bounded before anything is
 * allocated, then the stream is inflated into a buffer of that size. The buffer is handed over
 * before inflating, so the caller has it to free even when zlib fails. Each refusal passes through
 * one reporting helper and returns -1.
 */
#include "foundation/util/ZlibBuffer.h"

#include "foundation/system/Debugger.h"
#include "foundation/text/String.h"

#include <new>
#include <zlib.h>

namespace {

// Deflate cannot expand one input byte to more than 1032 output bytes.
constexpr int64_t kMaxDeflateRatio = 1032;

// Only bit 0 counts: a silent value of 2 still reports.
void report(int32_t silent, const String& text)
{
    if ((silent & 1) == 0) {
        Debugger::error(text);
    }
}

} // namespace

int32_t decompressInMySQLFormat(const uint8_t* src, int32_t srcLength, uint8_t** out, int32_t silent)
{
    if (out == nullptr) {
        return -1;
    }
    *out = nullptr;
    if (src == nullptr || srcLength < 4) {
        report(silent, String::format("[decompressInMySQLFormat] Input too short: %d", srcLength));
        return -1;
    }
    uint32_t bits = static_cast<uint32_t>(src[0]) | static_cast<uint32_t>(src[1]) << 8 |
                    static_cast<uint32_t>(src[2]) << 16 | static_cast<uint32_t>(src[3]) << 24;
    // A prefix of 0x80000000 or more turns negative here and is refused below.
    int32_t length = static_cast<int32_t>(bits);
    // Kept in 64 bits because the product with the ratio can pass INT32_MAX. Ten input bytes leave
    // 6 packed ones, which allow at most 6192.
    int64_t packedLength = static_cast<int64_t>(srcLength) - 4;
    // Never allocate what a hostile prefix asks for beyond what the data could hold.
    if (length < 0 || length > kMaxDecompressedLength || length > packedLength * kMaxDeflateRatio) {
        report(silent, String::format("[decompressInMySQLFormat] Invalid uncompressed length: %d", length));
        return -1;
    }

    uint8_t* buffer = new (std::nothrow) uint8_t[static_cast<size_t>(length)]();
    if (buffer == nullptr) {
        report(silent, String("[decompressInMySQLFormat] Not enough memory uncompressing data"));
        return -1;
    }
    *out = buffer;

    // Goes in as the room available and comes back as the bytes written, so a stream shorter than
    // announced succeeds with a smaller result.
    uLongf produced = static_cast<uLongf>(length);
    int result = uncompress(buffer, &produced, src + 4, static_cast<uLong>(packedLength));
    switch (result) {
    case Z_OK:
        return static_cast<int32_t>(produced);
    case Z_BUF_ERROR:
        report(silent, String("[decompressInMySQLFormat] Not enough room in output buffer"));
        break;
    case Z_MEM_ERROR:
        report(silent, String("[decompressInMySQLFormat] Not enough memory uncompressing data"));
        break;
    case Z_DATA_ERROR:
        report(silent, String("[decompressInMySQLFormat] Input data is corrupted or incomplete"));
        break;
    default:
        report(silent, String::format("[decompressInMySQLFormat] Unknown error in uncompress. Result: %d", result));
        break;
    }
    return -1;
}
