// A card (LogicSpell) from outside bytes, in its wire form (first byte odd)
// or its JSON form (even): decoding stays inside the data and never fails
// hard, and whatever was read encodes to forms that read back to the same
// bytes.
#include "logic_forms.h"

#include "logic/cards/LogicSpell.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

using namespace fuzzforms;

namespace {

std::string jsonOfSpell(const LogicSpell& spell)
{
    LogicJSONObject object(9);
    spell.saveToJSON(&object);
    return jsonOf(object);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096) {
        return 0;
    }
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    LogicSpell spell;
    if ((data[0] & 1) != 0) {
        if (!decodeWire(spell, body)) {
            (void)wireOf(spell);
            (void)jsonOfSpell(spell);
            return 0;
        }
    } else {
        const std::unique_ptr<LogicJSONObject> root = parseObject(body.data(), body.size());
        if (!root) {
            return 0;
        }
        spell.loadFromJSON(root.get());
    }

    const std::string wire = wireOf(spell);
    LogicSpell fromWire;
    check(decodeWire(fromWire, wire));
    check(wireOf(fromWire) == wire);
    std::unique_ptr<LogicSpell> copy(spell.clone());
    check(wireOf(*copy) == wire);

    const std::string json = jsonOfSpell(spell);
    const std::unique_ptr<LogicJSONObject> parsed = parseObject(json.data(), json.size());
    check(parsed != nullptr);
    LogicSpell fromJson;
    fromJson.loadFromJSON(parsed.get());
    check(jsonOfSpell(fromJson) == json);
    return 0;
}
