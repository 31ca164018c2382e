#include "protocol/session/FixedDeviceIdentity.h"

namespace Zenthar {

FixedDeviceIdentity::FixedDeviceIdentity() = default;

FixedDeviceIdentity::FixedDeviceIdentity(const Values& values) : m_values(values) {}

String FixedDeviceIdentity::getPreferredLanguage() { return m_values.preferredLanguage; }
String FixedDeviceIdentity::getSharedDeviceId() { return m_values.sharedDeviceId; }
String FixedDeviceIdentity::getWifiMacAddress() { return m_values.wifiMacAddress; }
String FixedDeviceIdentity::getDeviceModel() { return m_values.deviceModel; }
String FixedDeviceIdentity::getAdvertisingId() { return m_values.advertisingId; }
String FixedDeviceIdentity::getOsVersion() { return m_values.osVersion; }
String FixedDeviceIdentity::getFacebookAttributionId() { return m_values.facebookAttributionId; }
String FixedDeviceIdentity::getVendorId() { return m_values.vendorId; }
bool FixedDeviceIdentity::isAdvertisingTrackingEnabled() { return m_values.advertisingTrackingEnabled; }

} // namespace Zenthar
