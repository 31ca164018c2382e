// Profiles in the korvane program against its local server: in the sample
// clan's stream a name tap opens the player information popup with the
// profile from the server's visit answer (the leader, a stranger without clan
// and with an empty deck, the co-leader), a tap outside closes it, and a
// deck card opens the card information. The pictures match their goldens.
#include "app/main/KorvaneScriptFixture.h"

#include <filesystem>
#include <fstream>

#include "app/main/KorvaneProcess.h"
#include "support/app/AccountFixtures.h"
#include "support/gfx/GoldenImage.h"

namespace {

class KorvaneProfiles : public kvtest::KorvaneScriptFixture {
protected:
    Run run(const std::string& fixture, const std::string& script, const std::vector<std::string>& shots)
    {
        return runScript(fixture, script, {}, shots);
    }
    void expectGolden(const std::string& name) { KorvaneScriptFixture::expectGolden("profiles", name); }
};

TEST_F(KorvaneProfiles, ANameTapInTheClanStreamShowsTheServersProfile)
{
    const Run result = run("hub_clan", std::string(KV_TEST_DATA_DIR) + "/scripts/profiles_clans.txt",
                           {frameShot("profile_leader", 2700), frameShot("profile_stranger", 3060),
                            frameShot("profile_coleader", 3420),
                            "profile_card:state:kv::StateMenuCardInfo+30"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // Three profiles open (an outside tap closes each), the last one's card
    // opens the card information.
    size_t opened = 0;
    for (size_t at = result.output.find("state: kv::StateMenuPlayerInfo (13)"); at != std::string::npos;
         at = result.output.find("state: kv::StateMenuPlayerInfo (13)", at + 1))
        ++opened;
    EXPECT_EQ(opened, 3u) << result.output;
    EXPECT_NE(result.output.find("state: kv::StateMenuCardInfo (1)"), std::string::npos) << result.output;
    expectGolden("profile_leader");
    expectGolden("profile_stranger");
    expectGolden("profile_coleader");
    // The co-leader's card at the co-leader's level, not as one not found.
    expectGolden("profile_card");
}

// The level badge opens the player's own profile: the figures of the saved
// home (level 5, 921 trophies, 31 wins, the deck's own levels), never a
// sample player's; an outside tap closes it.
TEST_F(KorvaneProfiles, TheLevelBadgeShowsThePlayersOwnProfile)
{
    const Run result = run("hub_clan", std::string(KV_TEST_DATA_DIR) + "/scripts/profile_own.txt",
                           {"profile_own:mark:settled kv::StateMenuPlayerInfo+100"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const size_t opened = result.output.find("state: kv::StateMenuPlayerInfo (13)");
    ASSERT_NE(opened, std::string::npos) << result.output;
    EXPECT_NE(result.output.find("state: kv::StateMain (0)", opened), std::string::npos) << result.output;
    expectGolden("profile_own");
}

TEST_F(KorvaneProfiles, TheTwoVersusTwoPopupPostsTheClanMateChallengeAndAsksForTheBattle)
{
    const Run result = run("hub_clan", std::string(KV_TEST_DATA_DIR) + "/scripts/profiles_2v2.txt",
                           {"twovtwo:state:kv::StateMenuPopup2V2Type+30"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const size_t popup = result.output.find("state: kv::StateMenuPopup2V2Type (66)");
    ASSERT_NE(popup, std::string::npos) << result.output;
    // The clan-mate choice goes on to matchmaking once its challenge is posted.
    EXPECT_NE(result.output.find("state: kv::StateGameMatchMake (30)", popup), std::string::npos) << result.output;
    expectGolden("twovtwo");
}

}  // namespace
