// The leaderboard in the korvane program against its local server: the
// resource bar's button opens it on the global players with the season
// countdown; the tabs and the scope switch show the server's clan lists
// (the own clan highlighted), the local players and the friends; a row opens
// the profile panel, back returns to the list and a second back closes.
#include "app/main/KorvaneScriptFixture.h"

namespace {

class KorvaneLeaderboard : public kvtest::KorvaneScriptFixture {
protected:
    void expectGolden(const std::string& name) { KorvaneScriptFixture::expectGolden("leaderboard", name); }
};

TEST_F(KorvaneLeaderboard, TheHubButtonOpensTheServerListsAndTheirTabs)
{
    const Run result =
        runScript("hub_clan", std::string(KV_TEST_DATA_DIR) + "/scripts/leaderboard.txt", {},
                  {frameShot("lb_global_players", 2550), frameShot("lb_global_clans", 2730),
                   frameShot("lb_local_clans", 2910), frameShot("lb_friends", 3090), frameShot("lb_profile", 3500)},
                  4);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const size_t opened = result.output.find("state: kv::StateMenuLeaderboard (51)");
    ASSERT_NE(opened, std::string::npos) << result.output;
    EXPECT_NE(result.output.find("state: kv::StateMain (0)", opened), std::string::npos) << result.output;
    expectGolden("lb_global_players");
    expectGolden("lb_global_clans");
    expectGolden("lb_local_clans");
    expectGolden("lb_friends");
    expectGolden("lb_profile");
}

// Friends' pictures: on the social tab the Facebook button signs in to the
// local social network, whose friends who play come as rows with their
// pictures (48 x 48 under the menu's picture frame). Two friends' pictures
// are bad (damaged data, a side above what is taken): their rows show none
// and the run goes on.
TEST_F(KorvaneLeaderboard, TheSocialTabShowsTheFriendsPictures)
{
    const Run result = runScript("hub_clan", std::string(KV_TEST_DATA_DIR) + "/scripts/leaderboard_friends.txt", {},
                                 {frameShot("lb_friend_pictures", 3240)}, 4);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("social: 100000000000001 signed in"), std::string::npos) << result.output;
    for (const char* id : {"fb-4", "fb-5"}) {
        const size_t refused = result.output.find("did not decode");
        ASSERT_NE(refused, std::string::npos) << result.output;
        EXPECT_NE(result.output.find(std::string("/") + id + "/picture", refused), std::string::npos)
            << id << "\n" << result.output;
    }
    expectGolden("lb_friend_pictures");
}

// Friend scores (8), which no screen pushes: the debug push shows its empty
// list over the hub and a tap beside it closes it.
TEST_F(KorvaneLeaderboard, FriendScoresOpenByTheirIdAndCloseBesideThem)
{
#if KV_DEBUG_COMMANDS
    const Run result = runScript("hub_clan", std::string(KV_TEST_DATA_DIR) + "/scripts/friend_scores.txt", {},
                                 {"friend_scores:mark:settled kv::StateMenuFriendScores+20"}, 3);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const size_t opened = result.output.find("state: kv::StateMenuFriendScores (8)");
    ASSERT_NE(opened, std::string::npos) << result.output;
    EXPECT_NE(result.output.find("state: kv::StateMain (0)", opened), std::string::npos) << result.output;
    expectGolden("friend_scores");
#else
    GTEST_SKIP() << "the debug push needs debug commands";
#endif
}

}  // namespace
