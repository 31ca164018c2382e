// A shop from outside bytes in its encoded form: a refused stream leaves the
// shop as it was; one that reads encodes to bytes that read back to the same
// bytes. Either way a shop day is then generated on it.
#include "logic_forms.h"
#include "shop_home.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace fuzzforms;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16)) {
        return 0;
    }
    shopfuzz::loadSampleRules();
    FakeShopHome home;
    shoptest::setUpSampleHome(home);
    const std::string before = wireOf(home.shop());
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (!decodeWire(home.shop(), input)) {
        check(wireOf(home.shop()) == before);
    } else {
        const std::string bytes = wireOf(home.shop());
        FakeShopHome again;
        check(decodeWire(again.shop(), bytes));
        check(wireOf(again.shop()) == bytes);
    }
    home.shop().generateShop(&home, static_cast<int32_t>(size), 5);
    (void)wireOf(home.shop());
    return 0;
}
