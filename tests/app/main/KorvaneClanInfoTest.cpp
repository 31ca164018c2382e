// The clan information popup in the korvane program against its local
// server: the own clan's header, members and chest from the clan tab, a
// member's profile and back, then leaving the clan through its confirmation.
#include "app/main/KorvaneScriptFixture.h"

#include <string>
#include <utility>
#include <vector>

namespace {

class KorvaneClanInfo : public kvtest::KorvaneScriptFixture {
protected:
    // Pictures by name and trigger ("frame:N" or "state:CLASS+N").
    Run run(const std::string& fixture, const std::string& script,
            const std::vector<std::pair<std::string, std::string>>& shots, int minutes = 4)
    {
        std::vector<std::string> triggers;
        for (const auto& shot : shots)
            triggers.push_back(shot.first + ":" + shot.second);
        return runScript(fixture, std::string(KV_TEST_DATA_DIR) + "/scripts/" + script, {}, triggers, minutes);
    }
    void expectGolden(const std::string& name) { KorvaneScriptFixture::expectGolden("clan", name); }
};

TEST_F(KorvaneClanInfo, TheOwnClanOpensFromTheTabShowsAProfileAndIsLeft)
{
    const Run result = run("hub_clan", "clan_info_own.txt",
                           {{"clan_info_own", "state:kv::StateMenuClanInfo+200"},
                            {"clan_info_profile", "frame:3300"}, {"clan_info_leave", "frame:3600"},
                            {"clan_info_left", "frame:3900"}});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const size_t info = result.output.find("state: kv::StateMenuClanInfo (14)");
    ASSERT_NE(info, std::string::npos) << result.output;
    expectGolden("clan_info_own");
    expectGolden("clan_info_profile");
    expectGolden("clan_info_leave");
    expectGolden("clan_info_left");
}

}  // namespace

namespace {

// From the clan tab of a player without a clan: the joinable clans, a sort,
// a region from the list, a typed search, a clan's information and joining
// it, which closes the search too.
TEST_F(KorvaneClanInfo, TheSearchFindsAClanByRegionAndTextAndJoinsIt)
{
    const Run result = run("hub_chests", "clan_search.txt",
                           {{"clan_search_joinable", "frame:2900"},
                            {"clan_search_regions", "state:kv::StateMenuClanRegion+100"},
                            {"clan_search_found", "frame:3840"},
                            {"clan_search_info", "state:kv::StateMenuClanInfo+150"},
                            {"clan_search_joined", "frame:4600"}});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    for (const char* line : {"state: kv::StateMenuClanSearch (16)", "state: kv::StateMenuClanRegion (17)",
                             "state: kv::StateMenuClanInfo (14)"})
        EXPECT_NE(result.output.find(line), std::string::npos) << line << "\n" << result.output;
    expectGolden("clan_search_joinable");
    expectGolden("clan_search_regions");
    expectGolden("clan_search_found");
    expectGolden("clan_search_info");
    expectGolden("clan_search_joined");
}

// A search that finds nothing says so in the list; once the search is
// closed its rows are gone from the clan tab behind it.
TEST_F(KorvaneClanInfo, ASearchThatFindsNothingSaysSoAndLeavesNoRows)
{
    const Run result = run("hub_chests", "clan_search_none.txt",
                           {{"clan_search_none", "script:3240"}, {"clan_search_closed", "script:3540"}});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("state: kv::StateMenuClanSearch (16)"), std::string::npos) << result.output;
    expectGolden("clan_search_none");
    expectGolden("clan_search_closed");
}

}  // namespace

namespace {

// The own clan as its co-leader: a member kicked through the confirmation
// (the local server takes him out: the reopened clan counts one fewer), a
// clan mail (its timer then refuses a second one), and the clan form opened
// on the clan's settings and left again.
TEST_F(KorvaneClanInfo, TheCoLeaderKicksAMemberMailsTheClanAndOpensTheForm)
{
    const Run result = run("hub_clan", "clan_info_lead.txt",
                           {{"clan_lead_kick", "state:kv::StateMenuClanConfirmKick+100"},
                            {"clan_lead_kicked", "script:3900"}, {"clan_lead_mail", "script:4140"},
                            {"clan_lead_reopened", "script:4900"},
                            {"clan_lead_edit", "state:kv::StateMenuClanCreate+100"}},
                           6);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const std::string& out = result.output;
    // In this order: the kick confirmation, the server's kick, the mail it
    // took, the reopened clan refusing a second mail, the form, back.
    size_t at = 0;
    for (const char* line : {"state: kv::StateMenuClanConfirmKick (18)", "server: account 0-1: kicked 0-99902",
                             "server: account 0-1: clan mail sent", "state: kv::StateMenuClanInfo (14)",
                             "toast: Clan mail can be sent only once in a while",
                             "state: kv::StateMenuClanCreate (15)", "state: kv::StateMenuClanInfo (14)"}) {
        at = out.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << out;
        ++at;
    }
    expectGolden("clan_lead_kick");
    expectGolden("clan_lead_kicked");
    expectGolden("clan_lead_mail");
    expectGolden("clan_lead_reopened");
    expectGolden("clan_lead_edit");
}

}  // namespace

namespace {

// The own clan's form as its co-leader: a longer description (typed into
// the keyboard's send bar, which shows the description to edit), a closed clan
// and 200 trophies saved; the server keeps them, so the clan screen shows
// them both when the form closes over it and when it is opened again.
TEST_F(KorvaneClanInfo, TheCoLeaderSavesTheClansSettingsAndTheClanShowsThem)
{
    const Run result = run("hub_clan", "clan_info_edit.txt",
                           {{"clan_edit_bar", "script:3150"}, {"clan_edit_filled", "script:3510"},
                            {"clan_edit_saved", "script:3750"},
                            {"clan_edit_reopened", "script:4170"}});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const std::string& out = result.output;
    size_t at = 0;
    for (const char* line : {"state: kv::StateMenuClanInfo (14)", "state: kv::StateMenuClanCreate (15)",
                             "state: kv::StateMenuClanInfo (14)", "state: kv::StateMain (0)",
                             "state: kv::StateMenuClanInfo (14)"}) {
        at = out.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << out;
        ++at;
    }
    // The description is edited in the keyboard's send bar, from its text.
    expectGolden("clan_edit_bar");
    expectGolden("clan_edit_filled");
    expectGolden("clan_edit_saved");
    expectGolden("clan_edit_reopened");
}

}  // namespace
