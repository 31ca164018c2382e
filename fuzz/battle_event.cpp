// A battle event from another player's bytes: the lists keep at most 2, 4
// and 6 values, and what decodes encodes and decodes to the same bytes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "logic_forms.h"
#include "logic/LogicBattleEvent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) {
        return 0;
    }
    ByteStream in(data, static_cast<int32_t>(size));
    LogicBattleEvent event;
    event.decode(&in);
    fuzzforms::check(event.getTicks().size() <= LogicBattleEvent::MAX_TICKS);
    fuzzforms::check(event.getCoords().size() <= LogicBattleEvent::MAX_COORDS);
    fuzzforms::check(event.getParams().size() <= LogicBattleEvent::MAX_PARAMS);
    if (in.hasReadError()) {
        return 0;
    }
    ByteStream out(32);
    event.encode(&out);
    const std::string first(reinterpret_cast<const char*>(out.getByteArray()), static_cast<size_t>(out.getOffset()));
    ByteStream again(out.getByteArray(), out.getOffset());
    LogicBattleEvent decoded;
    decoded.decode(&again);
    fuzzforms::check(!again.hasReadError() && again.isAtEnd());
    ByteStream out2(32);
    decoded.encode(&out2);
    fuzzforms::check(std::string(reinterpret_cast<const char*>(out2.getByteArray()),
                                 static_cast<size_t>(out2.getOffset())) == first);
    return 0;
}
