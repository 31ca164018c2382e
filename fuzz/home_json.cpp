// Loads a client home from a saved-home JSON object into a home that already
// holds one. A refused object leaves that home exactly as it was (with the
// field and the reason); whatever loads must save, load into a new home and
// save again to the same text.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "logic_forms.h"
#include "shop_home.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/home/LogicGameHome.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) {
        return 0;
    }
    std::unique_ptr<LogicJSONObject> object = fuzzforms::parseObject(reinterpret_cast<const char*>(data), size);
    if (object == nullptr) {
        return 0;
    }
    shopfuzz::loadSampleRules();
    const auto startingHome = [](LogicGameHome& home) {
        home.setHomeVersion(7);
        const int32_t ids[LogicSpellDeck::SIZE] = {0, 1, 2, -1, -1, -1, -1, -1};
        home.setSpellDeck(LogicSpellDeck::createFromIds(ids));
    };
    // Every input starts from the same home: its saved form is taken once.
    static const std::string before = fuzzforms::savedJsonOfFresh<LogicGameHome>(startingHome);
    LogicGameHome home;
    startingHome(home);
    if (!home.loadFromJSON(object.get())) {
        fuzzforms::check(fuzzforms::savedJsonOf(home) == before);
        fuzzforms::check(!home.getLoadRefusal().field.empty() && !home.getLoadRefusal().reason.empty());
        home.destruct();
        return 0;
    }
    const std::string first = fuzzforms::savedJsonOf(home);
    std::unique_ptr<LogicJSONObject> reread =
        fuzzforms::parseObject(first.data(), first.size());
    fuzzforms::check(reread != nullptr);
    LogicGameHome again;
    fuzzforms::check(again.loadFromJSON(reread.get()));
    fuzzforms::check(fuzzforms::savedJsonOf(again) == first);
    home.destruct();
    again.destruct();
    return 0;
}
