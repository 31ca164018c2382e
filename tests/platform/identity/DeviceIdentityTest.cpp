#include "../BridgeTestSupport.h"

#include "foundation/text/String.h"
#include "platform/services/Platform.h"
#include "platform/store/Billing.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>
#include <optional>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

// Sets or clears the locale variables for one test and puts them back.
class IdentityLocaleGuard {
public:
    IdentityLocaleGuard() {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~IdentityLocaleGuard() {
        for (const auto& [name, value] : m_saved)
            value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }
    static void set(const char* name, const char* value) { value ? setenv(name, value, 1) : unsetenv(name); }

    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> m_saved;
};

class DeviceIdentityTest : public kvbridgetest::BridgeEnvironment {};

TEST_F(DeviceIdentityTest, LanguageComesFromTheFirstSetLocaleVariable) {
    const struct {
        const char* all;
        const char* messages;
        const char* lang;
        const char* expected;
    } cases[] = {
        {nullptr, nullptr, "en_GB.UTF-8", "en-GB"},
        {nullptr, "fr_CA.UTF-8", "en_GB.UTF-8", "fr-CA"},
        {"de_AT@euro", "fr_CA", "en_GB", "de-AT"},
        {"", "", "pt_BR", "pt-BR"},
        {nullptr, nullptr, "ja", "ja"},
        {nullptr, nullptr, "C.UTF-8", ""},
        {"POSIX", nullptr, "en_GB", ""},
        {nullptr, nullptr, nullptr, ""},
    };
    IdentityLocaleGuard guard;
    for (const auto& c : cases) {
        IdentityLocaleGuard::set("LC_ALL", c.all);
        IdentityLocaleGuard::set("LC_MESSAGES", c.messages);
        IdentityLocaleGuard::set("LANG", c.lang);
        EXPECT_STREQ(Application::getPreferredLanguage().c_str(), c.expected)
            << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " " << (c.lang ? c.lang : "-");
    }
}

TEST_F(DeviceIdentityTest, SystemTextsComeFromTheKernel) {
    struct utsname names {};
    ASSERT_EQ(uname(&names), 0);
    EXPECT_STREQ(Application::getDeviceModel().c_str(), names.machine);
    EXPECT_STREQ(Application::getOsVersion().c_str(), names.release);
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    EXPECT_STREQ(Application::getHostName().c_str(), host);
    // No advertising framework here.
    EXPECT_STREQ(Application::getAdvertisingId().c_str(), "");
    EXPECT_TRUE(Application::isAdvertisingTrackingEnabled());
    EXPECT_STREQ(Application::getFacebookAttributionId().c_str(), "");
    f::Platform::setBundleVersion("417");
    EXPECT_STREQ(Application::getBuildNumber().c_str(), "417");
    EXPECT_FALSE(Application::getAppVersion().isEmpty());
}

TEST_F(DeviceIdentityTest, MacAddressOfNamedInterface) {
    // The loopback interface exists everywhere and has an all-zero address.
    EXPECT_STREQ(Application::getMacAddress("lo").c_str(), "00:00:00:00:00:00");
    // A missing interface gives "" and, like every identity warning, says
    // nothing where a player would read it.
    for (const char* name : {"en0", "no-such-if0", "an-interface-name-far-too-long", ""})
        EXPECT_STREQ(Application::getMacAddress(name).c_str(), "") << name;
    EXPECT_TRUE(warnings.empty());
}

bool isMacText(const std::string& text) {
    if (text.size() != 17)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool colon = i % 3 == 2;
        if (colon ? text[i] != ':' : !std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

// The phone's "en0" is no desktop interface: the address of the machine's
// first interface with one serves, else one made from the kept device id.
// Either way the same every time, and quietly.
TEST_F(DeviceIdentityTest, WifiAddressComesQuietlyFromTheMachineOrTheKeptId) {
    const std::string first = Application::getWifiMacAddress().c_str();
    EXPECT_TRUE(isMacText(first)) << first;
    EXPECT_NE(first, "00:00:00:00:00:00");
    Application::resetForTests();
    EXPECT_EQ(std::string(Application::getWifiMacAddress().c_str()), first);
    EXPECT_TRUE(warnings.empty());

    struct Case {
        std::vector<f::InterfaceAddress> interfaces;
        const char* expected;
    };
    const std::string vendor = "0A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D3";
    const Case cases[] = {
        {{{"lo", {0, 0, 0, 0, 0, 0}}, {"eth0", {0x52, 0x54, 0, 0x12, 0x34, 0x56}}}, "52:54:00:12:34:56"},
        {{{"wlan0", {0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5}}, {"eth0", {0x52, 0x54, 0, 0x12, 0x34, 0x56}}},
         "A0:B1:C2:D3:E4:F5"},
        // Nothing but loopback (a container): locally administered, unicast,
        // from the kept id.
        {{{"lo", {0, 0, 0, 0, 0, 0}}}, "0A:1B:2C:3D:4E:5F"},
        {{}, "0A:1B:2C:3D:4E:5F"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f::chooseWifiMacAddress(c.interfaces, vendor), c.expected);
    // The made address is marked locally administered and never multicast.
    EXPECT_EQ(f::chooseWifiMacAddress({}, "FFFFFFFF-FFFF-4FFF-8FFF-FFFFFFFFFFFF"), "FE:FF:FF:FF:FF:FF");
}

TEST_F(DeviceIdentityTest, DeviceIdsAreMadeOnceAndKept) {
    const std::string vendor = Application::getVendorId().c_str();
    const std::string shared = Application::getSharedDeviceId().c_str();
    EXPECT_TRUE(f::isUuidText(vendor)) << vendor;
    EXPECT_TRUE(f::isUuidText(shared)) << shared;
    EXPECT_NE(vendor, shared);
    EXPECT_EQ(vendor[14], '4');
    // A new process reads the same ids back.
    Application::resetForTests();
    EXPECT_EQ(std::string(Application::getVendorId().c_str()), vendor);
    EXPECT_EQ(std::string(Application::getSharedDeviceId().c_str()), shared);

    // A damaged file gives new ids and stays readable beside them.
    writeFile(dataHome() + "/device_ids.json", "{\"vendor\": 3}");
    Application::resetForTests();
    const std::string fresh = Application::getVendorId().c_str();
    EXPECT_TRUE(f::isUuidText(fresh));
    EXPECT_NE(fresh, vendor);
    EXPECT_EQ(readFile(dataHome() + "/device_ids.json.damaged"), "{\"vendor\": 3}");
    EXPECT_EQ(countLines(warnings, "device_ids.json"), 1);
}

TEST_F(DeviceIdentityTest, PaymentUserNameIsMd5OfTheUnsignedLowAccountId) {
    const struct {
        int32_t high;
        int32_t low;
        const char* digest;
    } cases[] = {
        {0, -1, "7ba34a7c9344df2acabdb0146b9e15e3"},  // 4294967295
        {3, 1712, "f51adce5d8dfafd494993b37b438842e"},  // 12884903600
        {-1, -1, "6bb61e3b7bce0931da574d19d1d82c88"},   // -1: the sign stays in the text
    };
    for (const auto& c : cases)
        EXPECT_EQ(Billing::makeApplicationUsername(c.high, c.low), c.digest) << c.high << " " << c.low;
}

}  // namespace
