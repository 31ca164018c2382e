// Decodes a client home from the input. Whatever decodes must encode, decode
// again and encode to the same bytes with the same checksum; a refused input
// must leave an empty home that ticks.

#include <cstddef>
#include <cstdint>
#include <string>

#include "logic_forms.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/home/LogicGameHome.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) {
        return 0;
    }
    LogicGameHome home;
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (!fuzzforms::decodeWire(home, input)) {
        static const std::string emptyForm = fuzzforms::savedJsonOf(LogicGameHome());
        fuzzforms::check(fuzzforms::savedJsonOf(home) == emptyForm);
        LogicClientAvatar avatar;
        home.setAvatar(&avatar);
        home.tick();
        home.destruct();
        return 0;
    }
    ByteStream first(256);
    fuzzforms::check(home.encode(first));
    const std::string bytes(reinterpret_cast<const char*>(first.getByteArray()),
                            static_cast<size_t>(first.getOffset()));
    LogicGameHome again;
    fuzzforms::check(fuzzforms::decodeWire(again, bytes));
    ByteStream second(256);
    fuzzforms::check(again.encode(second));
    fuzzforms::check(first.getOffset() == second.getOffset() && first.getCheckSum() == second.getCheckSum());
    fuzzforms::check(bytes == std::string(reinterpret_cast<const char*>(second.getByteArray()),
                                          static_cast<size_t>(second.getOffset())));
    home.destruct();
    again.destruct();
    return 0;
}
