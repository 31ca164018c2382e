// The local server's two-against-two recording in the korvane program: the
// replays tab's TV lists it last, and watched from there it plays with its
// four players (played at four times the speed) to its results, after which
// the hub comes back.
#include "app/main/KorvaneScriptFixture.h"

#include <string>
#include <vector>

namespace {

class KorvaneTeamReplay : public kvtest::KorvaneScriptFixture {
protected:
    void expectGolden(const std::string& name) { KorvaneScriptFixture::expectGolden("replays", name); }
};

TEST_F(KorvaneTeamReplay, TheTvsTeamBattlePlaysWithFourPlayersToItsResults)
{
    // The script waits for the list, the playback, the results and the hub.
    const std::vector<std::string> shots = {frameShot("team_tv", 2300), "team_prematch:mark:state kv::StateGamePreMatch+45",
                                            "team_replay:mark:state kv::StateProtoFootball+400",
                                            "team_results:mark:results done+30"};
    const Run result =
        runScript("challenge_run", std::string(KV_TEST_DATA_DIR) + "/scripts/replays_team.txt", {}, shots, 8);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    size_t at = 0;
    for (const char* line : {"state: kv::StateGameLoading (29)", "state: kv::StateGamePreMatch (31)",
                             "state: kv::StateProtoFootball (45)", "state: kv::StateGameResults (28)",
                             "state: kv::StateMain (0)"}) {
        at = result.output.find(line, at);
        // Going on shows the pictures of where the run stopped.
        EXPECT_NE(at, std::string::npos) << line << "\n" << result.output;
        if (at == std::string::npos) break;
    }
    EXPECT_EQ(result.output.find("replay not available"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("not raised"), std::string::npos) << result.output;
    for (const char* name : {"team_tv", "team_prematch", "team_replay", "team_results"})
        expectGolden(name);
}

}  // namespace
