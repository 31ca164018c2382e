#pragma once

#include <vector>

namespace f {

// A GPU object whose data must follow the graphics context: it can drop its
// GPU data (releaseGpu) and rebuild it (restoreGpu) on demand.
class GfxCacheDisposableItem {
public:
    virtual ~GfxCacheDisposableItem() = default;
    virtual int releaseGpu() = 0;
    virtual int restoreGpu() = 0;
};

// The process-wide list of disposable GPU objects, in registration order
// (duplicates allowed). Objects register while they hold GPU data.
void registerDisposable(GfxCacheDisposableItem* item);
// Removes the first occurrence; nothing when absent.
void unregisterDisposable(GfxCacheDisposableItem* item);
const std::vector<GfxCacheDisposableItem*>& disposableItems();
void clearDisposables();

}  // namespace f
