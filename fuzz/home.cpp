// Decodes a client home from the input into a home that already holds one.
// A refused input leaves that home exactly as it was; an accepted one holds
// only cards the rules allow, encodes, decodes again and encodes to the same
// bytes with the same checksum.

#include <cstddef>
#include <cstdint>
#include <string>

#include "logic_forms.h"
#include "shop_home.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/LogicHomeCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) {
        return 0;
    }
    shopfuzz::loadSampleRules();
    const auto startingHome = [](LogicGameHome& home) {
        home.setHomeVersion(7);
        home.addSeenReplay(42);
        const int32_t ids[LogicSpellDeck::SIZE] = {0, 1, 2, -1, -1, -1, -1, -1};
        home.setSpellDeck(LogicSpellDeck::createFromIds(ids));
    };
    // Every input starts from the same home: its saved form is taken once.
    static const std::string before = fuzzforms::savedJsonOfFresh<LogicGameHome>(startingHome);
    LogicGameHome home;
    startingHome(home);
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (!fuzzforms::decodeWire(home, input)) {
        fuzzforms::check(fuzzforms::savedJsonOf(home) == before);
        fuzzforms::check(!home.getLoadRefusal().reason.empty());
        LogicClientAvatar avatar;
        home.setAvatar(&avatar);
        home.tick();
        home.destruct();
        return 0;
    }
    LogicHomeRefusal refusal;
    fuzzforms::check(LogicHomeCheck::checkCards(home, refusal));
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
    fuzzforms::check(fuzzforms::savedJsonOf(again) == fuzzforms::savedJsonOf(home));
    home.destruct();
    again.destruct();
    return 0;
}
