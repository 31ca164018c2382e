// The options menu and the exit confirmation in the korvane program, driven
// by a script on a new account: the switches reach the save file (and the
// sound layer behind it), help reaches the support stand-in with the
// player's metadata, and YES of the exit confirmation ends the run at once
// with status 0. The panels match their goldens.
#include "app/main/KorvaneScriptFixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <json/json.h>

#include "app/main/KorvaneProcess.h"
#include "app/save/LocalSave.h"
#include "support/gfx/GoldenImage.h"

namespace {

// The scripts act from 48 s of game time on: a scripted run's frames come as
// fast as they compute, and on a loaded machine the login's answers can take
// thirty seconds of such frames.
class KorvaneOptions : public kvtest::KorvaneScriptFixture {
protected:
    void expectGolden(const std::string& name) { KorvaneScriptFixture::expectGolden("menus", name); }
    std::vector<Json::Value> sinkLines(const std::string& file)
    {
        std::vector<Json::Value> lines;
        std::ifstream in(m_home + "/sinks/" + file);
        for (std::string line; std::getline(in, line);) {
            Json::Value value;
            if (Json::Reader().parse(line, value))
                lines.push_back(value);
        }
        return lines;
    }
};

TEST_F(KorvaneOptions, SwitchesReachTheSaveHelpCarriesTheMetadataAndYesQuits)
{
    // At 640 x 360: the options button, effects, music and vibration off,
    // help, a tap outside; the exit confirmation closed by a tap outside,
    // then again and YES. The late tap is never reached.
    kvtest::KorvaneProcess korvane;
    ASSERT_TRUE(korvane.start({"--width", "640", "--height", "360", "--script",
                               std::string(KV_TEST_DATA_DIR) + "/scripts/options.txt", "--sink-folder",
                               m_home + "/sinks", "--screenshot-dir", m_home, "--screenshot-at",
                               "options:state:kv::StateMenuOptions+40", "--screenshot-at",
                               "confirm_exit:state:kv::StateConfirmExit+40", "--screenshot-at", "late:frame:4800"},
                              m_home, m_home + "/korvane.log"));
    const int exitCode = korvane.wait(std::chrono::minutes(3));
    const std::string output = korvane.output();
    ASSERT_EQ(exitCode, 0) << output;
    size_t at = 0;
    for (const char* line : {"state: kv::StateMenuOptions (20)", "options: effects off", "options: music off",
                             "options: vibration off", "state: kv::StateMain (0)", "state: kv::StateConfirmExit (48)",
                             "state: kv::StateMain (0)", "state: kv::StateConfirmExit (48)",
                             "options: quit requested", "korvane: exit 0"}) {
        at = output.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << output;
    }
    EXPECT_FALSE(std::filesystem::exists(m_home + "/late.png")) << "YES ended the run";
    // Nothing of the support metadata goes to the log.
    EXPECT_EQ(output.find("AccountCreateDate"), std::string::npos);

    std::ifstream in(m_home + "/korvane/kvsave.bin", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    kv::LocalData saved;
    kv::SaveProvider* const none[2] = {nullptr, nullptr};
    ASSERT_GT(kv::decodeLocalData(bytes.data(), bytes.size(), saved, none).version, 0u);
    EXPECT_EQ(saved.soundLevel, 0.0f);
    EXPECT_EQ(saved.musicLevel, 0.0f);
    EXPECT_EQ(saved.ambienceLevel, 1.0f);
    EXPECT_EQ(saved.vibration, 0);

    bool formShown = false;
    for (const Json::Value& line : sinkLines("support.jsonl")) {
        if (line["event"].asString() != "show-form")
            continue;
        formShown = true;
        const Json::Value& config = line["config"];
        EXPECT_EQ(config["metadata"]["AccountID"].asString(), "0-1");
        EXPECT_EQ(config["metadata"]["TribeName"].asString(), "No tribe");
        const Json::Value& tags = config["tags"];
        ASSERT_TRUE(tags.isArray());
        EXPECT_EQ(tags[0].asString(), "zpq");
        EXPECT_EQ(tags[1].asString(), "new player");
    }
    EXPECT_TRUE(formShown);
    expectGolden("options");
    expectGolden("confirm_exit");
}

// The language menu from the options: French is tapped, the game goes back
// to its login, logs in again and the hub and its menus speak French; the
// setting is saved.
TEST_F(KorvaneOptions, FrenchLogsInAgainAndTheMenusSpeakIt)
{
    kvtest::KorvaneProcess korvane;
    ASSERT_TRUE(korvane.start({"--width", "640", "--height", "360", "--script",
                               std::string(KV_TEST_DATA_DIR) + "/scripts/language.txt", "--screenshot-dir", m_home,
                               "--screenshot-at", "language:state:kv::StateMenuOptionsLanguage+40",
                               "--screenshot-at", "options_fr:frame:4000"},
                              m_home, m_home + "/korvane.log"));
    const int exitCode = korvane.wait(std::chrono::minutes(3));
    const std::string output = korvane.output();
    ASSERT_EQ(exitCode, 0) << output;
    size_t at = 0;
    for (const char* line : {"state: kv::StateMain (0)", "state: kv::StateMenuOptions (20)",
                             "state: kv::StateMenuOptionsLanguage (21)", "options: language 1",
                             "state: kv::StateLogin (34)", "login: Login (success)", "state: kv::StateMain (0)",
                             "state: kv::StateMenuOptions (20)"}) {
        at = output.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << output;
    }
    std::ifstream in(m_home + "/korvane/kvsave.bin", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    kv::LocalData saved;
    kv::SaveProvider* const none[2] = {nullptr, nullptr};
    ASSERT_GT(kv::decodeLocalData(bytes.data(), bytes.size(), saved, none).version, 0u);
    EXPECT_EQ(saved.language, 1);
    expectGolden("language");
    expectGolden("options_fr");
}

// The news: the hub's start asks the local server's news count, the news
// button shows its badge, the news menu opens the English page in a web view
// over its panel at the computed rectangle, a link leaves through the
// system, and back closes the view; the badge is gone.
TEST_F(KorvaneOptions, NewsBadgeWebViewAndLinks)
{
    kvtest::KorvaneProcess korvane;
    ASSERT_TRUE(korvane.start({"--width", "640", "--height", "360", "--script",
                               std::string(KV_TEST_DATA_DIR) + "/scripts/news.txt", "--sink-folder",
                               m_home + "/sinks", "--screenshot-dir", m_home, "--screenshot-at", "news_badge:script:2950",
                               "--screenshot-at", "news:mark:settled kv::StateMenuNews+20", "--screenshot-at",
                               "news_seen:script:3400"},
                              m_home, m_home + "/korvane.log"));
    const int exitCode = korvane.wait(std::chrono::minutes(3));
    const std::string output = korvane.output();
    ASSERT_EQ(exitCode, 0) << output;
    const size_t news = output.find("state: kv::StateMenuNews (50)");
    ASSERT_NE(news, std::string::npos) << output;
    EXPECT_NE(output.find("state: kv::StateMain (0)", news), std::string::npos) << output;

    const std::vector<Json::Value> urls = sinkLines("urls.jsonl");
    ASSERT_EQ(urls.size(), 4u);
    EXPECT_EQ(urls[0]["event"].asString(), "webview");
    const std::string page = urls[0]["url"].asString();
    EXPECT_EQ(page.rfind("http://127.0.0.1:", 0), 0u) << page;
    EXPECT_EQ(page.substr(page.size() - 13), "/news_en.html") << page;
    EXPECT_TRUE(urls[0]["reload"].asBool()) << "new news ask past the view's cache";
    // The 1000 x 640 panel: 37.5 units free at the sides and the bottom, 100
    // at the top, in a 640 x 360 point view.
    const Json::Value& frame = urls[0]["frame"];
    const double x = frame[0].asDouble(), y = frame[1].asDouble(), w = frame[2].asDouble(), h = frame[3].asDouble();
    const double uiHeight = 360.0 * 502.5 / h;
    const double uiWidth = 640.0 * 925.0 / w;
    EXPECT_NEAR(uiWidth / uiHeight, 640.0 / 360.0, 1e-3);
    EXPECT_NEAR(x + w / 2.0, 320.0, 1e-3);
    EXPECT_NEAR(y, 360.0 * (0.5 + (100.0 - 320.0) / uiHeight), 1e-3);
    EXPECT_EQ(urls[1]["event"].asString(), "open");
    EXPECT_EQ(urls[1]["url"].asString(), "https://reddit.example.invalid/r/korvane");
    EXPECT_EQ(urls[2]["event"].asString(), "close-webviews");

    std::ifstream in(m_home + "/korvane/kvsave.bin", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    kv::LocalData saved;
    kv::SaveProvider* const none[2] = {nullptr, nullptr};
    ASSERT_GT(kv::decodeLocalData(bytes.data(), bytes.size(), saved, none).version, 0u);
    EXPECT_EQ(saved.newsCount, 2) << "the server's count";
    EXPECT_EQ(saved.newsCountSeen, 2) << "seen on opening";
    expectGolden("news_badge");
    expectGolden("news");
    expectGolden("news_seen");
}

// The states no screen pushes, reached by the debug push: the arena
// upgrade (closed by a tap outside), the trial chest (continue leaves it
// open, open closes it), the chest information and the account conflict
// (keep this account, then leave the login with the old one).
TEST_F(KorvaneOptions, StatesReachedByTheirIds)
{
#if KV_DEBUG_COMMANDS
    kvtest::KorvaneProcess korvane;
    ASSERT_TRUE(korvane.start({"--width", "640", "--height", "360", "--script",
                               std::string(KV_TEST_DATA_DIR) + "/scripts/remaining_menus.txt", "--screenshot-dir",
                               m_home, "--screenshot-at", "arena_upgrade:state:kv::StateMenuArenaUpgrade+40",
                               "--screenshot-at", "trial_chest:state:kv::StateMenuPopupOpenPvpTrialEgg+40",
                               "--screenshot-at", "chest_info:state:kv::StateMenuChestInfo+70", "--screenshot-at",
                               "conflict:state:kv::StateUserCollision+40", "--screenshot-at",
                               "conflict_owner:frame:3860"},
                              m_home, m_home + "/korvane.log"));
    const int exitCode = korvane.wait(std::chrono::minutes(3));
    const std::string output = korvane.output();
    ASSERT_EQ(exitCode, 0) << output;
    size_t at = 0;
    for (const char* line : {"state: kv::StateMenuArenaUpgrade (10)", "state: kv::StateMain (0)",
                             "state: kv::StateMenuPopupOpenPvpTrialEgg (55)", "state: kv::StateMain (0)",
                             "state: kv::StateMenuChestInfo (6)", "state: kv::StateMain (0)",
                             "state: kv::StateUserCollision (36)", "state: kv::StateMain (0)"}) {
        at = output.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << output;
    }
    // The trial chest stayed open through the continue tap (2 s before open).
    const std::string trialLine = "state: kv::StateMenuPopupOpenPvpTrialEgg (55) at ";
    const std::string hubLine = "state: kv::StateMain (0) at ";
    const size_t trial = output.find(trialLine);
    const size_t back = output.find(hubLine, trial);
    const long opened = std::stol(output.substr(trial + trialLine.size()));
    const long closed = std::stol(output.substr(back + hubLine.size()));
    EXPECT_GT(closed - opened, 2500) << output;
    for (const char* name : {"arena_upgrade", "trial_chest", "chest_info", "conflict", "conflict_owner"})
        expectGolden(name);
#else
    GTEST_SKIP() << "the debug push needs debug commands";
#endif
}

}  // namespace
