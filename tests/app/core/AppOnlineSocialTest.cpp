// The social side of the game against the local server: the player's clan,
// its members in the merged social list, leaderboards with their refresh
// countdown, and the social accounts the login reply names.
#include "support/app/GamePeerFixture.h"

#include <fstream>
#include <string>
#include <vector>

#include "engine/gfx/GfxDisposable.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/Texture.h"
#include "app/flow/StateGameMatchMake.h"
#include "menus/hub/StateMain.h"
#include "online/services/Alliance.h"
#include "app/platform/AppClientSeams.h"
#include "foundation/localisation/Localization.h"
#include "online/social/ClanStream.h"
#include "online/web/OnlineController.h"
#include "platform/analytics/Analytics.h"
#include "support/RecordingAnalyticsSink.h"
#include "online/services/ClientServices.h"
#include "online/services/LeaderBoard.h"
#include "online/social/LoginProviders.h"
#include "online/social/Providers.h"
#include "online/social/SocialData.h"
#include "online/social/SocialReceivers.h"
#include "online/web/ImageCache.h"
#include "online/web/PictureTextures.h"
#include "server/LoopbackHttpServer.h"

namespace {

using OnlineSocialFixture = gamepeer::GamePeerFixture;

constexpr int32_t kFirstClan = 1000;

class ClanRecorder : public th::Alliance::Listener {
public:
    void allianceDataReceived(int32_t code, const void* record, const void*) override
    {
        if (code == th::Alliance::DATA_CLAN) {
            const auto* header = static_cast<const th::Alliance::ClanHeaderRecord*>(record);
            clanLow = header->idLow;
            announced = header->memberCount;
            members = 0;
        } else if (code == th::Alliance::DATA_MEMBER) {
            ++members;
        }
    }
    void allianceDirectCallback(int32_t, int32_t, int32_t) override {}
    bool received(int32_t low) const { return clanLow == low && announced > 0 && members == announced; }

    int32_t clanLow = -1;
    int32_t announced = 0;
    int32_t members = 0;
};

size_t clanPlayersInMergedList()
{
    size_t count = 0;
    for (const kv::SocialPlayer& player : kv::SocialData::mergedPlayers())
        count += (player.sources & kv::SocialData::SOURCE_BITS[kv::SocialData::SOURCE_CLAN]) != 0 ? 1 : 0;
    return count;
}

TEST_F(OnlineSocialFixture, TheOwnClansMembersJoinTheSocialListAndOtherClansDoNot)
{
    startServer();
    startGame();
    ClanRecorder clan;
    th::Alliance::setListener(&clan);
    EXPECT_FALSE(kv::isInClan());
    EXPECT_EQ(kv::getClanId(), 0);

    th::Alliance::joinAlliance(0, kFirstClan, 0, "");
    ASSERT_TRUE(framesUntil([] { return kv::isInClan(); }));
    EXPECT_EQ(kv::getClanId(), kFirstClan);
    EXPECT_TRUE(kv::isOwnClan(kFirstClan));
    EXPECT_FALSE(kv::isOwnClan(kFirstClan + 1));
    EXPECT_GE(kv::getClanRole(), 0);

    th::Alliance::askForAllianceData(0, kFirstClan);
    ASSERT_TRUE(framesUntil([&] { return clan.received(kFirstClan); }));
    const size_t members = static_cast<size_t>(clan.announced);
    // The game merges the lists once a frame.
    ASSERT_TRUE(framesUntil([&] { return clanPlayersInMergedList() == members; }));
    const auto& merged = kv::SocialData::mergedPlayers();
    ASSERT_FALSE(merged.empty());
    EXPECT_EQ(merged.front().sources, kv::SocialData::OWN_AVATAR_BIT) << "the own avatar leads the list";
    EXPECT_EQ(merged.front().name, ownAvatar()->getName().c_str());
    EXPECT_EQ(kv::SocialData::source(0).front().name, "Player 0-0");

    // Looking at another clan leaves the own clan's members in place.
    th::Alliance::askForAllianceData(0, kFirstClan + 1);
    ASSERT_TRUE(framesUntil([&] { return clan.received(kFirstClan + 1); }));
    EXPECT_EQ(kv::SocialData::currentSource(), -1);
    EXPECT_EQ(kv::SocialData::source(0).size(), members);
    th::Alliance::setListener(nullptr);
}

// The clan store and the web services speak through the game: the clan's
// answers as toasts on screen, the web side knows the own clan.
TEST_F(OnlineSocialFixture, TheClanStoreAndTheWebSideReachTheGame)
{
    startServer();
    startGame();
    EXPECT_FALSE(kv::Online::appHooks().ownAvatarHasClan());
    th::Alliance::joinAlliance(0, kFirstClan, 0, "");
    ASSERT_TRUE(framesUntil([] { return kv::isInClan(); }));
    EXPECT_TRUE(kv::Online::appHooks().ownAvatarHasClan());

    // A refused clan action (the server's answer 4, reason 2).
    kv::onClanStreamDirect(4, 2, 0);
    const std::string expected = kv::Localization::getTextByIndex(979).c_str();
    const auto& toasts = kv::appClientPlatform().toasts();
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back().text, expected);
    EXPECT_EQ(toasts.back().style, 1);
}

class BoardRecorder : public th::LeaderBoard::Listener {
public:
    void leaderBoardDataReceived(int32_t kind, const RankingEntry*, void*) override
    {
        if (kind == 0)
            ++entries;
    }
    void leaderBoardDirectCallback(int32_t code, int32_t a, int32_t) override { directs.push_back({code, a}); }

    int32_t entries = 0;
    std::vector<std::pair<int32_t, int32_t>> directs;
};

// The global list arrives with the seconds until its next refresh; the
// countdown started with them runs on the home's logic ticks.
TEST_F(OnlineSocialFixture, TheGlobalLeaderboardReachesTheMenuAndItsCountdownRuns)
{
    startServer();
    startGame();
    BoardRecorder board;
    th::LeaderBoard::setListener(&board);
    th::LeaderBoard::request(0, 0, 0, nullptr);
    ASSERT_TRUE(framesUntil([&] { return board.directs.size() >= 2 && board.entries == board.directs[1].second; }));
    EXPECT_EQ(board.directs[0].first, 6);
    EXPECT_EQ(board.directs[1].first, 0);
    EXPECT_GT(board.entries, 0);

    const int32_t seconds = board.directs[0].second;
    ASSERT_GT(seconds, 0);
    kv::LeaderBoardTimer::start(seconds);
    const int32_t started = kv::LeaderBoardTimer::getRemainingTicks();
    ASSERT_TRUE(framesUntil([&] { return kv::LeaderBoardTimer::getRemainingTicks() < started; }));
    kv::LeaderBoardTimer::reset();
    th::LeaderBoard::setListener(nullptr);
}

TEST_F(OnlineSocialFixture, TheLoginReplysBoundAccountsReachTheProviders)
{
    startServer();
    startGame();
    auto* gameCenter =
        dynamic_cast<kv::ProviderGameCenter*>(kv::LoginProviders::get(kv::LoginProviders::kGameCenter));
    ASSERT_NE(gameCenter, nullptr);
    // The local server's login reply names "gc" (and "fb", which Facebook
    // drops again at the login's friend load: it holds no token for it).
    EXPECT_EQ(gameCenter->boundId(), "gc");
}

// The game's Game Center stand-in signs the player of the documents folder
// in after the login, as the login state asks of every provider it wants.
TEST_F(OnlineSocialFixture, TheGameCenterStandInSignsThePlayerIn)
{
    {
        std::ofstream player(m_home + "/gamecenter.json");
        player << R"({"id": "G:1234", "alias": "Ann", "friends": [{"id": "G:2", "name": "Bo"}]})";
    }
    startServer();
    startGame();
    ASSERT_TRUE(framesUntil([] {
        return kv::LoginProviders::getState(kv::LoginProviders::kGameCenter) == kv::Login::Provider::StateConnected;
    }));
    auto* gameCenter =
        dynamic_cast<kv::ProviderGameCenter*>(kv::LoginProviders::get(kv::LoginProviders::kGameCenter));
    ASSERT_NE(gameCenter, nullptr);
    EXPECT_EQ(gameCenter->playerId(), "G:1234");
}

// A player's run through the game: the login, the states it shows, joining a
// clan and a search that finds its match. The analytics sink holds their
// events in the order they happened.
TEST_F(OnlineSocialFixture, TheAnalyticsOfARunHoldTheEventsInOrder)
{
    kvtest::RecordingAnalyticsSink sink;
    kv::Analytics::setSink(&sink);
    // Past the tutorial: the hub's play then searches instead of a tutorial battle.
    startServer(LocalServer::Options().opponentWaitMilliseconds, true);
    startGame();
    th::Alliance::joinAlliance(0, kFirstClan, 0, "");
    ASSERT_TRUE(framesUntil([] { return kv::isInClan(); }));
    auto* hub = dynamic_cast<kv::StateMain*>(f::StateMachine::getState(kv::StateIdMain));
    ASSERT_NE(hub, nullptr);
    hub->requestBattle(0);
    const auto search = [] {
        return dynamic_cast<kv::StateGameMatchMake*>(f::StateMachine::getState(kv::StateGameMatchMake::Id));
    };
    ASSERT_TRUE(framesUntil([&] { return search()->status() == kv::StateGameMatchMake::Found; }));
    stopGame();
    kv::Analytics::setSink(nullptr);
    // What the first analytics client received: views, typed and custom events.
    std::vector<std::string> received;
    for (const auto& entry : sink.entries) {
        const kv::AnalyticsRecord& record = entry.record;
        if (record.service != kv::AnalyticsService::FirstClient)
            continue;
        const std::string label = record.text(std::string(record.kind) == "login" ? "method" : "name");
        if (!label.empty())
            received.push_back(label);
    }
    const std::vector<std::string> expected = {"State Login",     "Login",          "Join Clan",
                                               "State MatchMake", "Matchmake started", "Match found"};
    size_t next = 0;
    for (const std::string& label : received) {
        if (next < expected.size() && label == expected[next])
            ++next;
    }
    EXPECT_EQ(next, expected.size()) << "missing or out of order: " << (next < expected.size() ? expected[next] : "");
    kv::Analytics::resetState();
}

std::string pictureFile()
{
    const std::vector<uint8_t> pixels(8 * 8 * 4, 0x7f);
    return f::encodePng(pixels.data(), 8, 8, false);
}

// A friend's picture downloaded in the running game is a texture; a lost
// graphics context takes it and the game downloads it again.
TEST_F(OnlineSocialFixture, AFriendsPictureIsATextureThatSurvivesAContextLoss)
{
    startServer();
    startGame();
    localweb::LoopbackHttpServer pictures;
    pictures.script("/friend.png", {200, pictureFile(), "image/png"});
    const std::string url = pictures.url("/friend.png");
    const int32_t key = kv::Online::imageCache().requestImage(url.c_str());
    const auto shown = [key] {
        const f::Texture* texture = kv::Online::pictureTexture(key);
        return texture != nullptr && texture != &kv::Online::pictureTextures().placeholder() && texture->width == 8.0f;
    };
    ASSERT_TRUE(framesUntil(shown));

    const std::vector<f::GfxCacheDisposableItem*> items = f::disposableItems();
    for (f::GfxCacheDisposableItem* item : items)
        item->releaseGpu();
    EXPECT_EQ(kv::Online::pictureTexture(key), nullptr) << "gone with the context, downloading again";
    ASSERT_TRUE(framesUntil(shown));
}

}  // namespace
