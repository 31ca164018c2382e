/*
 * Exercises a JSON key store on disk through the Application calls, and directly through
 * f::KeyStoreFile where a second writer or a backup is needed. Results are checked both through
 * the getters and by reading the file, so what is held in memory cannot hide a bad write.
 * Application::resetForTests() separates the two views: reads after it have to come from the file.
 * The fixture's warnings list holds what was logged, and tests check its silence, its wording and
 * that it leaks no stored value.
 */
#include "../BridgeTestSupport.h"

#include "foundation/text/String.h"
#include "platform/identity/KeyStoreFile.h"

#include <csignal>
#include <ctime>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

class KeyStoreFileTest : public kvbridgetest::BridgeEnvironment {
protected:
    std::string storePath() const { return dataHome() + "/keystore.json"; }
    // Gives full paths of the entries whose name contains ".damaged-". A missing data directory
    // gives an empty list; without the exists check directory_iterator would throw.
    std::vector<std::string> asideFiles() const {
        std::vector<std::string> names;
        if (fs::exists(dataHome()))
            for (const auto& entry : fs::directory_iterator(dataHome()))
                if (entry.path().filename().string().find(".damaged-") != std::string::npos)
                    names.push_back(entry.path().string());
        return names;
    }
    // The mask drops the file type bits, so a regular file with st_mode 0100600 gives 0600. A
    // failed stat gives 0, which makes a missing file fail a comparison with 0600.
    static unsigned modeOf(const std::string& path) {
        struct stat info {};
        return stat(path.c_str(), &info) == 0 ? unsigned(info.st_mode & 07777) : 0u;
    }
};

TEST_F(KeyStoreFileTest, MissingKeysReadEmptyAndRemoveSilently) {
    EXPECT_STREQ(Application::getKeyValue("PassProd").c_str(), "");
    EXPECT_FALSE(Application::hasKeyValue("PassProd"));
    Application::removeKeyValue("PassProd");
    EXPECT_TRUE(warnings.empty());
    // Nothing to remove writes nothing.
    EXPECT_FALSE(fs::exists(storePath()));
}

TEST_F(KeyStoreFileTest, StoresOneOwnerOnlyItemPerKey) {
    Application::storeKeyValue("PassProd", "first-token");
    Application::storeKeyValue("PassProd", "second-token");
    Application::storeKeyValue("HighProd", "7");
    EXPECT_STREQ(Application::getKeyValue("PassProd").c_str(), "second-token");
    EXPECT_TRUE(Application::hasKeyValue("HighProd"));
    EXPECT_EQ(modeOf(storePath()), 0600u);

    // Another process's view: the file itself holds one item per key.
    std::map<std::string, std::string> items;
    std::string reason;
    const std::string text = readFile(storePath());
    ASSERT_TRUE(f::parseKeyStoreText(text.data(), text.size(), items, reason)) << reason;
    EXPECT_EQ(items, (std::map<std::string, std::string>{{"HighProd", "7"}, {"PassProd", "second-token"}}));

    Application::removeKeyValue("PassProd");
    // After the reset the removal and the surviving key must both be read back from disk.
    Application::resetForTests();
    EXPECT_FALSE(Application::hasKeyValue("PassProd"));
    EXPECT_STREQ(Application::getKeyValue("HighProd").c_str(), "7");
    EXPECT_TRUE(warnings.empty());
}

TEST_F(KeyStoreFileTest, ValueEndsAtItsFirstZeroByte) {
    const char bytes[] = {'a', 'b', '\0', 'c', 'd'};
    // The explicit length carries all five bytes into the String; built from a plain C string it
    // would already end after "ab" and the store's own cut would go untested.
    Application::storeKeyValue("LowProd", String(bytes, 5, 5));
    EXPECT_STREQ(Application::getKeyValue("LowProd").c_str(), "ab");
    // The raw file is searched because c_str() comparison stops at the zero byte and could not
    // show a stored tail.
    EXPECT_EQ(readFile(storePath()).find("cd"), std::string::npos);
}

TEST_F(KeyStoreFileTest, LooserExistingFileIsTightenedOnNextWrite) {
    writeFile(storePath(), "{\"format\":1,\"items\":{\"HighProd\":\"1\"}}");
    // The mode is set after the file is written, so the test does not depend on the umask.
    fs::permissions(storePath(), fs::perms(0644));
    EXPECT_STREQ(Application::getKeyValue("HighProd").c_str(), "1");
    Application::storeKeyValue("LowProd", "2");
    EXPECT_EQ(modeOf(storePath()), 0600u);
    EXPECT_STREQ(Application::getKeyValue("HighProd").c_str(), "1");
}

TEST_F(KeyStoreFileTest, DamagedFileIsMovedAsideNeverOverwritten) {
    // Each entry is refused as a whole. The format 2 entry is well-formed JSON with an unaccepted
    // format number, and the last one holds 1048576 value bytes plus the JSON around them, so it
    // is just over 1 MiB.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"not JSON", "{\"format\":1,\"items\":{\"PassProd\":\"tok"},
        {"items not an object", "{\"format\":1,\"items\":[\"PassProd\"]}"},
        {"a value not text", "{\"format\":1,\"items\":{\"PassProd\":12}}"},
        {"another format", "{\"format\":2,\"items\":{}}"},
        {"nested past the reader's limit",
         "{\"format\":1,\"items\":{\"PassProd\":" + std::string(200, '[') + std::string(200, ']') + "}}"},
        {"over 1 MiB", "{\"format\":1,\"items\":{\"PassProd\":\"" + std::string(1 << 20, 'x') + "\"}}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts with no files, no warnings and no loaded state. An aside file or
        // warning left from the case before would break the counts of one and the use of
        // warnings[0].
        fs::remove_all(dataHome());
        warnings.clear();
        Application::resetForTests();
        writeFile(storePath(), c.bytes);
        // This read is what loads the store and moves the bad file, so the aside files can only be
        // listed after it.
        EXPECT_STREQ(Application::getKeyValue("PassProd").c_str(), "");
        const std::vector<std::string> aside = asideFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readFile(aside[0]), c.bytes);
        ASSERT_EQ(countLines(warnings, "damaged"), 1);
        EXPECT_NE(warnings[0].find(storePath()), std::string::npos);
        // A later store starts a new file and leaves the damaged one alone.
        Application::storeKeyValue("PassProd", "fresh");
        EXPECT_STREQ(Application::getKeyValue("PassProd").c_str(), "fresh");
        EXPECT_EQ(readFile(aside[0]), c.bytes);
    }
}

TEST_F(KeyStoreFileTest, DamagedFileThatCannotBeMovedIsNeverWrittenOver) {
    const std::string damaged = "{\"format\":1,\"items\":{\"PassProd\":\"tok";
    writeFile(storePath(), damaged);
    // Every name it could be moved to during the test is taken (mode bits
    // cannot stop root, so the names are occupied instead).
    const std::time_t now = std::time(nullptr);
    // An aside name ends in a UTC time to the second, with "-2" to "-100" added when the plain
    // name is taken. Directories occupy all 100 names for each of four seconds, from now to now +
    // 3, so the calls below must run inside that window.
    for (std::time_t t = now; t < now + 4; ++t) {
        std::tm parts{};
        gmtime_r(&t, &parts);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &parts);
        const std::string base = storePath() + ".damaged-" + stamp;
        for (int n = 1; n <= 100; ++n)
            fs::create_directories(base + (n == 1 ? "" : "-" + std::to_string(n)));
    }
    // A read, a store and a removal each meet the unmovable file, and its bytes must be the same
    // after all three.
    EXPECT_STREQ(Application::getKeyValue("PassProd").c_str(), "");
    Application::storeKeyValue("PassProd", "fresh");
    Application::removeKeyValue("PassProd");
    EXPECT_EQ(readFile(storePath()), damaged);
    // Several of the calls may report the failed move, so only a minimum is set; the refused store
    // itself is reported exactly once.
    EXPECT_GE(countLines(warnings, "could not be moved aside"), 1);
    EXPECT_EQ(countLines(warnings, "Application::storeKeyValue"), 1);
}

TEST_F(KeyStoreFileTest, FailedStoreKeepsTheOldValueAndNeverLogsIt) {
    Application::storeKeyValue("PassProd", "old-secret");
    // The process file size limit makes the write fail partway. Only the soft limit drops to 4096
    // bytes; the hard limit stays, so the old value can be restored without privileges. The new
    // value alone is 10 + 8000 = 8010 bytes and cannot fit.
    rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 4096;
    // Passing the limit raises SIGXFSZ, which by default ends the process. It must be ignored
    // before the limit is lowered, so that the write returns an error instead.
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Application::storeKeyValue("PassProd", String(("new-secret" + std::string(8000, 'z')).c_str()));
    // Restored before any check, since the limit holds for every file this process writes.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, previous);

    EXPECT_STREQ(Application::getKeyValue("PassProd").c_str(), "old-secret");
    // The check before the reset covers the value in memory, the one after it covers the file.
    Application::resetForTests();
    EXPECT_STREQ(Application::getKeyValue("PassProd").c_str(), "old-secret");
    ASSERT_EQ(countLines(warnings, "Application::storeKeyValue"), 1);
    EXPECT_NE(warnings[0].find("Key: PassProd"), std::string::npos);
    // Both the old and the new value contain "secret", so one search finds either in a warning.
    for (const std::string& line : warnings)
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    // No temporary left beside the store.
    for (const auto& entry : fs::directory_iterator(dataHome()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos);
}

TEST_F(KeyStoreFileTest, ChangesByAnotherProcessAreSeenAndNotLost) {
    // The parent reads the store before the children write. There is no reset later, so the final
    // checks pass only if it notices that the file changed.
    EXPECT_STREQ(Application::getKeyValue("HighProd").c_str(), "");
    // Two writers at once: the lock file keeps every key of both.
    constexpr int kKeysPerChild = 15;
    pid_t children[2];
    for (int child = 0; child < 2; ++child) {
        children[child] = fork();
        ASSERT_GE(children[child], 0);
        if (children[child] == 0) {
            // Each child opens its own store and writes its own keys, k0_0 to k0_14 or k1_0 to
            // k1_14. If one child wrote back a stale copy, some of the other's keys would be
            // missing from the 30.
            f::KeyStoreFile store;
            int failures = 0;
            for (int i = 0; i < kKeysPerChild; ++i)
                failures += store.store("k" + std::to_string(child) + "_" + std::to_string(i), "v") != 0;
            // _exit skips the exit handlers and stream buffers inherited from the parent;
            // returning would run the rest of the test a second time. The status is the only
            // report the parent gets.
            _exit(failures == 0 ? 0 : 1);
        }
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int child = 0; child < 2; ++child)
        for (int i = 0; i < kKeysPerChild; ++i)
            EXPECT_TRUE(Application::hasKeyValue(String(("k" + std::to_string(child) + "_" + std::to_string(i)).c_str())))
                << child << " " << i;
}

}  // namespace

namespace {

// The copy a wipe keeps: every item, owner-only, the store itself unchanged.
TEST_F(KeyStoreFileTest, BackupCopiesEveryItemOwnerOnly) {
    Application::storeKeyValue("Pass_PROD", "token-a");
    Application::storeKeyValue("Pass_DEV", "token-b");
    f::KeyStoreFile store;
    // The argument is a bare file name, placed in the data directory, and 0 means success. This
    // separate store object has to read from disk what Application wrote.
    ASSERT_EQ(store.backupTo("keystore-wiped-test.json"), 0);
    const std::string backup = dataHome() + "/keystore-wiped-test.json";
    EXPECT_EQ(modeOf(backup), 0600u);
    std::map<std::string, std::string> items;
    std::string reason;
    const std::string text = readFile(backup);
    ASSERT_TRUE(f::parseKeyStoreText(text.data(), text.size(), items, reason)) << reason;
    EXPECT_EQ(items, (std::map<std::string, std::string>{{"Pass_DEV", "token-b"}, {"Pass_PROD", "token-a"}}));
    EXPECT_STREQ(Application::getKeyValue("Pass_PROD").c_str(), "token-a");
}

}  // namespace
