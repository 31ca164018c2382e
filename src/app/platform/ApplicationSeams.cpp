/*
 * Adapts the session's key-store and device-identity interfaces to the static functions of the
 * platform's Application. Each method is a plain forward and the classes add no fields, so every
 * instance reaches the same platform state.
 */
#include "app/platform/ApplicationSeams.h"

#include "foundation/text/String.h"
#include "platform/identity/Application.h"

namespace kv {

// No check for a missing key is added here; has is the way to ask whether one is stored.
String ApplicationKeyStore::get(const String& key) { return Application::getKeyValue(key); }
bool ApplicationKeyStore::has(const String& key) { return Application::hasKeyValue(key); }
void ApplicationKeyStore::store(const String& key, const String& value) { Application::storeKeyValue(key, value); }
void ApplicationKeyStore::remove(const String& key) { Application::removeKeyValue(key); }

// Nothing is cached on this side: each call asks the platform again, so callers get its current
// answer.
String ApplicationDeviceIdentity::getPreferredLanguage() { return Application::getPreferredLanguage(); }
String ApplicationDeviceIdentity::getSharedDeviceId() { return Application::getSharedDeviceId(); }
String ApplicationDeviceIdentity::getWifiMacAddress() { return Application::getWifiMacAddress(); }
String ApplicationDeviceIdentity::getDeviceModel() { return Application::getDeviceModel(); }
String ApplicationDeviceIdentity::getAdvertisingId() { return Application::getAdvertisingId(); }
String ApplicationDeviceIdentity::getOsVersion() { return Application::getOsVersion(); }
String ApplicationDeviceIdentity::getFacebookAttributionId() { return Application::getFacebookAttributionId(); }
String ApplicationDeviceIdentity::getVendorId() { return Application::getVendorId(); }
bool ApplicationDeviceIdentity::isAdvertisingTrackingEnabled() { return Application::isAdvertisingTrackingEnabled(); }

}  // namespace kv
