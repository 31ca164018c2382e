// The replays tab in the korvane program against its local server: the
// server's lists carry the content version the client logged in with, so
// the TV highlight and a battle log row are watched from the tab (each
// played at four times the speed to its results), the hub comes back on the
// tab, and the watched TV replay is marked seen a second later.
#include "app/main/KorvaneScriptFixture.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include <json/json.h>

#include "app/save/LocalSave.h"

#include "logic/home/LogicGameHome.h"
#include "server/AccountStore.h"
#include "protocol/wire/session/OwnHomeDataMessage.h"

namespace {

// The TV replay ids account 0-1's saved home has seen (empty: no save).
std::vector<int32_t> savedSeenReplays(const std::string& folder)
{
    std::vector<int32_t> seen;
    AccountStore store(folder);
    AccountStore::Record record;
    const AccountStore::LoadResult loaded = store.load(0, 1, record);
    if (loaded != AccountStore::LoadResult::Loaded && loaded != AccountStore::LoadResult::LoadedPrevious)
        return seen;
    OwnHomeDataMessage message;
    auto* bytes = new uint8_t[record.home.size() + 1];  // the message owns them
    std::memcpy(bytes, record.home.data(), record.home.size());
    if (message.decodePayload(0, bytes, static_cast<int32_t>(record.home.size())) == MessageDecodeResult::Ok) {
        OwnHomeDataMessage::OwnedHome home = message.takeHome();
        if (home != nullptr) {
            for (int32_t i = 0; i < home->getSeenReplayCount(); ++i)
                seen.push_back(home->getSeenReplay(i));
        }
    }
    message.destruct();
    return seen;
}

class KorvaneReplays : public kvtest::KorvaneScriptFixture {
protected:
    void expectGolden(const std::string& name) { KorvaneScriptFixture::expectGolden("replays", name); }
    std::vector<Json::Value> sinkLines(const std::string& file)
    {
        std::vector<Json::Value> lines;
        std::ifstream in(m_home + "/sinks/" + file);
        for (std::string line; std::getline(in, line);) {
            Json::Value value;
            if (Json::Reader().parse(line, value))
                lines.push_back(value);
        }
        return lines;
    }
    kv::LocalData savedLocalData()
    {
        std::ifstream in(m_home + "/korvane/kvsave.bin", std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        kv::LocalData saved;
        kv::SaveProvider* const none[2] = {nullptr, nullptr};
        EXPECT_GT(kv::decodeLocalData(bytes.data(), bytes.size(), saved, none).version, 0u);
        return saved;
    }
};

TEST_F(KorvaneReplays, TvAndBattleLogReplaysPlayToTheirResultsAndTheTabReturns)
{
    // The script waits for each list, playback, results and hub, so the
    // pictures fall at the same point of each however slow the machine.
    const std::vector<std::pair<std::string, int>> shots = {
        {"rw_tv", 2350},  {"rw_tv_replay", 2808},  {"rw_tv_results", 2910}, {"rw_tv_back", 3120},
        {"rw_log", 3360}, {"rw_log_replay", 3828}, {"rw_log_back", 4140},   {"rw_watched", 4380}};
    std::vector<std::string> specs;
    for (const auto& shot : shots)
        specs.push_back(frameShot(shot.first, shot.second));
    // The first playback's banners, slid in, over its first moments.
    specs.push_back("rw_tv_prematch:mark:state kv::StateGamePreMatch+45");
    const Run result =
        runScript("challenge_run", std::string(KV_TEST_DATA_DIR) + "/scripts/replays_watch.txt", {}, specs, 8);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // Two playbacks, each to its results and back to the hub.
    size_t at = 0;
    for (int replay = 0; replay < 2; ++replay) {
        for (const char* line : {"state: kv::StateGameLoading (29)", "state: kv::StateProtoFootball (45)",
                                 "state: kv::StateGameResults (28)", "state: kv::StateMain (0)"}) {
            at = result.output.find(line, at);
            ASSERT_NE(at, std::string::npos) << replay << " " << line << "\n" << result.output;
        }
    }
    EXPECT_EQ(result.output.find("replay not available"), std::string::npos) << result.output;
    // The TV replay watched: its entry (source 0, entry 0) is seen.
    const std::vector<int32_t> seen = savedSeenReplays(m_home + "/korvane/server");
    EXPECT_EQ(seen.size(), 1u);
    for (const auto& shot : shots)
        expectGolden(shot.first);
    expectGolden("rw_tv_prematch");
    // The TV battle's winner rose far above the trophies its rank gives: its
    // results banner shows the change and the marker of the uneven exchange,
    // checked closely where the whole screen's tolerance would miss it.
    f::ImageBuffer results;
    ASSERT_TRUE(kvtest::readRgbaPng(m_home + "/rw_tv_results.png", results));
    EXPECT_TRUE(kvtest::matchesGolden(kvtest::cropImage(results, 56, 64, 80, 88),
                              "app/main/golden/replays/rw_tv_results_banner.png", kvtest::GoldenTolerance{12, 0.004}));
}

// A replay is left before its end: the back key, then its leave button
// (the emoji button's place) each take the player back to the TV tab at
// once, without the results.
TEST_F(KorvaneReplays, TheBackKeyAndTheLeaveButtonLeaveAReplay)
{
    const Run result = runScript("challenge_run", std::string(KV_TEST_DATA_DIR) + "/scripts/replays_leave.txt", {},
                                 {frameShot("rl_back", 2740)}, 6);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    size_t at = 0;
    for (int replay = 0; replay < 2; ++replay) {
        for (const char* line : {"state: kv::StateProtoFootball (45)", "state: kv::StateGameLoading (29)",
                                 "state: kv::StateMain (0)"}) {
            at = result.output.find(line, at);
            ASSERT_NE(at, std::string::npos) << replay << " " << line << "\n" << result.output;
        }
    }
    EXPECT_EQ(result.output.find("state: kv::StateGameResults"), std::string::npos) << result.output;
    expectGolden("rl_back");
}

// A replay whose data ends early, as the server sent it: its bytes cut
// short (they no longer inflate) or a whole stream of half the recording
// (its events stop short). Either way the player is told and is back on
// the TV tab the replay was started from; no battle plays.
TEST_F(KorvaneReplays, AReplayWhoseDataEndsEarlySaysSoAndReturnsToTheTab)
{
    for (const char* cut : {"packed", "recording"}) {
        SCOPED_TRACE(cut);
        const Run result = runScript("challenge_run", std::string(KV_TEST_DATA_DIR) + "/scripts/replays_cut.txt",
                                     {"--cut-replays", cut}, {frameShot(std::string("rc_") + cut, 2440)}, 4);
        ASSERT_EQ(result.exitCode, 0) << result.output;
        const std::string& out = result.output;
        EXPECT_EQ(out.find("not raised"), std::string::npos) << out;
        const size_t loading = out.find("state: kv::StateGameLoading (29)");
        ASSERT_NE(loading, std::string::npos) << out;
        // Told once (a failed fetch may be told before the loading screen
        // has finished coming in).
        EXPECT_EQ(out.find("toast: Fraxle replay not available"), out.rfind("toast: Fraxle replay not available"))
            << out;
        EXPECT_NE(out.find("toast: Fraxle replay not available"), std::string::npos) << out;
        EXPECT_NE(out.find("state: kv::StateMain (0)", loading), std::string::npos) << out;
        EXPECT_EQ(out.find("state: kv::StateProtoFootball"), std::string::npos) << out;
        EXPECT_EQ(out.find("state: kv::StateGameResults"), std::string::npos) << out;
        expectGolden(std::string("rc_") + cut);
    }
}

// The local server's feed announces a new version of the video page: the
// replays tab's badge lights, the TV tab shows the video frame and opens the
// English page in a web view past its cache, centred over the frame;
// watching a TV row closes it, and back on the tab it opens again, now from
// the cache. The save keeps the version as shown.
TEST_F(KorvaneReplays, AnnouncedVideoPageOpensPastTheCacheClosesForAReplayAndReopens)
{
    const Run result = runScript("challenge_run", std::string(KV_TEST_DATA_DIR) + "/scripts/replays_video.txt",
                                 {"--video-feed", "new", "--sink-folder", m_home + "/sinks"},
                                 {"rv_badge:mark:state kv::StateMain+240", "rv_video:mark:replays tv+120"}, 6);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    size_t at = 0;
    for (const char* line : {"state: kv::StateGameLoading (29)", "state: kv::StateProtoFootball (45)",
                             "state: kv::StateGameResults (28)", "state: kv::StateMain (0)"}) {
        at = result.output.find(line, at);
        // Going on shows the pictures of where the run stopped.
        EXPECT_NE(at, std::string::npos) << line << "\n" << result.output;
        if (at == std::string::npos) break;
    }
    std::vector<Json::Value> views;
    for (const Json::Value& line : sinkLines("urls.jsonl")) {
        if (line["event"].asString() == "webview" || line["event"].asString() == "close-webviews")
            views.push_back(line);
    }
    // The run's end may close the last one.
    ASSERT_GE(views.size(), 3u);
    ASSERT_LE(views.size(), 4u);
    EXPECT_TRUE(views.size() == 3u || views[3]["event"].asString() == "close-webviews");
    EXPECT_EQ(views[0]["event"].asString(), "webview");
    const std::string page = views[0]["url"].asString();
    EXPECT_EQ(page.rfind("http://127.0.0.1:", 0), 0u) << page;
    EXPECT_EQ(page.substr(page.size() - 16), "/vidlark_en.html") << page;
    EXPECT_TRUE(views[0]["reload"].asBool()) << "a new version asks past the cache";
    EXPECT_EQ(views[1]["event"].asString(), "close-webviews");
    EXPECT_EQ(views[2]["event"].asString(), "webview");
    EXPECT_EQ(views[2]["url"].asString(), page);
    EXPECT_FALSE(views[2]["reload"].asBool());
    // The frame lies inside the 667 x 375 view, centred across it.
    const Json::Value& frame = views[0]["frame"];
    const double x = frame[0].asDouble(), y = frame[1].asDouble(), w = frame[2].asDouble(), h = frame[3].asDouble();
    EXPECT_NEAR(x + w / 2.0, 333.5, 0.5);
    EXPECT_GT(y, 0.0);
    EXPECT_LT(y + h, 375.0);
    EXPECT_GT(w, 300.0);
    EXPECT_GT(h, 50.0);
    const kv::LocalData saved = savedLocalData();
    EXPECT_EQ(saved.replayFeedVersion, 2);
    EXPECT_EQ(saved.replayFeedVersionSeen, 2);
    expectGolden("rv_badge");
    expectGolden("rv_video");
}

// A feed that does not parse is ignored: the TV tab keeps its video view
// on (its state after load) and opens the page.
TEST_F(KorvaneReplays, ABrokenFeedIsIgnored)
{
    const Run result = runScript("challenge_run", std::string(KV_TEST_DATA_DIR) + "/scripts/replays_video_broken.txt",
                                 {"--video-feed", "broken", "--sink-folder", m_home + "/sinks"}, {}, 4);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    int opened = 0;
    for (const Json::Value& line : sinkLines("urls.jsonl")) {
        if (line["event"].asString() == "webview") {
            ++opened;
            EXPECT_FALSE(line["reload"].asBool()) << "no version was received";
        }
    }
    EXPECT_EQ(opened, 1);
    const kv::LocalData saved = savedLocalData();
    EXPECT_EQ(saved.replayFeedVersion, 0);
}

}  // namespace

namespace {

// A battle the player plays reaches the battle log: listed on top with its
// result, crowns and both names; its Watch plays the battle to its results;
// a second battle is listed beside it without a restart.
TEST_F(KorvaneReplays, PlayedBattlesReachTheBattleLogAndPlayBack)
{
    // Seed 9 wins the first battle 3-0 (the arena rises); seed 10 is a draw.
    const Run result = runScript("challenge_run", std::string(KV_TEST_DATA_DIR) + "/scripts/replays_own_battles.txt",
                                 {"--autoplay-battles", "--accelerated", "--seed", "9", "--opponent-wait", "0"},
                                 {"ro_log:mark:replays log+30", frameShot("ro_second", 4160)}, 14);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // Two battles, the first watched from the battle log between them.
    size_t at = 0;
    for (const char* line : {"server: battle 0:", "state: kv::StateGameResults (28)", "state: kv::StateGameLoading (29)",
                             "state: kv::StateProtoFootball (45)", "state: kv::StateGameResults (28)",
                             "server: battle 1:", "state: kv::StateGameResults (28)"}) {
        at = result.output.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << result.output;
    }
    EXPECT_EQ(result.output.find("replay not available"), std::string::npos) << result.output;
    // The first battle on top, won 3-0 by the player over the built-in AI;
    // then both, the newest on top.
    expectGolden("ro_log");
    expectGolden("ro_second");
}

}  // namespace
