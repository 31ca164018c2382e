#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class String;

// Who and what the device is, and the account key store, for the session
// layer and the client logic. Every function is synchronous and reports a
// failure only by an empty result (or false).
class Application {
public:
    // First of LC_ALL, LC_MESSAGES, LANG that is set, as a language tag:
    // "en_GB.UTF-8" gives "en-GB"; "" for none, "C" or "POSIX".
    static String getPreferredLanguage();
    // uname's machine and release fields; "" when uname fails.
    static String getDeviceModel();
    static String getOsVersion();
    // "" when the call fails; always terminated.
    static String getHostName();
    // "AA:BB:CC:DD:EE:FF" of the named interface, or "" (quietly).
    static String getMacAddress(const char* interfaceName);
    // The phone's "en0": here the machine's first interface with an
    // address, else one made from the kept vendor id (never "").
    static String getWifiMacAddress();
    // UUIDs made once per install and kept under the data home.
    static String getSharedDeviceId();
    static String getVendorId();
    // No advertising framework on this platform.
    static String getAdvertisingId();
    static bool isAdvertisingTrackingEnabled();
    static String getFacebookAttributionId();
    static String getAppVersion();
    static String getBuildNumber();

    // The account key store (a protected file, see KeyStoreFile). Values
    // end at their first zero byte. Warnings name the key, never the value.
    static String getKeyValue(const String& key);
    static bool hasKeyValue(const String& key);
    static void storeKeyValue(const String& key, const String& value);
    static void removeKeyValue(const String& key);

    // Drops loaded copies so the next call reads the data home again (tests
    // that move it).
    static void resetForTests();
};

namespace f {

// Decodes the kept device ids {"vendor": uuid, "shared": uuid}; false with a
// reason when damaged or when an id is not a UUID.
bool parseDeviceIdsText(const char* bytes, size_t length, std::string& vendor, std::string& shared,
                        std::string& reason);
// A random (version 4) UUID in upper case, as the phone gives them.
std::string makeRandomUuid();
bool isUuidText(const std::string& text);

// A network interface and its link-level address.
struct InterfaceAddress {
    std::string name;
    std::array<uint8_t, 6> bytes{};
};
// The interfaces with a link-level address, in the system's order.
std::vector<InterfaceAddress> listInterfaceAddresses();
// The first interface's address that is not loopback ("lo") nor all zero;
// without one, the vendor id's first six bytes, marked locally administered
// and unicast.
std::string chooseWifiMacAddress(const std::vector<InterfaceAddress>& interfaces, const std::string& vendorId);

}  // namespace f
