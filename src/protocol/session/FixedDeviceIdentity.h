#pragma once

#include "foundation/text/String.h"
#include "protocol/session/DeviceIdentity.h"

namespace Zenthar {

// An identity of fixed values: tests, and the headless runs. The defaults
// carry no MAC address and no advertising id.
class FixedDeviceIdentity : public DeviceIdentity {
public:
    struct Values {
        String preferredLanguage = "en";
        String sharedDeviceId;
        String wifiMacAddress;
        String deviceModel = "linux";
        String advertisingId;
        String osVersion;
        String facebookAttributionId;
        String vendorId;
        bool advertisingTrackingEnabled = false;
    };

    FixedDeviceIdentity();
    explicit FixedDeviceIdentity(const Values& values);

    Values& values() { return m_values; }

    String getPreferredLanguage() override;
    String getSharedDeviceId() override;
    String getWifiMacAddress() override;
    String getDeviceModel() override;
    String getAdvertisingId() override;
    String getOsVersion() override;
    String getFacebookAttributionId() override;
    String getVendorId() override;
    bool isAdvertisingTrackingEnabled() override;

private:
    Values m_values;
};

} // namespace Zenthar
