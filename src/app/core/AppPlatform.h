#pragma once

#include <memory>

namespace kv {

// The platform stand-ins the game runs over on the desktop: the store (its
// catalogue beside the packs), the support client and local notifications.
// Each is installed only where nothing else was (a test's own comes first)
// and is uninstalled when this goes.
class AppPlatform {
public:
    AppPlatform();
    ~AppPlatform();
    AppPlatform(const AppPlatform&) = delete;
    AppPlatform& operator=(const AppPlatform&) = delete;

    bool storeInstalled() const;
    bool supportInstalled() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

}  // namespace kv
