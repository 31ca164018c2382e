// The clan form in the korvane program against its local server: a player
// without a clan opens it from the clan tab, types the clan's name and
// description, picks a region and the required trophies, and founds the clan;
// the server creates it, the player leads it and the tab shows it. The
// pictures match their goldens.
#include "app/main/KorvaneScriptFixture.h"

namespace {

class KorvaneClanForm : public kvtest::KorvaneScriptFixture {
protected:
    void expectGolden(const std::string& name) { KorvaneScriptFixture::expectGolden("profiles", name); }
};

TEST_F(KorvaneClanForm, APlayerWithoutAClanFoundsOneFromTheClanTab)
{
    const Run result = runScript("clan_founder", std::string(KV_TEST_DATA_DIR) + "/scripts/clan_found.txt", {},
                                 {frameShot("clan_form", 2760), frameShot("clan_form_name", 2808),
                                  frameShot("clan_form_description", 2928), frameShot("clan_regions", 3060),
                                  frameShot("clan_form_filled", 3330), frameShot("clan_founded", 3600)});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const size_t form = result.output.find("state: kv::StateMenuClanCreate (15)");
    ASSERT_NE(form, std::string::npos) << result.output;
    // The server's answer closes the form over the tab showing the new clan.
    EXPECT_NE(result.output.find("state: kv::StateMain (0)", form), std::string::npos) << result.output;
    // The name is typed in its field, without the send bar; the description
    // in the send bar, reaching its field once sent.
    for (const char* shot : {"clan_form", "clan_form_name", "clan_form_description", "clan_regions", "clan_form_filled",
                             "clan_founded"})
        expectGolden(shot);
}

}  // namespace
