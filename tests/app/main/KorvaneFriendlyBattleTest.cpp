// A friend's friendly challenge in the korvane program against its local
// server: the sample clan's data, which the main screen asks for once the
// reminder is gone, brings a clan mate's challenge; the hub opens its popup,
// and the acceptance goes through the loading screen and the pre-match into
// the battle (the built-in AI in the friend's place), its results and back
// to the hub. The battle wins or loses nothing.
#include "app/main/KorvaneScriptFixture.h"

#include <memory>

#include "logic/avatar/LogicClientAvatar.h"

namespace {

class KorvaneFriendlyBattle : public kvtest::KorvaneScriptFixture {};

TEST_F(KorvaneFriendlyBattle, AnAcceptedChallengeIsPlayedToItsResultsAndWinsNothing)
{
    const Run result = runScript("hub_clan", std::string(KV_TEST_DATA_DIR) + "/scripts/friendly_accept.txt",
                                 {"--friend-challenges", "--battle-ticks", "300"},
                                 {"friendly_received:mark:state kv::StateMenuFriendlyChallenge+40",
                                  "friendly_prematch:state:kv::StateGamePreMatch+20",
                                  "friendly_results:mark:results done+20"},
                                 6);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    size_t at = 0;
    for (const char* line :
         {"state: kv::StateMenuFriendlyChallenge (59)", "server: battle 0 (friendly): 0-1 against the built-in AI",
          "state: kv::StateGameLoading (29)", "state: kv::StateProtoFootball (45)", "state: kv::StateGameResults (28)",
          "state: kv::StateMain (0)"}) {
        at = result.output.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << result.output;
    }
    const std::unique_ptr<LogicClientAvatar> saved = accountfixtures::savedAvatar(m_home + "/korvane/server", 1);
    ASSERT_NE(saved, nullptr);
    // The fixture's counts: 31 wins of 59 battles, 113 gold.
    EXPECT_EQ(saved->getBattleWinCount(), 31);
    EXPECT_EQ(saved->getBattleCount(), 59);
    EXPECT_EQ(saved->getGold(), 113);
    for (const char* name : {"friendly_received", "friendly_prematch", "friendly_results"})
        expectGolden("friendly", name);
}

}  // namespace
