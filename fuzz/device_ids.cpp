// The kept device ids' decoder on arbitrary bytes: an accepted file always
// gives two UUID texts.
#include "platform/identity/Application.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string vendor;
    std::string shared;
    std::string reason;
    if (f::parseDeviceIdsText(reinterpret_cast<const char*>(data), size, vendor, shared, reason) &&
        (!f::isUuidText(vendor) || !f::isUuidText(shared)))
        std::abort();
    return 0;
}
