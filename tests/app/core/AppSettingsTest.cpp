/*
 * Runs a table of addresses through kv::splitServerAddress, comparing the verdict for each row and
 * the host and port only for accepted ones.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/core/AppSettings.h"

namespace {

TEST(AppSettingsServerAddress, SplitsHostAndPortAndRefusesTheRest)
{
    struct Case {
        const char* address;
        bool valid;
        const char* host;
        const char* port;
    };
    // Ports 65535 and 65536 pin the upper bound; 0000009339 is refused although its value is in
    // range.
    const Case cases[] = {
        {"127.0.0.1:9339", true, "127.0.0.1", "9339"},
        {"game.example:1", true, "game.example", "1"},
        {"[::1]:65535", true, "::1", "65535"},
        {"host:65536", false, "", ""},
        {"host:0", false, "", ""},
        {"host:", false, "", ""},
        {":9339", false, "", ""},
        {"host", false, "", ""},
        {"host:12a", false, "", ""},
        {"host:-1", false, "", ""},
        {"host:0000009339", false, "", ""},
        {"[]:9339", false, "", ""},
    };
    for (const Case& c : cases) {
        // No row expects this marker, so an accepted address that leaves an output unwritten fails
        // below.
        std::string host = "unchanged";
        std::string port = "unchanged";
        EXPECT_EQ(kv::splitServerAddress(c.address, host, port), c.valid) << c.address;
        // The empty strings in refused rows are fillers, not a promise that outputs get cleared.
        if (c.valid) {
            EXPECT_EQ(host, c.host) << c.address;
            EXPECT_EQ(port, c.port) << c.address;
        }
    }
}

}  // namespace
