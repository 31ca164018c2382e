#pragma once

#include "protocol/session/DeviceIdentity.h"
#include "protocol/session/KeyStore.h"

namespace kv {

// The session's key store over the platform's protected key-store file.
class ApplicationKeyStore : public Zenthar::KeyStore {
public:
    String get(const String& key) override;
    bool has(const String& key) override;
    void store(const String& key, const String& value) override;
    void remove(const String& key) override;
};

// The session's device identity over the platform's Linux sources.
class ApplicationDeviceIdentity : public Zenthar::DeviceIdentity {
public:
    String getPreferredLanguage() override;
    String getSharedDeviceId() override;
    String getWifiMacAddress() override;
    String getDeviceModel() override;
    String getAdvertisingId() override;
    String getOsVersion() override;
    String getFacebookAttributionId() override;
    String getVendorId() override;
    bool isAdvertisingTrackingEnabled() override;
};

}  // namespace kv
