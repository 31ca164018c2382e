/*
 * Checks TransportSettings as constructed and as read from environment variables, with one
 * well-formed public key, one too short and one with a non-hex character. The variables belong to
 * the whole process, so the second test sets them anew for each case and removes them at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "protocol/transport/TransportSettings.h"

namespace {

TEST(TransportSettingsTest, DefaultsAreTwelveAndFiveCharactersWithTheExchangeOff)
{
    TransportSettings settings;
    EXPECT_EQ(settings.getNetworkKey().getByteLength(), 12);
    EXPECT_EQ(settings.getConnectionNonce().getByteLength(), 5);
    EXPECT_FALSE(settings.hasServerPublicKey());
}

TEST(TransportSettingsTest, EnvironmentOverridesAndMalformedKeysAreIgnored)
{
    struct Case {
        std::string publicKey;
        bool accepted;
    };
    // 64 hex digits make 32 bytes, so a run of 'a' leaves 0xAA at the last index, 31, while a
    // refused key leaves zero there.
    const Case cases[] = {{std::string(64, 'a'), true}, {"abc", false}, {std::string(63, '0') + "g", false}};
    for (const Case& c : cases) {
        setenv("KV_NETWORK_KEY", "k3yTextOther", 1);
        setenv("KV_NETWORK_NONCE", "n0nce", 1);
        setenv("KV_SERVER_PUBLIC_KEY", c.publicKey.c_str(), 1);
        TransportSettings settings = TransportSettings::fromEnvironment();
        EXPECT_STREQ(settings.getNetworkKey().c_str(), "k3yTextOther");
        EXPECT_STREQ(settings.getConnectionNonce().c_str(), "n0nce");
        EXPECT_EQ(settings.hasServerPublicKey(), c.accepted) << c.publicKey;
        EXPECT_EQ(settings.getServerPublicKey()[31], c.accepted ? 0xAA : 0x00);
    }
    unsetenv("KV_NETWORK_KEY");
    unsetenv("KV_NETWORK_NONCE");
    unsetenv("KV_SERVER_PUBLIC_KEY");
}

} // namespace
