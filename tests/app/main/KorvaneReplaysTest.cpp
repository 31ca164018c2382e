// The replays tab in the korvane program against its local server: the
// server's lists carry the content version the client logged in with, so
// the TV highlight and a battle log row are watched from the tab (each
// played at four times the speed to its results), the hub comes back on the
// tab, and the watched TV replay is marked seen a second later.
#include "app/main/KorvaneScriptFixture.h"

#include <cstring>
#include <string>

#include "logic/home/LogicGameHome.h"
#include "protocol/localserver/AccountStore.h"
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
}

}  // namespace
