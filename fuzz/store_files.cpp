// The store stand-in's catalogue, control and payment-queue decoders on
// arbitrary bytes: refused or accepted without crashing; an accepted queue
// written back reads as itself.
#include "platform/store/DesktopStore.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// Gives the same bytes to all three parsers. The catalogue and control results are ignored, as
// those two only have to survive; an accepted queue must also make the round trip through its text
// form.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    std::string reason;
    std::map<std::string, f::StoreProductInfo> catalogue;
    f::parseStoreCatalogueText(bytes, size, catalogue, reason);
    f::StoreControl control;
    f::parseStoreControlText(bytes, size, control, reason);
    std::vector<f::StoreTransaction> queue;
    int64_t next = 0;
    if (f::parseStoreQueueText(bytes, size, queue, next, reason)) {
        const std::string text = f::formatStoreQueueText(queue, next);
        std::vector<f::StoreTransaction> again;
        int64_t nextAgain = 0;
        // The sizes are compared before the loop below, which indexes both queues with one counter
        // and relies on them being equally long. The next value must survive as well, even when
        // the queue is empty.
        if (!f::parseStoreQueueText(text.data(), text.size(), again, nextAgain, reason) || nextAgain != next ||
            again.size() != queue.size())
            std::abort();
        for (size_t i = 0; i < queue.size(); ++i)
            if (again[i].id != queue[i].id || again[i].state != queue[i].state || again[i].date != queue[i].date ||
                again[i].productId != queue[i].productId)
                std::abort();
    }
    return 0;
}
