#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/save/LocalSave.h"
#include "foundation/system/File.h"
#include "platform/support/PlatformSupport.h"
#include "support/app/SaveFileGenerator.h"

namespace {

using savetest::makeSaveFile;
using savetest::RecordingSaveProvider;

struct LocalSaveDecodeFixture : ::testing::Test {
    RecordingSaveProvider social;
    RecordingSaveProvider centre;
    kv::SaveProvider* providers[2] = {&social, &centre};
    kv::LocalData data;

    kv::LocalDecodeResult decode(const std::vector<uint8_t>& bytes)
    {
        return kv::decodeLocalData(bytes.data(), bytes.size(), data, providers);
    }
};

TEST_F(LocalSaveDecodeFixture, VersionGatesWhichFieldsAreRead)
{
    struct Case {
        uint32_t version;
        int32_t textLength, reminder, vibration, language, notice, tutorial;
    };
    // Values the file holds from its version on, the initial values before.
    const Case cases[] = {
        {31, 0, 0, 1, -1, 0, 0},
        {32, 5, 0, 1, -1, 0, 0},
        {37, 5, 1018, 0, -1, 0, 0},
        {40, 5, 1018, 0, 1024, 27, 0},
        {41, 5, 1018, 0, 1024, 27, 1028},
    };
    for (const Case& c : cases) {
        data = kv::LocalData{};
        social.token.clear();
        const kv::LocalDecodeResult r = decode(makeSaveFile(c.version));
        EXPECT_EQ(r.version, c.version);
        EXPECT_TRUE(r.complete);
        EXPECT_EQ(social.token, "tok") << c.version;
        EXPECT_FLOAT_EQ(data.soundLevel, 0.03f);
        EXPECT_EQ(data.supportUnread, 1015);
        EXPECT_EQ(data.replaysVisited, 12);
        EXPECT_EQ(data.friendlyTextLength, c.textLength) << c.version;
        EXPECT_EQ(data.reminderState[0], c.reminder) << c.version;
        EXPECT_EQ(data.vibration, c.vibration) << c.version;
        EXPECT_EQ(data.language, c.language) << c.version;
        EXPECT_EQ(data.noticeAccepted, c.notice) << c.version;
        EXPECT_EQ(data.pendingTutorialStep, c.tutorial) << c.version;
        // Counters and the visual option restart with every run.
        EXPECT_EQ(data.socialUnseen, 0);
        EXPECT_EQ(data.replaysUnseen, 0);
        EXPECT_EQ(data.visualOption, 0);
    }
    // Version 30 and below: nothing is read at all.
    data = kv::LocalData{};
    social.token.clear();
    decode(makeSaveFile(30));
    EXPECT_TRUE(social.token.empty());
    EXPECT_FLOAT_EQ(data.soundLevel, 1.0f);
    EXPECT_EQ(data.newsCount, -1);
}

TEST_F(LocalSaveDecodeFixture, EncodeWritesVersion41AndRoundTrips)
{
    decode(makeSaveFile(41));
    social.state = 5;
    centre.state = 3;  // neither idle nor connected: written as -1
    const std::vector<uint8_t> bytes = kv::encodeLocalData(data, providers);
    RecordingSaveProvider social2;
    RecordingSaveProvider centre2;
    centre2.token = "unchanged";
    kv::SaveProvider* again[2] = {&social2, &centre2};
    kv::LocalData copy;
    const kv::LocalDecodeResult r = kv::decodeLocalData(bytes.data(), bytes.size(), copy, again);
    EXPECT_EQ(r.version, 41u);
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(social2.token, "tok");
    EXPECT_EQ(centre2.token, "unchanged");
    EXPECT_TRUE(centre2.readVersions.empty());
    EXPECT_EQ(std::vector<uint8_t>(bytes), kv::encodeLocalData(copy, providers));
    EXPECT_EQ(copy.lastShopDay, int64_t{1} << 40 | 20);
    EXPECT_EQ(copy.pendingTutorialStep, 1028);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(copy.friendlyText), 5), "hello");
}

TEST_F(LocalSaveDecodeFixture, DamagedFilesKeepWhatCouldNotBeRead)
{
    const std::vector<uint8_t> full = makeSaveFile(41);
    // Cut anywhere: no read past the end, the unread fields keep their values.
    for (size_t cut = 0; cut < full.size(); ++cut) {
        data = kv::LocalData{};
        data.pendingTutorialStep = 77;
        std::vector<uint8_t> part(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
        const kv::LocalDecodeResult r = decode(part);
        EXPECT_FALSE(r.complete) << cut;
        EXPECT_EQ(data.pendingTutorialStep, 77) << cut;
    }
    // A text length outside 0..128 counts as 0.
    for (int32_t bad : {-1, 129, 0x7FFFFFFF}) {
        std::vector<uint8_t> bytes = makeSaveFile(32);
        const size_t at = bytes.size() - 4;
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(bad) >> (8 * i));
        }
        decode(bytes);
        EXPECT_EQ(data.friendlyTextLength, 0) << bad;
    }
    // Every length from 0 to a full 128-byte text is kept.
    for (int32_t good : {0, 1, 127, 128}) {
        std::vector<uint8_t> bytes = makeSaveFile(32);
        const size_t at = bytes.size() - 4;
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(good) >> (8 * i));
        }
        decode(bytes);
        EXPECT_EQ(data.friendlyTextLength, good) << good;
    }
    // Garbage provider words are skipped; a provider that refuses its bytes
    // ends the block at the end word.
    kv::SaveWriter w;
    w.writeU32(41);
    w.writeU32(kv::SaveProvidersBegin);
    w.writeU32(7);
    w.writeU32(0xFFFFFFFFu);
    w.writeU32(0);
    w.writeU32(100000);  // token length the provider refuses
    w.writeU32(kv::SaveProvidersEnd);
    std::vector<uint8_t> tail = makeSaveFile(41, false);
    const size_t fieldsAt = 4 + 4 + 4 + 4 + 4;  // version, begin, two -1 words, end
    w.writeBytes(tail.data() + fieldsAt, tail.size() - fieldsAt);
    data = kv::LocalData{};
    const kv::LocalDecodeResult r = decode(w.bytes());
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(data.pendingTutorialStep, 1028);
    // No end word at all: the block runs to the end of the file.
    kv::SaveWriter noEnd;
    noEnd.writeU32(41);
    noEnd.writeU32(kv::SaveProvidersBegin);
    noEnd.writeU32(9);
    data = kv::LocalData{};
    EXPECT_FALSE(decode(noEnd.bytes()).complete);
    EXPECT_EQ(data.newsCount, -1);
}

class LocalSaveFileFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kv_localsave_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        f::File::setUserDirectories(m_dir.c_str(), m_dir.c_str());
        kv::localData() = kv::LocalData{};
    }
    void TearDown() override
    {
        kv::setSaveProviders(nullptr, nullptr);
        kv::localData() = kv::LocalData{};
        f::File::setUserDirectories(nullptr, nullptr);
        std::string cmd = "rm -rf '" + m_dir + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    std::string path() const { return m_dir + "/kvsave.bin"; }
    std::string m_dir;
};

TEST_F(LocalSaveFileFixture, WritesOwnerOnlyAndReadsBack)
{
    RecordingSaveProvider social;
    social.token = "secret-token";
    kv::NullSaveProvider centre;
    // Without both providers nothing is written.
    kv::setSaveProviders(&social, nullptr);
    EXPECT_EQ(kv::saveLocalData(), -1);
    struct stat info {};
    EXPECT_NE(stat(path().c_str(), &info), 0);

    kv::setSaveProviders(&social, &centre);
    kv::localData().language = 3;
    kv::localData().socialUnseen = 9;
    ASSERT_EQ(kv::saveLocalData(), 0);
    ASSERT_EQ(stat(path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    kv::localData() = kv::LocalData{};
    social.token.clear();
    kv::loadLocalData();
    EXPECT_EQ(kv::localData().language, 3);
    EXPECT_EQ(kv::localData().socialUnseen, 0);
    EXPECT_EQ(social.token, "secret-token");

    // A failing write keeps the old file whole: the folder is read-only.
    std::ifstream before(path(), std::ios::binary);
    const std::string old((std::istreambuf_iterator<char>(before)), std::istreambuf_iterator<char>());
    ASSERT_EQ(chmod(m_dir.c_str(), 0500), 0);
    kv::localData().language = 5;
    const int error = kv::saveLocalData();
    chmod(m_dir.c_str(), 0700);
    if (geteuid() != 0) {
        EXPECT_NE(error, 0);
        std::ifstream after(path(), std::ios::binary);
        const std::string now((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>());
        EXPECT_EQ(now, old);
    }
}

// The support client's unread count outlives the run: saved with the file
// and the support side's count again after the next start.
TEST_F(LocalSaveFileFixture, TheSupportUnreadCountIsSavedAndRestored)
{
    RecordingSaveProvider social;
    kv::NullSaveProvider centre;
    kv::setSaveProviders(&social, &centre);
    f::PlatformSupport::onUnreadCount(3);
    ASSERT_EQ(kv::saveLocalData(), 0);

    f::PlatformSupport::reset();
    kv::localData() = kv::LocalData{};
    kv::loadLocalData();
    EXPECT_EQ(kv::localData().supportUnread, 3);
    EXPECT_EQ(f::PlatformSupport::supportUnreadCount, 3);
    f::PlatformSupport::reset();
}

TEST_F(LocalSaveFileFixture, MissingOrEmptyFileKeepsInitialValues)
{
    kv::localData().newsCount = 4;
    kv::loadLocalData();  // missing
    EXPECT_EQ(kv::localData().newsCount, 4);
    std::ofstream(path(), std::ios::binary).close();
    kv::loadLocalData();  // empty
    EXPECT_EQ(kv::localData().newsCount, 4);
}

// The start says which save it read. A damaged file (empty, too short for
// its version, of a version not read, cut short) is kept aside under the
// next free ".damaged-<n>" name with its bytes, never deleted; the run
// starts from whole initial values (not half the file's fields), and the
// next save writes a new file beside it.
TEST_F(LocalSaveFileFixture, EachStartSaysWhichSaveItReadAndKeepsDamagedOnesAside)
{
    RecordingSaveProvider social;
    kv::NullSaveProvider centre;
    kv::setSaveProviders(&social, &centre);
    const auto readBytes = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };

    kv::LocalLoadReport report = kv::loadLocalData();
    EXPECT_EQ(report.outcome, kv::LocalLoadReport::Outcome::New);
    EXPECT_EQ(report.line, "save: no kvsave.bin yet: new settings");

    const std::vector<uint8_t> whole = makeSaveFile(41);
    const std::string cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() - 3));
    const std::vector<uint8_t> old = makeSaveFile(30);
    struct Case {
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"", "empty"},
        {"\x29\x00", "shorter than its version"},
        {std::string(old.begin(), old.end()), "version 30 is not read"},
        {cut, "cut short or garbled at version 41"},
    };
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        std::ofstream(path(), std::ios::binary) << c.bytes;
        kv::localData() = kv::LocalData{};
        kv::localData().newsCount = -7;
        report = kv::loadLocalData();
        const std::string aside = path() + ".damaged-" + std::to_string(n);
        EXPECT_EQ(report.outcome, kv::LocalLoadReport::Outcome::Damaged) << c.reason;
        EXPECT_EQ(report.reason, c.reason);
        EXPECT_EQ(report.keptAs, aside);
        EXPECT_EQ(report.line, std::string("save: kvsave.bin is damaged (") + c.reason + "): kept aside as " + aside +
                                   "; new settings");
        EXPECT_EQ(readBytes(aside), c.bytes) << c.reason;
        EXPECT_FALSE(std::filesystem::exists(path())) << c.reason;
        EXPECT_EQ(kv::localData().newsCount, -7) << c.reason << ": a field read from the damaged file";
        // The next save is a new whole file; the damaged copy stays.
        ASSERT_EQ(kv::saveLocalData(), 0);
        EXPECT_EQ(kv::loadLocalData().outcome, kv::LocalLoadReport::Outcome::Loaded);
        EXPECT_EQ(readBytes(aside), c.bytes) << c.reason;
    }
    report = kv::loadLocalData();
    EXPECT_EQ(report.line, "save: kvsave.bin loaded (version 41)");
    EXPECT_EQ(kv::localData().newsCount, -7);
}

// A write killed before its rename leaves a temporary beside the file: an
// old one is removed at the next start, a young one (another process's
// write in progress) is left alone, and neither is read as the save.
TEST_F(LocalSaveFileFixture, StartRemovesOnlyStaleTemporaries)
{
    const std::string stale = path() + ".tmp.AbC123";
    const std::string young = path() + ".tmp.XyZ789";
    const std::string other = path() + ".tmp.7chars!";
    for (const std::string& file : {stale, young, other})
        std::ofstream(file, std::ios::binary) << "partial";
    struct utimbuf times {};
    times.actime = times.modtime = std::time(nullptr) - 60;
    ASSERT_EQ(utime(stale.c_str(), &times), 0);
    ASSERT_EQ(utime(other.c_str(), &times), 0);
    EXPECT_EQ(kv::loadLocalData().outcome, kv::LocalLoadReport::Outcome::New);
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(young));
    EXPECT_TRUE(std::filesystem::exists(other));
}

}  // namespace
