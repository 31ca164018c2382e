// Loads a client home from a saved-home JSON object. Whatever loads must save,
// load into a new home and save again to the same text.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "logic_forms.h"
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
    LogicGameHome home;
    home.loadFromJSON(object.get());
    const std::string first = fuzzforms::savedJsonOf(home);
    std::unique_ptr<LogicJSONObject> reread =
        fuzzforms::parseObject(first.data(), first.size());
    fuzzforms::check(reread != nullptr);
    LogicGameHome again;
    again.loadFromJSON(reread.get());
    fuzzforms::check(fuzzforms::savedJsonOf(again) == first);
    home.destruct();
    again.destruct();
    return 0;
}
