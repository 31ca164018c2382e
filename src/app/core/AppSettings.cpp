/*
 * Holds the process's one settings object, made on first use, and splits a server address at its
 * last colon.
 */
#include "app/core/AppSettings.h"

namespace kv {

AppSettings& appSettings()
{
    static AppSettings settings;
    return settings;
}

bool splitServerAddress(const std::string& address, std::string& host, std::string& port)
{
    const size_t colon = address.rfind(':');
    // Refuses an empty host and a port that is not one to five characters long, which also keeps
    // value small. "[::1]:80" splits into "::1" and "80".
    if (colon == std::string::npos || colon == 0 || colon + 1 == address.size() || colon + 6 < address.size()) {
        return false;
    }
    long value = 0;
    for (size_t k = colon + 1; k < address.size(); ++k) {
        const char c = address[k];
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) {
        return false;
    }
    host = address.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    port = address.substr(colon + 1);
    return !host.empty();
}

}  // namespace kv
