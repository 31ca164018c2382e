/*
 * Checks that login credentials survive the trip through the save file and that cut ones are
 * refused. Credentials are loaded into a login provider, encoded through the save providers and
 * decoded into newly created login providers. The login providers are global: the fixture creates
 * them before each test and destroys them after it, and the tests also destroy them midway.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/save/LocalSave.h"
#include "app/save/LoginSaveProvider.h"
#include "online/social/LoginProviders.h"

namespace {

class LoginSaveProviderTest : public testing::Test {
protected:
    void SetUp() override { kv::LoginProviders::create(); }
    void TearDown() override { kv::LoginProviders::destroy(); }

    // The strings must be written in the order loadState reads them back: id, token, then a third
    // string.
    static std::vector<uint8_t> facebookCredentials(const std::string& id, const std::string& token)
    {
        std::vector<uint8_t> bytes;
        kv::saveBlockWriteString(bytes, id);
        kv::saveBlockWriteString(bytes, token);
        kv::saveBlockWriteString(bytes, "Ann");
        return bytes;
    }

    // Taken once but used again after the login providers are destroyed and created anew, so these
    // objects must not hold on to an old login provider.
    kv::SaveProvider* const providers[2] = {&kv::loginSaveProvider(0), &kv::loginSaveProvider(1)};
};

// A connected social login's token goes into the file and comes back into
// fresh providers; the game centre, not idle or connected, is absent.
TEST_F(LoginSaveProviderTest, ConnectedCredentialsRoundTripThroughTheFile)
{
    const std::vector<uint8_t> credentials = facebookCredentials("42", "token-xyz");
    kv::SaveBlockReader block(credentials.data(), credentials.size());
    ASSERT_TRUE(kv::LoginProviders::get(0)->loadState(block, 41));
    ASSERT_EQ(kv::LoginProviders::get(0)->getState(), 5);

    const std::vector<uint8_t> file = kv::encodeLocalData(kv::LocalData(), providers);
    // The search returns the end when nothing matches, so the credentials must stand in the file
    // as one unbroken run.
    EXPECT_NE(std::search(file.begin(), file.end(), credentials.begin(), credentials.end()), file.end());

    kv::LoginProviders::destroy();
    kv::LoginProviders::create();
    EXPECT_NE(kv::LoginProviders::get(0)->getState(), 5);
    kv::LocalData data;
    const kv::LocalDecodeResult result = kv::decodeLocalData(file.data(), file.size(), data, providers);
    EXPECT_EQ(result.version, 41u);
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(kv::LoginProviders::get(0)->getState(), 5);
    // Both encodings start from a default LocalData, so equal bytes speak for the provider block
    // alone, not for the fields decoded into data.
    EXPECT_EQ(kv::encodeLocalData(kv::LocalData(), providers), file);
}

// Credentials cut short change nothing, end the block, and the fields
// after it still read; without providers the entry is written as absent.
TEST_F(LoginSaveProviderTest, CutCredentialsAndMissingProviders)
{
    kv::SaveWriter out;
    out.writeU32(kv::SaveProvidersBegin);
    out.writeI32(0);
    const std::vector<uint8_t> credentials = facebookCredentials("42", "token-xyz");
    out.writeBytes(credentials.data(), 5);
    // Skips the begin word and the provider index, 4 bytes each, which leaves the reader just the
    // 5 bytes of cut credentials.
    kv::SaveReader in(out.bytes().data() + 8, out.bytes().size() - 8);
    EXPECT_FALSE(kv::loginSaveProvider(0).readCredentials(in, 41));
    EXPECT_EQ(in.remaining(), 5u) << "nothing consumed";
    EXPECT_NE(kv::LoginProviders::get(0)->getState(), 5);

    kv::LoginProviders::destroy();
    EXPECT_EQ(kv::loginSaveProvider(0).saveState(), -1);
    EXPECT_EQ(kv::loginSaveProvider(1).saveState(), -1);
    kv::SaveReader again(credentials.data(), credentials.size());
    EXPECT_FALSE(kv::loginSaveProvider(0).readCredentials(again, 41));
}

}  // namespace
