// A shop from outside JSON: whatever the loader keeps saves to a text that
// loads back to the same text, and a shop day is then generated on it.
#include "logic_forms.h"
#include "shop_home.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

using namespace fuzzforms;

namespace {

std::string shopJSON(const LogicShop& shop)
{
    LogicJSONObject object;
    shop.saveToJSON(&object);
    return jsonOf(object);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16)) {
        return 0;
    }
    shopfuzz::loadSampleRules();
    const std::unique_ptr<LogicJSONObject> root = parseObject(reinterpret_cast<const char*>(data), size);
    if (root == nullptr) {
        return 0;
    }
    FakeShopHome home;
    shoptest::setUpSampleHome(home);
    home.shop().loadFromJSON(root.get());
    const std::string text = shopJSON(home.shop());
    const std::unique_ptr<LogicJSONObject> saved = parseObject(text.data(), text.size());
    check(saved != nullptr);
    FakeShopHome again;
    again.shop().loadFromJSON(saved.get());
    check(shopJSON(again.shop()) == text);
    home.shop().generateShop(&home, static_cast<int32_t>(size), 2);
    (void)shopJSON(home.shop());
    return 0;
}
