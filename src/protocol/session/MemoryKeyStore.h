#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "protocol/session/KeyStore.h"

namespace Zenthar {

// A key store that lives in memory only: for tests and for runs without a
// platform store (nothing survives the process).
class MemoryKeyStore : public KeyStore {
public:
    String get(const String& key) override;
    bool has(const String& key) override;
    void store(const String& key, const String& value) override;
    void remove(const String& key) override;

    int32_t size() const { return static_cast<int32_t>(m_items.size()); }

private:
    std::map<std::string, std::string> m_items;
};

} // namespace Zenthar
