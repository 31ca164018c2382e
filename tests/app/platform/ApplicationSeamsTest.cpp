/*
 * Tests the application's key store and device identity by reaching them through the session
 * layer. The fixture points the user directories at a new temporary folder, gives the global
 * session services pointers to its two seam objects and captures log lines. The account test
 * writes through one connection, resets the application and reads through a second, then inspects
 * the stored file and the log. The identity test compares the session's answers with the
 * application's own. TearDown detaches the globals before the fixture's members are destroyed.
 */
#include "app/platform/ApplicationSeams.h"

#include "foundation/system/File.h"
#include "foundation/text/String.h"
#include "platform/identity/Application.h"
#include "platform/sink/PlatformLog.h"
#include "protocol/session/ServerConnection.h"
#include "protocol/session/SessionServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

// The seams over a temporary data home, installed as the session's services.
class ApplicationSeamsTest : public ::testing::Test {
protected:
    std::string folder;
    kv::ApplicationKeyStore keyStore;
    kv::ApplicationDeviceIdentity identity;
    std::vector<std::string> logLines;

    void SetUp() override {
        // mkdtemp writes the generated suffix over the X characters, so this must be a writable
        // array, and folder copies it only afterwards.
        char pattern[] = "/tmp/kv_seams_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        f::File::setUserDirectories(folder.c_str(), (folder + "/cache").c_str());
        Application::resetForTests();
        f::PlatformLog::setObserver([this](f::PlatformLog::Level, const std::string& line) { logLines.push_back(line); });
        Zenthar::SessionServices services;
        services.keyStore = &keyStore;
        services.identity = &identity;
        Zenthar::setServices(services);
    }
    void TearDown() override {
        Zenthar::setServices(Zenthar::SessionServices());
        f::PlatformLog::setObserver(nullptr);
        Application::resetForTests();
        f::File::setUserDirectories(nullptr, nullptr);
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

TEST_F(ApplicationSeamsTest, StoredAccountsComeBackInTheNextRun) {
    {
        Zenthar::ServerConnection connection;
        connection.storeAccount(0, "pass-token-prod", 3, 1712);
        connection.storeAccount(2, "pass-token-stage", 0, -1);
        connection.clearAccount(2);
        connection.storeAccount(1, "pass-token-dev", 5, 6);
    }
    // The first connection ended with its scope; with the application reset as well, the accounts
    // below have to come from what was stored.
    Application::resetForTests();
    Zenthar::ServerConnection next;
    const Zenthar::StoredAccount& prod = next.getAccountSlot(0);
    EXPECT_TRUE(prod.present);
    EXPECT_STREQ(prod.passToken.c_str(), "pass-token-prod");
    EXPECT_EQ(prod.idHigh, 3);
    EXPECT_EQ(prod.idLow, 1712);
    EXPECT_FALSE(next.getAccountSlot(2).present);
    EXPECT_TRUE(next.getAccountSlot(1).present);

    // One owner-only file holds them; the tokens never reach the log.
    struct stat info {};
    ASSERT_EQ(stat((folder + "/keystore.json").c_str(), &info), 0);
    // The mask drops the file type bits, which leaves read and write for the owner and nothing for
    // group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    for (const std::string& line : logLines)
        EXPECT_EQ(line.find("pass-token"), std::string::npos) << line;
}

TEST_F(ApplicationSeamsTest, IdentityAnswersFromThePlatform) {
    EXPECT_STREQ(Zenthar::deviceIdentity().getDeviceModel().c_str(), Application::getDeviceModel().c_str());
    EXPECT_STREQ(Zenthar::deviceIdentity().getVendorId().c_str(), Application::getVendorId().c_str());
    EXPECT_FALSE(Zenthar::deviceIdentity().getSharedDeviceId().isEmpty());
    EXPECT_TRUE(Zenthar::deviceIdentity().isAdvertisingTrackingEnabled());
    EXPECT_STREQ(Zenthar::deviceIdentity().getAdvertisingId().c_str(), "");
}

}  // namespace
