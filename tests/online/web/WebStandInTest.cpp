// The whole web side at once against the stand-in server, through the
// process-wide entry points as the application runs them.
#include "foundation/resources/ResourcePack.h"
#include "online/social/Providers.h"
#include "online/web/DataDownloader.h"
#include "online/web/ImageCache.h"
#include "online/web/OnlineController.h"
#include "online/web/WebProfile.h"
#include "server/LocalWebServer.h"
#include "support/WebTestSupport.h"
#include "tools/lib/ResourcePackWriter.h"

#include <gtest/gtest.h>

namespace {

// The overrides are empty so the downloader can go through its reload calls without changing the
// settings, asset table or language of the test process.
struct QuietStandInReloader : kv::ContentReloader {
    void reloadSettings() override {}
    void loadAssetTable() override {}
    void reloadLanguage() override {}
};

// Starts a purchase, a content download and a social sign-in before the first pump, so all three
// are in flight together and one frame loop has to finish them.
TEST(WebStandIn, PurchaseContentAndSocialSignInThroughTheGlobalPump) {
    kvtest::ScratchDocuments docs;
    const std::string bundle = docs.documents() + "/../bundle";
    std::filesystem::create_directories(bundle);
    f::File::setBundleDirectory(bundle.c_str());
    localweb::LocalWebServer web;
    f::ResourcePackWriter writer;
    writer.add("/logic/settings.json", "{}", 2, 0);
    web.setContentPack(writer.build());
    web.setSocialAccount("tok-1", "fb-1", "Ann", {{"fb-2", "Bo"}});
    kvtest::RecordingLoginServices services;
    kv::setLoginServices(&services);
    kv::LoginProviderFactories factories;
    const std::string socialBase = web.url("");
    // The lambda holds its own copy of the base address, so it does not depend on this local
    // string when the provider is built later.
    factories.facebook = [socialBase](kv::ProviderFacebook* provider) {
        return std::make_unique<kv::FacebookHttp>(provider, nullptr, socialBase);
    };
    factories.gameCenter = [] { return std::unique_ptr<kv::GameCenterBridge>(); };
    kv::setLoginProviderFactories(factories);

    kv::Online::setApiHost(web.host());
    kv::Online::bringUp();
    kv::LoginProviders::create();
    kvtest::RecordingApiListener shopListener;
    kv::Online::controller().setListener(kv::Online::Api::TypeShop, &shopListener);
    kv::Online::controller().shop()->buy(3, 40);
    kv::contentBaseUrl() = web.contentBaseUrl();
    QuietStandInReloader reloader;
    kv::DataDownloader downloader;
    downloader.setReloader(&reloader);
    downloader.checkForUpdate();
    kv::LoginProviders::connect(kv::LoginProviders::kFacebook, true);

    // Any downloader state other than downloading ends the wait, a failed one included, so success
    // is checked separately after the loop.
    const auto done = [&] {
        return !shopListener.calls.empty() && downloader.getState() != kv::DataDownloader::StateDownloading &&
               !services.facebookFriendAsks.empty();
    };
    const auto start = std::chrono::steady_clock::now();
    // The wait has two bounds. With at least 1 ms of sleep per frame, 20000 frames take 20 seconds
    // or more, so the ten-second clock normally ends a stuck run first.
    for (int frame = 0; frame < 20000 && !done(); ++frame) {
        kv::Online::pump();
        kv::LoginProviders::update(1.0f / 60.0f);
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10)) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // This is an assertion because the checks below index the first recorded call and the first
    // friend request, which exist only once done() holds.
    ASSERT_TRUE(done());
    EXPECT_EQ(shopListener.calls[0].code, 0);
    EXPECT_EQ(kv::webProfile().chests[0].type, 1);
    EXPECT_EQ(downloader.getState(), kv::DataDownloader::StateCheckRequested) << downloader.lastError();
    // The finished download waits in StateCheckRequested, and a second check moves it to
    // StateReady at once, with no pump in between.
    downloader.checkForUpdate();
    EXPECT_EQ(downloader.getState(), kv::DataDownloader::StateReady);
    EXPECT_EQ(services.facebookFriendAsks[0], (std::vector<std::string>{"fb-1", "fb-2"}));
    EXPECT_EQ(kv::LoginProviders::getState(kv::LoginProviders::kFacebook), kv::Login::Provider::StateConnected);

    // The listener and the login services are locals of this test, while the controller and the
    // login settings are process-wide. The pointers are cleared here so that none outlives its
    // target.
    kv::Online::controller().setListener(kv::Online::Api::TypeShop, nullptr);
    kv::LoginProviders::destroy();
    kv::Online::shutDown();
    kv::setLoginProviderFactories({});
    kv::setLoginServices(nullptr);
    kv::Online::setApiHost("127.0.0.1:8380");
    kv::contentBaseUrl().clear();
    f::ResourcePack::close(kv::DataDownloader::kPackSlot);
    f::File::setBundleDirectory(nullptr);
}

} // namespace

namespace {

// The standalone peer serves the stand-ins on the port it is given; a port
// already taken is reported, never silently replaced by another.
TEST(WebStandIn, FixedPortIsTakenOrRefused) {
    // The first server chooses a free port itself, which avoids depending on a fixed number that
    // might be in use on the machine.
    localweb::LocalWebServer first;
    ASSERT_TRUE(first.ok());
    localweb::LocalWebServer clash(first.port());
    EXPECT_FALSE(clash.ok());
    const int port = first.port();
    // Only the server is stopped and the object stays alive, so the next construction shows that
    // stopping alone releases the port.
    first.server().stop();
    localweb::LocalWebServer again(port);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.port(), port);
    EXPECT_EQ(again.contentBaseUrl(), "http://127.0.0.1:" + std::to_string(port));
}

}  // namespace
