// A whole session of a new player in the korvane program against its local
// server, driven by one script: the notice, a battle won (played by the
// autoplay) and its results left, the free chest opened (its story scroll
// closed), a deck card's information and its upgrade (the account holds the
// copies and gold for it), gems bought in the store's
// confirmation and gold bought for them (each received once), the clan search finding the sample
// clan, which is joined and left, a TV replay watched and left by the back
// key, the profile opened and closed, the options and back. Each step is
// followed as it comes: its state line, then the program's query line must
// name that state on top; pictures at fixed script frames match goldens.
#include "support/app/GamePeerFixture.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>
#include <string>
#include <vector>

#include "app/main/KorvaneProcess.h"
#include "support/app/AccountFixtures.h"
#include "support/gfx/GoldenImage.h"

namespace {

class KorvaneSession : public gamepeer::GamePeerFixture {
protected:
    kvtest::KorvaneProcess korvane;

    // Waits (on the program's own lines) for text after from; npos when the
    // program ended or the step never came.
    size_t waitFor(const std::string& text, size_t from)
    {
        for (int i = 0; i < 6000; ++i) {
            const std::string out = korvane.output();
            const size_t at = out.find(text, from);
            if (at != std::string::npos)
                return at;
            if (!korvane.running())
                return std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return std::string::npos;
    }
    // The top state the program names in its next query line.
    std::string queryTop(size_t& from)
    {
        const std::string out = korvane.output();
        size_t count = 0;
        for (size_t at = out.find("query: state "); at != std::string::npos; at = out.find("query: state ", at + 1))
            ++count;
        if (!korvane.signal(SIGUSR1))
            return "";
        size_t at = std::string::npos;
        for (int i = 0; i < 600 && at == std::string::npos; ++i) {
            const std::string now = korvane.output();
            size_t seen = 0;
            for (size_t k = now.find("query: state "); k != std::string::npos; k = now.find("query: state ", k + 1)) {
                if (++seen == count + 1)
                    at = k;
            }
            if (at == std::string::npos)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (at == std::string::npos)
            return "";
        const std::string now = korvane.output();
        const size_t begin = at + std::string("query: state ").size();
        from = std::max(from, at);
        m_lastQuery = now.substr(at, now.find('\n', at) - at);
        return now.substr(begin, now.find(',', begin) - begin);
    }
    // The card information's card and its level in the home, from the last
    // query line ("card -1 level 0" before any).
    std::string queriedCard() const
    {
        const size_t at = m_lastQuery.find("card ");
        return at == std::string::npos ? "" : m_lastQuery.substr(at);
    }
    std::string m_lastQuery;
};

TEST_F(KorvaneSession, ANewPlayersSessionGoesThroughEveryStep)
{
    struct Step {
        const char* line;  // the program's line that starts the step
        const char* top;   // the top state its query names (null: passed at once)
    };
    const std::vector<Step> steps = {
        {"state: kv::StateMain (0)", "kv::StateMain"},
        {"state: kv::StateGameResults (28)", "kv::StateGameResults"},
        {"state: kv::StateMain (0)", "kv::StateMain"},
        {"state: kv::StateMenuChestReward (5)", "kv::StateMenuChestReward"},
        {"state: kv::StateMenuStoryScroll (3)", "kv::StateMenuStoryScroll"},
        {"state: kv::StateMain (0)", "kv::StateMain"},
        {"state: kv::StateMenuCardInfo (1)", "kv::StateMenuCardInfo"},
        {"state: kv::StateMenuCardUpgrade (2)", "kv::StateMenuCardUpgrade"},
        {"state: kv::StateMain (0)", "kv::StateMain"},
        {"state: kv::StateMenuPopupGems (24)", "kv::StateMenuPopupGems"},
        {"state: kv::StateMenuShopConfirm (26)", "kv::StateMenuShopConfirm"},
        {"state: kv::StateMenuPopupGems (24)", "kv::StateMenuPopupGems"},
        {"state: kv::StateMenuClanSearch (16)", "kv::StateMenuClanSearch"},
        {"state: kv::StateMenuClanInfo (14)", "kv::StateMenuClanInfo"},
        {"state: kv::StateMain (0)", "kv::StateMain"},
        {"state: kv::StateMenuClanInfo (14)", "kv::StateMenuClanInfo"},
        {"state: kv::StateMain (0)", "kv::StateMain"},
        {"state: kv::StateGameLoading (29)", nullptr},
        {"state: kv::StateProtoFootball (45)", nullptr},
        {"state: kv::StateMain (0)", "kv::StateMain"},
        {"state: kv::StateMenuPlayerInfo (13)", "kv::StateMenuPlayerInfo"},
        {"state: kv::StateMain (0)", "kv::StateMain"},
        {"state: kv::StateMenuOptions (20)", "kv::StateMenuOptions"},
        {"state: kv::StateMain (0)", "kv::StateMain"},
    };
    // The card upgraded: its level (counted from 1) as the information
    // showed it, then one up once the upgrade is in.
    const std::vector<std::pair<std::string, std::string>> cardLevels = {
        {"state: kv::StateMenuCardInfo (1)", "card 23 level 1"}, {"state: kv::StateMain (0)", "card 23 level 2"}};
    // Pictures: the results, the upgrade, the store's confirmation, the clan found, the
    // replay, the profile and the options (a script frame, or a mark).
    const std::vector<std::pair<std::string, std::string>> pictures = {
        {"session_results", "mark:results done+10"}, {"session_upgrade", "state:kv::StateMenuCardUpgrade+100"},
        {"session_store", "script:4830"},
        {"session_clan_found", "script:6366"},        {"session_replay", "script:7986"},
        {"session_profile", "script:8586"},           {"session_options", "script:8946"}};
    const accountfixtures::Written written = accountfixtures::writeKorvaneAccount("session_new_player", m_home);
    ASSERT_TRUE(written.ok) << written.refusal;
    std::vector<std::string> arguments = {"--width", "667", "--height", "375", "--autoplay-battles", "--accelerated",
                                          "--seed", "1", "--script",
                                          std::string(KV_TEST_DATA_DIR) + "/scripts/session_new_player.txt",
                                          "--screenshot-dir", m_home};
    for (const auto& picture : pictures) {
        arguments.push_back("--screenshot-at");
        arguments.push_back(picture.first + ":" + picture.second);
    }
    ASSERT_TRUE(korvane.start(arguments, m_home, m_home + "/session.log"));
    size_t at = 0;
    size_t levelStep = 0;
    bool upgradeSeen = false;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.line);
        at = waitFor(step.line, at);
        ASSERT_NE(at, std::string::npos) << "stuck before this step\n" << korvane.output();
        at += 1;
        if (step.top != nullptr) {
            EXPECT_EQ(queryTop(at), step.top) << korvane.output();
        }
        // The level seen in the information, then right after the upgrade.
        upgradeSeen = upgradeSeen || std::string(step.line) == "state: kv::StateMenuCardUpgrade (2)";
        if (levelStep < cardLevels.size() && step.line == cardLevels[levelStep].first &&
            (levelStep == 0 || upgradeSeen)) {
            EXPECT_EQ(queriedCard(), cardLevels[levelStep].second) << korvane.output();
            ++levelStep;
        }
    }
    EXPECT_EQ(levelStep, cardLevels.size());
    const int exitCode = korvane.wait(std::chrono::minutes(5));
    const std::string output = korvane.output();
    ASSERT_EQ(exitCode, 0) << output;
    EXPECT_NE(output.find("battle: won"), std::string::npos) << output;
    // One purchase, one receipt: the gem pack's received-gems popup and its
    // amount once, then the gold's once.
    const auto count = [&output](const std::string& what) {
        size_t n = 0;
        for (size_t at = output.find(what); at != std::string::npos; at = output.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("state: kv::StateMenuPopupGems (24)"), 2u) << output;
    EXPECT_EQ(count("toast: 80\n"), 1u) << output;
    EXPECT_EQ(count("toast: 1 000\n"), 1u) << output;
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.first);
        f::ImageBuffer image;
        ASSERT_TRUE(kvtest::readRgbaPng(m_home + "/" + picture.first + ".png", image));
        EXPECT_TRUE(kvtest::matchesGolden(image, "app/main/golden/session/" + picture.first + ".png",
                                          kvtest::GoldenTolerance{12, 0.05}));
    }
}

}  // namespace
