// Recorded event streams from the fuzzer: read into a replaying match with
// every record's length checked first, then each queued event applied at
// its tick. Nothing may read past the stream or crash on odd values.
#include "battle/match/Match.h"
#include "battle/match/ReplayReader.h"
#include "battle/match/TickEventQueue.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kv::Match match;
    match.mode = 3;
    match.replayReader.setStream(data, size);
    const int error = match.replayReader.load(match, match.events);
    if (error < 0 || error > kv::ReplayReader::BAD_UNIT) {
        std::abort();
    }
    // Each record takes at least 17 bytes after the 16-byte header.
    if (match.events.size() > (size > 16 ? (size - 16) / 17 : 0)) {
        std::abort();
    }
    for (int step = 0; step < 64 && match.events.size() > 0; ++step) {
        match.events.deliver(match, match.events.nextTick());
    }
    return 0;
}
