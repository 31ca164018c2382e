/*
 * Keeps items in a map under the key's text; a missing key reads as an empty string.
 */
#include "protocol/session/MemoryKeyStore.h"

#include "foundation/text/String.h"

namespace Zenthar {

String MemoryKeyStore::get(const String& key)
{
    auto it = m_items.find(key.c_str());
    return it == m_items.end() ? String() : String(it->second.c_str(), static_cast<int32_t>(it->second.size()));
}

bool MemoryKeyStore::has(const String& key)
{
    auto it = m_items.find(key.c_str());
    return it != m_items.end() && !it->second.empty();
}

void MemoryKeyStore::store(const String& key, const String& value)
{
    // The byte length is passed along, so a zero byte inside the value is kept.
    m_items[key.c_str()] = std::string(value.c_str(), static_cast<size_t>(value.getByteLength()));
}

void MemoryKeyStore::remove(const String& key)
{
    m_items.erase(key.c_str());
}

} // namespace Zenthar
