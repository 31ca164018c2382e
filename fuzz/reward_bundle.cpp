// A reward bundle from outside bytes, in its wire form (first byte odd) or
// its JSON form (even): decoding stays inside the data and never fails hard,
// and whatever was read encodes to forms that read back to the same bytes.
#include "logic_forms.h"

#include "logic/chests/LogicRewardBundle.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

using namespace fuzzforms;

namespace {

std::string jsonOfBundle(const LogicRewardBundle& bundle)
{
    const std::unique_ptr<LogicJSONObject> object(bundle.saveToJSON());
    return jsonOf(*object);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 16)) {
        return 0;
    }
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    LogicRewardBundle bundle;
    if ((data[0] & 1) != 0) {
        if (!decodeWire(bundle, body)) {
            // A refused stream still leaves a bundle that can be written.
            (void)wireOf(bundle);
            (void)jsonOfBundle(bundle);
            return 0;
        }
    } else {
        const std::unique_ptr<LogicJSONObject> root = parseObject(body.data(), body.size());
        if (!root) {
            return 0;
        }
        bundle.loadFromJSON(root.get());
    }

    const std::string wire = wireOf(bundle);
    LogicRewardBundle fromWire;
    check(decodeWire(fromWire, wire));
    check(wireOf(fromWire) == wire);

    const std::string json = jsonOfBundle(bundle);
    const std::unique_ptr<LogicJSONObject> parsed = parseObject(json.data(), json.size());
    check(parsed != nullptr);
    LogicRewardBundle fromJson;
    fromJson.loadFromJSON(parsed.get());
    check(jsonOfBundle(fromJson) == json);
    return 0;
}
