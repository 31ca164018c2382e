// The account conflict in the korvane program: a device on account 0-1
// signs in to the local social network with users the server has bound to
// account 0-2 (its bindings kept beside the accounts). Each sign-in opens
// the choice of account; the script takes all three answers: keep the link
// where it is (the sign-in drops), move it here (the server binds it to
// 0-1 and keeps that), and load the other account (the device logs in as
// 0-2 with the key the game server handed over). The script signs in with
// its debug command, as a tap on a Facebook button with the user picked.
#include "app/main/KorvaneScriptFixture.h"

#include <map>

#include "server/AccountStore.h"

namespace {

constexpr const char* kFirstUser = "100000000000001";
constexpr const char* kSecondUser = "100000000000002";

class KorvaneConflict : public kvtest::KorvaneScriptFixture {};

TEST_F(KorvaneConflict, AFacebookSignInBoundElsewhereOffersAllThreeChoices)
{
    const std::string documents = m_home + "/korvane";
    const std::string serverFolder = documents + "/server";
    std::filesystem::create_directories(documents);
    f::File::setUserDirectories(documents.c_str(), documents.c_str());
    const accountfixtures::Written other = accountfixtures::writeAccountFile("shop_gems_500", serverFolder, 2);
    f::File::setUserDirectories(m_home.c_str(), m_home.c_str());
    ASSERT_TRUE(other.ok) << other.refusal;
    ASSERT_TRUE(AccountStore(serverFolder).saveFacebookBindings({{kFirstUser, 2}, {kSecondUser, 2}}));

    const Run result = runScript("hub_clan", std::string(KV_TEST_DATA_DIR) + "/scripts/conflict.txt", {},
                                 {"conflict_facebook:state:kv::StateUserCollision+40", frameShot("conflict_facebook_owner", 2620)}, 4);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    size_t at = 0;
    for (const std::string& line :
         {std::string("social: ") + kFirstUser + " signed in", std::string("its Facebook id is bound to 0-2"),
          std::string("state: kv::StateUserCollision (36)"), std::string("state: kv::StateMain (0)"),
          std::string("social: ") + kFirstUser + " signed in", std::string("its Facebook id is bound to 0-2"),
          std::string("state: kv::StateUserCollision (36)"),
          std::string("conflict: the login moves to this account (provider 0)"),
          std::string("account 0-1: takes its Facebook id over from 0-2"), std::string("conflict: resolve done (0)"),
          std::string("social: ") + kSecondUser + " signed in", std::string("its Facebook id is bound to 0-2"),
          std::string("state: kv::StateUserCollision (36)"), std::string("conflict: back to the account 0-2"),
          std::string("state: kv::StateLogin (34)"), std::string("account 0-2: loaded its save"),
          std::string("login: Login (success)"), std::string("state: kv::StateMain (0)")}) {
        at = result.output.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << result.output;
    }
    // One conflict, one question: the game server's own already-bound
    // popup never came on top of the conflict screen.
    EXPECT_EQ(result.output.find("kv::StateMenuAccountAlreadyBound (60)"), std::string::npos);
    EXPECT_EQ(AccountStore(serverFolder).readFacebookBindings(),
              (std::map<std::string, int32_t>{{kFirstUser, 1}, {kSecondUser, 2}}));
    expectGolden("menus", "conflict_facebook");
    expectGolden("menus", "conflict_facebook_owner");
}

}  // namespace
