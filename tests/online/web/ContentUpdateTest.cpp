// The content update as the login state drives it: the game server refuses
// the login asking for new content at a loopback content server, the
// downloader fetches and swaps in the pack, the next check reports it ready
// and the login then succeeds.
#include "foundation/resources/ResourcePack.h"
#include "online/web/DataDownloader.h"
#include "protocol/session/SessionTestSupport.h"
#include "server/LoopbackHttpServer.h"
#include "support/WebTestSupport.h"
#include "tools/lib/ResourcePackWriter.h"

#include <fstream>
#include <iterator>

namespace {

// Counts the settings and language reloads, so the test can tell that each ran once for the whole
// update; asset table loads are accepted but not counted.
struct ContentCountingReloader : kv::ContentReloader {
    int settings = 0;
    int language = 0;
    void reloadSettings() override { ++settings; }
    void loadAssetTable() override {}
    void reloadLanguage() override { ++language; }
};

class ContentUpdateLogin : public session_test::SessionFixture {
protected:
    kvtest::ScratchDocuments docs;
    localweb::LoopbackHttpServer content;
    f::NetworkEngine engine;
    ContentCountingReloader reloader;
    kv::DataDownloader downloader;
    std::string bundle;

    void SetUp() override {
        SessionFixture::SetUp();
        // The bundle is an empty folder beside the documents folder, so the pack can only come
        // from the copy that the download writes.
        bundle = docs.documents() + "/../bundle";
        std::filesystem::create_directories(bundle);
        f::File::setBundleDirectory(bundle.c_str());
        engine.init();
        downloader.setEngine(&engine);
        downloader.setReloader(&reloader);
    }
    void TearDown() override {
        f::ResourcePack::close(kv::DataDownloader::kPackSlot);
        f::File::setBundleDirectory(nullptr);
        // The base URL is shared by the whole process; left set, it would point a later test at a
        // server that is gone.
        kv::contentBaseUrl().clear();
        engine.shutdown();
        SessionFixture::TearDown();
    }
    // One frame of the login state's first phase; true once it may start the
    // server session, false on its retry screen.
    int runDownloaderFrame() {
        // Results are dispatched before the state is read, so a download that has just ended
        // already shows here. What a check started below leads to shows in a later frame; 0 means
        // keep going.
        engine.update();
        engine.dispatchResults();
        switch (downloader.getState()) {
        case kv::DataDownloader::StateCheckRequested: downloader.checkForUpdate(); return 0;
        case kv::DataDownloader::StateReady: downloader.resetState(); return 1;
        case kv::DataDownloader::StateFailed: downloader.resetState(); return -1;
        default: return 0;
        }
    }
};

TEST_F(ContentUpdateLogin, RefusalCodeSevenDownloadsTheNewPackAndTheNextLoginSucceeds) {
    f::ResourcePackWriter writer;
    writer.add("/logic/settings.json", "{}", 2, 0);
    const std::vector<uint8_t> packBytes = writer.build();
    localweb::LoopbackHttpServer::Reply reply;
    reply.body.assign(packBytes.begin(), packBytes.end());
    content.script("/content/live.bin", reply);

    PeerLoginReply refusal;
    refusal.kind = PeerLoginReply::Kind::Failed;
    refusal.errorCode = 7;
    refusal.failedContentUrl = content.url("");
    script.push(refusal);
    PeerLoginReply welcome;
    welcome.contentUrl = content.url("");
    // The refusal is queued for a single login and the welcome is the default, so the first login
    // fails and the later one succeeds.
    script.setDefault(welcome);

    Zenthar::init(initData());
    ASSERT_TRUE(pumpUntil([&] { return !loginDataKinds.empty(); }));
    ASSERT_EQ(lastRefusal.errorCode, 7);
    // The refusal's text is the content server's address, and the downloader builds its request
    // from this base URL.
    kv::contentBaseUrl() = lastRefusal.text.c_str();
    Zenthar::stop(Zenthar::STOP_FULL);

    // The login state: a forced check of a closed pack.
    f::ResourcePack::close(kv::DataDownloader::kPackSlot);
    downloader.resetChecksum();
    // The force lasts for one check: the first check downloads, and the second finds the flag used
    // up and can report the new pack ready.
    downloader.forceNextDownload();
    downloader.setState(kv::DataDownloader::StateCheckRequested);
    int outcome = 0;
    const auto start = std::chrono::steady_clock::now();
    // Each frame sleeps at least 1 ms, so 20000 frames need 20 s or more and the 10 s clock ends a
    // stuck run first. The outcome is then still 0 and the assertion prints the last error.
    for (int frame = 0; frame < 20000 && outcome == 0; ++frame) {
        outcome = runDownloaderFrame();
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10)) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(outcome, 1) << downloader.lastError();
    // A count of one also shows that the check after the swap did not download again.
    EXPECT_EQ(content.countOf("/content/live.bin"), 1u);
    std::ifstream stored(docs.path("live.bin"), std::ios::binary);
    const std::string storedBytes((std::istreambuf_iterator<char>(stored)), std::istreambuf_iterator<char>());
    EXPECT_EQ(storedBytes, reply.body);
    EXPECT_EQ(reloader.language, 1);
    EXPECT_EQ(reloader.settings, 1);

    loginDataKinds.clear();
    initAndLogIn(initData());
    ASSERT_TRUE(lastLoginData.contentUrl.has_value());
    EXPECT_EQ(std::string(lastLoginData.contentUrl->c_str()), content.url(""));
}

} // namespace
