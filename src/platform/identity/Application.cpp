/*
 * Answers questions about the machine and the installation: language, model, system release,
 * network addresses, device ids and small stored values. The two device ids are read from a JSON
 * file on first need, or made and written there, so a getter that uses them calls loadDeviceIds
 * first. The Wi-Fi address comes from a real interface where possible and otherwise from the
 * vendor id. The ids and the key store share one static state, and a lookup that fails mostly
 * shows as an empty string.
 */
#include "platform/identity/Application.h"
#include "foundation/resources/JsonDocument.h"

#include "foundation/system/Debugger.h"
#include "foundation/system/File.h"
#include "foundation/text/String.h"
#include "platform/identity/KeyStoreFile.h"
#include "platform/services/Platform.h"
#include "platform/sink/PlatformLog.h"

#include <json/json.h>

#include <exception>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <memory>
#include <net/if.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/utsname.h>
#include <unistd.h>

#ifndef KV_APP_VERSION
#define KV_APP_VERSION "1.0.0"
#endif

namespace f {

// Checks only the 8-4-4-4-12 layout, in either letter case; the version and variant digits are not
// looked at.
bool isUuidText(const std::string& text) {
    if (text.size() != 36)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // The cast is needed because isxdigit is undefined for negative char values.
        if (dash ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

std::string makeRandomUuid() {
    unsigned char bytes[16] = {};
    size_t got = 0;
    while (got < sizeof bytes) {
        // getrandom can return fewer bytes than asked for or be interrupted by a signal, so the
        // loop asks for the rest.
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n > 0)
            got += size_t(n);
        else if (errno != EINTR)
            break;
    }
    // Marks the UUID as version 4 with the standard variant: a byte 6 of AB becomes 4B, and a byte
    // 8 of FF becomes BF.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

// Gives back both ids or neither: they are cleared first and filled only after both have passed.
// reason is written only on failure.
bool parseDeviceIdsText(const char* bytes, size_t length, std::string& vendor, std::string& shared,
                        std::string& reason) {
    vendor.clear();
    shared.clear();
    if (length > 4096) {
        reason = "larger than 4 KiB";
        return false;
    }
    f::JsonReadOptions options;
    options.stackLimit = 16;
    // Text after the object makes the file count as damaged.
    options.failIfExtra = true;
    Json::Value root;
    if (!f::readJsonDocument(bytes, length, root, options) || !root.isObject()) {
        reason = "not a JSON object";
        return false;
    }
    // Indexing a missing key yields a null value, which is not a string, so an absent id is
    // refused here too. The type tests come before asString, which can throw on other types.
    if (!root["vendor"].isString() || !root["shared"].isString() || !isUuidText(root["vendor"].asString()) ||
        !isUuidText(root["shared"].asString())) {
        reason = "an id that is not a UUID";
        return false;
    }
    vendor = root["vendor"].asString();
    shared = root["shared"].asString();
    return true;
}

namespace {

std::string formatMacAddress(const uint8_t* bytes) {
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", bytes[0], bytes[1], bytes[2], bytes[3], bytes[4],
                  bytes[5]);
    return text;
}

}  // namespace

std::vector<InterfaceAddress> listInterfaceAddresses() {
    std::vector<InterfaceAddress> out;
    struct ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return out;
    for (const struct ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // An interface may come without an address, so the pointer is tested before the family is
        // read. Only AF_PACKET entries carry the hardware address.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_PACKET || entry->ifa_name == nullptr)
            continue;
        const auto* link = reinterpret_cast<const struct sockaddr_ll*>(entry->ifa_addr);
        // Other link types have addresses of other lengths, which do not fit the six-byte form.
        if (link->sll_halen != 6)
            continue;
        InterfaceAddress address;
        address.name = entry->ifa_name;
        std::memcpy(address.bytes.data(), link->sll_addr, 6);
        out.push_back(address);
    }
    freeifaddrs(list);
    return out;
}

// Takes the first interface in list order that is not loopback and has a nonzero address. Without
// one, the address is built from vendorId, so it stays the same as long as that id does.
std::string chooseWifiMacAddress(const std::vector<InterfaceAddress>& interfaces, const std::string& vendorId) {
    for (const InterfaceAddress& address : interfaces) {
        bool zero = true;
        for (uint8_t byte : address.bytes)
            zero = zero && byte == 0;
        if (!zero && address.name != "lo")
            return formatMacAddress(address.bytes.data());
    }
    uint8_t bytes[6] = {};
    size_t filled = 0;
    // Reads hex digits in pairs and skips the dashes; the groups of a UUID have even lengths, so
    // no pair straddles a dash. An id starting "192B3C4D-5E6F" gives 19 2B 3C 4D 5E 6F, and the
    // bit change below turns the 19 into 1A.
    for (size_t i = 0; i + 1 < vendorId.size() && filled < 6;) {
        if (!std::isxdigit(static_cast<unsigned char>(vendorId[i]))) {
            ++i;
            continue;
        }
        bytes[filled++] = static_cast<uint8_t>(std::stoi(vendorId.substr(i, 2), nullptr, 16));
        i += 2;
    }
    // Locally administered, never a group address.
    bytes[0] = static_cast<uint8_t>((bytes[0] | 0x02) & ~0x01);
    return formatMacAddress(bytes);
}

}  // namespace f

namespace {

constexpr const char* kDeviceIdsFile = "device_ids.json";

struct IdentityState {
    f::KeyStoreFile keyStore;
    bool idsLoaded = false;
    std::string vendorId;
    std::string sharedId;
};

IdentityState& identityState() {
    static IdentityState state;
    return state;
}

// Fills both ids once per process. A valid file ends the work early; otherwise new ids are made
// and written. A failed write is only logged, and the new ids still serve this run.
void loadDeviceIds() {
    IdentityState& state = identityState();
    if (state.idsLoaded)
        return;
    state.idsLoaded = true;
    std::string path;
    // A file that cannot be opened is taken as a first start, so new ids are made without a
    // warning.
    if (f::File::resolvePath(kDeviceIdsFile, f::File::LocationDocuments, path)) {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::string reason;
            if (f::parseDeviceIdsText(text.data(), text.size(), state.vendorId, state.sharedId, reason))
                return;
            // Ids are no secret, but the old ones stay readable beside the new.
            const std::string aside = path + ".damaged";
            std::rename(path.c_str(), aside.c_str());
            f::PlatformLog::warning(std::string(kDeviceIdsFile) + " is damaged (" + reason + "); kept as " + aside +
                                    ", new ids made");
        }
    }
    state.vendorId = f::makeRandomUuid();
    state.sharedId = f::makeRandomUuid();
    Json::Value root(Json::objectValue);
    root["vendor"] = state.vendorId;
    root["shared"] = state.sharedId;
    const std::string text = Json::writeString(Json::StreamWriterBuilder(), root) + "\n";
    if (const int error = f::File::writeWholeFile(kDeviceIdsFile, f::File::LocationDocuments, text.data(), text.size()))
        f::PlatformLog::warning(std::string("Cannot keep the device ids in ") + kDeviceIdsFile + ": " +
                                std::strerror(error));
}

// Turns a POSIX locale name into a language tag: "pt_BR.UTF-8" is cut at the dot to "pt_BR" and
// becomes "pt-BR".
std::string identityLanguageTag(const char* locale) {
    std::string text = locale ? locale : "";
    const size_t cut = text.find_first_of(".@");
    if (cut != std::string::npos)
        text.resize(cut);
    // Tested after the cut, so that "C.UTF-8" also counts as no language.
    if (text.empty() || text == "C" || text == "POSIX")
        return "";
    for (char& c : text)
        if (c == '_')
            c = '-';
    return text;
}

}  // namespace

String Application::getPreferredLanguage() {
    // The order is the POSIX precedence. The first variable that is not empty decides, even when
    // it is "C" and the result is empty.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return String(identityLanguageTag(value).c_str());
    }
    return String();
}

String Application::getDeviceModel() {
    struct utsname names {};
    return uname(&names) == 0 ? String(names.machine) : String();
}

String Application::getOsVersion() {
    struct utsname names {};
    return uname(&names) == 0 ? String(names.release) : String();
}

String Application::getHostName() {
    char buffer[256] = {};
    if (gethostname(buffer, sizeof buffer - 1) != 0)
        return String();
    // A name that fills the buffer is cut, not left unterminated.
    buffer[sizeof buffer - 1] = '\0';
    return String(buffer);
}

String Application::getMacAddress(const char* interfaceName) {
    const std::string name = interfaceName ? interfaceName : "";
    // The name must leave room for its terminator in ifr_name, and looking up the index shows
    // whether the interface exists.
    bool ok = !name.empty() && name.size() < IFNAMSIZ && if_nametoindex(name.c_str()) != 0;
    unsigned char bytes[6] = {};
    if (ok) {
        // The socket only carries the ioctl to the kernel; nothing is sent through it.
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        // Zeroed first, because the copy below leaves out the name's terminator.
        struct ifreq request {};
        std::memcpy(request.ifr_name, name.c_str(), name.size());
        ok = fd >= 0 && ioctl(fd, SIOCGIFHWADDR, &request) == 0;
        if (ok)
            std::memcpy(bytes, request.ifr_hwaddr.sa_data, sizeof bytes);
        if (fd >= 0)
            ::close(fd);
    }
    if (!ok) {
        // As every identity warning, for the debugger only.
        Debugger::warning(String(("Failed to retrieve MAC address for " + name).c_str()));
        return String();
    }
    return String(f::formatMacAddress(bytes).c_str());
}

String Application::getWifiMacAddress() {
    // Must come first, as the vendor id is the source of the fallback address.
    loadDeviceIds();
    return String(f::chooseWifiMacAddress(f::listInterfaceAddresses(), identityState().vendorId).c_str());
}

String Application::getSharedDeviceId() {
    loadDeviceIds();
    return String(identityState().sharedId.c_str());
}

String Application::getVendorId() {
    loadDeviceIds();
    return String(identityState().vendorId.c_str());
}

String Application::getAdvertisingId() { return String(); }

bool Application::isAdvertisingTrackingEnabled() { return true; }

String Application::getFacebookAttributionId() { return String(); }

String Application::getAppVersion() { return String(KV_APP_VERSION); }

String Application::getBuildNumber() { return String(f::Platform::getBundleVersion().c_str()); }

String Application::getKeyValue(const String& key) {
    std::string value;
    const int error = identityState().keyStore.get(key.c_str(), value);
    // ENOENT is the ordinary answer for a key that is not there, so it is not logged.
    if (error != 0 && error != ENOENT)
        f::PlatformLog::warning(std::string("Application::getKeyValue read: ") + std::to_string(error) +
                                ", Key: " + key.c_str());
    return String(value.c_str());
}

bool Application::hasKeyValue(const String& key) {
    std::string value;
    // An empty stored value counts as absent, since getKeyValue could not tell the two apart.
    return identityState().keyStore.get(key.c_str(), value) == 0 && !value.empty();
}

void Application::removeKeyValue(const String& key) {
    const int error = identityState().keyStore.remove(key.c_str());
    // Removing a key that does not exist is no error, so callers need not check first.
    if (error != 0 && error != ENOENT)
        f::PlatformLog::warning(std::string("Application::removeKeyValue write: ") + std::to_string(error) +
                                ", Key: " + key.c_str());
}

void Application::storeKeyValue(const String& key, const String& value) {
    // String keeps its bytes up to the first zero byte; so does the store.
    const int error = identityState().keyStore.store(key.c_str(), value.c_str());
    if (error != 0) {
        f::PlatformLog::warning(std::string("Application::storeKeyValue write: ") + std::to_string(error) +
                                ", Key: " + key.c_str());
        return;
    }
    // Only the key is printed, which keeps the value out of the debugger output.
    Debugger::print(String("Saved ", key));
}

// Clears what is held in memory but not the ids file, so the next getter reads the same ids again
// if that file is valid.
void Application::resetForTests() {
    IdentityState& state = identityState();
    state.keyStore.forget();
    state.idsLoaded = false;
    state.vendorId.clear();
    state.sharedId.clear();
}
