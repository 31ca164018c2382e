/*
 * Runs the content pack downloader against a loopback HTTP server and checks the state it ends in,
 * the file on disk and the pack that the content slot serves. A forced check starts a transfer,
 * and pumping the network engine ends it either with the new pack swapped in and a second check
 * requested, or with a failure and the old pack untouched. The pack slot, the bundle directory and
 * the content base URL belong to the whole process, so the tests that set them also put them back.
 * Two further tests damage pack bytes in memory to pin what the verification refuses, and the last
 * one loads a real sample pack without a counting reloader.
 */
#include "foundation/resources/ResourcePack.h"
#include "tools/lib/ResourcePackWriter.h"
#include "online/web/DataDownloader.h"
#include "server/LoopbackHttpServer.h"
#include "support/WebPump.h"
#include "support/WebTestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <iterator>

namespace {

using kv::DataDownloader;
using localweb::LoopbackHttpServer;

// The marker goes into both entries, as JSON and as plain text, so packs with different markers
// differ in content and checksum. It is pasted into the JSON unescaped and must not contain quotes
// or backslashes.
std::string makeContentPack(const std::string& marker) {
    f::ResourcePackWriter writer;
    const std::string settings = "{\"marker\":\"" + marker + "\"}";
    writer.add("/logic/settings.json", settings.data(), static_cast<uint32_t>(settings.size()), 0);
    writer.add("/texts/extra", marker.data(), static_cast<uint32_t>(marker.size()), 0);
    const std::vector<uint8_t> bytes = writer.build();
    return std::string(bytes.begin(), bytes.end());
}

// A file that cannot be opened reads as an empty string, so comparing the result with a pack also
// catches a missing file.
std::string readDownloadedFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The marker of the pack open in the content slot; the read error when none reads.
std::string markerInUse() {
    uint32_t length = 0;
    std::string error;
    // The returned array belongs to the caller: its text is copied by length, not up to a
    // terminator, and then freed with delete[].
    uint8_t* text = f::ResourcePack::readWhole("/texts/extra", DataDownloader::kPackSlot, 0, length, error);
    if (text == nullptr) {
        return "unreadable: " + error;
    }
    std::string marker(reinterpret_cast<char*>(text), length);
    delete[] text;
    return marker;
}

// Shows when the downloader reloads what: the tests expect the language count to rise when a pack
// is swapped in, and the settings count when a check reports ready.
struct CountingReloader : kv::ContentReloader {
    int settings = 0;
    int assets = 0;
    int language = 0;
    void reloadSettings() override { ++settings; }
    void loadAssetTable() override { ++assets; }
    void reloadLanguage() override { ++language; }
};

// Members are destroyed in reverse order, so the downloader goes before the engine and the
// reloader it was given pointers to.
struct DownloaderFixture : ::testing::Test {
    kvtest::ScratchDocuments docs;
    LoopbackHttpServer server;
    f::NetworkEngine engine;
    CountingReloader reloader;
    DataDownloader downloader;
    std::string emptyBundle;

    void SetUp() override {
        // No bundle copy to fall back on: only the documents copy counts.
        emptyBundle = docs.documents() + "/../bundle";
        std::filesystem::create_directories(emptyBundle);
        f::File::setBundleDirectory(emptyBundle.c_str());
        engine.init();
        downloader.setEngine(&engine);
        downloader.setReloader(&reloader);
        // With the server's root as the base, the downloader's requests arrive under /content/,
        // which is where the tests script their replies.
        kv::contentBaseUrl() = server.url("");
    }
    void TearDown() override {
        f::ResourcePack::close(DataDownloader::kPackSlot);
        f::File::setBundleDirectory(nullptr);
        kv::contentBaseUrl().clear();
    }
    void installLocal(const std::string& bytes) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the next line opens it as a pack.
        std::ofstream(docs.path("live.bin"), std::ios::binary) << bytes;
        ASSERT_EQ(f::ResourcePack::open("live.bin", DataDownloader::kPackSlot), 0);
    }
    // Pumps until the download has ended in whatever state; false means it was still downloading
    // when the pump gave up. If no download was started, the condition already holds.
    bool settle() {
        return kvtest::pumpWebUntil(engine, [&] { return downloader.getState() != DataDownloader::StateDownloading; });
    }
};

TEST_F(DownloaderFixture, AnUnchangedPackGivesReadyThenFailedThenReady) {
    installLocal(makeContentPack("one"));
    // The states are written as plain numbers, so renumbering ready (1) or failed (4) breaks this
    // test. An unchanged pack is ready on the first check, failed on the second, and the third
    // starts over.
    const int expected[] = {1, 4, 1};
    for (int state : expected) {
        downloader.checkForUpdate();
        EXPECT_EQ(downloader.getState(), state);
    }
    // Three checks but two reloads: the failed one in the middle reloads nothing. No request is
    // made either, since a valid pack is only fetched again when forced.
    EXPECT_EQ(reloader.settings, 2);
    EXPECT_EQ(reloader.assets, 2);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(DownloaderFixture, AForcedCheckDownloadsVerifiesAndSwapsThePackInOneStep) {
    installLocal(makeContentPack("old"));
    const std::string fresh = makeContentPack("newer");
    LoopbackHttpServer::Reply reply;
    reply.body = fresh;
    server.script("/content/live.bin", reply);
    downloader.forceNextDownload();
    downloader.checkForUpdate();
    EXPECT_FALSE(downloader.isForced());
    EXPECT_EQ(downloader.getState(), DataDownloader::StateDownloading);
    ASSERT_TRUE(settle());
    // A finished swap does not report ready by itself. It asks for another check, and that check
    // takes the checksum of the new pack and reports ready.
    EXPECT_EQ(downloader.getState(), DataDownloader::StateCheckRequested) << downloader.lastError();
    EXPECT_EQ(readDownloadedFile(docs.path("live.bin")), fresh);
    EXPECT_EQ(reloader.language, 1);
    downloader.checkForUpdate();
    EXPECT_EQ(downloader.getState(), DataDownloader::StateReady);
    // The cast puts both checksums into the same unsigned type, so a value with its top bit set
    // still compares equal.
    EXPECT_EQ(static_cast<uint32_t>(downloader.lastChecksum()), f::ResourcePack::getChecksum(DataDownloader::kPackSlot));
    EXPECT_EQ(markerInUse(), "newer");
    // No temporary left beside it.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(docs.documents())) {
        files += entry.is_regular_file() ? 1 : 0;
    }
    // The one file is live.bin itself; the empty bundle folder lies beside the documents folder
    // and is not walked.
    EXPECT_EQ(files, 1);
}

TEST_F(DownloaderFixture, ABadDownloadLeavesTheOldPackUntouched) {
    const std::string old = makeContentPack("old");
    installLocal(old);
    std::string badCrc = makeContentPack("newer");
    // The length and the header stay as they were, but the stored checksum no longer fits, because
    // it covers the bytes up to the last one.
    badCrc[badCrc.size() - 1] ^= 0x55;
    std::string truncated = makeContentPack("newer");
    // The server sends this shorter body as a complete reply, so the transfer succeeds and the
    // pack check has to refuse it. Mode::Cut below breaks the transfer itself instead.
    truncated.resize(truncated.size() - 3);
    using Mode = LoopbackHttpServer::Mode;
    struct Case {
        int status;
        std::string body;
        Mode mode;
    };
    const Case cases[] = {
        {200, badCrc, Mode::Normal},      {200, truncated, Mode::Normal}, {200, makeContentPack("x"), Mode::Cut},
        {404, "missing", Mode::Normal},   {200, "", Mode::Normal},        {200, "not a pack at all", Mode::Chunked},
    };
    // One downloader goes through all the cases without a reset, so this also shows that a failed
    // download does not block the next forced check.
    for (const Case& c : cases) {
        LoopbackHttpServer::Reply reply;
        reply.status = c.status;
        reply.body = c.body;
        reply.mode = c.mode;
        server.script("/content/live.bin", reply);
        downloader.forceNextDownload();
        downloader.checkForUpdate();
        ASSERT_TRUE(settle());
        EXPECT_EQ(downloader.getState(), DataDownloader::StateFailed) << c.body.size();
        EXPECT_EQ(readDownloadedFile(docs.path("live.bin")), old);
    }
    EXPECT_EQ(reloader.language, 0);
}

// Files of this process may not grow past a few bytes while it lives: the
// documents folder behaves as a full disk (also for the superuser).
class FullDisk {
public:
    FullDisk() {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // A write past the limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored the write fails with an error instead, so this has to come before the
        // limit is lowered.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tiny = m_saved;
        // Only the soft limit changes; the hard limit stays, so the destructor may raise it again
        // without special rights. The downloaded pack must be longer than these 64 bytes for the
        // limit to take effect.
        tiny.rlim_cur = 64;
        setrlimit(RLIMIT_FSIZE, &tiny);
    }
    ~FullDisk() {
        // The reverse order of the constructor: the limit is lifted while the signal is still
        // ignored, so no write in between can end the process.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = nullptr;
};

int regularFiles(const std::string& folder) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        files += entry.is_regular_file() ? 1 : 0;
    }
    return files;
}

// A download that cannot be stored, or that never ends, fails with a report;
// the pack in use stays open and readable, and no part of the download is
// left beside it.
TEST_F(DownloaderFixture, AFailedStoreKeepsTheOldPackInUse) {
    const std::string old = makeContentPack("old");
    installLocal(old);
    // The ceiling is 1 MiB and the streamed body 3 MiB, so the second case fails on size. The pack
    // in the first case is far below the ceiling and fails on the file limit alone.
    downloader.setBodyCeiling(1u << 20);
    struct Case {
        const char* what;
        bool fullDisk;
        LoopbackHttpServer::Mode mode;
    };
    const Case cases[] = {
        {"full disk", true, LoopbackHttpServer::Mode::Normal},
        {"endless body", false, LoopbackHttpServer::Mode::Sized},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackHttpServer::Reply reply;
        reply.body = makeContentPack("newer and longer than the old one");
        reply.mode = c.mode;
        reply.streamBytes = 3u << 20;
        server.script("/content/live.bin", reply);
        downloader.forceNextDownload();
        {
            // The file limit holds for the whole process, so it covers just the transfer and is
            // lifted before the checks, whose messages may themselves go to a file.
            std::unique_ptr<FullDisk> full(c.fullDisk ? new FullDisk() : nullptr);
            downloader.checkForUpdate();
            ASSERT_TRUE(settle());
        }
        EXPECT_EQ(downloader.getState(), DataDownloader::StateFailed);
        EXPECT_FALSE(downloader.lastError().empty());
        ASSERT_TRUE(f::ResourcePack::isValid(DataDownloader::kPackSlot, false)) << "the old pack stays open";
        EXPECT_EQ(markerInUse(), "old");
        EXPECT_EQ(readDownloadedFile(docs.path("live.bin")), old);
        EXPECT_EQ(regularFiles(docs.documents()), 1) << "nothing half-written beside the pack";
    }
}

TEST_F(DownloaderFixture, WithoutAContentServerAnInvalidPackReportsReadyWithoutDownloading) {
    // SetUp had set an address, and no pack was opened in the slot. With neither a pack nor a
    // server to ask, the check still has to end in ready.
    kv::contentBaseUrl().clear();
    downloader.checkForUpdate();
    EXPECT_EQ(downloader.getState(), DataDownloader::StateReady);
    EXPECT_EQ(engine.queuedCount(), 0);
}

TEST_F(DownloaderFixture, SingleFilesGoToTheForwardingListener) {
    kvtest::RecordingWebListener forward;
    server.script("/content/story.json", 200, "{\"page\":1}");
    // The number passed here comes back as the result's subTag, which lets a listener tell its
    // files apart.
    downloader.downloadContent("story.json", 42, &forward);
    ASSERT_TRUE(settle());
    EXPECT_EQ(downloader.getState(), DataDownloader::StateReady);
    ASSERT_EQ(forward.outcomes.size(), 1u);
    EXPECT_EQ(forward.outcomes[0].data, "{\"page\":1}");
    EXPECT_EQ(forward.outcomes[0].info.subTag, 42);
    EXPECT_GT(forward.progressCalls, 0);

    // No reply is scripted for this name, so the server answers 404. The listener receives that as
    // kind 1 with the status as the code, and the downloader itself also ends up failed.
    downloader.downloadContent("gone.json", 7, &forward);
    ASSERT_TRUE(settle());
    EXPECT_EQ(downloader.getState(), DataDownloader::StateFailed);
    ASSERT_EQ(forward.outcomes.size(), 2u);
    EXPECT_EQ(forward.outcomes[1].error.kind, 1);
    EXPECT_EQ(forward.outcomes[1].error.code, 404);
}

TEST(WebPackCheck, RefusesWhatIsNotAWholePack) {
    const std::string good = makeContentPack("fine");
    std::string why;
    EXPECT_TRUE(DataDownloader::verifyPack(reinterpret_cast<const uint8_t*>(good.data()), good.size(), why)) << why;
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
    };
    // The checksum sits at byte 8, the format at 12, the entry count at 14 and 15, and the first
    // entry at 16, with its stored length 4 bytes in. Damage from byte 12 on also spoils the
    // checksum, so these cases show that a pack is refused, not which rule refused it; the next
    // test isolates one rule.
    const Case cases[] = {
        {"short", [](std::string& b) { b.resize(10); }},
        {"format", [](std::string& b) { b[12] = 2; }},
        {"no entries", [](std::string& b) { b[14] = 0, b[15] = 0; }},
        {"table", [](std::string& b) { b[14] = static_cast<char>(0xff); }},
        {"entry data", [](std::string& b) { b[16 + 4] = static_cast<char>(0x7f); }},
        {"crc", [](std::string& b) { b[8] ^= 1; }},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        c.damage(bytes);
        EXPECT_FALSE(DataDownloader::verifyPack(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), why))
            << c.name;
        EXPECT_FALSE(why.empty());
    }
}

// The entry bound exactly: data that ends at the last byte of the download
// is whole, one byte further is not (the checksum made right, so only the
// bound can tell).
TEST(WebPackCheck, AnEntryMayEndAtTheLastByteButNotPastIt) {
    const std::string good = makeContentPack("fine");
    const auto u32 = [](const std::string& b, size_t at) {
        // Reads four bytes, lowest first. Each goes through uint8_t because a plain char may be
        // signed, and 0x80 would then widen to 0xffffff80 and overwrite the higher bytes.
        return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) | (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8) |
               (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16) |
               (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
    };
    const auto put = [](std::string& b, size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            // Writes the lowest byte first, so 0x12345678 is stored as 78 56 34 12, the order that
            // u32 reads.
            b[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
        }
    };
    // Sets the first entry's stored length in a copy of the good pack. The checksum covers
    // everything from byte 12 on, including this length at byte 20, so it is computed after the
    // change.
    const auto withStored = [&](uint32_t stored) {
        std::string bytes = good;
        put(bytes, 16 + 4, stored);
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()) + 12,
                                static_cast<uInt>(bytes.size() - 12));
        put(bytes, 8, static_cast<uint32_t>(crc));
        return bytes;
    };
    const uint32_t offset = u32(good, 16);
    ASSERT_LT(offset, good.size());
    // The assertion above keeps this subtraction from wrapping. With a pack of 120 bytes and data
    // at 60, a stored length of 60 ends exactly at the end and is accepted, while 61 is refused.
    const uint32_t toTheEnd = static_cast<uint32_t>(good.size()) - offset;
    std::string why;
    const std::string atTheEnd = withStored(toTheEnd);
    EXPECT_TRUE(DataDownloader::verifyPack(reinterpret_cast<const uint8_t*>(atTheEnd.data()), atTheEnd.size(), why))
        << why;
    const std::string pastTheEnd = withStored(toTheEnd + 1);
    EXPECT_FALSE(DataDownloader::verifyPack(reinterpret_cast<const uint8_t*>(pastTheEnd.data()), pastTheEnd.size(), why));
    EXPECT_EQ(why, "an entry's data runs past the end");
}

} // namespace

#include "battle/objects/GameObject.h"
#include "battle/objects/PrototypeCatalogue.h"
#include "battle/world/CatalogueResources.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/resources/Resources.h"

namespace {

// The sample content pack downloaded and reloaded by the real reloader:
// battle settings, the asset table and the language packs. Each unit's
// prototype names its model in the resource catalogue: a prototype left at
// resource 0 has no collision outline, and its units fell through the ground.
TEST(WebSampleContent, TheSamplePackDownloadsAndReloadsForReal) {
    kvtest::ScratchDocuments docs;
    f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
    // The base pack stays open in slot 0 while the downloaded pack goes into its own slot, so both
    // are in use at once.
    ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
    ASSERT_TRUE(kv::Resources::init(kv::Resources::DEFAULT_FILE));
    const std::string sample = readDownloadedFile(std::string(KV_BUILD_DATA_DIR) + "/live.bin");
    ASSERT_FALSE(sample.empty());
    LoopbackHttpServer server;
    LoopbackHttpServer::Reply reply;
    reply.body = sample;
    server.script("/content/live.bin", reply);
    kv::contentBaseUrl() = server.url("");
    f::NetworkEngine engine;
    engine.init();
    // No reloader is set here, unlike in the fixture, so the downloader works with the one it has
    // from the start.
    DataDownloader downloader;
    downloader.setEngine(&engine);
    downloader.forceNextDownload();
    downloader.checkForUpdate();
    ASSERT_TRUE(kvtest::pumpWebUntil(engine, [&] { return downloader.getState() != DataDownloader::StateDownloading; }));
    ASSERT_EQ(downloader.getState(), DataDownloader::StateCheckRequested) << downloader.lastError();
    // The bundle directory holds a live.bin too, so the source has to be checked: the slot must
    // serve the downloaded copy in the documents folder.
    EXPECT_EQ(f::ResourcePack::getSlot(DataDownloader::kPackSlot)->getSource(), f::ResourcePack::SourceDocuments);
    downloader.checkForUpdate();
    EXPECT_EQ(downloader.getState(), DataDownloader::StateReady);
    EXPECT_GT(kv::prototypeCatalogue().unitPrototypeCount(), 0);
    // Empty slots and prototypes without a physical part are skipped. The count above keeps the
    // loop from passing on an empty catalogue.
    for (int unit = 0; unit < kv::PrototypeCatalogue::UNIT_SLOTS; ++unit) {
        const kv::GameObject* prototype = kv::prototypeCatalogue().unitPrototype(unit);
        if (prototype == nullptr || prototype->physical == nullptr)
            continue;
        EXPECT_NE(prototype->resourceIndex, 0) << "unit " << unit;
        EXPECT_GT(kv::catalogueResources().outlineCount(prototype->resourceIndex), 0) << "unit " << unit;
    }
    // There is no fixture to clean up here, so the process-wide state is undone by hand: the
    // loaded data first, then the engine and the base URL, and the packs and the bundle directory
    // last.
    kv::prototypeCatalogue().release();
    kv::Resources::shutdown();
    kv::BattleConfig::resetDefaults();
    engine.shutdown();
    kv::contentBaseUrl().clear();
    f::ResourcePack::close(DataDownloader::kPackSlot);
    f::ResourcePack::close(0);
    f::File::setBundleDirectory(nullptr);
}

} // namespace
