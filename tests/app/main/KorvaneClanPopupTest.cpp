// The clan popup in the korvane program against its local server: the clan
// tab's friendly battle button opens it with the default message, a typed
// message replaces it, and OK posts the friendly battle to the clan, which
// the server's built-in opponent takes.
#include "app/main/KorvaneScriptFixture.h"

namespace {

class KorvaneClanPopup : public kvtest::KorvaneScriptFixture {};

TEST_F(KorvaneClanPopup, TheFriendlyButtonPostsABattleWithTheTypedMessage)
{
    const Run result = runScript("hub_clan", std::string(KV_TEST_DATA_DIR) + "/scripts/clan_popup.txt", {},
                                 {frameShot("clan_popup", 2700), frameShot("clan_popup_typed", 2900)}, 4);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const size_t opened = result.output.find("state: kv::StateMenuClanPopup (7)");
    ASSERT_NE(opened, std::string::npos) << result.output;
    EXPECT_NE(result.output.find("against the built-in AI", opened), std::string::npos) << result.output;
    expectGolden("clan", "clan_popup");
    expectGolden("clan", "clan_popup_typed");
}

}  // namespace
