// The kept local-notifications file on arbitrary bytes: it is read or
// refused whole, never half.
#include "platform/notifications/LocalNotification.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<f::LocalNotificationDesktop::Scheduled> list;
    const bool ok =
        f::LocalNotificationDesktop::parseScheduled(std::string_view(reinterpret_cast<const char*>(data), size), list);
    if (!ok && !list.empty())
        std::abort();
    return 0;
}
