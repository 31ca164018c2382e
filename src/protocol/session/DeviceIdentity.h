#pragma once

class String;

namespace Zenthar {

// What the login tells the server about the device. Texts are empty when
// unavailable. The platform shell brings the real source; on Linux it gives
// no MAC address and no advertising id.
class DeviceIdentity {
public:
    virtual ~DeviceIdentity();
    virtual String getPreferredLanguage() = 0;
    virtual String getSharedDeviceId() = 0;
    virtual String getWifiMacAddress() = 0;
    virtual String getDeviceModel() = 0;
    virtual String getAdvertisingId() = 0;
    virtual String getOsVersion() = 0;
    virtual String getFacebookAttributionId() = 0;
    virtual String getVendorId() = 0;
    virtual bool isAdvertisingTrackingEnabled() = 0;
};

} // namespace Zenthar
