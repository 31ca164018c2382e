// Profiles in the korvane program against its local server: in the sample
// clan's stream a name tap opens the player information popup with the
// profile from the server's visit answer (an elder, a stranger without clan
// and with an empty deck, the co-leader), a tap outside closes it, and a
// deck card opens the card information. The pictures match their goldens.
#include "support/app/GamePeerFixture.h"

#include <filesystem>
#include <fstream>

#include "app/main/KorvaneProcess.h"
#include "support/app/AccountFixtures.h"
#include "support/gfx/GoldenImage.h"

namespace {

class KorvaneProfiles : public gamepeer::GamePeerFixture {
protected:
    struct Run {
        int exitCode = -1;
        std::string output;
    };
    Run run(const std::string& fixture, const std::string& script, const std::vector<std::string>& shots)
    {
        const std::string documents = m_home + "/korvane";
        std::filesystem::create_directories(documents);
        f::File::setUserDirectories(documents.c_str(), documents.c_str());
        const accountfixtures::Written written = accountfixtures::writeAccountFile(fixture, documents + "/server", 1);
        f::File::setUserDirectories(m_home.c_str(), m_home.c_str());
        EXPECT_TRUE(written.ok) << written.refusal;
        std::vector<std::string> arguments = {"--width", "667", "--height", "375", "--script", script,
                                              "--screenshot-dir", m_home};
        for (const std::string& shot : shots) {
            arguments.push_back("--screenshot-at");
            arguments.push_back(shot);
        }
        kvtest::KorvaneProcess korvane;
        Run out;
        if (!korvane.start(arguments, m_home, m_home + "/korvane.log"))
            return out;
        out.exitCode = korvane.wait(std::chrono::minutes(3));
        out.output = korvane.output();
        if (const char* keep = std::getenv("KV_KEEP_SHOTS"))
            std::ofstream(std::string(keep) + "/" + fixture + "_profiles.log") << out.output;
        return out;
    }
    void expectGolden(const std::string& name)
    {
        f::ImageBuffer image;
        ASSERT_TRUE(kvtest::readRgbaPng(m_home + "/" + name + ".png", image)) << name;
        if (const char* keep = std::getenv("KV_KEEP_SHOTS"))
            std::filesystem::copy_file(m_home + "/" + name + ".png", std::string(keep) + "/" + name + ".png",
                                       std::filesystem::copy_options::overwrite_existing);
        EXPECT_TRUE(kvtest::matchesGolden(image, "app/main/golden/profiles/" + name + ".png",
                                          kvtest::GoldenTolerance{10, 0.02}))
            << name;
    }
};

TEST_F(KorvaneProfiles, ANameTapInTheClanStreamShowsTheServersProfile)
{
    const Run result = run("hub_clan", std::string(KV_TEST_DATA_DIR) + "/scripts/profiles_clans.txt",
                           {"profile_elder:frame:2700",
                            "profile_stranger:frame:3060", "profile_coleader:frame:3420"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // Three profiles open (an outside tap closes each), the last one's card
    // opens the card information.
    size_t opened = 0;
    for (size_t at = result.output.find("state: kv::StateMenuPlayerInfo (13)"); at != std::string::npos;
         at = result.output.find("state: kv::StateMenuPlayerInfo (13)", at + 1))
        ++opened;
    EXPECT_EQ(opened, 3u) << result.output;
    EXPECT_NE(result.output.find("state: kv::StateMenuCardInfo (1)"), std::string::npos) << result.output;
    expectGolden("profile_elder");
    expectGolden("profile_stranger");
    expectGolden("profile_coleader");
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
