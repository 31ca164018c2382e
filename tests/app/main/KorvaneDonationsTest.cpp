// Received donations in the korvane program against its local server: a
// card request from the clan tab is answered by two clan mates (one of them
// twice); the hub opens the donations popup with one row per donor, and a
// tap beside it closes it.
#include "app/main/KorvaneScriptFixture.h"

namespace {

class KorvaneDonations : public kvtest::KorvaneScriptFixture {};

TEST_F(KorvaneDonations, ACardRequestsDonationsOpenThePopupFromTheHub)
{
    const Run result = runScript("hub_clan_request", std::string(KV_TEST_DATA_DIR) + "/scripts/donations.txt", {},
                                 {frameShot("donations", 3050)}, 4);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const size_t opened = result.output.find("state: kv::StateMenuReceivedDonations (12)");
    ASSERT_NE(opened, std::string::npos) << result.output;
    EXPECT_NE(result.output.find("state: kv::StateMain (0)", opened), std::string::npos) << result.output;
    expectGolden("clan", "donations");
}

}  // namespace
