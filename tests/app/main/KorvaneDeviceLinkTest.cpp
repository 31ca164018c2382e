// Moving an account between devices in the korvane program: the account's
// device shows a link code (the program's --link-code), the player of
// another account types it into the device menu (22) with capitals and
// blanks, the server answers, the response popup (23) confirms, and its OK
// stores the linked account and logs the game in as it. A wrong code shows
// the wrong-code message and leaves the key store as it was.
#include "support/app/GamePeerFixture.h"

#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>

#include "app/main/KorvaneProcess.h"
#include "support/app/AccountFixtures.h"
#include "support/gfx/GoldenImage.h"

namespace {

// The hub's arena moves below the popup: a small share of pixels may differ.
const kvtest::GoldenTolerance kTolerance{10, 0.02};

class KorvaneDeviceLink : public gamepeer::GamePeerFixture {
protected:
    std::string keyStoreText() const { return accountfixtures::readFixtureText(m_home + "/korvane/keystore.json"); }

    // The linked account (0-2) and the one the game plays (0-1, in its key store).
    void writeAccounts()
    {
        const accountfixtures::Written other = accountfixtures::writeKorvaneAccount("shop_gems_500", m_home, 2);
        ASSERT_TRUE(other.ok) << other.refusal;
        const accountfixtures::Written own = accountfixtures::writeKorvaneAccount("hub_chests", m_home, 1);
        ASSERT_TRUE(own.ok) << own.refusal;
    }

    // The script: the reminder closed beside it, the device menu opened, the
    // field tapped, the code typed and entered, OK, then the response's OK. At 640 x 360
    // (2.08 UI units a pixel) the field is at (320, 175), both OKs at (320, 233).
    std::string writeScript(const std::string& typed, int32_t quitMs)
    {
        const std::string script = m_home + "/link.txt";
        std::ofstream(script) << "1000 alert 0\n2000 alert 0\n4000 alert 0\n8000 alert 0\n16000 alert 0\n"
                                 "16500 wait mark state kv::StateMenuPopupReminder\n"
                                 "18000 mouse down 600 40\n18100 mouse up 600 40\n"
                                 "18200 wait mark state kv::StateMain\n"
                                 "19000 debug push 22\n"
                                 "20500 mouse down 320 175\n20600 mouse up 320 175\n"
                                 "21000 text " << typed << "\n21200 key down Return\n21300 key up Return\n"
                                 "21500 mouse down 320 233\n21600 mouse up 320 233\n"
                                 "27000 mouse down 320 233\n27100 mouse up 320 233\n"
                                 << quitMs << " quit\n";
        return script;
    }
};

// Capitals and blanks between groups of four: what a player copies from the
// other device's screen.
std::string typedForm(const std::string& code)
{
    std::string typed;
    for (size_t i = 0; i < code.size(); ++i) {
        if (i > 0 && i % 4 == 0)
            typed += ' ';
        typed += static_cast<char>(std::toupper(static_cast<unsigned char>(code[i])));
    }
    return typed;
}

TEST_F(KorvaneDeviceLink, TheTypedCodeLogsTheGameInAsTheLinkedAccount)
{
    writeAccounts();
    kvtest::KorvaneProcess issuing;
    ASSERT_TRUE(issuing.start({"--link-code", "0-2"}, m_home, m_home + "/issue.log"));
    ASSERT_EQ(issuing.wait(std::chrono::seconds(30)), 0) << issuing.output();
    std::smatch found;
    const std::string issued = issuing.output();
    ASSERT_TRUE(std::regex_search(issued, found, std::regex("link code for account 0-2: ([a-z0-9]{12})"))) << issued;
    const std::string code = found[1];

    kvtest::KorvaneProcess korvane;
    ASSERT_TRUE(korvane.start({"--width", "640", "--height", "360", "--script", writeScript(typedForm(code), 38000),
                               "--screenshot-dir", m_home, "--screenshot-at",
                               "response:state:kv::StateMenuDeviceResponse+40"},
                              m_home, m_home + "/korvane.log"));
    const int exitCode = korvane.wait(std::chrono::minutes(4));
    const std::string output = korvane.output();
    ASSERT_EQ(exitCode, 0) << output;
    size_t at = output.find("account 0-1: loaded its save");
    for (const char* line : {"state: kv::StateMenuDevice (22)", "server: account 0-1: linked to account 0-2",
                             "state: kv::StateMenuDeviceResponse (23)", "account 0-2: loaded its save"}) {
        ASSERT_NE(at, std::string::npos) << output;
        at = output.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << "\n" << output;
    }
    // The key store names the linked account for the production slot, with
    // the new token, and stays the owner's alone.
    const std::string keys = keyStoreText();
    EXPECT_NE(keys.find("\"Low_PROD\":\"2\""), std::string::npos) << keys;
    EXPECT_EQ(keys.find("fixture-token-2"), std::string::npos) << "the old token is replaced\n" << keys;
    struct stat info {};
    ASSERT_EQ(::stat((m_home + "/korvane/keystore.json").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The token never reaches the output.
    const std::string passKey = "\"Pass_PROD\":\"";
    const size_t token = keys.find(passKey);
    ASSERT_NE(token, std::string::npos) << keys;
    const std::string pass = keys.substr(token + passKey.size(), keys.find('"', token + passKey.size()) - token - passKey.size());
    ASSERT_EQ(pass.size(), 32u) << keys;
    EXPECT_EQ(output.find(pass), std::string::npos);

    f::ImageBuffer response;
    ASSERT_TRUE(kvtest::readRgbaPng(m_home + "/response.png", response)) << output;
    EXPECT_TRUE(kvtest::matchesGolden(kvtest::shrinkImage(response, 2), "app/main/golden/device/response_linked.png", kTolerance)) << output;
}

TEST_F(KorvaneDeviceLink, AWrongCodeShowsTheWrongCodeMessageAndKeepsTheKeyStore)
{
    writeAccounts();
    const std::string before = keyStoreText();
    kvtest::KorvaneProcess korvane;
    ASSERT_TRUE(korvane.start({"--width", "640", "--height", "360", "--script", writeScript("ABCD EFGH JKMN", 30000),
                               "--screenshot-dir", m_home, "--screenshot-at",
                               "wrong:state:kv::StateMenuDeviceResponse+40"},
                              m_home, m_home + "/korvane.log"));
    const int exitCode = korvane.wait(std::chrono::minutes(4));
    const std::string output = korvane.output();
    ASSERT_EQ(exitCode, 0) << output;
    EXPECT_NE(output.find("server: account 0-1: link code refused (unknown or expired)"), std::string::npos) << output;
    EXPECT_NE(output.find("state: kv::StateMenuDeviceResponse (23)"), std::string::npos) << output;
    EXPECT_EQ(output.find("account 0-2: loaded"), std::string::npos) << output;
    EXPECT_EQ(keyStoreText(), before);
    f::ImageBuffer wrong;
    ASSERT_TRUE(kvtest::readRgbaPng(m_home + "/wrong.png", wrong)) << output;
    EXPECT_TRUE(kvtest::matchesGolden(kvtest::shrinkImage(wrong, 2), "app/main/golden/device/response_wrong_code.png", kTolerance)) << output;
}

}  // namespace
