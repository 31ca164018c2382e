#pragma once

class String;

namespace Zenthar {

// The device's secure key-value store (the keychain on phones), where the
// session keeps each server environment's account. The platform shell brings
// the real one; tests use MemoryKeyStore.
class KeyStore {
public:
    virtual ~KeyStore();
    // The item's text; empty when missing or unreadable.
    virtual String get(const String& key) = 0;
    // True when an item exists for the key and has data.
    virtual bool has(const String& key) = 0;
    // Stores the item, replacing an old one.
    virtual void store(const String& key, const String& value) = 0;
    virtual void remove(const String& key) = 0;
};

} // namespace Zenthar
